#pragma once

#include "ui/RowsTableModel.h"

#include <QTableView>

namespace orv {

// The rows of a register's search, with the title the user last ordered by highlighted: button-shadow colour
// and white text for it, button-face colour and black text for every other title. Until a title is clicked
// the titles keep the view's own look.
class RegisterGridModel : public RowsTableModel
{
    Q_OBJECT

public:
    using RowsTableModel::RowsTableModel;

    void setHighlightedTitle(int column);
    int highlightedTitle() const { return m_highlighted; }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int m_highlighted = -1;
};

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
