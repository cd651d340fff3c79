/*
 * Drives the protocol settlement window against two embedded databases: the cash desk's, holding
 * receipts, and the protocol system's, built from the built-in "protocol" script and holding the
 * year codes, the bank of each desk and the slips. Each test inserts slips and receipts through
 * TwoDatabases, clicks "Baixar" for a day with the confirmation answered from a script, then
 * compares the boxes shown and reads the slips back through slipState. Other tests check what
 * stops the window before or at connecting: an empty date, a connection setting with a part
 * missing, a wrong password or a missing database. Several also check that the window leaves no
 * connection of its own open on the protocol database.
 */
#include "Controls.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "registers/ShownWindow.h"

#include "data/SchemaScript.h"
#include "data/SessionSettings.h"
#include "tools/UProtocoloBaixas.h"
#include "tools/protocol/ProtocolSettlement.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QStatusBar>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

// The settlement day used by default for receipts and by most clicks.
const QDate day(2026, 3, 5);

// A protocol slip's bar code: the year's protocol code at 37-38 and "0095" at 39-42.
QString slipCode(const QString& protocolCode, const QString& system = QStringLiteral("0095"))
{
    // 36 filler digits take positions 1 to 36, so with the 2-digit code, the 4-digit system and a
    // trailing "12" the code is 44 characters long.
    return QString(36, u'8') + protocolCode + system + QStringLiteral("12");
}

// Defaults describe a protocol receipt of the day at desk 3: protocol code "07" (2026's in
// controle), system "0095", movement "N", not reversed.
struct Receipt
{
    int desk = 3;
    int sequence = 1;
    // The protocol slip number, stored in cla_codigo; 0 unless a test sets it.
    int slip = 0;
    Money total;
    QString barcode = slipCode(QStringLiteral("07"));
    // When true, cla_estorno is filled with sequence + 100; otherwise it stays null.
    bool reversed = false;
    QDate date = day;
    QString movement = QStringLiteral("N");
};

// The cash desk's database and the protocol system's, each an embedded database of its own.
struct TwoDatabases
{
    TestDatabase main;
    // Starts empty; the constructor then runs the protocol script on it.
    TestDatabase protocol{TestDatabase::Content::Empty};
    SessionSettings session;

    explicit TwoDatabases(const QString& creditColumn = QStringLiteral("gr_dtcredito"))
    {
        runSqlScript(protocol.db(), builtInScript(QStringLiteral("protocol")));
        // Renames the credit column, so the window has to find whichever of the two names the
        // protocol database uses.
        if (creditColumn != u"gr_dtcredito")
            protocol.db().exec(QStringLiteral("ALTER TABLE guias ALTER COLUMN gr_dtcredito TO ") + creditColumn);
        // Year codes: 2026 gets "07" and 2025 "06"; no row for 2024, which yearWithoutProtocolCode
        // relies on.
        protocol.db().exec(QStringLiteral("INSERT INTO controle VALUES (2026, '07')"));
        protocol.db().exec(QStringLiteral("INSERT INTO controle VALUES (2025, '06')"));
        // Bank 41 for "300", which the tests expect for desk 3's receipts; desk 12 has no row and
        // its slip gets bank 0.
        protocol.db().exec(QStringLiteral("INSERT INTO banco VALUES (41, '300', 'Caixa 3')"));
        // Receipt code 7, the cla_receita every receipt below is inserted with.
        main.db().exec(QStringLiteral("INSERT INTO caixa_receitas (cr_cod, cr_nome) VALUES (7, 'PROTOCOLO')"));
        // The window reaches the protocol database by this path, not through the test's own
        // connection.
        session.protocolDatabase = protocol.path();
        session.protocolUser = QStringLiteral("SYSDBA");
    }

    void slip(int number, int year = 2026)
    {
        protocol.db().exec(QStringLiteral("INSERT INTO guias (gr_ano, gr_numero) VALUES (:p_ano, :p_nro)"),
                           {{"p_ano", year}, {"p_nro", number}});
    }

    void settledEarlier(int number, const QString& creditColumn)
    {
        // Fills every settlement column with an earlier date and placeholder values, so the test
        // sees whether the window clears or overwrites them.
        protocol.db().exec(QStringLiteral("UPDATE guias SET gr_banco = 9, gr_dt_pgto = '2026-03-01', gr_vr_aut = 1, "
                                          "gr_nr_aut = 1, %1 = '2026-03-01' WHERE gr_ano = 2026 AND gr_numero = :p_nro")
                               .arg(creditColumn),
                           {{"p_nro", number}});
    }

