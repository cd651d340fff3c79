#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace orv {

// A heading over neighbouring columns. A band of one column fills the header's height and hides the
// column's own title; a wider band takes the upper row and its columns' titles the lower one.
struct Band
{
    QString title;
    int firstColumn = 0;
    int columnCount = 1;
};

// A horizontal header of two rows: the bands above the titles of their columns.
class BandedHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit BandedHeaderView(QList<Band> bands, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    const Band* bandOf(int column) const;
    // The band's whole extent, from its first to its last column, in viewport coordinates.
    QRect bandRect(const Band& band, const QRect& sectionRect) const;
    void paintCell(QPainter* painter, const QRect& cell, const QRect& clip, const QString& text) const;
    int rowHeight() const;

    QList<Band> m_bands;
};

// Shows a model's check states centred in the cell, read-only.
class CenteredCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        return false;
    }
};

// A read-only grid with a banded header, row selection, and a text in its middle while it has no rows.
// Enter or a double-click on a row emits rowChosen.
class BandedGrid : public QTableView
{
    Q_OBJECT

public:
    BandedGrid(QList<Band> bands, const QString& emptyText, QWidget* parent = nullptr);

    QString emptyText() const { return m_emptyText; }

signals:
    void rowChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_emptyText;
};

} // namespace orv
