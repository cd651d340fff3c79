#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace orv {

// The entry screen's shortcut keys, one per line of a read-only list; some organizations have one key more.
class TfrmTeclasAtalho : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTeclasAtalho(const QString& orgCode, QWidget* parent = nullptr);

    // The list's lines for an organization, empty lines included.
    static QStringList lines(const QString& orgCode);

private:
    QListWidget* ListBox1 = nullptr;
};

} // namespace orv
