/*
 * Drives the FEBRABAN batch-file windows through Qt Test the way a cashier would, with keys and
 * clicks, and checks the messages, the focus moves and the exact bytes written. Each test builds a
 * Day: a fixed clock, a demo database holding one desk's receipts for a single date, session
 * settings and a temporary folder. openWindow then shows a window over that Day and waits until it
 * is active. ScriptedMessages records the message boxes shown and answers questions from a queue,
 * so answers must be queued before the action that asks. Each _data function feeds rows to the
 * test of the same name.
 */
#include "Controls.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include "common/Clock.h"
#include "data/SessionSettings.h"
#include "febraban/UGeraLotesFebrabanKVL.h"
#include "registers/USelecionaDiretorio.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace orv;
using orv::test::child;
using orv::test::readAll;
using orv::test::TestDatabase;

namespace {

// Every receipt is inserted on this date. It differs from the clock's day, so the date the window
// proposes (today) must be changed before the batch finds anything.
const QDate batchDate(2026, 12, 11);
// Fixed "now", three days after batchDate. The standard window writes 20261214 in its header,
// while the KVL variant writes the batch date 20261211.
const QDateTime now(QDate(2026, 12, 14), QTime(9, 30));

// Three distinct 44-character bar codes, the same length as the 44 zeros written for a receipt
// without one. Detail records copy them verbatim, so the expected bytes embed them unchanged.
const QString codeA = QStringLiteral("81690000000100032482026121100000000000000001");
const QString codeB = QStringLiteral("81620000000005032482026121100000000000000002");
const QString codeC = QStringLiteral("81650000012345632482026121100000000000000003");

// Inserts one receipt for operator 1 on batchDate with operation 'CB', using the amount both as
// value and total. An empty barCode is stored as SQL null, and amounts are written with a dot as
// decimal separator, e.g. "1234.56".
void addReceipt(Database& db, int desk, int sequence, const QString& barCode, const char* amount,
                const char* movement = "N", int revenue = 2)
{
    db.exec(QStringLiteral(
                "INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                "cla_receita, cla_operacao, cla_movimento, cla_barra, cla_valor, cla_vr_total) VALUES "
                "(:p_caixa, 1, :p_data, :p_seq, :p_receita, 'CB', :p_mov, :p_barra, :p_valor, :p_valor)"),
            {{"p_caixa", desk},
             {"p_data", batchDate},
             {"p_seq", sequence},
             {"p_receita", revenue},
             {"p_mov", QString::fromLatin1(movement)},
             {"p_barra", barCode.isEmpty() ? SqlValue() : SqlValue(barCode)},
             {"p_valor", *Money::parse(QString::fromLatin1(amount))}});
}

// Runs of spaces that pad the fixed-width fields of the expected records.
QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// Expected detail record for one receipt. cents is the amount as 12 digits (10,00 gives
// "000000001000") and number is the receipt's sequence as 8 digits. The other fields are fixed and
// include the batch date twice.
QByteArray detail(const QString& barCode, const char* cents, const char* number)
{
    return "G0000000000000000" + blanks(4) + "2026121120261211" + barCode.toLatin1() + cents + "0000100" +
           number + "0000    400000000               1         ";
}

// Runs `answer` on the modal dialog of type Dialog once it is open, as a user would act on it.
template <typename Dialog> void whenOpen(std::function<void(Dialog*)> answer)
{
    // A zero-delay shot fires once events are processed, which happens inside the modal dialog's
    // own event loop, so the dialog is already the active modal widget when the lambda runs.
    QTimer::singleShot(0, qApp, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
    });
}

