/*
 * Drives the paid-values window against a demo database. The window has six payment lines, each
 * with a kind, cheque number, bank and amount, registered for one receipt. The tests cover the
 * defaults per organization code, how the fields react to input, confirmation storing one
 * committed caixa_pagtos row with its journal event, and the refusals that leave no row. Fixture
 * opens the window for desk 1, operator 2, 2024-05-02, receipt 7, and finds each line's controls
 * by name prefix plus line number. It types with key clicks and reads the stored row back as six
 * "kind cheque bank amount" strings, with "-" for NULL. storeRow and direct inserts put a row in
 * place before opening.
 */
#include "TestDatabase.h"
#include "registers/RegisterTesting.h"
#include "registers/ShownWindow.h"

#include "closing/URegistraValoresPagos.h"
#include "data/Database.h"
#include "data/Journal.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

using namespace orv;
using namespace orv::closing;
using namespace Qt::StringLiterals;
using orv::test::ShownWindow;
using orv::test::TestDatabase;

namespace {

const BatchKey batch{1, 2, QDate(2024, 5, 2)};
constexpr int sequence = 7;

// One payment line as typed: kind, cheque number, bank, amount ("" leaves a field alone).
struct Typed
{
    QString kind;
    QString cheque;
    QString bank;
    QString amount;
};

// A stored payment line as text, "-" for NULL: kind, cheque number, bank, amount.
QString cell(const Row& row, const QString& column)
{
    return row.isNull(column) ? u"-"_s : row.toString(column);
}

// A line whose four columns are all NULL.
const QString emptyLine = u"- - - -"_s;

struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    ScriptedMessages messages;
    std::optional<ShownWindow<TfrmRegistraValoresPagos>> shown;

    TfrmRegistraValoresPagos& open(const QString& orgCode = u"9999"_s)
    {
        shown.emplace(t.db(), orgCode, batch, sequence);
        if (!shown->active)
            qFatal("the paid-values window did not become active");
        return *shown->window;
    }
    TfrmRegistraValoresPagos& window() const { return *shown->window; }
    // The object name is the prefix followed by the line number, so ("EdtBanco", 3) finds
    // "EdtBanco3".
    template <typename T> T* control(const char* name, int line) const
    {
        return shown->child<T>(QByteArray(name + QByteArray::number(line)).constData());
    }
    QComboBox* kind(int line) const { return control<QComboBox>("CbBxTipoPagto", line); }
    QLineEdit* cheque(int line) const { return control<QLineEdit>("EdtNroCheque", line); }
    QLineEdit* bank(int line) const { return control<QLineEdit>("EdtBanco", line); }
    CurrencyEdit* amount(int line) const { return control<CurrencyEdit>("CurrEdtValor", line); }
    QPushButton* confirmar() const { return shown->button("BtnConfirmar"); }

    void type(int line, const Typed& typed)
    {
        if (!typed.kind.isEmpty())
            kind(line)->setCurrentText(typed.kind);
        // The cast gives the initializer list a single element type. The amount field, a
        // CurrencyEdit, joins the list as a QLineEdit.
        for (const auto& [field, text] : {std::pair{static_cast<QLineEdit*>(cheque(line)), typed.cheque},
                                          {bank(line), typed.bank},
                                          {amount(line), typed.amount}}) {
            if (text.isEmpty())
                continue;
            field->setFocus();
            QTest::keyClicks(field, text);
        }
    }
    // The stored row's six lines, "kind cheque bank amount" each; empty when there is no row.
    QStringList storedLines()
    {
        // With no row, queryOne is empty and the loop never runs, so the result is an empty list
        // rather than six empty lines.
        const std::optional<Row> row = t.db().queryOne(
            u"SELECT * FROM caixa_pagtos WHERE cap_caixa = 1 AND cap_operador = 2 AND cap_sequencia = 7"_s);
        QStringList lines;
        for (int n = 1; row && n <= 6; ++n) {
            const QString suffix = QString::number(n);
            lines << QStringList{cell(*row, u"cap_tipopagto"_s + suffix),
                                 cell(*row, u"cap_nrocheque"_s + suffix), cell(*row, u"cap_banco"_s + suffix),
                                 cell(*row, u"cap_valorpago"_s + suffix)}
                         .join(u' ');
        }
        return lines;
    }
    // Lines 1 and 2 as SQL values: kind, cheque number, bank, amount.
    void storeRow(const QString& line1, const QString& line2)
    {
        // The two lines are spliced into the SQL as they are, so each must be four comma-separated
        // SQL literals, such as "'D', null, null, 5".
        t.db().exec(u"INSERT INTO caixa_pagtos (cap_caixa, cap_operador, cap_data, cap_sequencia, "
                    "cap_tipopagto1, cap_nrocheque1, cap_banco1, cap_valorpago1, cap_tipopagto2, "
                    "cap_nrocheque2, cap_banco2, cap_valorpago2) VALUES (1, 2, '2024-05-02', 7, "_s +
                    line1 + u", "_s + line2 + u")"_s);
    }
};

} // namespace

