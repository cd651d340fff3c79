#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace orv {

// The entry screen's shortcut keys, one per line of a read-only list; the automatic blocks' key is listed
// where the screen lists it among the keys that act.
class TfrmTeclasAtalho : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTeclasAtalho(bool automaticBlocksKey, QWidget* parent = nullptr);

    // The list's lines, empty lines included.
    static QStringList lines(bool automaticBlocksKey);

private:
    QListWidget* ListBox1 = nullptr;
};

} // namespace orv
