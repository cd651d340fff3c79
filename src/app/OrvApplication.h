#pragma once

#include <QApplication>

namespace orv {

// The program's application object.
// - An error that escapes an event handler is shown once (the error's own text in an error box titled
//   "Orvalis") and written to standard error; the event loop keeps running, and what was committed before the
//   failure stays committed.
// - Every mouse-wheel turn becomes a press of the Up key (wheel away from the user) or the Down key, sent to
//   the widget the wheel was meant for, so grids and lists move one row per notch.
class OrvApplication : public QApplication
{
    Q_OBJECT

public:
    OrvApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool wheelAsArrowKey(QObject* receiver, QEvent* event);
};

} // namespace orv
