#include "app/OrvApplication.h"

#include "ui/Messages.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <stdexcept>

namespace orv {

namespace {

QWidget* errorBoxParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

OrvApplication::OrvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool OrvApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        if (event->type() == QEvent::Wheel && receiver->isWidgetType())
            return wheelAsArrowKey(receiver, event);
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showError(errorBoxParent(), error);
    } catch (...) {
        showError(errorBoxParent(), std::runtime_error("Erro inesperado."));
    }
    return true; // the error handler dealt with the event
}

// The wheel first reaches the window (a QWindow), which hands it to the widget under the pointer; only that
// second delivery, to a widget, is turned into a key.
bool OrvApplication::wheelAsArrowKey(QObject* receiver, QEvent* event)
{
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta == 0) // a sideways tilt or a touchpad's begin/end: no turn towards or away from the user
        return true;
    QKeyEvent key(QEvent::KeyPress, delta > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QApplication::notify(receiver, &key);
    return true;
}

} // namespace orv
