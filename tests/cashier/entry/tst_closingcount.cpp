// Closing a batch where the organization counts the drawer: the count asked with the expected amount,
// written with the closing in one transaction, printed after the summary's totals; and closing as before
// where it does not.

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "cashier/SlipCodes.h"
#include "cashier/entry/EntrySession.h"
#include "cashier/entry/KvlEntrySession.h"
#include "closing/summary/DrawerCountStore.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "data/Journal.h"
#include "data/SessionSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::cashier;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// The one batch every Desk opens: desk 1, operator 2, 01/12/2026. The receipts store() inserts and
// the key the stored count is checked against use the same three values.
const BatchKey batch{1, 2, QDate(2026, 12, 1)};

// One desk on a fresh demonstration database, the clock on 01/12/2026 10:30:15, the printer a file. The
// count, when asked, is answered with `answer` and the expected amount it was asked with is kept.
class Desk
{
public:
    // Chooses the session a Desk builds. Standard gives an EntrySession with the rules of
    // organization 9999. ClientVariant gives a KvlEntrySession for organization 3248, with its
    // desk memory file in the temporary folder.
    enum class Screen
    {
        Standard,
        ClientVariant
    };
    // The order matters. Counting is switched on in the database before the session exists, and
    // the asker is installed before start(). The batch is then opened through the fields' leave
    // handlers, and the printer file is removed last, so printed() holds only what comes after the
    // opening slip.
    explicit Desk(Screen screen = Screen::Standard, bool counting = true)
        : m_clock(QDateTime(batch.date, QTime(10, 30, 15))), m_db(TestDatabase::Content::Demo)
    {
        // With `counting` false the flag is never touched, so the closing runs without asking for
        // a count (closingAsBeforeWhenNotCounting).
        if (counting)
            closing::DrawerCountStore(db()).setCountingOn(true);
        // Only the client-variant screen takes organization 3248; the standard screen keeps 9999
        // for EntryRules::forOrganization.
        m_settings.orgCode = screen == Screen::ClientVariant ? u"3248"_s : u"9999"_s;
        m_settings.orgAcronym = u"PMC"_s;
        m_settings.currentYear = 2026;
        m_settings.printerPort = u"LPT1"_s;
        m_settings.loggedUser = u"TESOUREIRO"_s;
        m_ports.setPath(u"LPT1"_s, m_files.filePath(u"printer.bin"_s));
        if (screen == Screen::ClientVariant)
            m_entry = std::make_unique<KvlEntrySession>(db(), m_settings, m_ports, m_prompter,
                                                        DeskMemory::fileIn(m_files.path()));
        else
            m_entry = std::make_unique<EntrySession>(db(), m_settings, m_ports, m_prompter,
                                                     EntryRules::forOrganization(m_settings.orgCode));
        // Every call is recorded: the amount asked goes to `asked` and the whole count to
        // `askedWith`, so a second ask after a failure can be inspected. An empty optional is
        // returned once answersLeft reaches zero. With -1 the countdown goes -2, -3 and so on and
        // never reaches zero.
        m_entry->setDrawerCountAsker([this](const closing::DrawerCount& expected) {
            asked << expected.expected;
            askedWith << expected;
            if (answersLeft == 0)
                return std::optional<closing::DrawerCount>();
            --answersLeft;
            // An unset `answer` also yields an empty optional, which is how
            // givingUpLeavesTheBatchOpen gives up on the first ask.
            std::optional<closing::DrawerCount> count = answer;
            if (count)
                count->expected = expected.expected;
            return count;
        });
        m_entry->start();
        BatchFields& fields = m_entry->batchFields();
        fields.desk = u"1"_s;
        fields.operatorCode = u"2"_s;
        fields.date = batch.date;
        fields.dateBlank = false;
        m_entry->deskLeft();
        m_entry->operatorLeft();
        // Scripted before batchDateLeft, because leaving the date field is what asks the opening
        // question and opens the batch.
        m_prompter.answer({true}); // "Confirma a ABERTURA?"
        m_entry->batchDateLeft();
        // Drops the opening slip, so the closing tests compare only the closing's bytes and
        // "nothing printed" means nothing after the opening.
        QFile::remove(m_files.filePath(u"printer.bin"_s));
    }

    Database& db() { return m_db.db(); }
    EntrySession& entry() { return *m_entry; }
    // "Deseja realmente FECHAR este lote?" answered "Sim".
    void closeBatch()
    {
        // Answered by the question's text rather than by position, so a different order of earlier
        // prompts cannot consume it.
        m_prompter.answer(u"Deseja realmente FECHAR este lote?"_s, true);
        m_entry->closeBatch();
    }