// Lets QList<Typed> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<Typed>)

class TstValoresPagos : public QObject
{
    Q_OBJECT

private slots:
    void defaultsByOrganization_data();
    void defaultsByOrganization();
    void cashClearsChequeAndBank();
    void chequeAndBankShowAllTheirCharacters();
    void enterMovesOn();
    void confirmStoresOneRow_data();
    void confirmStoresOneRow();
    void allZeroIsRefused();
    void totalPastTheLimitIsRefused();
    void declinedOrClosedStoresNothing_data();
    void declinedOrClosedStoresNothing();
    void storedRowIsShown_data();
    void storedRowIsShown();
    void refusedInsertKeepsTheWindow();
};

void TstValoresPagos::defaultsByOrganization_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("clientVariant");
    // Under 9999 the kind is editable and defaults to Dinheiro, with cheque and bank off. The
    // other codes lock the kind at Cheque and open cheque and bank.
    QTest::newRow("general rules") << u"9999"_s << u"Dinheiro"_s << false;
    QTest::newRow("3248") << u"3248"_s << u"Cheque"_s << true;
    QTest::newRow("0392") << u"0392"_s << u"Cheque"_s << true;
    QTest::newRow("0777") << u"0777"_s << u"Cheque"_s << true;
}

void TstValoresPagos::defaultsByOrganization()
{
    QFETCH(QString, orgCode);
    QFETCH(QString, kind);
    QFETCH(bool, clientVariant);
    Fixture f;
    f.open(orgCode);
    for (int line = 1; line <= 6; ++line) {
        QCOMPARE(f.kind(line)->currentText(), kind);
        QCOMPARE(f.kind(line)->isEnabled(), !clientVariant);
        QCOMPARE(f.cheque(line)->isEnabled(), clientVariant);
        QCOMPARE(f.bank(line)->isEnabled(), clientVariant);
        QVERIFY(f.amount(line)->isEnabled());
    }
    QVERIFY(f.confirmar()->isEnabled());
}

void TstValoresPagos::cashClearsChequeAndBank()
{
    Fixture f;
    f.open();
    f.type(2, {u"Outros"_s, u"a1"_s, u"bb"_s, {}});
    // The input was typed in lower case and is read back in upper case, so the fields upper-case
    // what is typed.
    QCOMPARE(f.cheque(2)->text(), u"A1"_s);
    QCOMPARE(f.bank(2)->text(), u"BB"_s);

    // Choosing Dinheiro empties and disables cheque and bank, even when they already hold text.
    f.kind(2)->setCurrentText(u"Dinheiro"_s);
    QCOMPARE(f.cheque(2)->text(), QString());
    QCOMPARE(f.bank(2)->text(), QString());
    QVERIFY(!f.cheque(2)->isEnabled());
    QVERIFY(!f.bank(2)->isEnabled());
}