// A desk's day with three bar-code receipts (10,00, 0,50 and 1.234,56), a registration, a reversal and one
// without a bar code; the station's FEBRABAN folder is a temporary one.
struct Day
{
    // Rows inserted: sequences 1, 2 and 4 have bar codes (10,00, 0,50 and 1.234,56); 3 is revenue
    // 1 with no code (7,00); 5 and 6 are type R. Without R the batch is 1, 2 and 4, totalling
    // 1.245,06. With R checked, 6 joins but the reversed 5 does not (4 records). KVL's Completo
    // adds 3 instead: 1.245,06 + 7,00 = 1.252,06.
    explicit Day(const QString& orgCode = QStringLiteral("0101"))
    {
        session.orgCode = orgCode;
        session.orgAcronym = QStringLiteral("PMX");
        Database& db = fixture.db();
        addReceipt(db, 1, 1, codeA, "10.00");
        addReceipt(db, 1, 2, codeB, "0.50");
        addReceipt(db, 1, 3, QString(), "7.00", "N", 1);
        addReceipt(db, 1, 4, codeC, "1234.56");
        addReceipt(db, 1, 5, codeA, "3.00", "R");
        // addReceipt never sets cla_estorno, so the reversal of sequence 5 is marked by this
        // separate update.
        db.exec(QStringLiteral("UPDATE caixa_lancamentos SET cla_estorno = 1 WHERE cla_sequencia = 5"));
        addReceipt(db, 1, 6, codeB, "4.00", "R");
    }
    // Absolute path of a file named name inside the temporary FEBRABAN folder.
    QString file(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)); }

    // Members are built in declaration order, so the clock is fixed before the database exists,
    // and they are destroyed in reverse order.
    ScopedFixedClock clock{now};
    TestDatabase fixture{TestDatabase::Content::Demo};
    SessionSettings session;
    // Removed with its contents when the Day goes out of scope, so no test leaves files behind.
    QTemporaryDir folder;
};

// The window gets the Day's database, session and folder. It returns nullptr if the window never
// becomes active, since the focus checks and key clicks need it active; callers QVERIFY the
// result.
template <typename Window> std::unique_ptr<Window> openWindow(Day& day)
{
    auto window = std::make_unique<Window>(day.fixture.db(), day.session, day.folder.path());
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

// Desk, operator and date typed, each field left with Enter as the cashier does.
void typeBatch(BatchFileWindow& w, const char* desk, const char* operatorCode, const char* date)
{
    // Focus must start on the desk field. Enter in each field is expected to move on: the operator
    // is typed straight after the desk, and focus is then checked on the date.
    auto* deskField = child<SearchEdit>(&w, "CbEdtCaixa");
    auto* operatorField = child<SearchEdit>(&w, "CbEdtOperador");
    auto* dateField = child<DateEdit>(&w, "DateEdtData");
    QCOMPARE(QApplication::focusWidget(), deskField);
    QTest::keyClicks(deskField, QString::fromLatin1(desk));
    QTest::keyClick(deskField, Qt::Key_Return);
    QTest::keyClicks(operatorField, QString::fromLatin1(operatorCode));
    QTest::keyClick(operatorField, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dateField);
    // Home puts the cursor at the start, so the eight digits typed replace the proposed date. The
    // tests then expect 11/12/2026, e.g. the path 11122026.txt.
    QTest::keyClick(dateField, Qt::Key_Home);
    QTest::keyClicks(dateField, QString::fromLatin1(date));
    QTest::keyClick(dateField, Qt::Key_Return);
}

} // namespace

// QTEST_MAIN runs these slots in declaration order, and each _data slot supplies the rows for the
// slot sharing its name.
class TestGeraLotes : public QObject
{
    Q_OBJECT

private slots:
    void keysThroughToTheFileBytes();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void variantProposesTheDeskInTheNameAndWritesItsHeader();
    void unificadoEmptiesTheCodesAndIndividualRequiresThemAgain();
    void validation_data();
    void validation();
    void codesLeftUnregisteredOrZero_data();
    void codesLeftUnregisteredOrZero();
    void nothingSelectedEmptiesTheRequest();
    void folderDialogKeepsTheFileName_data();
    void folderDialogKeepsTheFileName();
    void typeRBoxFollowsTheOrganization_data();
    void typeRBoxFollowsTheOrganization();
};