    void receipt(const Receipt& r)
    {
        // Value and total are the same amount, the authentication date is the receipt's own date,
        // and every row uses operator 1, receipt code 7 and operation "CB".
        main.db().exec(
            QStringLiteral("INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                           "cla_receita, cla_operacao, cla_movimento, cla_barra, cla_valor, cla_vr_total, "
                           "cla_data_aut, cla_codigo, cla_estorno) VALUES (:p_caixa, 1, :p_data, :p_seq, 7, "
                           "'CB', :p_mov, :p_barra, :p_valor, :p_valor, :p_data, :p_codigo, :p_estorno)"),
            {{"p_caixa", r.desk},
             {"p_data", r.date},
             {"p_seq", r.sequence},
             {"p_mov", r.movement},
             {"p_barra", r.barcode},
             {"p_valor", r.total},
             {"p_codigo", r.slip},
             {"p_estorno", r.reversed ? SqlValue(qint64(r.sequence + 100)) : SqlValue()}});
    }

    // Number, bank, payment date, amount, authentication, credit date; "-" for null.
    QStringList slipState(int number, const QString& creditColumn = QStringLiteral("gr_dtcredito"))
    {
        // Commits the test's open transaction first, so the query runs in a new one.
        protocol.db().commit();
        const auto row = protocol.db().queryOne(
            QStringLiteral("SELECT gr_banco, gr_dt_pgto, gr_vr_aut, gr_nr_aut, %1 AS credito FROM guias "
                           "WHERE gr_ano = 2026 AND gr_numero = :p_nro")
                .arg(creditColumn),
            {{"p_nro", number}});
        QStringList state;
        for (const char16_t* column : {u"gr_banco", u"gr_dt_pgto", u"gr_vr_aut", u"gr_nr_aut", u"credito"}) {
            const SqlValue v = row->value(QStringView(column));
            // Null prints as "-", money in plain form with four decimals ("123.4500"), dates in
            // ISO form, anything else as text.
            state << (v.isNull() ? QStringLiteral("-")
                      : v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toPlainString()
                      : v.typeId() == QMetaType::QDate              ? v.toDate().toString(Qt::ISODate)
                                                                     : v.toString());
        }
        return state;
    }

    // Attachments to the protocol database other than this test's own: the window must leave none.
    int otherProtocolAttachments()
    {
        protocol.db().commit();
        // Counts user connections other than the test's own through the server's monitoring table;
        // system_flag 0 leaves out the server's own.
        return int(protocol.db()
                       .queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM mon$attachments WHERE mon$attachment_id "
                                                "<> CURRENT_CONNECTION AND mon$system_flag = 0"))
                       ->toInt(u"n"));
    }
};

Money reais(const char* text)
{
    // Takes the Brazilian form, thousands dot and decimal comma ("1.000,10"); the result is
    // dereferenced unchecked, so only valid literals may be passed.
    return *parseMoney(QString::fromLatin1(text));
}

} // namespace

class TestProtocolo : public QObject
{
    Q_OBJECT

private slots:
    // Reversed slips cleared first, then every paid slip settled with the desk's bank; a slip the protocol
    // does not know is passed over. The credit date goes to whichever column the protocol database has.
    void settlesThePaidAndClearsTheReversed_data()
    {
        QTest::addColumn<QString>("creditColumn");
        QTest::newRow("gr_dtcredito") << "gr_dtcredito";
        QTest::newRow("gr_dt_credito") << "gr_dt_credito";
    }