    // Receipts of the batch as a screen leaves them: (revenue, total, payment kind).
    void store(const QList<std::tuple<int, const char*, const char*>>& receipts)
    {
        // Sequences are numbered 1, 2, … in the order given. Each receipt's amount is written both
        // as cla_valor and cla_vr_total, with operation 'CB' and movement 'N'.
        int sequence = 0;
        for (const auto& [revenue, total, kind] : receipts)
            db().exec(u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                      u"cla_receita, cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_pagto) VALUES "
                      u"(1, 2, "
                      u"'2026-12-01', :p_seq, :p_receita, 'CB', 'N', :p_total, :p_total, :p_pagto)"_s,
                      {{"p_seq", ++sequence},
                       {"p_receita", revenue},
                       {"p_total", Money::parse(QString::fromLatin1(total)).value()},
                       {"p_pagto", kind}});
    }

    QByteArray printed() const
    {
        QFile file(m_files.filePath(u"printer.bin"_s));
        // Empty when nothing has been printed since the opening slip was removed, which the
        // giving-up and failure tests rely on.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reads the first column of a single-row query as a 64-bit integer; the counting helpers below
    // go through it.
    qint64 count(const QString& sql) { return db().queryOne(sql)->value(0).toLongLong(); }
    QString situation()
    {
        return db().queryOne(u"SELECT clo_situacao FROM caixa_lotes"_s)->toString(u"clo_situacao");
    }
    // Rows in caixa_aberto, the batch-in-use marker. The tests expect 1 while the batch stays open
    // and 0 after a successful closing.
    qint64 markers() { return count(u"SELECT COUNT(*) FROM caixa_aberto"_s); }
    qint64 counts() { return count(u"SELECT COUNT(*) FROM caixa_conferencia"_s); }

    std::optional<closing::DrawerCount> answer;
    int answersLeft = -1; // after these, the cashier gives up; -1: never
    QList<Money> asked;
    QList<closing::DrawerCount> askedWith;
    ScriptedPrompter& prompter() { return m_prompter; }

private:
    // Declared first, so the clock is fixed at 10:30:15 before anything else is built. The stored
    // ccf_hora_conf and the slip's date line both show that time.
    ScopedFixedClock m_clock;
    TestDatabase m_db;
    QTemporaryDir m_files;
    SessionSettings m_settings;
    PrinterPortMap m_ports;
    ScriptedPrompter m_prompter;
    // Holds either session type behind the EntrySession interface, so every test drives both
    // screens through the same calls.
    std::unique_ptr<EntrySession> m_entry;
};

// 1 x R$ 50, 2 x R$ 20, 3 x R$ 0,10, cheques of 30,00: 120,30.
closing::DrawerCount shortCount()
{
    // The indices are checked against the stored columns: 2 against ccf_qtd_50, 3 against
    // ccf_qtd_20 and 10 against ccf_qtd_m010. The total is 50,00 + 40,00 + 0,30 + 30,00 in cheques
    // = 120,30, stored as 1203000 units.
    closing::DrawerCount count;
    count.quantities[2] = 1;
    count.quantities[3] = 2;
    count.quantities[10] = 3;
    count.cheques = Money::fromReais(30);
    count.reason = u"Troco a maior"_s;
    return count;
}

// The printout's lines in the printer's bytes.
QByteArray printedBlock(const closing::DrawerCount& count)
{
    QByteArray block;
    // Each printout line is framed the way the printer bytes are, with a "\033a0" prefix and a
    // CRLF. The block then ends with a rule line, so the result can be spliced straight into a
    // reference slip.
    for (const QString& line : closing::countPrintoutLines(count))
        block += "\033a0" + line.toLatin1() + "\r\n";
    return block + "\033a0------------------------------------------------\r\n";
}

} // namespace

// Needed for QTest::addColumn<Desk::Screen> and QFETCH on the screen column.
Q_DECLARE_METATYPE(Desk::Screen)

class TstClosingCount : public QObject
{
    Q_OBJECT

private slots:
    void closingAsBeforeWhenNotCounting();
    void countWrittenAndPrintedWithTheClosing_data();
    void countWrittenAndPrintedWithTheClosing();
    void givingUpLeavesTheBatchOpen();
    void failureWhileClosingLeavesTheBatchOpenAndNothingCounted_data();
    void failureWhileClosingLeavesTheBatchOpenAndNothingCounted();
};