// Keyboard-only run with organization 0101, where the R box opens unchecked. Enter on the box
// moves on without checking it, so type R receipts stay out of the file.
void TestGeraLotes::keysThroughToTheFileBytes()
{
    Day day;
    ScriptedMessages messages;
    const auto w = openWindow<TfrmGeraLotesFebraban>(day);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("ORV - Lotes de Pagamentos"));
    QCOMPARE(child<DateEdit>(w.get(), "DateEdtData")->text(), QStringLiteral("14/12/2026")); // today
    typeBatch(*w, "1", "1", "11122026");
    QCOMPARE(child<QLabel>(w.get(), "LblNomeCaixa")->text(), QStringLiteral("CAIXA 01 - TESOURARIA"));
    QCOMPARE(child<QLabel>(w.get(), "LblNomeOperador")->text(), QStringLiteral("MARIA APARECIDA SOUZA"));
    QCOMPARE(QApplication::focusWidget(), child<QCheckBox>(w.get(), "ChkBxMvtoTipoR"));
    QTest::keyClick(child<QCheckBox>(w.get(), "ChkBxMvtoTipoR"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w.get(), "EdtPath"));
    // The proposed file name is the batch date with ".txt", inside the station folder.
    const QString path = day.file("11122026.txt");
    QCOMPARE(child<QLineEdit>(w.get(), "EdtPath")->text(), path);
    QTest::keyClick(child<QLineEdit>(w.get(), "EdtPath"), Qt::Key_Tab);
    QTest::keyClick(child<QToolButton>(w.get(), "SPBtnSelecionaDir"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(w.get(), "BtnGerar"));
    QTest::keyClick(child<QPushButton>(w.get(), "BtnGerar"), Qt::Key_Return);

    // The message uses \r as its line break. Three records: 10,00 + 0,50 + 1.234,56 = 1.245,06.
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Arquivo gerado com êxito em: ") + path +
                         QStringLiteral("\r\rTotal de registros: 3\rTotal geral:            R$ 1.245,06")});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Information);
    // Header A, then details for sequences 1, 2 and 4, then trailer Z, whose 17-digit amount
    // 124506 is 1.245,06 in cents. Lines end in CRLF, and nothing follows the trailer.
    const QByteArray expected = "A0001001" + blanks(14) + "PMX" + blanks(17) + "901" + blanks(20) +
                                "20261214" + blanks(77) + "\r\n" + detail(codeA, "000000001000", "00000001") +
                                "\r\n" + detail(codeB, "000000000050", "00000002") + "\r\n" +
                                detail(codeC, "000000123456", "00000004") + "\r\n" + "Z000005" +
                                "00000000000124506" + blanks(126);
    QCOMPARE(readAll(path), expected);
    // ReadUser and WriteUser are the current user's bits, which Qt reports alongside the owner
    // bits for a file the test owns. No other access is allowed.
    QCOMPARE(QFile::permissions(path),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
    // After success, focus goes to the close button and the progress bar is hidden again.
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(w.get(), "BtnFechar"));
    QVERIFY(!child<QProgressBar>(w.get(), "PrgBarGeracao")->isVisible());
}

// Both answers to the question asked when the target file already exists.
void TestGeraLotes::overwriteQuestion_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("Sim writes the file again") << true;
    QTest::newRow("Não leaves the file as it was") << false;
}

// A file with known content sits at the target, and the answer is queued before the window can
// ask. The R box is checked, so the file gains receipt 6 (4,00, number 00000006), for four records
// in all.
void TestGeraLotes::overwriteQuestion()
{
    QFETCH(bool, replace);
    Day day;
    const QString path = day.file("dia.txt");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the file of yesterday");
    old.close();

    ScriptedMessages messages;
    messages.queueAnswer(replace ? MsgButton::Yes : MsgButton::No);
    const auto w = openWindow<TfrmGeraLotesFebraban>(day);
    QVERIFY(w);
    typeBatch(*w, "1", "1", "11122026");
    child<QCheckBox>(w.get(), "ChkBxMvtoTipoR")->setChecked(true);
    child<QLineEdit>(w.get(), "EdtPath")->setText(path);
    QTest::mouseClick(child<QPushButton>(w.get(), "BtnGerar"), Qt::LeftButton);

    QCOMPARE(
        messages.texts().first(),
        QStringLiteral("O nome de arquivo especificado já existe no local indicado.\rDeseja continuar com a "
                       "geração do arquivo?"));
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Question);
    // Yes gives the question plus the success message, and the file is rewritten. No stops after
    // the question, keeps the old bytes and returns focus to the desk field.
    if (replace) {
        QCOMPARE(messages.boxes().size(), 2);
        QVERIFY(messages.texts().last().contains(QStringLiteral("Total de registros: 4")));
        QVERIFY(readAll(path).startsWith("A0001001"));
        QVERIFY(readAll(path).contains(detail(codeB, "000000000400", "00000006")));
    } else {
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(readAll(path), QByteArray("the file of yesterday"));
        QCOMPARE(QApplication::focusWidget(), child<SearchEdit>(w.get(), "CbEdtCaixa"));
    }
}