// The fields take 19 characters and show them all, without scrolling the first ones out of sight.
void TstValoresPagos::chequeAndBankShowAllTheirCharacters()
{
    Fixture f;
    f.open(u"0392"_s);
    const QString full = u"BANCO DO ESTADO XYZ"_s;
    for (QLineEdit* edit : {f.cheque(1), f.bank(1)}) {
        edit->setFocus();
        // The twentieth character, "Z", is dropped, which shows each field stops at 19.
        QTest::keyClicks(edit, full + u"Z"_s);
        QCOMPARE(edit->text(), full);
        // The room the line edit paints its text in: its contents less the edit's own 2-pixel margins.
        QStyleOptionFrame frame;
        frame.initFrom(edit);
        frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
        const int room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit).width() - 2 * 2;
        // One pixel more than the text's advance leaves room for the cursor after the last
        // character.
        const int needed = edit->fontMetrics().horizontalAdvance(full) + 1; // and the cursor
        QVERIFY2(needed <= room,
                 qPrintable(u"%1: %2 pixels for %3"_s.arg(edit->objectName()).arg(room).arg(needed)));
    }
}

// Row by row; the disabled cheque and bank of a cash line are skipped.
void TstValoresPagos::enterMovesOn()
{
    Fixture f;
    f.open();
    f.kind(1)->setFocus();
    // From kind(1), Return skips the disabled cheque and bank of the default cash line and lands
    // on amount(1). The next Return goes to kind(2).
    for (QWidget* next : {static_cast<QWidget*>(f.amount(1)), static_cast<QWidget*>(f.kind(2))}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QCOMPARE(f.kind(2)->currentText(), u"Dinheiro"_s);
}

void TstValoresPagos::confirmStoresOneRow_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<QList<Typed>>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("paid");

    // "50" typed into the default cash line is stored as kind D with amount 50.0000 and NULL
    // cheque and bank.
    QTest::newRow("one cash line") << u"9999"_s << QList<Typed>{{{}, {}, {}, u"50"_s}}
                                   << QStringList{u"D - - 50.0000"_s, emptyLine, emptyLine,
                                                  emptyLine,          emptyLine, emptyLine}
                                   << u"50.0000"_s;
    // An empty cheque number or bank is stored as NULL. "10,00" and "30,5" use the decimal comma;
    // the total is 10 + 20 + 30,5 = 60.5000.
    QTest::newRow("three cheques, one without a number")
        << u"9999"_s
        << QList<Typed>{{u"Cheque"_s, u"123"_s, u"itau"_s, u"10,00"_s},
                        {u"Cheque"_s, {}, u"bb"_s, u"20"_s},
                        {u"Cheque"_s, u"9a"_s, {}, u"30,5"_s}}
        << QStringList{u"C 123 ITAU 10.0000"_s,
                       u"C - BB 20.0000"_s,
                       u"C 9A - 30.5000"_s,
                       emptyLine,
                       emptyLine,
                       emptyLine}
        << u"60.5000"_s;
    QTest::newRow("a zero line is four NULLs")
        << u"9999"_s << QList<Typed>{{u"Outros"_s, u"77"_s, u"CEF"_s, u"0,00"_s}, {{}, {}, {}, u"5"_s}}
        << QStringList{emptyLine, u"D - - 5.0000"_s, emptyLine, emptyLine, emptyLine, emptyLine}
        << u"5.0000"_s;
    // Negative amounts are stored and summed: −3,25 + 10 = 6.7500.
    QTest::newRow("negative amount") << u"9999"_s
                                     << QList<Typed>{{{}, {}, {}, u"-3,25"_s}, {{}, {}, {}, u"10"_s}}
                                     << QStringList{u"D - - -3.2500"_s, u"D - - 10.0000"_s, emptyLine,
                                                    emptyLine,          emptyLine,          emptyLine}
                                     << u"6.7500"_s;
    // Under 3248 the kind is locked at Cheque, so Typed leaves it empty. "1.234,56" with a
    // thousands separator is stored as 1234.5600, and the two untouched lines stay NULL.
    QTest::newRow("client variant cheques")
        << u"3248"_s << QList<Typed>{{}, {}, {{}, u"555"_s, u"BRADESCO"_s, u"1.234,56"_s}}
        << QStringList{emptyLine, emptyLine, u"C 555 BRADESCO 1234.5600"_s, emptyLine, emptyLine, emptyLine}
        << u"1234.5600"_s;
}

