#pragma once

#include "ui/RowsTableModel.h"

#include <QTableView>

namespace orv {

// The read-only search grid (`DBGrid1`). Besides a view's own signals it tells when a key was pressed or
// released in it, after the view has moved its current cell, and keeps Enter for itself.
class RegisterGrid : public QTableView
{
    Q_OBJECT

public:
    explicit RegisterGrid(QWidget* parent = nullptr);

signals:
    // After the view handled the key; `key` is the key pressed or released.
    void keyHandled(int key, bool pressed);
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace orv