// The KVL variant under organization 3248 has no R box and starts on Completo. It proposes a name
// with the desk appended (11122026_1.txt), and its header differs from the standard one.
void TestGeraLotes::variantProposesTheDeskInTheNameAndWritesItsHeader()
{
    Day day(QStringLiteral("3248"));
    ScriptedMessages messages;
    const auto w = openWindow<TfrmGeraLotesFebrabanKVL>(day);
    QVERIFY(w);
    QVERIFY(!w->findChild<QCheckBox*>(QStringLiteral("ChkBxMvtoTipoR")));
    QVERIFY(child<QRadioButton>(w.get(), "RBCompleto")->isChecked());
    QCOMPARE(child<QLabel>(w.get(), "LblProtocolo")->text(),
             QStringLiteral("( Não incluído lançamentos do HULB\n  e Protocolo )"));
    typeBatch(*w, "1", "1", "11122026");
    QCOMPARE(QApplication::focusWidget(), child<QRadioButton>(w.get(), "RBCompleto"));
    QTest::keyClick(child<QRadioButton>(w.get(), "RBCompleto"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w.get(), "EdtPath"));
    const QString path = day.file("11122026_1.txt");
    QCOMPARE(child<QLineEdit>(w.get(), "EdtPath")->text(), path);
    QTest::mouseClick(child<QPushButton>(w.get(), "BtnGerar"), Qt::LeftButton);

    // Completo: the receipt of revenue 1 without a bar code is written with zeros; numbers run per receipt.
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Arquivo gerado com êxito em: ") + path +
                         QStringLiteral("\r\rTotal de registros: 4\rTotal geral:            R$ 1.252,06")});
    const QByteArray file = readAll(path);
    // 8 + 14 + 3 + 17 + 3 + 20 + 8 = 73 bytes, so the header's fixed part is compared up to the
    // batch date 20261211.
    QCOMPARE(file.left(73), "A0001001" + blanks(14) + "PMX" + blanks(17) + "100" + blanks(20) + "20261211");
    QVERIFY(file.contains(detail(QString(44, u'0'), "000000000700", "00000003")));
    // Trailer amount 125206 is 1.252,06: the standard three receipts plus the 7,00 one.
    QVERIFY(file.endsWith("Z000004" + QByteArray("00000000000125206") + blanks(126)));

    // The kind of file comes last in the tab order, and Enter there stays put.
    child<QPushButton>(w.get(), "BtnFechar")->setFocus();
    QTest::keyClick(child<QPushButton>(w.get(), "BtnFechar"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QRadioButton>(w.get(), "RBIndividual"));
    QTest::keyClick(child<QRadioButton>(w.get(), "RBIndividual"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QRadioButton>(w.get(), "RBIndividual"));
}

// Unificado clears and disables the desk and operator codes and blanks their names, and the
// proposed path falls back to date.txt. Going back to Individual re-enables the codes empty and
// drops the proposed path, so generating fails on the missing desk and writes nothing.
void TestGeraLotes::unificadoEmptiesTheCodesAndIndividualRequiresThemAgain()
{
    Day day;
    ScriptedMessages messages;
    const auto w = openWindow<TfrmGeraLotesFebraban>(day);
    QVERIFY(w);
    typeBatch(*w, "1", "1", "11122026");
    QTest::mouseClick(child<QRadioButton>(w.get(), "RBUnificado"), Qt::LeftButton);
    QVERIFY(child<SearchEdit>(w.get(), "CbEdtCaixa")->text().isEmpty() &&
            child<SearchEdit>(w.get(), "CbEdtOperador")->text().isEmpty());
    QVERIFY(child<QLabel>(w.get(), "LblNomeCaixa")->text().isEmpty() &&
            child<QLabel>(w.get(), "LblNomeOperador")->text().isEmpty());
    QVERIFY(!child<SearchEdit>(w.get(), "CbEdtCaixa")->isEnabled() &&
            !child<SearchEdit>(w.get(), "CbEdtOperador")->isEnabled());
    QCOMPARE(w->defaultPath(), day.file("11122026.txt"));

    QTest::mouseClick(child<QRadioButton>(w.get(), "RBIndividual"), Qt::LeftButton);
    QVERIFY(child<SearchEdit>(w.get(), "CbEdtCaixa")->isEnabled() &&
            child<SearchEdit>(w.get(), "CbEdtCaixa")->text().isEmpty());
    QVERIFY(w->defaultPath().isEmpty());
    child<QLineEdit>(w.get(), "EdtPath")->setText(day.file("x.txt"));
    QTest::mouseClick(child<QPushButton>(w.get(), "BtnGerar"), Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("É necessário informar o caixa.")});
    QCOMPARE(QApplication::focusWidget(), child<SearchEdit>(w.get(), "CbEdtCaixa"));
    QVERIFY(!QFile::exists(day.file("x.txt")));
}