void TstValoresPagos::confirmStoresOneRow()
{
    QFETCH(QString, orgCode);
    QFETCH(QList<Typed>, typed);
    QFETCH(QStringList, stored);
    QFETCH(QString, paid);

    Fixture f;
    f.open(orgCode);
    for (int line = 1; line <= typed.size(); ++line)
        f.type(line, typed[line - 1]);
    f.messages.queueAnswer(MsgButton::Yes);
    QTest::mouseClick(f.confirmar(), Qt::LeftButton);

    QCOMPARE(f.messages.texts(), QStringList{u"Confirma inclusão?"_s});
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Question);
    QCOMPARE(f.window().result(), int(QDialog::Accepted));
    QVERIFY(!f.window().isVisible());
    // After acceptance, paidTotal holds the sum of the amounts as stored.
    QCOMPARE(f.window().paidTotal().value().toPlainString(), paid);
    // Committed: another workstation sees the row.
    const std::unique_ptr<Database> other = f.t.attachAnother();
    QVERIFY(other->queryOne(u"SELECT cap_sequencia FROM caixa_pagtos WHERE cap_sequencia = 7"_s));
    QCOMPARE(f.storedLines(), stored);
    // Its journal event describes the row as stored.
    const QList<journal::Event> events = journal::readChain(f.t.db(), journal::batchChain(batch));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].kind, journal::kind::paidValues);
    QCOMPARE(events[0].sequence, std::optional<int>(sequence));
    const journal::Section* image = events[0].image(u"caixa_pagtos"_s);
    QVERIFY(image);
    const Row row = *f.t.db().queryOne(u"SELECT * FROM caixa_pagtos WHERE cap_sequencia = 7"_s);
    // Every column in journal::paidColumns must appear in the event's caixa_pagtos image as
    // canonicalValue of the stored value.
    for (const QString& column : journal::paidColumns())
        QCOMPARE(image->value(column), journal::canonicalValue(row.value(column)));

    const QStringList prepared = orv::test::preparedStatements(f.t.db());
    QVERIFY(prepared.contains(u"SELECT * FROM caixa_pagtos WHERE cap_caixa=? AND cap_operador=? AND\n"
                              "cap_data=? AND cap_sequencia=?"_s));
    // 28 placeholders: the four key columns plus four columns for each of the six lines.
    QVERIFY(prepared.contains(u"INSERT INTO caixa_pagtos VALUES (?,?,?,?,?,?,?,?,?,?,?,\n"
                              "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s));
}

void TstValoresPagos::allZeroIsRefused()
{
    Fixture f;
    f.open();
    // Kind, cheque and bank do not count; with every amount at 0,00 the error comes at once,
    // without the confirmation question.
    f.type(1, {u"Cheque"_s, u"123"_s, u"BB"_s, u"0,00"_s});
    QTest::mouseClick(f.confirmar(), Qt::LeftButton);

    QCOMPARE(f.messages.boxes().size(), 1);
    QCOMPARE(f.messages.boxes().first().text,
             u"Não há nenhum valor especificado. Digite algum valor diferente de 0,00."_s);
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), f.amount(1));
    QVERIFY(f.window().isVisible());
    QVERIFY(f.storedLines().isEmpty());
}

// Six amounts at the most a field takes add up past what a total may be: refused before the question.
void TstValoresPagos::totalPastTheLimitIsRefused()
{
    Fixture f;
    f.open();
    for (int line = 1; line <= 6; ++line)
        f.type(line, {u"Dinheiro"_s, {}, {}, u"999999999999999"_s});
    QCOMPARE(f.amount(6)->value(), Money::fromReais(999999999999));
    QTest::mouseClick(f.confirmar(), Qt::LeftButton);

    QCOMPARE(f.messages.texts(),
             QStringList{u"A soma dos valores passa do limite de 999.999.999.999,99.\rConfira os valores "
                         u"digitados."_s});
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), f.amount(1));
    QVERIFY(f.window().isVisible());
    QVERIFY(f.storedLines().isEmpty());
    // A refused total leaves paidTotal empty and stores no row.
    QCOMPARE(f.window().paidTotal(), std::optional<Money>());
}

void TstValoresPagos::declinedOrClosedStoresNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Não to the question") << u"no"_s;
    QTest::newRow("Cancelar") << u"cancel"_s;
    QTest::newRow("Esc") << u"esc"_s;
}