    void settlesThePaidAndClearsTheReversed()
    {
        QFETCH(QString, creditColumn);
        TwoDatabases dbs(creditColumn);
        // Slips 101 to 108 start with every settlement column null.
        for (int slip : {101, 102, 103, 104, 105, 106, 107, 108})
            dbs.slip(slip);
        dbs.settledEarlier(103, creditColumn);
        dbs.settledEarlier(105, creditColumn);
        dbs.receipt({.desk = 3, .sequence = 1, .slip = 101, .total = reais("123,45")});
        dbs.receipt({.desk = 3, .sequence = 2, .slip = 102, .total = reais("1.000,10")});
        dbs.receipt({.desk = 3, .sequence = 3, .slip = 103, .total = reais("5,00"), .reversed = true});
        dbs.receipt({.desk = 3, .sequence = 4, .slip = 999, .total = reais("7,00")}); // unknown slip
        dbs.receipt({.desk = 3, .sequence = 5, .slip = 105, .total = reais("8,00"), .reversed = true});
        dbs.receipt({.desk = 3, .sequence = 6, .slip = 105, .total = reais("8,00")}); // paid again
        // Counted receipts: 101 (123,45), 102 (1.000,10), 105 again at sequence 6 (8,00) and 104
        // (0,55), which is 4 entries and R$ 1.132,10; the reversed ones and the unknown 999 are
        // not counted.
        dbs.receipt({.desk = 12, .sequence = 1, .slip = 104, .total = reais("0,55")}); // bank "1200": none
        // Not the day's protocol slips: another protocol code, another system, another day, a reversal row.
        dbs.receipt({.desk = 3, .sequence = 7, .slip = 106, .total = reais("1,00"),
                     .barcode = slipCode(QStringLiteral("06"))});
        dbs.receipt({.desk = 3, .sequence = 8, .slip = 107, .total = reais("1,00"),
                     .barcode = slipCode(QStringLiteral("07"), QStringLiteral("0096"))});
        dbs.receipt({.desk = 3, .sequence = 1, .slip = 108, .total = reais("1,00"), .date = day.addDays(1)});
        dbs.receipt({.desk = 3, .sequence = 9, .slip = 106, .total = reais("1,00"), .movement = QStringLiteral("E")});

        // Running the same day twice must give the same boxes and leave the same slip states.
        for (int run = 1; run <= 2; ++run) { // the same day again gives the same slips
            ScriptedMessages messages;
            // Yes to the confirmation box, the first box shown.
            messages.queueAnswer(MsgButton::Yes);
            ShownWindow<TfrmProtocoloBaixas> window(dbs.main.db(), dbs.session);
            child<DateEdit>(window.window.get(), "DateEdit1")->setDate(day);
            child<QPushButton>(window.window.get(), "BtnBaixar")->click();

            QCOMPARE(messages.texts(),
                     (QStringList{QStringLiteral("Confirma a baixa dos lançamentos do Protocolo de 05/03/2026?"),
                                  QStringLiteral("Total de registros: 4 lançto(s)\rVr. Total baixado : R$ 1.132,10")}));
            QCOMPARE(messages.boxes()[0].title, QStringLiteral("Confirmação"));
            QCOMPARE(messages.boxes()[0].icon, MsgIcon::Question);
            QCOMPARE(messages.boxes()[1].title, QStringLiteral("Informação"));
            QCOMPARE(messages.boxes()[1].icon, MsgIcon::Information);
            // After a settlement the date field is left blank.
            QVERIFY(child<DateEdit>(window.window.get(), "DateEdit1")->isBlank());
            // The window leaves no connection of its own open on the protocol database.
            QCOMPARE(dbs.otherProtocolAttachments(), 0);
        }

        const auto settled = [](const char* bank, const char* amount, const char* sequence) {
            return QStringList{QString::fromLatin1(bank), QStringLiteral("2026-03-05"), QString::fromLatin1(amount),
                               QString::fromLatin1(sequence), QStringLiteral("2026-03-05")};
        };
        const QStringList untouched{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                                    QStringLiteral("-"), QStringLiteral("-")};
        // Settled slips get bank 41, the day as payment and credit date, the amount and the
        // receipt's sequence as authentication.
        QCOMPARE(dbs.slipState(101, creditColumn), settled("41", "123.4500", "1"));
        QCOMPARE(dbs.slipState(102, creditColumn), settled("41", "1000.1000", "2"));
        // 103 was settled earlier and its only receipt is reversed, so every column is cleared
        // back to null.
        QCOMPARE(dbs.slipState(103, creditColumn), untouched);
        QCOMPARE(dbs.slipState(104, creditColumn), settled("0", "0.5500", "1"));
        // 105's reversal clears the earlier settlement and its later payment settles it again with
        // sequence 6.
        QCOMPARE(dbs.slipState(105, creditColumn), settled("41", "8.0000", "6"));
        // 106 carries 2025's code "06", 107 system "0096", 108 the next day, and the second 106
        // receipt movement "E"; none of them settles.
        for (int other : {106, 107, 108})
            QCOMPARE(dbs.slipState(other, creditColumn), untouched);
    }