// Each row leaves out or spoils one input and names the message and the field that should get
// focus. An impossible date such as 31/02/2026 gets the same message as an empty one.
void TestGeraLotes::validation_data()
{
    QTest::addColumn<QString>("desk");
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("date");
    // Only empty versus non-empty matters here: any non-empty path is replaced by a.txt in the
    // temporary folder.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no desk") << ""
                             << "1"
                             << "11/12/2026"
                             << "a.txt"
                             << "É necessário informar o caixa."
                             << "CbEdtCaixa";
    QTest::newRow("no operator") << "1"
                                 << ""
                                 << "11/12/2026"
                                 << "a.txt"
                                 << "É necessário informar o operador do caixa."
                                 << "CbEdtOperador";
    QTest::newRow("no date") << "1"
                             << "1"
                             << ""
                             << "a.txt"
                             << "É necessário informar a data."
                             << "DateEdtData";
    QTest::newRow("a date that is none") << "1"
                                         << "1"
                                         << "31/02/2026"
                                         << "a.txt"
                                         << "É necessário informar a data."
                                         << "DateEdtData";
    QTest::newRow("no path") << "1"
                             << "1"
                             << "11/12/2026"
                             << ""
                             << "É necessário informar o caminho e o nome do arquivo a ser gerado."
                             << "EdtPath";
}

void TestGeraLotes::validation()
{
    QFETCH(QString, desk);
    QFETCH(QString, operatorCode);
    QFETCH(QString, date);
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Day day;
    ScriptedMessages messages;
    const auto w = openWindow<TfrmGeraLotesFebraban>(day);
    QVERIFY(w);
    child<QPushButton>(w.get(), "BtnGerar")->setFocus(); // the fields are filled without being left
    child<SearchEdit>(w.get(), "CbEdtCaixa")->setText(desk);
    child<SearchEdit>(w.get(), "CbEdtOperador")->setText(operatorCode);
    child<DateEdit>(w.get(), "DateEdtData")->setText(date);
    child<QLineEdit>(w.get(), "EdtPath")->setText(path.isEmpty() ? path : day.file("a.txt"));
    QTest::mouseClick(child<QPushButton>(w.get(), "BtnGerar"), Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{message});
    // Every validation message uses the error icon.
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // An empty folder shows that a failed validation writes no file at all.
    QVERIFY(QDir(day.folder.path()).isEmpty());
}

// operatorField selects the code field under test. Code 0 gets a plain error, while other unknown
// codes get a question offering to register them. Desk 4 is expected to get the same question as
// an unknown code.
void TestGeraLotes::codesLeftUnregisteredOrZero_data()
{
    QTest::addColumn<bool>("operatorField");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("desk 0") << false << "0"
                            << "Não há caixa cadastrado com o código \"0\".";
    QTest::newRow("desk not registered") << false << "9"
                                         << "O caixa informado não está cadastrado. Deseja cadastrá-lo?";
    QTest::newRow("desk of another kind") << false << "4"
                                          << "O caixa informado não está cadastrado. Deseja cadastrá-lo?";
    QTest::newRow("operator 0") << true << "0"
                                << "Não há operador cadastrado com o código \"0\".";
    QTest::newRow("operator not registered")
        << true << "77"
        << "O operador informado não está cadastrado. Deseja cadastrá-lo?";
}

// For non-zero codes, No is queued so registration is declined. In the operator case, Enter on the
// empty desk field comes first, as the cashier leaves it. A stale name is put in the label to show
// that an unknown code clears it.
void TestGeraLotes::codesLeftUnregisteredOrZero()
{
    QFETCH(bool, operatorField);
    QFETCH(QString, code);
    QFETCH(QString, message);
    Day day;
    ScriptedMessages messages;
    if (code != u"0")
        messages.queueAnswer(MsgButton::No);
    const auto w = openWindow<TfrmGeraLotesFebraban>(day);
    QVERIFY(w);
    SearchEdit* field = operatorField ? child<SearchEdit>(w.get(), "CbEdtOperador")
                                      : child<SearchEdit>(w.get(), "CbEdtCaixa");
    QLabel* name =
        operatorField ? child<QLabel>(w.get(), "LblNomeOperador") : child<QLabel>(w.get(), "LblNomeCaixa");
    if (operatorField)
        QTest::keyClick(child<SearchEdit>(w.get(), "CbEdtCaixa"), Qt::Key_Return);
    name->setText(QStringLiteral("an older name"));
    // The trailing "x-" checks that the field takes digits only.
    QTest::keyClicks(field, code + QStringLiteral("x-"));
    QCOMPARE(field->text(), code); // digits only
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList{message});
    // The plain error and the registration question are both expected with the error icon.
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), field);
    if (code != u"0")
        QVERIFY(name->text().isEmpty());
}