void TstClosingCount::closingAsBeforeWhenNotCounting()
{
    Desk desk(Desk::Screen::Standard, false);
    desk.store({{2, "100.00", "D"}});
    // An answer is set even though counting is off, so any call to the asker would show up in
    // `asked`.
    desk.answer = shortCount();

    desk.closeBatch();

    QVERIFY(desk.asked.isEmpty());
    QCOMPARE(desk.situation(), u"F"_s);
    QCOMPARE(desk.markers(), 0);
    QCOMPARE(desk.counts(), 0);
    // The slip starts with the closing header and carries no count section, the same as a closing
    // where the organization does not count.
    QVERIFY(desk.printed().startsWith("\033a0*--------- FECHAMENTO TOTAL DO CAIXA"));
    QVERIFY(!desk.printed().contains("CONFERENCIA"));
}

void TstClosingCount::countWrittenAndPrintedWithTheClosing_data()
{
    QTest::addColumn<Desk::Screen>("screen");
    QTest::newRow("standard screen") << Desk::Screen::Standard;
    QTest::newRow("client-variant screen") << Desk::Screen::ClientVariant;
}

void TstClosingCount::countWrittenAndPrintedWithTheClosing()
{
    QFETCH(Desk::Screen, screen);
    // The same batch closed without counting, for the bytes of everything but the count.
    Desk before(screen, false);
    Desk desk(screen);
    for (Desk* d : {&before, &desk})
        d->store({{2, "100.00", "D"}, {6, "50.50", "C"}, {14, "20.00", "D"}, {7, "9.99", "O"}});
    desk.answer = shortCount();

    before.closeBatch();
    desk.closeBatch();

    // Receipts of revenue 2 and 6 add and revenue 14 subtracts; the 9,99 of kind "O" is left out
    // of the drawer's expected amount. 100,00 + 50,50 - 20,00 = 130,50, which is 1305000 units.
    QCOMPARE(desk.asked, QList<Money>{Money::fromUnits(1305000)}); // 100,00 + 50,50 - 20,00
    QCOMPARE(desk.situation(), u"F"_s);
    QCOMPARE(desk.entry().situation(), BatchSituation::Closed);
    QCOMPARE(desk.markers(), 0);
    const Row stored = *desk.db().queryOne(u"SELECT * FROM caixa_conferencia"_s);
    QCOMPARE(stored.toInt(u"ccf_caixa"), 1);
    QCOMPARE(stored.toInt(u"ccf_operador"), 2);
    QCOMPARE(stored.toDate(u"ccf_data"), batch.date);
    QCOMPARE(stored.toInt(u"ccf_seq"), 1);
    QCOMPARE(stored.toInt(u"ccf_qtd_50"), 1);
    QCOMPARE(stored.toInt(u"ccf_qtd_20"), 2);
    QCOMPARE(stored.toInt(u"ccf_qtd_m010"), 3);
    QCOMPARE(stored.toMoney(u"ccf_vr_cheques"), Money::fromReais(30));
    QCOMPARE(stored.toMoney(u"ccf_vr_esperado"), Money::fromUnits(1305000));
    // The difference is counted minus expected: 120,30 - 130,50 = -10,20, stored as -102000 units.
    QCOMPARE(stored.toMoney(u"ccf_vr_contado"), Money::fromUnits(1203000));
    QCOMPARE(stored.toMoney(u"ccf_vr_diferenca"), -Money::fromUnits(102000));
    QCOMPARE(stored.toString(u"ccf_motivo"), u"Troco a maior"_s);
    QCOMPARE(stored.toString(u"ccf_usuario"), u"TESOUREIRO"_s);
    QCOMPARE(stored.toDate(u"ccf_data_conf"), batch.date);
    QCOMPARE(stored.toString(u"ccf_hora_conf"), u"10:30:15"_s);

    // The count's block stands after the totals' closing rule; every other byte is the closing's as before,
    // up to the seal that ends it, which is each closing's own.
    closing::DrawerCount printed = shortCount();
    // Set by hand because the asker overwrites `expected` in the same way before the count reaches
    // the session.
    printed.expected = Money::fromUnits(1305000);
    const QByteArray block = printedBlock(printed);
    const QByteArray dateLine = "\033a0*------ Data: 01/12/2026  Hora: 10:30:15 ------*";
    QVERIFY(before.printed().contains(dateLine));
    const QByteArray end = "*---------- FIM DO FECHAMENTO TOTAL -----------*\n";
    // Keeps everything up to and including the closing's end line. What follows is each closing's
    // own seal, which differs between the two desks.
    const auto upToSeal = [&end](const QByteArray& bytes) { return bytes.left(bytes.indexOf(end) + end.size()); };
    QByteArray expected = upToSeal(before.printed());
    // The block goes right before the date-and-time line of the reference slip, which is where the
    // totals' closing rule ends.
    expected.insert(expected.indexOf(dateLine), block);
    QCOMPARE(upToSeal(desk.printed()), expected);
    // Right after the end line comes the seal line. It carries the first sixteen characters of the
    // batch chain's head as the journal holds it after this closing.
    QVERIFY(desk.printed()
                .mid(expected.size())
                .startsWith("\033a0Selo do Lote --->               " +
                            desk.db().journal().head(journal::batchChain(batch)).short16().toLatin1()));
    // The printed difference matches the stored one, -10,20, right-aligned after the label.
    QVERIFY(block.contains("\033a0Diferenca ------->                        -10,20\r\n"));
}