    // A year the protocol database has no code for matches no receipt.
    void yearWithoutProtocolCode()
    {
        TwoDatabases dbs;
        // A 2024 slip and a receipt with code "07", but controle has no 2024 code to compare it
        // with.
        dbs.slip(101, 2024);
        dbs.receipt({.sequence = 1, .slip = 101, .total = reais("10,00"), .barcode = slipCode(QStringLiteral("07")),
                     .date = QDate(2024, 6, 3)});
        ScriptedMessages messages;
        messages.queueAnswer(MsgButton::Yes);
        ShownWindow<TfrmProtocoloBaixas> window(dbs.main.db(), dbs.session);
        child<DateEdit>(window.window.get(), "DateEdit1")->setDate(QDate(2024, 6, 3));
        child<QPushButton>(window.window.get(), "BtnBaixar")->click();
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Confirma a baixa dos lançamentos do Protocolo de "
                                                               "03/06/2024?"),
                                                QStringLiteral("Nenhum lançamento de Protocolo encontrado.")}));
        // Nothing found is shown as an error titled "Atenção", and the date stays filled in for
        // another try.
        QCOMPARE(messages.boxes()[1].title, QStringLiteral("Atenção"));
        QCOMPARE(messages.boxes()[1].icon, MsgIcon::Error);
        QCOMPARE(child<DateEdit>(window.window.get(), "DateEdit1")->date(), QDate(2024, 6, 3));
        QCOMPARE(dbs.otherProtocolAttachments(), 0);
    }

    void answeringNoChangesNothing()
    {
        TwoDatabases dbs;
        dbs.slip(101);
        dbs.receipt({.sequence = 1, .slip = 101, .total = reais("10,00")});
        ScriptedMessages messages;
        // No stops after the confirmation: one box, nothing written, the date kept.
        messages.queueAnswer(MsgButton::No);
        ShownWindow<TfrmProtocoloBaixas> window(dbs.main.db(), dbs.session);
        child<DateEdit>(window.window.get(), "DateEdit1")->setDate(day);
        child<QPushButton>(window.window.get(), "BtnBaixar")->click();
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(dbs.slipState(101).join(QLatin1Char(' ')), QStringLiteral("- - - - -"));
        QCOMPARE(dbs.otherProtocolAttachments(), 0);
        QCOMPARE(child<DateEdit>(window.window.get(), "DateEdit1")->date(), day);
    }

    void emptyDateStopsBeforeConnecting()
    {
        TwoDatabases dbs;
        // The path does not exist, so had the window connected it would show a connection error
        // instead; only the date message proves it stopped first.
        dbs.session.protocolDatabase = dbs.protocol.folder() + QStringLiteral("/nao-existe/PROTOCOLO.FDB");
        ScriptedMessages messages;
        ShownWindow<TfrmProtocoloBaixas> window(dbs.main.db(), dbs.session);
        // Clicked with the date left blank.
        child<QPushButton>(window.window.get(), "BtnBaixar")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Informe a data a ser baixada.")});
        QCOMPARE(messages.boxes()[0].title, QStringLiteral("Atenção"));
        QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
        // The cursor is sent to the date field.
        QVERIFY(child<DateEdit>(window.window.get(), "DateEdit1")->hasFocus());
    }

    // A connection that lacks a part names the parameter to fill in, before anything is tried.
    void missingSettingIsNamedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("protocolDatabase");
        QTest::addColumn<QString>("field"); // empty: nothing missing
        // The setting reads server, optional "/port", ":" and database; a path with no colon is
        // local.
        QTest::newRow("nothing configured") << ""
                                            << "Banco de Dados:";
        QTest::newRow("remote without a database") << "servidor/3050:"
                                                   << "Banco de Dados:";
        QTest::newRow("remote without a server") << ":/srv/protocolo.fdb"
                                                 << "IP ou Nome do Servidor:";
        QTest::newRow("port without a server") << "/3050:/srv/protocolo.fdb"
                                               << "IP ou Nome do Servidor:";
        QTest::newRow("local") << "/srv/protocolo.fdb"
                               << "";
        QTest::newRow("remote") << "servidor:/srv/protocolo.fdb"
                                << "";
        QTest::newRow("remote with a port") << "servidor/3051:protocolo"
                                            << "";
    }

    void missingSettingIsNamedBeforeConnecting()
    {
        QFETCH(QString, protocolDatabase);
        QFETCH(QString, field);
        const QString expected =
            field.isEmpty() ? QString()
                            : QStringLiteral("O banco de dados do protocolo não está configurado.\r\r"
                                             "Preencha o campo '%1' da página 'Banco de Dados - Protocolo' "
                                             "em 'Configurações - Parâmetros do Sistema'.")
                                  .arg(field);
        // The same check as a pure function: it returns an empty string when nothing is missing.
        QCOMPARE(missingProtocolSetting(protocolDatabase), expected);
        // Only rows with a missing part open the window.
        if (field.isEmpty())
            return;
        TwoDatabases dbs;
        dbs.session.protocolDatabase = protocolDatabase;
        ScriptedMessages messages;
        ShownWindow<TfrmProtocoloBaixas> window(dbs.main.db(), dbs.session);
        // Any date will do; it only has to get past the date check.
        child<DateEdit>(window.window.get(), "DateEdit1")->setDate(QDate(2026, 3, 10));
        child<QPushButton>(window.window.get(), "BtnBaixar")->click();
        QCOMPARE(messages.texts(), QStringList{expected});
        QCOMPARE(messages.boxes()[0].title, QStringLiteral("Atenção"));
    }

    // The protocol system's own server, with its credentials from the parameters; wrong ones are refused.
    void protocolDatabaseOnAServer()
    {
        TestServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        TwoDatabases dbs;
        {
            // The block ends remote's lifetime before the window is opened.
            auto remote = Database::create(server.settings(QStringLiteral("PROTOCOLO.FDB")));
            runSqlScript(*remote, builtInScript(QStringLiteral("protocol")));
            remote->exec(QStringLiteral("INSERT INTO controle VALUES (2026, '07')"));
            remote->exec(QStringLiteral("INSERT INTO banco VALUES (41, '300', 'Caixa 3')"));
            remote->exec(QStringLiteral("INSERT INTO guias (gr_ano, gr_numero) VALUES (2026, 101)"));
        }
        dbs.receipt({.sequence = 1, .slip = 101, .total = reais("12,34")});
        dbs.session.protocolDatabase = server.databaseName(QStringLiteral("PROTOCOLO.FDB"));
        dbs.session.protocolUser = QStringLiteral("SYSDBA");

        // The wrong password first, then the server's, each run in a fresh window with fresh
        // messages.
        for (const QString& password : {QStringLiteral("errada"), server.password()}) {
            dbs.session.protocolPassword = password;
            ScriptedMessages messages;
            // The confirmation is not scripted here; the right-password run relies on its default
            // answer letting the settlement go ahead.
            messages.answerUnscriptedWithDefault(true);
            ShownWindow<TfrmProtocoloBaixas> window(dbs.main.db(), dbs.session);
            child<DateEdit>(window.window.get(), "DateEdit1")->setDate(day);
            child<QPushButton>(window.window.get(), "BtnBaixar")->click();
            if (password == u"errada") {
                // A single box: with the wrong password the connection fails before the
                // confirmation is even asked.
                QCOMPARE(messages.boxes().size(), 1);
                QCOMPARE(messages.boxes()[0].title, QStringLiteral("Erro na conexão"));
            } else {
                QCOMPARE(messages.texts().last(),
                         QStringLiteral("Total de registros: 1 lançto(s)\rVr. Total baixado : R$ 12,34"));
            }
        }
        // Reattaches to the server database to see that the slip now holds bank 41.
        auto remote = Database::attach(server.settings(QStringLiteral("PROTOCOLO.FDB")));
        QCOMPARE(remote->queryOne(QStringLiteral("SELECT gr_banco, gr_nr_aut FROM guias WHERE gr_numero = 101"))
                     ->toInt(u"gr_banco"),
                 41);
    }

    void unreachableProtocolDatabase()
    {
        TwoDatabases dbs;
        const QString path = dbs.protocol.folder() + QStringLiteral("/nao-existe/PROTOCOLO.FDB");
        dbs.session.protocolDatabase = path;
        ScriptedMessages messages;
        ShownWindow<TfrmProtocoloBaixas> window(dbs.main.db(), dbs.session);
        // The status bar names the configured database as soon as the window opens, before any
        // click.
        QCOMPARE(child<QStatusBar>(window.window.get(), "StatusBar1")->currentMessage(),
                 QStringLiteral("BD: ") + path);
        child<DateEdit>(window.window.get(), "DateEdit1")->setDate(day);
        child<QPushButton>(window.window.get(), "BtnBaixar")->click();
        QCOMPARE(messages.boxes().size(), 1);
        const QString prefix = QStringLiteral("Não foi possível conectar ao banco de dados do protocolo: '") + path +
                               QStringLiteral("'\r\rOcorreu o seguinte erro:\r");
        // The box must go on after the prefix with the connection's own error text, whatever that
        // is.
        QVERIFY2(messages.texts()[0].startsWith(prefix) && messages.texts()[0].size() > prefix.size(),
                 qPrintable(messages.texts()[0]));
        QCOMPARE(messages.boxes()[0].title, QStringLiteral("Erro na conexão"));
        QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
    }
};

// Needs a full application, because the window is shown.
QTEST_MAIN(TestProtocolo)
#include "tst_protocolo.moc"