// Desk 2 has no receipts, since Day inserts only desk 1's. Generating finds nothing, creates no
// file and resets the form: codes, path and desk name emptied, focus back on the desk.
void TestGeraLotes::nothingSelectedEmptiesTheRequest()
{
    Day day;
    ScriptedMessages messages;
    const auto w = openWindow<TfrmGeraLotesFebraban>(day);
    QVERIFY(w);
    typeBatch(*w, "2", "1", "11122026");
    QTest::keyClick(child<QCheckBox>(w.get(), "ChkBxMvtoTipoR"), Qt::Key_Return);
    const QString path = child<QLineEdit>(w.get(), "EdtPath")->text();
    QTest::mouseClick(child<QPushButton>(w.get(), "BtnGerar"), Qt::LeftButton);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Nenhum registro encontrado. Arquivo não gerado.")});
    QVERIFY(!QFile::exists(path));
    QVERIFY(child<SearchEdit>(w.get(), "CbEdtCaixa")->text().isEmpty() &&
            child<SearchEdit>(w.get(), "CbEdtOperador")->text().isEmpty());
    QVERIFY(child<QLineEdit>(w.get(), "EdtPath")->text().isEmpty() &&
            child<QLabel>(w.get(), "LblNomeCaixa")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), child<SearchEdit>(w.get(), "CbEdtCaixa"));
}

// A typed file name survives choosing a folder. With no path yet, the window proposes the date
// with an upper-case ".TXT", unlike the ".txt" it proposes elsewhere.
void TestGeraLotes::folderDialogKeepsTheFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("a path typed") << "/outra/pasta/lote.rem"
                                  << "lote.rem";
    QTest::newRow("no path yet") << ""
                                 << "11122026.TXT";
}

// The date is set directly because only the file name matters here.
void TestGeraLotes::folderDialogKeepsTheFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    Day day;
    ScriptedMessages messages;
    const auto w = openWindow<TfrmGeraLotesFebraban>(day);
    QVERIFY(w);
    child<DateEdit>(w.get(), "DateEdtData")->setDate(batchDate);
    child<QLineEdit>(w.get(), "EdtPath")->setText(path);
    QTemporaryDir chosen;
    // Scheduled before the click, because the click does not return until the modal folder dialog
    // closes. The handler picks the other temporary folder and accepts.
    whenOpen<TfrmSelecionaDiretorio>([&chosen](TfrmSelecionaDiretorio* dialog) {
        dialog->setCurrentFolder(chosen.path());
        dialog->accept();
    });
    QTest::mouseClick(child<QToolButton>(w.get(), "SPBtnSelecionaDir"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w.get(), "EdtPath")->text(), QDir(chosen.path()).filePath(name));
    QCOMPARE(w->focusWidget(),
             child<QLineEdit>(w.get(), "EdtPath")); // the window's own, as it gets active again
}

// Of the two rows, organization 1125 opens with the R box checked and 0392 without it.
void TestGeraLotes::typeRBoxFollowsTheOrganization_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<bool>("checked");
    QTest::newRow("1125") << "1125" << true;
    QTest::newRow("another") << "0392" << false;
}

// Only the box's state right after opening is checked. No key or click reaches the window.
void TestGeraLotes::typeRBoxFollowsTheOrganization()
{
    QFETCH(QString, orgCode);
    QFETCH(bool, checked);
    Day day(orgCode);
    const auto w = openWindow<TfrmGeraLotesFebraban>(day);
    QVERIFY(w);
    QCOMPARE(child<QCheckBox>(w.get(), "ChkBxMvtoTipoR")->isChecked(), checked);
}

// Creates the QApplication and runs the slots. The moc include is needed because a Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestGeraLotes)
#include "tst_geralotes.moc"