// The cashier gives up on the first ask. The batch stays open ('A') with its marker, no count row
// is written, nothing is printed, and the session still holds the batch.
void TstClosingCount::givingUpLeavesTheBatchOpen()
{
    Desk desk;
    desk.store({{2, "100.00", "D"}});
    desk.answer.reset();

    desk.closeBatch();

    QCOMPARE(desk.asked.size(), 1);
    QCOMPARE(desk.situation(), u"A"_s);
    QCOMPARE(desk.markers(), 1);
    QCOMPARE(desk.counts(), 0);
    QVERIFY(desk.printed().isEmpty());
    QCOMPARE(desk.entry().situation(), BatchSituation::Open);
    QVERIFY(desk.entry().batchInUse());
}

void TstClosingCount::failureWhileClosingLeavesTheBatchOpenAndNothingCounted_data()
{
    // Each row installs a trigger that makes one of the closing's writes fail: the count's insert
    // into caixa_conferencia, or the marker's delete from caixa_aberto.
    QTest::addColumn<QString>("trigger");
    QTest::newRow("the count's insert fails")
        << u"CREATE TRIGGER falha FOR caixa_conferencia BEFORE INSERT AS BEGIN EXCEPTION falha_teste; END"_s;
    QTest::newRow("the marker's removal fails")
        << u"CREATE TRIGGER falha FOR caixa_aberto BEFORE DELETE AS BEGIN EXCEPTION falha_teste; END"_s;
}

void TstClosingCount::failureWhileClosingLeavesTheBatchOpenAndNothingCounted()
{
    QFETCH(QString, trigger);
    Desk desk;
    desk.store({{2, "100.00", "D"}});
    // The exception must exist before a trigger can raise it; its message is what the error box is
    // checked to contain.
    desk.db().exec(u"CREATE EXCEPTION falha_teste 'falha no fechamento'"_s);
    desk.db().exec(trigger);
    desk.answer = shortCount();
    // One answer only: the first ask returns shortCount, the failure makes the session ask again,
    // and that second ask gives up.
    desk.answersLeft = 1;

    // The error in Portuguese with the engine's line, and the count asked again as typed; given up then.
    desk.closeBatch();
    QCOMPARE(desk.askedWith.size(), 2);
    const closing::DrawerCount again = desk.askedWith[1];
    QCOMPARE(again.quantities, shortCount().quantities);
    QCOMPARE(again.cheques, shortCount().cheques);
    QCOMPARE(again.reason, shortCount().reason);
    // The single receipt of 100,00 is the whole expected amount on the second ask as well.
    QCOMPARE(again.expected, Money::fromReais(100));
    QStringList errors;
    for (const ScriptedPrompter::Box& box : desk.prompter().boxes())
        if (box.kind == ScriptedPrompter::Kind::Error)
            errors << box.text;
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith(u"Não foi possível gravar a conferência e fechar o lote"_s));
    QVERIFY(errors[0].contains(u"falha no fechamento"_s));

    QCOMPARE(desk.situation(), u"A"_s);
    // A null closing date shows the batch's update was undone together with the failed write, not
    // only the count.
    QVERIFY(desk.db().queryOne(u"SELECT clo_data_fecha FROM caixa_lotes"_s)->isNull(u"clo_data_fecha"));
    QCOMPARE(desk.markers(), 1);
    QCOMPARE(desk.counts(), 0);
    QVERIFY(desk.printed().isEmpty());
    QCOMPARE(desk.entry().situation(), BatchSituation::Open);
    QVERIFY(desk.entry().batchInUse());
}

QTEST_GUILESS_MAIN(TstClosingCount)
#include "tst_closingcount.moc"
