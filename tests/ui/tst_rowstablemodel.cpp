/*
 * Tests RowsTableModel against a test database. A grid of column definitions picks fields by name
 * from the rows a query returns and formats each one by its column kind. The first test checks
 * text, null, money, date and missing columns, the alternating row background and a per-row
 * foreground callback. The second checks which columns can give an ORDER BY field, and the third
 * refreshes single rows by key or by position. operators() fills the table and returns the rows
 * the tests share.
 */
#include "TestDatabase.h"
#include "TestMoney.h"

#include "ui/RowsTableModel.h"

#include <QTableView>
#include <QTest>

using namespace orv;
using orv::test::money;
using orv::test::TestDatabase;

class TestRowsTableModel : public QObject
{
    Q_OBJECT

private slots:
    void showsWhatTheQueryReturnedFormattedPerColumn();
    void orderByComesOnlyFromTheGridsOwnColumns();
    void rowFetchedAgainReplacesItsOwnOrIsAppended();
};

namespace {

// Inserts three operators, one with a NULL nickname, and reads them back with a computed money
// column and a fixed date column. They come in code order, so row i holds code i + 1.
Rows operators(Database& db)
{
    db.exec(QStringLiteral("INSERT INTO operadores VALUES (1, 'ANA', 'ANINHA')"));
    db.exec(QStringLiteral("INSERT INTO operadores VALUES (2, 'JOÃO', NULL)"));
    db.exec(QStringLiteral("INSERT INTO operadores VALUES (3, 'ZÉ', 'ZE')"));
    return db.query(
        QStringLiteral("SELECT o.*, CAST(ope_codigo * 1234.5 AS NUMERIC(18,2)) AS valor, "
                       "CAST('2026-12-12' AS DATE) AS dia FROM operadores o ORDER BY ope_codigo"));
}

} // namespace

void TestRowsTableModel::showsWhatTheQueryReturnedFormattedPerColumn()
{
    TestDatabase t;
    RowsTableModel model({grid::integer("OPE_CODIGO", "Código"), grid::text("OPE_NOME", "Nome"),
                          grid::text("ope_apelido", "Apelido"), grid::money("VALOR", "Valor"),
                          grid::date("DIA", "Data"), grid::text("NAO_EXISTE", "Falta")});
    model.setRows(operators(t.db()));
    model.setRowForeground(
        [](const Row& row) { return row.toInt(u"ope_codigo") == 3 ? QColor(Qt::red) : QColor(); });

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("JOÃO"));
    // JOÃO's NULL nickname shows as an empty string.
    QCOMPARE(model.index(1, 2).data().toString(), QString());
    // Code 3 times 1234.5 is 3703.5, shown with a dot between thousands, a decimal comma and two
    // decimals.
    QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("3.703,50"));
    QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("12/12/2026"));
    QVERIFY(!model.index(0, 5).data().isValid()); // a column the query did not return stays empty
    // Money values are right-aligned.
    QCOMPARE(model.index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);

    // Record numbers 2, 4... are light blue; the others keep the view's colours.
    QVERIFY(!model.index(0, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(223, 239, 255));
    QVERIFY(!model.index(2, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model.index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!model.index(0, 1).data(Qt::ForegroundRole).isValid());

    QTableView view; // the model serves a real view
    view.setModel(&model);
    QCOMPARE(view.model()->rowCount(), 3);
}

void TestRowsTableModel::orderByComesOnlyFromTheGridsOwnColumns()
{
    RowsTableModel model({grid::integer("OPE_CODIGO", "Código"), grid::text("OPE_NOME", "Nome")});
    // Only indexes of the grid's own columns give a field name. 2 is past the two columns and -1
    // is before them, so both give nothing.
    QCOMPARE(model.orderByField(1), std::optional<QString>(QStringLiteral("OPE_NOME")));
    QCOMPARE(model.orderByField(2), std::nullopt);
    QCOMPARE(model.orderByField(-1), std::nullopt);
}

void TestRowsTableModel::rowFetchedAgainReplacesItsOwnOrIsAppended()
{
    TestDatabase t;
    RowsTableModel model({grid::integer("OPE_CODIGO", "Código"), grid::text("OPE_NOME", "Nome")});
    model.setRows(operators(t.db()));
    auto one = [&t](int code) {
        // Same columns as operators(), so a fetched row fits the grid like the originals.
        return *t.db().queryOne(
            QStringLiteral(
                "SELECT o.*, CAST(ope_codigo * 1234.5 AS NUMERIC(18,2)) AS valor, "
                "CAST('2026-12-12' AS DATE) AS dia FROM operadores o WHERE ope_codigo = :p_codigo"),
            {{"p_codigo", code}});
    };

    t.db().exec(QStringLiteral("UPDATE operadores SET ope_nome = 'JOÃO PAULO' WHERE ope_codigo = 2"));
    // The row keyed 2 sits at index 1, so it is replaced there and the count stays 3.
    QCOMPARE(model.putRow(one(2), u"ope_codigo"), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("JOÃO PAULO"));

    t.db().exec(QStringLiteral("INSERT INTO operadores VALUES (4, 'BIA', NULL)"));
    // No row is keyed 4 yet, so it is appended at index 3.
    QCOMPARE(model.putRow(one(4), u"ope_codigo"), 3);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("BIA"));
    QCOMPARE(model.findRow(u"ope_codigo", qint64(4)), 3);
    QCOMPARE(model.findRow(u"ope_codigo", qint64(9)), -1);

    // Put where the caller says: in place, or appended at the end.
    QCOMPARE(model.putRowAt(0, one(3)), 0);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("ZÉ"));
    QCOMPARE(model.rowCount(), 4);
    // An index equal to rowCount appends the row instead of replacing one.
    QCOMPARE(model.putRowAt(4, one(2)), 4);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.index(4, 1).data().toString(), QStringLiteral("JOÃO PAULO"));

    // An empty grid takes the row's columns.
    RowsTableModel empty({grid::text("OPE_NOME", "Nome")});
    QCOMPARE(empty.putRow(one(3), u"ope_codigo"), 0);
    QCOMPARE(empty.index(0, 0).data().toString(), QStringLiteral("ZÉ"));
}

QTEST_MAIN(TestRowsTableModel)
#include "tst_rowstablemodel.moc"