void TstValoresPagos::declinedOrClosedStoresNothing()
{
    QFETCH(QString, how);
    Fixture f;
    f.open();
    f.type(1, {{}, {}, {}, u"50"_s});
    if (how == u"no") {
        f.messages.queueAnswer(MsgButton::No);
        QTest::mouseClick(f.confirmar(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f.kind(1));
        QVERIFY(f.window().isVisible());
    } else if (how == u"cancel") {
        QTest::mouseClick(f.shown->button("BtnCancelar"), Qt::LeftButton);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    if (how != u"no") {
        QVERIFY(!f.window().isVisible());
        QCOMPARE(f.window().result(), int(QDialog::Rejected));
    }
    QCOMPARE(f.window().paidTotal(), std::nullopt);
    QVERIFY(f.storedLines().isEmpty());
}

void TstValoresPagos::storedRowIsShown_data()
{
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<bool>("confirmable");
    QTest::addColumn<QString>("shown2");
    QTest::newRow("stored amounts") << u"'C', '123', 'ITAU', 10"_s << u"'D', null, null, 5"_s << false
                                    << u"Dinheiro - 5.0000"_s;
    // When the only amount stored is 0, Confirmar stays on. The 'O' line still shows Outros with
    // its cheque number 55.
    QTest::newRow("only a zero amount")
        << u"null, null, null, null"_s << u"'O', '55', null, 0"_s << true << u"Outros 55 0.0000"_s;
}

// A receipt is registered once: its stored lines are shown and a second registration is refused, unless
// none of its amounts counts.
void TstValoresPagos::storedRowIsShown()
{
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    QFETCH(bool, confirmable);
    QFETCH(QString, shown2);
    Fixture f;
    f.storeRow(line1, line2);
    f.open();

    QCOMPARE(f.confirmar()->isEnabled(), confirmable);
    // A disabled cheque field is reported as "-", whatever text it holds.
    const QString cheque2 = f.cheque(2)->isEnabled() ? f.cheque(2)->text() : u"-"_s;
    QCOMPARE(
        QStringList({f.kind(2)->currentText(), cheque2, f.amount(2)->value().toPlainString()}).join(u' '),
        shown2);
    if (!confirmable) {
        QCOMPARE(f.kind(1)->currentText(), u"Cheque"_s);
        QCOMPARE(f.cheque(1)->text(), u"123"_s);
        QCOMPARE(f.bank(1)->text(), u"ITAU"_s);
        QCOMPARE(f.amount(1)->value().toPlainString(), u"10.0000"_s);
        QVERIFY(f.cheque(1)->isEnabled());
    }
}

// A stored row without amounts leaves Confirmar on; the database refuses the second row, the error goes to
// the application's handler and the window stays as it was.
void TstValoresPagos::refusedInsertKeepsTheWindow()
{
    Fixture f;
    // Only the key columns are set, so all six lines are NULL and no amount counts.
    f.t.db().exec(u"INSERT INTO caixa_pagtos (cap_caixa, cap_operador, cap_data, cap_sequencia) "
                  "VALUES (1, 2, '2024-05-02', 7)"_s);
    f.open();
    f.type(1, {{}, {}, {}, u"50"_s});
    f.messages.queueAnswer(MsgButton::Yes);
    QTest::mouseClick(f.confirmar(), Qt::LeftButton);

    // The two boxes are the confirmation question and the error from the application's handler.
    QCOMPARE(f.messages.boxes().size(), 2);
    QCOMPARE(f.messages.boxes().last().icon, MsgIcon::Error);
    QVERIFY(f.window().isVisible());
    QCOMPARE(f.window().paidTotal(), std::nullopt);
    QCOMPARE(f.amount(1)->value().toPlainString(), u"50.0000"_s);
    // The row inserted beforehand is unchanged, and the typed 50 never reached it.
    QCOMPARE(f.storedLines(), QStringList(6, emptyLine));
    // The failed insert also wrote no journal event for the batch.
    QVERIFY(journal::readChain(f.t.db(), journal::batchChain(batch)).isEmpty());
}

ORV_REGISTER_TEST_MAIN(TstValoresPagos)
#include "tst_valorespagos.moc"
