/*
 * Tests the system-parameters record at two levels: the ParametrosSistema class directly (insert,
 * update, load, validation, writeStation and the protocol connection) and the register window
 * through WindowFixture. filledRecord gives a valid record to start from, apply() makes one named
 * change to it, and controleRow reads back organization row 1 of controle. WindowFixture owns a
 * fresh TestDatabase, a temporary station folder with its ini file, the session settings and the
 * scripted messages. Its open() builds a new window with the file choosers, the end of the program
 * and the saved callback replaced, so nothing blocks; calling it again reloads everything from the
 * database and the ini. Most window tests edit fields, call change() to answer Yes to Alterar,
 * then inspect controle, the ini keys and the session.
 */
#include "RegisterTesting.h"
#include "TestDatabase.h"
#include "TestMoney.h"

#include "closing/summary/SupervisorLimit.h"
#include "data/Checkpoints.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "registers/ParametrosSistema.h"
#include "registers/UCadParametrosSistema.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValidator>

#include <memory>

using namespace orv;
using orv::test::money;
using orv::test::TestDatabase;

namespace {

// A complete, valid record of organization 9999 that saves locally and reaches a remote protocol database.
ParametrosSistema filledRecord()
{
    ParametrosSistema p;
    p.codigo = 1;
    p.ano = 2026;
    p.razao = QStringLiteral("PREFEITURA DE TESTE");
    p.sigla = QStringLiteral("PMT");
    p.codFebraban = QStringLiteral("9999");
    p.juros = money("1");
    p.tipoJuros = QStringLiteral("M");
    p.multa = money("2");
    p.salvarLocal = true;
    p.dirArquivoSalvar = QStringLiteral("/srv/orv/log");
    p.mascaraSalvar = QStringLiteral("DDMMAACX");
    p.pathFebraban = QStringLiteral("/srv/orv/lotes/");
    p.porta = QStringLiteral("LPT1");
    // Remote protocol with server and port set, so the rules can show both stored as typed and
    // then nulled when the kind turns local.
    p.protocolo = protocolRemote;
    p.protIp = QStringLiteral("servidor");
    p.protPorta = QStringLiteral("3050");
    p.protBd = QStringLiteral("/dados/PROTOCOLO.FDB");
    p.protUsuario = QStringLiteral("SYSDBA");
    // Seven characters; the scrambled column is checked to be 2 + 2 × 7 = 16 long.
    p.protSenha = QStringLiteral("segredo");
    return p;
}

Row controleRow(Database& db)
{
    // Every test reads organization row 1; without it nothing below can be checked, so the run
    // stops.
    const auto row = db.queryOne(QStringLiteral("SELECT * FROM controle WHERE ct_codigo = 1"));
    if (!row)
        qFatal("no CONTROLE row 1");
    return *row;
}

// The changes the column rules are tried with.
enum class Change
{
    None,
    NoLocalSaving,
    BlankProtocolFields,
    LocalProtocol,
    FebrabanFolderWithoutSeparator,
    NoFebrabanFolder,
    EmptyCodes,
};

// Each case touches only the fields it names; None leaves the filled record as it is.
void apply(ParametrosSistema& p, Change change)
{
    switch (change) {
    case Change::None:
        break;
    case Change::NoLocalSaving:
        p.salvarLocal = false; // the hidden folder and pattern keep their text
        break;
    case Change::BlankProtocolFields:
        // Whitespace-only and empty texts are both expected to store as null.
        p.protPorta = QStringLiteral("  ");
        p.protBd = QString();
        p.protUsuario = QStringLiteral(" ");
        p.protSenha = QStringLiteral("  ");
        break;
    case Change::LocalProtocol:
        p.protocolo = protocolLocal; // server and port stay in the hidden fields
        break;
    case Change::FebrabanFolderWithoutSeparator:
        p.pathFebraban = QStringLiteral("/srv/orv/lotes");
        break;
    case Change::NoFebrabanFolder:
        p.pathFebraban = QStringLiteral(" ");
        break;
    case Change::EmptyCodes:
        p.codFebraban.clear();
        p.atividade.reset();
        p.empresa.reset();
        p.tipoJuros.clear();
        break;
    }
}

// The window on a fresh database, for one organization, with every chooser and the end of the program
// replaced.
struct WindowFixture
{
    // orgCode defaults to 9999, which has none of the organization-specific elements checked in
    // organizationElements. The session is set before open() because the new window reads it.
    explicit WindowFixture(TestDatabase::Content content, const QString& orgCode = QStringLiteral("9999"))
        : db(content)
    {
        session.orgCode = orgCode;
        open();
    }

    void open()
    {
        // Each call replaces the previous window, so its fields come fresh from the database and
        // the station file.
        window = std::make_unique<TfrmCadParametrosSistema>(db.db(), station, session);
        // Ending the program is only counted, so a test can check it happened once or not at all.
        window->setEndProgram([this] { ++ended; });
        window->setSavedCallback([this](const QString& name) { saved << name; });
        window->setLogoChooser([this](QWidget*) { return logoFile; });
        window->setLogFolderChooser([this](QWidget*) { return chosenFolder; });
        window->setFolderChooser([this](QWidget*) { return chosenFolder; });
        // The database file chooser returns nothing, as when the user cancels.
        window->setDatabaseFileChooser([](QWidget*) { return std::optional<QString>(); });
        window->show();
    }

    template <typename T = QWidget> T* find(const char* name) const
    {
        return orv::test::child<T>(window.get(), name);
    }

    void type(const char* name, const QString& text) const
    {
        auto* edit = find<QLineEdit>(name);
        // Cleared first, so keyClicks replaces the text instead of adding to it.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void press(const char* name) const { orv::test::press(window.get(), name); }

    // Alterar answered "Sim"; the window closes.
    void change()
    {
        // The Yes answer is queued before the press because the confirmation is asked while
        // Alterar runs.
        messages.queueAnswer(MsgButton::Yes);
        press("BtnAlterar");
    }

    bool recordLoaded() const
    {
        // A loaded record has Gravar off and Alterar and Excluir on; a new record has Gravar on
        // and the other two off.
        return !find<QPushButton>("BtnGravar")->isEnabled() && find<QPushButton>("BtnAlterar")->isEnabled() &&
               find<QPushButton>("BtnExcluir")->isEnabled();
    }

    QString pageShown() const
    {
        auto* pages = find<QTabWidget>("PageControl");
        return pages->tabText(pages->currentIndex());
    }

    bool tabVisible(const char* page) const
    {
        auto* pages = find<QTabWidget>("PageControl");
        // isTabVisible takes an index, so the page widget is found by name and mapped with
        // indexOf.
        return pages->isTabVisible(pages->indexOf(find(page)));
    }

    // Declaration order is construction order: the folder must exist before the station that takes
    // its path, and window comes after everything its callbacks capture.
    TestDatabase db;
    QTemporaryDir folder;
    StationConfig station{folder.path(), QStringLiteral("ESTACAO")};
    SessionSettings session;
    ScriptedMessages messages;
    std::unique_ptr<TfrmCadParametrosSistema> window;
    // Left empty, the logo and folder choosers behave as if cancelled.
    std::optional<QString> logoFile;
    std::optional<QString> chosenFolder;
    int ended = 0;
    QStringList saved;
};

} // namespace

// Lets Change be a data column in columnRules_data.
Q_DECLARE_METATYPE(Change)

class TstParametros : public QObject
{
    Q_OBJECT

private slots:
    void firstInsertGetsCodeOne();
    void columnRules_data();
    void columnRules();
    void percentStoredWithFourDecimalsAndReadAsFraction();
    void passwordStoredScrambled();
    void loadTakesStationKeysOfTheOrganization_data();
    void loadTakesStationKeysOfTheOrganization();
    void stationKeys_data();
    void stationKeys();
    void validationOrder_data();
    void validationOrder();
    void protocolTestChecks_data();
    void protocolTestChecks();
    void protocolConnection();

    void emptyTableOpensNewRecordAndFirstSaveGetsCodeOne();
    void firstSaveKeepsTheStationPortAndFolder();
    void refusedInsertKeepsNewRecordState();
    void changeOfRemovedRowSaysSo();
    void localSavingRoundTrip();
    void febrabanFolderInRowAndStationFile_data();
    void febrabanFolderInRowAndStationFile();
    void percentTypedAndStoredDecimalsKept();
    void protocolFields();
    void windowValidation_data();
    void windowValidation();
    void organizationElements_data();
    void organizationElements();
    void closingWithoutRowEndsProgram_data();
    void closingWithoutRowEndsProgram();
    void testConnectionButton();
    void cnpjQuestion();
    void enterWalksTheRecordPage();
    void logoPicture();
    void sizeKeptWhenPagesChange_data();
    void sizeKeptWhenPagesChange();
    void drawerCountChoice();
    void supervisorLimit();
    void checkpointSettings();
    void pixSettings_data();
    void pixSettings();
};

void TstParametros::firstInsertGetsCodeOne()
{
    // Schema only: controle exists but is empty, so load finds no record.
    TestDatabase db(TestDatabase::Content::Schema);
    QVERIFY(!ParametrosSistema::load(db.db(), StationConfig(db.folder()), {}));

    // insert returns the code given to the new row: 1 on an empty table, then 2 for a second
    // insert.
    const int code = filledRecord().insert(db.db());

    QCOMPARE(code, 1);
    const Row row = controleRow(db.db());
    QCOMPARE(row.toString(u"ct_razao"), QStringLiteral("PREFEITURA DE TESTE"));
    // Insert fills ct_inic_atu and ct_principal itself and leaves ct_legislacao and ct_versao
    // null.
    QCOMPARE(row.toString(u"ct_inic_atu"), QStringLiteral("I"));
    QCOMPARE(row.toString(u"ct_principal"), QStringLiteral("S"));
    QVERIFY(row.isNull(u"ct_legislacao"));
    QVERIFY(row.isNull(u"ct_versao"));
    QCOMPARE(filledRecord().insert(db.db()), 2);
}

void TstParametros::columnRules_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored"); // an invalid QVariant: null

    // A default QVariant is invalid, which columnRules reads as expecting SQL null.
    const QVariant null;
    const auto text = [](const char* t) { return QVariant(QString::fromUtf8(t)); };
    QTest::newRow("saving locally: folder") << Change::None << "ct_dirarquivosalvar" << text("/srv/orv/log");
    QTest::newRow("saving locally: pattern") << Change::None << "ct_mascarasalvar" << text("DDMMAACX");
    // With local saving off, folder and pattern store null even though the record still holds
    // their text.
    QTest::newRow("not saving locally: null folder")
        << Change::NoLocalSaving << "ct_dirarquivosalvar" << null;
    QTest::newRow("not saving locally: null pattern") << Change::NoLocalSaving << "ct_mascarasalvar" << null;
    QTest::newRow("remote: server") << Change::None << "ct_protip" << text("servidor");
    QTest::newRow("remote: port") << Change::None << "ct_protporta" << text("3050");
    QTest::newRow("blank port") << Change::BlankProtocolFields << "ct_protporta" << null;
    QTest::newRow("blank database") << Change::BlankProtocolFields << "ct_protbd" << null;
    QTest::newRow("blank user") << Change::BlankProtocolFields << "ct_protusuario" << null;
    QTest::newRow("blank password") << Change::BlankProtocolFields << "ct_protsenha" << null;
    QTest::newRow("user as typed") << Change::None << "ct_protusuario" << text("SYSDBA");
    QTest::newRow("local: kind") << Change::LocalProtocol << "ct_protprotocolo" << text("L");
    QTest::newRow("local: null server") << Change::LocalProtocol << "ct_protip" << null;
    QTest::newRow("local: null port") << Change::LocalProtocol << "ct_protporta" << null;
    QTest::newRow("local: database kept")
        << Change::LocalProtocol << "ct_protbd" << text("/dados/PROTOCOLO.FDB");
    QTest::newRow("FEBRABAN folder with its separator")
        << Change::None << "ct_pathfebraban" << text("/srv/orv/lotes/");
    // A folder without a final separator gets exactly one added.
    QTest::newRow("FEBRABAN folder gets one separator")
        << Change::FebrabanFolderWithoutSeparator << "ct_pathfebraban" << text("/srv/orv/lotes/");
    QTest::newRow("blank FEBRABAN folder") << Change::NoFebrabanFolder << "ct_pathfebraban" << null;
    QTest::newRow("empty FEBRABAN code") << Change::EmptyCodes << "ct_cod_febraban" << null;
    QTest::newRow("empty activity") << Change::EmptyCodes << "ct_atividade" << null;
    QTest::newRow("empty company") << Change::EmptyCodes << "ct_empresa" << null;
    QTest::newRow("no interest period") << Change::EmptyCodes << "ct_tipo_juros" << null;
}

void TstParametros::columnRules()
{
    QFETCH(Change, change);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);

    // Each rule is checked twice, by insert on an empty schema and by update of demo row 1, so
    // both write paths must agree.
    for (const bool inserting : {true, false}) {
        TestDatabase db(inserting ? TestDatabase::Content::Schema : TestDatabase::Content::Demo);
        ParametrosSistema p = filledRecord();
        apply(p, change);
        if (inserting)
            p.insert(db.db());
        else
            p.update(db.db());

        const Row row = controleRow(db.db());
        // On failure the message shows what was stored where null was expected.
        if (!stored.isValid())
            QVERIFY2(row.isNull(column), qPrintable(row.toString(column)));
        else
            QCOMPARE(row.toString(column), stored.toString());
    }
}

void TstParametros::percentStoredWithFourDecimalsAndReadAsFraction()
{
    TestDatabase db(TestDatabase::Content::Demo);
    QTemporaryDir folder;
    StationConfig station(folder.path(), QStringLiteral("ESTACAO"));
    ParametrosSistema p = filledRecord();
    // Percentages store with four decimals and read back as fractions: 2 becomes 0.02 and 10.5
    // becomes 0.105; ufAtual is not a percentage and stays 4.1235.
    p.juros = money("2");
    p.multa = money("10.5");
    p.ufAtual = money("4.1235");
    p.update(db.db());

    const Row row = controleRow(db.db());
    QCOMPARE(row.toString(u"ct_juros"), QStringLiteral("2.0000"));
    QCOMPARE(row.toString(u"ct_uf_atual"), QStringLiteral("4.1235"));

    SessionSettings session;
    // On success refreshSessionSettings returns the organization name; value_or turns a failure
    // into an empty string so the compare fails visibly.
    QCOMPARE(refreshSessionSettings(db.db(), station, session).value_or(QString()),
             QStringLiteral("PREFEITURA DE TESTE"));
    QCOMPARE(session.interestRate, money("0.02"));
    QCOMPARE(session.fineRate, money("0.105"));
    QCOMPARE(session.ufValue, money("4.1235"));
    // The session's log folder gains a final separator that the stored folder does not have.
    QCOMPARE(session.logFolder, QStringLiteral("/srv/orv/log/"));
    QCOMPARE(session.febrabanFolder, QStringLiteral("/srv/orv/lotes/"));
    // A remote protocol database is read as server/port:path, for example
    // servidor/3050:/dados/PROTOCOLO.FDB.
    QCOMPARE(session.protocolDatabase, QStringLiteral("servidor/3050:/dados/PROTOCOLO.FDB"));
}

void TstParametros::passwordStoredScrambled()
{
    TestDatabase db(TestDatabase::Content::Demo);
    QTemporaryDir folder;
    StationConfig station(folder.path(), QStringLiteral("ESTACAO"));
    filledRecord().update(db.db());

    const QString stored = controleRow(db.db()).toString(u"ct_protsenha");
    // The scrambled form is 2 characters plus 2 per password character: 16 for seven letters, and
    // the plain text does not appear in it.
    QCOMPARE(stored.size(), 2 + 2 * 7);
    QVERIFY(!stored.contains(QStringLiteral("segredo")));

    // Both load and the session give back the password as typed.
    QCOMPARE(ParametrosSistema::load(db.db(), station, {})->protSenha, QStringLiteral("segredo"));
    SessionSettings session;
    refreshSessionSettings(db.db(), station, session);
    QCOMPARE(session.protocolPassword, QStringLiteral("segredo"));
}

void TstParametros::loadTakesStationKeysOfTheOrganization_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("ldam");
    // Only 3248 reads the printer model and only 0777 the LDAM folder; -1 and an empty text mean
    // the key was not taken.
    QTest::newRow("3248: printer model") << "3248" << 4 << "";
    QTest::newRow("0777: LDAM folder") << "0777" << -1 << "C:\\ORV";
    QTest::newRow("others: neither") << "9999" << -1 << "";
}

void TstParametros::loadTakesStationKeysOfTheOrganization()
{
    QFETCH(QString, orgCode);
    QFETCH(int, model);
    QFETCH(QString, ldam);
    TestDatabase db(TestDatabase::Content::Demo);
    QTemporaryDir folder;
    StationConfig station(folder.path(), QStringLiteral("ESTACAO"));
    IniFile& ini = station.file();
    // All four station keys are written, so each organization shows which of them it picks up.
    ini.setValue(caixaIni::section, caixaIni::febrabanFolderKey, QStringLiteral("/srv/orv/feb\\"));
    ini.setValue(caixaIni::section, caixaIni::printerPortKey, QStringLiteral("COM2"));
    ini.setValue(caixaIni::section, caixaIni::printerModelKey, QStringLiteral("4"));
    ini.setValue(caixaIni::section, caixaIni::ldamFolderKey, QStringLiteral("C:\\ORV"));

    const auto p = ParametrosSistema::load(db.db(), station, orgCode);

    QVERIFY(p);
    QCOMPARE(p->codigo, 1);
    QCOMPARE(p->razao, QStringLiteral("PREFEITURA MUNICIPAL DE CORVELINA"));
    QCOMPARE(p->pathFebraban, QStringLiteral("/srv/orv/feb/")); // an older installation's backslash
    QCOMPARE(p->porta, QStringLiteral("COM2"));
    QCOMPARE(p->modeloImpressora, model);
    QCOMPARE(p->dirLdam, ldam);
    // The demo row uses the local protocol and does not save locally.
    QVERIFY(p->isLocalProtocol());
    QVERIFY(!p->salvarLocal);
}

void TstParametros::stationKeys_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<QString>("typedFolder");
    QTest::addColumn<QString>("folderKey");
    QTest::addColumn<QVariant>("modelKey"); // invalid: not written
    QTest::addColumn<QVariant>("ldamKey");

    // An invalid QVariant means the key must be absent from the ini after writeStation.
    const QVariant unwritten;
    QTest::newRow("folder without separator") << "9999"
                                              << "/srv/orv/lotes"
                                              << "/srv/orv/lotes/" << unwritten << unwritten;
    QTest::newRow("folder with separator") << "9999"
                                           << "/srv/orv/lotes/"
                                           << "/srv/orv/lotes/" << unwritten << unwritten;
    QTest::newRow("older installation's backslash") << "9999"
                                                    << "/srv/orv/lotes\\"
                                                    << "/srv/orv/lotes/" << unwritten << unwritten;
    QTest::newRow("no folder") << "9999"
                               << ""
                               << "" << unwritten << unwritten;
    QTest::newRow("3248 keeps the printer model") << "3248"
                                                  << ""
                                                  << "" << QVariant(QStringLiteral("2")) << unwritten;
    QTest::newRow("0777 keeps the LDAM folder") << "0777"
                                                << ""
                                                << "" << unwritten << QVariant(QStringLiteral("C:\\ORV"));
}

void TstParametros::stationKeys()
{
    QFETCH(QString, orgCode);
    QFETCH(QString, typedFolder);
    QFETCH(QString, folderKey);
    QFETCH(QVariant, modelKey);
    QFETCH(QVariant, ldamKey);
    QTemporaryDir folder;
    StationConfig station(folder.path(), QStringLiteral("ESTACAO"));
    ParametrosSistema p = filledRecord();
    p.pathFebraban = typedFolder;
    // Port, model and LDAM folder are all set, so only the organization code decides which of them
    // are written.
    p.porta = QStringLiteral("LPT2");
    p.modeloImpressora = 2;
    p.dirLdam = QStringLiteral("C:\\ORV");

    p.writeStation(station, orgCode);

    const IniFile& ini = station.file();
    const auto key = [&](const QString& name) { return ini.value(caixaIni::section, name); };
    QCOMPARE(key(caixaIni::febrabanFolderKey), std::optional<QString>(folderKey));
    QCOMPARE(key(caixaIni::printerPortKey), std::optional<QString>(QStringLiteral("LPT2")));
    // has_value against isValid checks presence; value_or against toString checks the text, both
    // empty when the key is absent.
    QCOMPARE(key(caixaIni::printerModelKey).has_value(), modelKey.isValid());
    QCOMPARE(key(caixaIni::printerModelKey).value_or(QString()), modelKey.toString());
    QCOMPARE(key(caixaIni::ldamFolderKey).has_value(), ldamKey.isValid());
    QCOMPARE(key(caixaIni::ldamFolderKey).value_or(QString()), ldamKey.toString());
}

void TstParametros::validationOrder_data()
{
    QTest::addColumn<int>("satisfied"); // how many of the checks, in order, the record passes
    QTest::addColumn<ParametroField>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("year") << 0 << ParametroField::Exercicio << "É necessário informar o exercício.";
    QTest::newRow("name") << 1 << ParametroField::RazaoSocial
                          << "É necessário informar a razão social da empresa.";
    QTest::newRow("acronym") << 2 << ParametroField::Sigla << "É necessário informar a sigla da empresa.";
    QTest::newRow("FEBRABAN code") << 3 << ParametroField::CodFebraban
                                   << "É necessário informar o código FEBRABAN da empresa.";
    QTest::newRow("folder") << 4 << ParametroField::Diretorio
                            << "É necessário informar o diretório aonde serão salvos os lançamentos.";
    QTest::newRow("pattern") << 5 << ParametroField::Mascara
                             << "É necessário informar o formato a ser utilizado para salvar o arquivo.";
}

void TstParametros::validationOrder()
{
    QFETCH(int, satisfied);
    QFETCH(ParametroField, field);
    QFETCH(QString, message);
    const ParametrosSistema full = filledRecord();
    ParametrosSistema p;
    // Local saving is on, so the folder and pattern checks are reached; the pattern is never
    // filled, so satisfied 5 fails on it.
    p.salvarLocal = true;
    // Fields are filled in check order, so the first empty one names the failure; satisfied 3, for
    // example, fills year, name and acronym and stops at the FEBRABAN code.
    if (satisfied > 0)
        p.ano = full.ano;
    if (satisfied > 1)
        p.razao = full.razao;
    if (satisfied > 2)
        p.sigla = full.sigla;
    if (satisfied > 3)
        p.codFebraban = full.codFebraban;
    if (satisfied > 4)
        p.dirArquivoSalvar = full.dirArquivoSalvar;

    const auto failure = p.validate();

    QVERIFY(failure);
    QCOMPARE(failure->field, field);
    QCOMPARE(failure->message, message);
    // The full record passes, so each failure above comes from the one missing field.
    QVERIFY(!full.validate());
}

void TstParametros::protocolTestChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("satisfied");
    QTest::addColumn<QString>("message"); // empty: no failure
    QTest::newRow("remote: server") << "R" << 0 << "Informe o IP ou nome do servidor.";
    QTest::newRow("remote: database") << "R" << 1 << "Informe o banco de dados.";
    QTest::newRow("remote: user") << "R" << 2 << "Digite o nome de usuário de acesso ao banco de dados.";
    QTest::newRow("remote: password") << "R" << 3 << "Digite a senha de acesso ao banco de dados.";
    QTest::newRow("remote: complete") << "R" << 4 << "";
    // A local kind skips the server and database checks; with satisfied 0 the first missing field
    // is the user.
    QTest::newRow("local needs no server")
        << "L" << 0 << "Digite o nome de usuário de acesso ao banco de dados.";
}

void TstParametros::protocolTestChecks()
{
    QFETCH(QString, kind);
    QFETCH(int, satisfied);
    QFETCH(QString, message);
    const ParametrosSistema full = filledRecord();
    ParametrosSistema p;
    p.protocolo = kind;
    // A space-only server counts as missing.
    p.protIp = satisfied > 0 ? full.protIp : QStringLiteral(" ");
    p.protBd = satisfied > 1 ? full.protBd : QString();
    p.protUsuario = satisfied > 2 ? full.protUsuario : QString();
    p.protSenha = satisfied > 3 ? full.protSenha : QString();

    const auto failure = p.validateProtocolTest();

    // No failure compares as the empty string expected by the complete row.
    QCOMPARE(failure ? failure->message : QString(), message);
}

void TstParametros::protocolConnection()
{
    // tryProtocolConnection gives no text on success and the server's error text on failure; the
    // first call points at the path of an existing empty database.
    TestDatabase protocol(TestDatabase::Content::Empty);
    ParametrosSistema p = filledRecord();
    p.protocolo = protocolLocal;
    p.protBd = protocol.path();
    const auto success = tryProtocolConnection(p);
    QVERIFY2(!success, qPrintable(success.value_or(QString())));

    // A file that does not exist in the same folder must fail with a non-empty text.
    p.protBd = protocol.folder() + QStringLiteral("/NAO_EXISTE.FDB");
    const auto error = tryProtocolConnection(p);
    QVERIFY(error);
    QVERIFY2(!error->isEmpty(), "the failure carries the server's text");
}

void TstParametros::emptyTableOpensNewRecordAndFirstSaveGetsCodeOne()
{
    WindowFixture f(TestDatabase::Content::Schema);
    // With no row, the window opens as a new record: only Gravar enabled, Cancelar and Proximo
    // hidden, the local-saving fields disabled and focus on the year.
    QVERIFY(f.find<QPushButton>("BtnGravar")->isEnabled());
    QVERIFY(!f.find<QPushButton>("BtnAlterar")->isEnabled());
    QVERIFY(!f.find<QPushButton>("BtnExcluir")->isEnabled());
    QVERIFY(f.find<QPushButton>("BtnCancelar")->isHidden());
    QVERIFY(f.find<QPushButton>("BtnProximo")->isHidden());
    QVERIFY(!f.find("EdtDiretorio")->isEnabled());
    QVERIFY(!f.find("CbBoxMascara")->isEnabled());
    QCOMPARE(f.window->focusWidget(), f.find("EdtExercicio"));

    f.type("EdtExercicio", QStringLiteral("2026"));
    f.type("EdtRazaoSocial", QStringLiteral("PREFEITURA NOVA"));
    f.type("EdtSigla", QStringLiteral("PN"));
    f.type("EdtCodFebraban", QStringLiteral("1234"));
    f.press("BtnGravar");

    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Registro inserido com sucesso!")});
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Information);
    // The new code is shown padded to three digits: 1 shows as 001.
    QCOMPARE(f.find<QLineEdit>("EdtCodigo")->text(), QStringLiteral("001"));
    QVERIFY(f.recordLoaded());
    const Row row = controleRow(f.db.db());
    QCOMPARE(row.toString(u"ct_razao"), QStringLiteral("PREFEITURA NOVA"));
    QVERIFY(row.isNull(u"ct_dirarquivosalvar"));
    // The saved callback receives the name, and the session takes the new FEBRABAN code as its
    // organization code along with the year.
    QCOMPARE(f.saved, QStringList{QStringLiteral("PREFEITURA NOVA")});
    QCOMPARE(f.session.orgCode, QStringLiteral("1234"));
    QCOMPARE(f.session.currentYear, 2026);
}

// The port and the FEBRABAN folder live in caixa.ini, not in the organization row: the first save on an
// empty database, and a save after Excluir, keep them.
void TstParametros::firstSaveKeepsTheStationPortAndFolder()
{
    WindowFixture f(TestDatabase::Content::Schema);
    IniFile& ini = f.station.file();
    // The keys are written before open() so the new window reads them into its port and folder
    // fields.
    ini.setValue(caixaIni::section, caixaIni::printerPortKey, QStringLiteral("COM2"));
    ini.setValue(caixaIni::section, caixaIni::febrabanFolderKey, QStringLiteral("/srv/orv/lotes/"));
    f.open();
    QCOMPARE(f.find<QLineEdit>("EdtPorta")->text(), QStringLiteral("COM2"));
    QCOMPARE(f.find<QLineEdit>("DirectoryEdtLotesFebraban")->text(), QStringLiteral("/srv/orv/lotes/"));

    // Two rounds: the first save on an empty table, then a save after Excluir removed the row; the
    // station keys must survive both.
    for (int save = 0; save < 2; ++save) {
        f.type("EdtExercicio", QStringLiteral("2026"));
        f.type("EdtRazaoSocial", QStringLiteral("PREFEITURA NOVA"));
        f.type("EdtSigla", QStringLiteral("PN"));
        f.type("EdtCodFebraban", QStringLiteral("1234"));
        f.press("BtnGravar");

        QCOMPARE(f.messages.texts().last(), QStringLiteral("Registro inserido com sucesso!"));
        QCOMPARE(ini.value(caixaIni::section, caixaIni::printerPortKey),
                 std::optional(QStringLiteral("COM2")));
        QCOMPARE(ini.value(caixaIni::section, caixaIni::febrabanFolderKey),
                 std::optional(QStringLiteral("/srv/orv/lotes/")));
        QCOMPARE(f.session.printerPort, QStringLiteral("COM2"));
        QCOMPARE(f.session.febrabanFolder, QStringLiteral("/srv/orv/lotes/"));

        // Excluir asks first; Yes deletes the row and the form goes back to a new record with the
        // port still shown.
        f.messages.queueAnswer(MsgButton::Yes);
        f.press("BtnExcluir");
        QVERIFY(!organizationRow(f.db.db()));
        QCOMPARE(f.find<QLineEdit>("EdtPorta")->text(), QStringLiteral("COM2"));
    }
}

void TstParametros::refusedInsertKeepsNewRecordState()
{
    WindowFixture f(TestDatabase::Content::Schema);
    // The trigger refuses every insert on controle with the exception's text, which must reach the
    // error box.
    f.db.db().exec(QStringLiteral("CREATE EXCEPTION e_recusado 'linha recusada'"));
    f.db.db().exec(QStringLiteral(
        "CREATE TRIGGER controle_recusa FOR controle BEFORE INSERT AS BEGIN EXCEPTION e_recusado; END"));
    f.type("EdtExercicio", QStringLiteral("2026"));
    f.type("EdtRazaoSocial", QStringLiteral("PREFEITURA NOVA"));
    f.type("EdtSigla", QStringLiteral("PN"));
    f.type("EdtCodFebraban", QStringLiteral("1234"));
    f.type("DirectoryEdtLotesFebraban", QStringLiteral("/srv/orv/lotes"));

    f.press("BtnGravar");

    QCOMPARE(f.messages.boxes().size(), 1);
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Error);
    QVERIFY2(f.messages.texts().first().contains(QStringLiteral("linha recusada")),
             qPrintable(f.messages.texts().first()));
    // After the refusal the window stays a new record: Gravar on, no code, no saved call, and no
    // FEBRABAN key in the ini although a folder was typed.
    QVERIFY(f.find<QPushButton>("BtnGravar")->isEnabled());
    QVERIFY(!f.find<QPushButton>("BtnAlterar")->isEnabled());
    QCOMPARE(f.find<QLineEdit>("EdtCodigo")->text(), QString());
    QVERIFY(f.saved.isEmpty());
    QVERIFY(!f.station.file().hasKey(caixaIni::section, caixaIni::febrabanFolderKey));
    QVERIFY(!organizationRow(f.db.db()));
}

void TstParametros::changeOfRemovedRowSaysSo()
{
    WindowFixture f(TestDatabase::Content::Demo);
    // A second connection deletes the row while the window still shows it, so Alterar finds
    // nothing to update.
    f.db.attachAnother()->exec(QStringLiteral("DELETE FROM controle"));

    f.change();

    QCOMPARE(f.messages.texts().last(),
             QStringLiteral("O registro não existe mais no banco de dados. Nenhuma alteração foi efetuada."));
    // The window stays open, and neither the saved callback nor the ini is touched.
    QVERIFY(f.window->isVisible());
    QVERIFY(f.saved.isEmpty());
    QVERIFY(!f.station.file().hasKey(caixaIni::section, caixaIni::printerPortKey));
    QVERIFY(!organizationRow(f.db.db()));
}

void TstParametros::localSavingRoundTrip()
{
    WindowFixture f(TestDatabase::Content::Demo);
    QVERIFY(f.find<QRadioButton>("RBNao")->isChecked());
    // The radio buttons sit on the additional settings page, so that page is shown before choosing
    // Sim, and the folder field then takes the focus.
    f.find<QTabWidget>("PageControl")->setCurrentWidget(f.find("TabAdicionais"));
    f.find<QRadioButton>("RBSim")->setChecked(true);
    QVERIFY(f.find("EdtDiretorio")->isEnabled());
    QCOMPARE(f.window->focusWidget(), f.find("EdtDiretorio"));
    f.chosenFolder = QStringLiteral("/srv/orv/log");
    // The folder button calls the replaced chooser, which returns chosenFolder.
    f.find<SearchEdit>("EdtDiretorio")->button()->click();
    QCOMPARE(f.find<QLineEdit>("EdtDiretorio")->text(), QStringLiteral("/srv/orv/log"));
    // Index 1 of the pattern combo is stored as DDMMAACX.
    f.find<QComboBox>("CbBoxMascara")->setCurrentIndex(1);
    f.change();
    QCOMPARE(controleRow(f.db.db()).toString(u"ct_mascarasalvar"), QStringLiteral("DDMMAACX"));
    // The session folder gets a trailing separator; the field keeps the text as chosen.
    QCOMPARE(f.session.logFolder, QStringLiteral("/srv/orv/log/"));

    // Reopening shows the stored choice; switching to Não then stores null for both folder and
    // pattern.
    f.open();
    QVERIFY(f.find<QRadioButton>("RBSim")->isChecked());
    QCOMPARE(f.find<QLineEdit>("EdtDiretorio")->text(), QStringLiteral("/srv/orv/log"));
    f.find<QRadioButton>("RBNao")->setChecked(true);
    f.change();
    const Row row = controleRow(f.db.db());
    QVERIFY(row.isNull(u"ct_dirarquivosalvar"));
    QVERIFY(row.isNull(u"ct_mascarasalvar"));
    QCOMPARE(f.session.logFolder, QString());

    f.open();
    QVERIFY(f.find<QRadioButton>("RBNao")->isChecked());
    QVERIFY(!f.find("EdtDiretorio")->isEnabled());
    QVERIFY(!f.find("CbBoxMascara")->isEnabled());
    // With local saving off the pattern combo shows no item.
    QCOMPARE(f.find<QComboBox>("CbBoxMascara")->currentIndex(), -1);
}

void TstParametros::febrabanFolderInRowAndStationFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("without a final separator") << "/srv/orv/lotes"
                                               << "/srv/orv/lotes/";
    QTest::newRow("with one") << "/srv/orv/lotes/"
                              << "/srv/orv/lotes/";
    QTest::newRow("older installation's backslash") << "/srv/orv/lotes\\"
                                                    << "/srv/orv/lotes/";
}

void TstParametros::febrabanFolderInRowAndStationFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    WindowFixture f(TestDatabase::Content::Demo);
    f.type("DirectoryEdtLotesFebraban", typed);
    // Typed in lower case, the port is stored and kept in the session upper-cased as LPT2.
    f.type("EdtPorta", QStringLiteral("lpt2"));
    f.change();

    QCOMPARE(f.messages.texts().last(), QStringLiteral("Registro alterado com sucesso!"));
    QCOMPARE(f.messages.boxes().last().icon, MsgIcon::Information);
    // A successful Alterar closes the window without ending the program.
    QVERIFY(!f.window->isVisible());
    QCOMPARE(controleRow(f.db.db()).toString(u"ct_pathfebraban"), stored);
    const IniFile& ini = f.station.file();
    // The folder goes to both controle and the station file, normalised the same way.
    QCOMPARE(ini.value(caixaIni::section, caixaIni::febrabanFolderKey).value_or(QString()), stored);
    QCOMPARE(ini.value(caixaIni::section, caixaIni::printerPortKey).value_or(QString()),
             QStringLiteral("LPT2"));
    QCOMPARE(f.session.febrabanFolder, stored);
    QCOMPARE(f.session.printerPort, QStringLiteral("LPT2"));
    QCOMPARE(f.ended, 0);
}

void TstParametros::percentTypedAndStoredDecimalsKept()
{
    WindowFixture f(TestDatabase::Content::Demo);
    // The stored 2.1234 shows as 2,12 in the field, while the UF value shows all four decimals.
    f.db.db().exec(QStringLiteral("UPDATE controle SET ct_multa = 2.1234 WHERE ct_codigo = 1"));
    f.open();
    QCOMPARE(f.find<QLineEdit>("CurrencyEdtPercMulta")->text(), QStringLiteral("2,12"));
    QCOMPARE(f.find<QLineEdit>("CurrencyEdtUFAtual")->text().trimmed(), QStringLiteral("4,1235"));

    // Only the interest field is typed; the fine keeps the four decimals the row already had.
    f.type("CurrencyEdtPercJuros", QStringLiteral("2"));
    f.change();

    const Row row = controleRow(f.db.db());
    QCOMPARE(row.toString(u"ct_juros"), QStringLiteral("2.0000"));
    QCOMPARE(row.toString(u"ct_multa"), QStringLiteral("2.1234")); // untouched field, stored decimals kept
    QCOMPARE(f.session.interestRate, money("0.02"));
}

void TstParametros::protocolFields()
{
    // 0392 is one of the organizations with the protocol page.
    WindowFixture f(TestDatabase::Content::Demo, QStringLiteral("0392"));
    auto* kind = f.find<QComboBox>("CbBxProtocolo");
    QCOMPARE(kind->currentText(), QStringLiteral("Local"));
    QVERIFY(f.find("EdtIP")->isHidden());
    // Index 1 is the remote kind, which shows the server field and LblPadrao.
    kind->setCurrentIndex(1);
    QVERIFY(!f.find("EdtIP")->isHidden());
    QVERIFY(!f.find("LblPadrao")->isHidden());
    f.type("EdtIP", QStringLiteral("servidor"));
    f.type("FilenameEdtBD", QStringLiteral("/dados/PROT.FDB"));
    f.type("EdtUsuario", QStringLiteral("CAIXA"));
    QString arrow = QStringLiteral("s3→nha"); // no Windows-1252 byte keeps the arrow when scrambled
    int position = 0;
    // The password validator refuses a character that cannot be stored once scrambled.
    QCOMPARE(f.find<QLineEdit>("EdtSenha")->validator()->validate(arrow, position), QValidator::Invalid);
    f.type("EdtSenha", QStringLiteral("s3nha"));
    QCOMPARE(f.find<QLineEdit>("EdtSenha")->echoMode(), QLineEdit::Password);
    kind->setCurrentIndex(0); // server and port stay typed, hidden
    QVERIFY(f.find("EdtIP")->isHidden());
    f.change();

    const Row row = controleRow(f.db.db());
    QCOMPARE(row.toString(u"ct_protprotocolo"), QStringLiteral("L"));
    // The local kind stores server and port as null though they are still typed.
    QVERIFY(row.isNull(u"ct_protip"));
    QVERIFY(row.isNull(u"ct_protporta"));
    QCOMPARE(row.toString(u"ct_protusuario"), QStringLiteral("CAIXA"));
    // Only the scrambled form reaches the column; the session holds the password as typed.
    QVERIFY(row.toString(u"ct_protsenha") != QStringLiteral("s3nha"));
    QCOMPARE(f.session.protocolDatabase, QStringLiteral("/dados/PROT.FDB"));
    QCOMPARE(f.session.protocolPassword, QStringLiteral("s3nha"));

    f.open();
    QCOMPARE(f.find<QLineEdit>("EdtSenha")->text(), QStringLiteral("s3nha"));
    // A blank user stores null.
    f.type("EdtUsuario", QStringLiteral("  "));
    f.change();
    QVERIFY(controleRow(f.db.db()).isNull(u"ct_protusuario"));
}

void TstParametros::windowValidation_data()
{
    QTest::addColumn<QString>(
        "clearedField"); // emptied before Gravar; empty: saving locally without a folder
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("page");
    QTest::newRow("year") << "EdtExercicio"
                          << "É necessário informar o exercício."
                          << "EdtExercicio"
                          << "Cadastro";
    QTest::newRow("FEBRABAN code") << "EdtCodFebraban"
                                   << "É necessário informar o código FEBRABAN da empresa."
                                   << "EdtCodFebraban"
                                   << "Cadastro";
    // An empty clearedField turns local saving on with no folder; that failure is on the other
    // page, so the window must switch to it and focus the field.
    QTest::newRow("folder, on its page")
        << ""
        << "É necessário informar o diretório aonde serão salvos os lançamentos."
        << "EdtDiretorio"
        << "Configurações Adicionais";
    // An emptied interval fails the 1 to 1440 minute rule.
    QTest::newRow("checkpoint interval, on its page")
        << "EdtIntervaloMarcos"
        << "O intervalo dos marcos deve ser de 1 a 1440 minutos."
        << "EdtIntervaloMarcos"
        << "Configurações Adicionais";
}

void TstParametros::windowValidation()
{
    QFETCH(QString, clearedField);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    QFETCH(QString, page);
    WindowFixture f(TestDatabase::Content::Demo);
    if (clearedField.isEmpty())
        f.find<QRadioButton>("RBSim")->setChecked(true);
    else
        f.find<QLineEdit>(qPrintable(clearedField))->clear();

    f.change();

    QCOMPARE(f.messages.texts().last(), message);
    QCOMPARE(f.messages.boxes().last().icon, MsgIcon::Error);
    QCOMPARE(f.window->focusWidget()->objectName(), focused);
    QCOMPARE(f.pageShown(), page);
    QVERIFY(f.window->isVisible());
    // Row 1 still holds the demo FEBRABAN code, so the refused Alterar wrote nothing.
    QCOMPARE(controleRow(f.db.db()).toString(u"ct_cod_febraban"), QStringLiteral("9999"));
}

void TstParametros::organizationElements_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<bool>("protocolPage");
    QTest::addColumn<bool>("kvl"); // HULB fee, printer group, no port group, wide FEBRABAN folder
    QTest::addColumn<bool>("ldam");
    QTest::newRow("3248") << "3248" << true << true << false;
    QTest::newRow("0392") << "0392" << true << false << false;
    QTest::newRow("0777") << "0777" << false << false << true;
    QTest::newRow("others") << "9999" << false << false << false;
}

void TstParametros::organizationElements()
{
    QFETCH(QString, orgCode);
    QFETCH(bool, protocolPage);
    QFETCH(bool, kvl);
    QFETCH(bool, ldam);
    WindowFixture f(TestDatabase::Content::Demo, orgCode);
    // Port COM3 and model 5 go into the ini before opening; 3248 shows the port in EdtPortaP, the
    // others in EdtPorta.
    f.station.file().setValue(caixaIni::section, caixaIni::printerPortKey, QStringLiteral("COM3"));
    f.station.file().setValue(caixaIni::section, caixaIni::printerModelKey, QStringLiteral("5"));
    f.open();

    QCOMPARE(f.tabVisible("TabProtocolo"), protocolPage);
    QVERIFY(f.tabVisible("TabAdicionais"));
    QCOMPARE(!f.find("LblTaxaHULB")->isHidden(), kvl);
    QCOMPARE(!f.find("CurrencyEdtTaxaHULB")->isHidden(), kvl);
    QCOMPARE(!f.find("GrpBxImpressora")->isHidden(), kvl);
    QCOMPARE(f.find("GrpBxPorta")->isHidden(), kvl);
    QCOMPARE(!f.find("GrpBxLDAM")->isHidden(), ldam);
    // Fixed widths: the FEBRABAN folder group and its edit are wider for 3248.
    QCOMPARE(f.find("DirectoryEdtLotesFebraban")->width(), kvl ? 559 : 424);
    QCOMPARE(f.find("GrpBxLotesFebraban")->width(), kvl ? 600 : 461);
    QCOMPARE(f.find<QLineEdit>(kvl ? "EdtPortaP" : "EdtPorta")->text(), QStringLiteral("COM3"));
    // Only 3248 loads the model: the ini's 5 shows as index 5, the others show no item.
    QCOMPARE(f.find<QComboBox>("CbBxModeloImpressora")->currentIndex(), kvl ? 5 : -1);

    // The model changed to 2 is written only for 3248; the others leave the 5 already in the file.
    f.find<QComboBox>("CbBxModeloImpressora")->setCurrentIndex(2);
    f.change();
    QCOMPARE(f.station.file().value(caixaIni::section, caixaIni::printerModelKey).value_or(QString()),
             kvl ? QStringLiteral("2") : QStringLiteral("5"));
}

void TstParametros::closingWithoutRowEndsProgram_data()
{
    QTest::addColumn<bool>("deleteFirst");
    QTest::addColumn<int>("ended");
    QTest::newRow("with the row") << false << 0;
    QTest::newRow("after Excluir") << true << 1;
}

void TstParametros::closingWithoutRowEndsProgram()
{
    QFETCH(bool, deleteFirst);
    QFETCH(int, ended);
    WindowFixture f(TestDatabase::Content::Demo);
    // Excluir answered Yes deletes the row and empties the form.
    if (deleteFirst) {
        f.messages.queueAnswer(MsgButton::Yes);
        f.press("BtnExcluir");
        QVERIFY(!organizationRow(f.db.db()));
        QVERIFY(!f.recordLoaded());
        QCOMPARE(f.find<QLineEdit>("EdtRazaoSocial")->text(), QString());
        QCOMPARE(f.find<QLineEdit>("EdtCodigo")->text(), QString());
    }

    // Closing with no row ends the program once and says why; with the row the window just closes.
    f.press("BtnFechar");

    QCOMPARE(f.ended, ended);
    QCOMPARE(
        f.messages.texts().contains(QStringLiteral("Não há empresa cadastrada. O sistema será finalizado.")),
        ended == 1);
    QVERIFY(!f.window->isVisible());
}

void TstParametros::testConnectionButton()
{
    TestDatabase protocol(TestDatabase::Content::Empty);
    WindowFixture f(TestDatabase::Content::Demo, QStringLiteral("3248"));
    // Remote kind with no server: the test button stops at the first protocol check, focusing the
    // server field on the protocol page.
    f.find<QComboBox>("CbBxProtocolo")->setCurrentIndex(1);
    f.press("BtnTestarConexao");
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Informe o IP ou nome do servidor."));
    QCOMPARE(f.window->focusWidget(), f.find("EdtIP"));
    QCOMPARE(f.pageShown(), QStringLiteral("Banco de Dados - Protocolo"));

    // The local kind pointed at the empty database connects and reports success with an
    // information title.
    f.find<QComboBox>("CbBxProtocolo")->setCurrentIndex(0);
    f.type("FilenameEdtBD", protocol.path());
    f.type("EdtUsuario", QStringLiteral("SYSDBA"));
    f.type("EdtSenha", QStringLiteral("qualquer"));
    f.press("BtnTestarConexao");
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Conexão efetuada com sucesso!"));
    QCOMPARE(f.messages.boxes().last().title, QStringLiteral("Informação"));

    f.type("FilenameEdtBD", protocol.folder() + QStringLiteral("/NAO_EXISTE.FDB"));
    f.press("BtnTestarConexao");
    const QString failure = f.messages.texts().last();
    const QString prefix =
        QStringLiteral("Não foi possível conectar ao banco de dados.\r\rOcorreu o seguinte erro: \r");
    // The failure text is the fixed prefix followed by the server's non-empty error.
    QVERIFY2(failure.startsWith(prefix) && failure.size() > prefix.size(), qPrintable(failure));
    QCOMPARE(f.messages.boxes().last().icon, MsgIcon::Error);

    // The window's own connection was never touched.
    QVERIFY(organizationRow(f.db.db()));
    QCOMPARE(controleRow(f.db.db()).toString(u"ct_protprotocolo"), QStringLiteral("L"));
}

void TstParametros::cnpjQuestion()
{
    WindowFixture f(TestDatabase::Content::Demo);
    // The focus checks below need the window active.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    auto* cnpj = f.find<QLineEdit>("MaskEdtCNPJ");
    // The stored digits show through the mask with punctuation.
    QCOMPARE(cnpj->text(), QStringLiteral("12.345.678/0001-95"));

    cnpj->setFocus();
    // A CNPJ failing its check digits asks on leaving the field; No keeps the focus in it.
    f.type("MaskEdtCNPJ", QStringLiteral("11222333000182"));
    f.messages.queueAnswer(MsgButton::No);
    QTest::keyClick(cnpj, Qt::Key_Tab);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("O CNPJ digitado é inválido. Deseja continuar?")});
    QCOMPARE(QApplication::focusWidget(), cnpj);

    // A valid CNPJ leaves the field without another question, and only its digits are stored.
    f.type("MaskEdtCNPJ", QStringLiteral("11222333000181"));
    QTest::keyClick(cnpj, Qt::Key_Tab);
    QCOMPARE(f.messages.texts().size(), 1);
    QVERIFY(QApplication::focusWidget() != cnpj);
    f.change();
    QCOMPARE(controleRow(f.db.db()).toString(u"ct_cnpj"), QStringLiteral("11222333000181"));
}

void TstParametros::enterWalksTheRecordPage()
{
    WindowFixture f(TestDatabase::Content::Demo);
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QCOMPARE(QApplication::focusWidget(), f.find("EdtExercicio"));
    // Enter moves focus down the record page in this order, and no message box appears along the
    // way.
    const QStringList order = {QStringLiteral("EdtRazaoSocial"),
                               QStringLiteral("EdtSigla"),
                               QStringLiteral("MaskEdtCNPJ"),
                               QStringLiteral("EdtCodAtividade"),
                               QStringLiteral("EdtCodEmpresa"),
                               QStringLiteral("EdtCodFebraban"),
                               QStringLiteral("EdtEndereco"),
                               QStringLiteral("EdtComplemento"),
                               QStringLiteral("EdtCidade"),
                               QStringLiteral("CbboxEstado"),
                               QStringLiteral("MaskEdtCEP"),
                               QStringLiteral("MaskEdtFone"),
                               QStringLiteral("EdtEmail"),
                               QStringLiteral("EdtHomePage"),
                               QStringLiteral("CurrencyEdtPercJuros"),
                               QStringLiteral("CbboxTipoJuros"),
                               QStringLiteral("CurrencyEdtPercMulta"),
                               QStringLiteral("CurrencyEdtUFAtual"),
                               QStringLiteral("CurrencyEdtUFAtualAgua")};
    QStringList walked;
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, order);
    QVERIFY(f.messages.boxes().isEmpty());
}

void TstParametros::logoPicture()
{
    WindowFixture f(TestDatabase::Content::Demo);
    const QString logo = f.folder.filePath(QStringLiteral("logo.png"));
    // A real picture file, so the label has something to load.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(logo));
    auto* picture = f.find<QLabel>("ImgLogotipo");
    auto* clear = f.find<QAction>("LimparLogotipo");
    // No logo yet, so the clear action is disabled.
    QVERIFY(!clear->isEnabled());

    f.logoFile = logo;
    // Clicking the picture calls the replaced logo chooser, which returns logoFile.
    QTest::mouseClick(picture, Qt::LeftButton);
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(clear->isEnabled());
    f.change();
    // The file's path is stored, not the picture.
    QCOMPARE(controleRow(f.db.db()).toString(u"ct_logotipo"), logo);

    f.open();
    QVERIFY(!f.find<QLabel>("ImgLogotipo")->pixmap().isNull());
    // Clearing the picture stores null on the next Alterar.
    f.find<QAction>("LimparLogotipo")->trigger();
    QVERIFY(f.find<QLabel>("ImgLogotipo")->pixmap().isNull());
    f.change();
    QVERIFY(controleRow(f.db.db()).isNull(u"ct_logotipo"));

    // A path to a file that does not exist makes the reopened window say so.
    f.db.db().exec(QStringLiteral("UPDATE controle SET ct_logotipo = :p_logo WHERE ct_codigo = 1"),
                   {{"p_logo", f.folder.filePath(QStringLiteral("sumiu.png"))}});
    // Earlier boxes are dropped so the compare sees only the missing-logo message.
    f.messages.clear();
    f.open();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Não foi encontrado o logotipo em: \r") +
                                             f.folder.filePath(QStringLiteral("sumiu.png"))});

    // A file that is there but no picture shows nothing, and the next save keeps its path all the same.
    const QString damaged = f.folder.filePath(QStringLiteral("estragado.png"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("nao e imagem") > 0);
    file.close();
    f.db.db().exec(QStringLiteral("UPDATE controle SET ct_logotipo = :p_logo WHERE ct_codigo = 1"),
                   {{"p_logo", damaged}});
    f.open();
    QVERIFY(f.find<QLabel>("ImgLogotipo")->pixmap().isNull());
    f.change();
    QCOMPARE(controleRow(f.db.db()).toString(u"ct_logotipo"), damaged);
}

void TstParametros::sizeKeptWhenPagesChange_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::newRow("protocol page hidden") << QStringLiteral("9999");
    QTest::newRow("protocol page of 0392") << QStringLiteral("0392");
    QTest::newRow("printer and fee of 3248") << QStringLiteral("3248");
}

// Switching pages, there and back, moves and resizes nothing: no page is shorter than another.
void TstParametros::sizeKeptWhenPagesChange()
{
    QFETCH(QString, orgCode);
    WindowFixture f(TestDatabase::Content::Demo, orgCode);
    // Geometry is compared only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* pages = f.find<QTabWidget>("PageControl");
    // Where the user (or the window manager, which adds its frame) put it, it stays.
    f.window->move(f.window->pos() + QPoint(23, 17));
    QApplication::processEvents();
    const QRect opened = f.window->geometry();
    QVERIFY(opened.height() > 0);
    QList<int> visible;
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->isTabVisible(i))
            visible << i;
    }
    // The record, the additional settings and PIX; the protocol page for the organizations that have one.
    QCOMPARE(visible.size(), orgCode == u"9999" ? 3 : 4);
    // Each visible page in turn, then back to the first, and on the protocol page both kinds, must
    // leave the geometry exactly as opened.
    for (int i : visible + QList<int>{visible.first()}) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        QCOMPARE(f.window->geometry(), opened);
        auto* kind = f.find<QComboBox>("CbBxProtocolo");
        if (!kind->isVisible())
            continue;
        for (int k : {1, 0}) {
            kind->setCurrentIndex(k);
            QApplication::processEvents();
            QCOMPARE(f.window->geometry(), opened);
        }
    }
}

// Off until switched on; stored in a table of its own, read back when the window opens again.
void TstParametros::drawerCountChoice()
{
    WindowFixture f(TestDatabase::Content::Demo);
    QVERIFY(!f.find<QCheckBox>("chkBXConferenciaCaixa")->isChecked());
    const auto stored = [&f] {
        const auto row = f.db.db().queryOne(
            QStringLiteral("SELECT ctc_conferir FROM controle_conferencia WHERE ctc_codigo = 1"));
        // none means controle_conferencia has no row yet.
        return row ? row->toString(u"ctc_conferir") : QStringLiteral("none");
    };
    QCOMPARE(stored(), QStringLiteral("none"));

    f.find<QCheckBox>("chkBXConferenciaCaixa")->setChecked(true);
    f.change();
    // Checked stores S and unchecked stores N, each written by Alterar.
    QCOMPARE(stored(), QStringLiteral("S"));
    const QString razao = controleRow(f.db.db()).toString(u"ct_razao");
    f.open();
    QVERIFY(f.find<QCheckBox>("chkBXConferenciaCaixa")->isChecked());

    f.find<QCheckBox>("chkBXConferenciaCaixa")->setChecked(false);
    f.change();
    QCOMPARE(stored(), QStringLiteral("N"));
    // The organization row is left as it was.
    QCOMPARE(controleRow(f.db.db()).toString(u"ct_razao"), razao);
}

// Empty (never asked) until typed; stored in a table of its own, read back when the window opens again;
// what is not an amount is refused and nothing is stored; emptied, the limit is gone.
void TstParametros::supervisorLimit()
{
    WindowFixture f(TestDatabase::Content::Demo);
    QCOMPARE(f.find<QLineEdit>("EdtDiferencaMaximaSupervisor")->text(), QString());
    // Text that is not an amount is refused with focus on the field, and no limit is stored.
    f.type("EdtDiferencaMaximaSupervisor", QStringLiteral("dez"));
    f.change();
    QCOMPARE(f.messages.texts().last(),
             QStringLiteral("Informe a diferença máxima sem supervisor em reais (como 10,00), ou deixe em "
                            "branco para nunca pedir o supervisor."));
    QCOMPARE(f.window->focusWidget()->objectName(), QStringLiteral("EdtDiferencaMaximaSupervisor"));
    QVERIFY(!closing::supervisorLimit(f.db.db()));

    f.type("EdtDiferencaMaximaSupervisor", QStringLiteral("12,5"));
    f.change();
    // 12,5 is stored as 12.50: Money::fromUnits(125000) equals 12.5, that is 10000 units per real.
    QCOMPARE(closing::supervisorLimit(f.db.db()), Money::fromUnits(125000));
    f.open();
    QCOMPARE(f.find<QLineEdit>("EdtDiferencaMaximaSupervisor")->text(), QStringLiteral("12,50"));
    // Emptying the field removes the limit.
    f.type("EdtDiferencaMaximaSupervisor", QString());
    f.change();
    QVERIFY(!closing::supervisorLimit(f.db.db()));
}

// Five minutes and no address until set; stored in a table of their own with the row, read back when the
// window opens again; an address that cannot be one is refused and nothing is stored.
void TstParametros::checkpointSettings()
{
    WindowFixture f(TestDatabase::Content::Demo);
    // Defaults before anything is stored: 5 minutes and no address.
    QCOMPARE(f.find<QLineEdit>("EdtIntervaloMarcos")->text(), QStringLiteral("5"));
    QCOMPARE(f.find<QLineEdit>("EdtEmailControle")->text(), QString());
    const auto stored = [&f] {
        const auto row = f.db.db().queryOne(
            QStringLiteral("SELECT cmc_intervalo, cmc_email FROM controle_marcos WHERE cmc_codigo = 1"));
        return row ? row->toString(u"cmc_intervalo") + u' ' + row->toString(u"cmc_email")
                   : QStringLiteral("none");
    };

    f.type("EdtIntervaloMarcos", QStringLiteral("15"));
    // The interval is valid but the address has no @, so nothing is stored, the interval included.
    f.type("EdtEmailControle", QStringLiteral("controle sem arroba"));
    f.change();
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Informe um e-mail válido para o controle interno."));
    QCOMPARE(f.window->focusWidget()->objectName(), QStringLiteral("EdtEmailControle"));
    QCOMPARE(stored(), QStringLiteral("none"));

    f.type("EdtEmailControle", QStringLiteral("controle.interno@prefeitura.example"));
    f.change();
    QCOMPARE(stored(), QStringLiteral("15 controle.interno@prefeitura.example"));
    f.open();
    QCOMPARE(f.find<QLineEdit>("EdtIntervaloMarcos")->text(), QStringLiteral("15"));
    QCOMPARE(f.find<QLineEdit>("EdtEmailControle")->text(),
             QStringLiteral("controle.interno@prefeitura.example"));
    // The same table is read back through journal::readCheckpointSettings.
    QCOMPARE(journal::readCheckpointSettings(f.db.db()).intervalMinutes, 15);
}

// Kept in a table of their own, checked by their kind's rule, shown folded as payers' apps take them;
// emptied, PIX is no longer offered. A refusal stores nothing and sends the user to the field.
void TstParametros::pixSettings_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    // Kind 1 keeps only the CNPJ digits; name and city are stored upper-case without accents.
    QTest::newRow("cnpj typed with punctuation")
        << 1 << QStringLiteral("11.222.333/0001-81") << QStringLiteral("Prefeitura de Itú")
        << QStringLiteral("Itú") << QString() << QString()
        << QStringLiteral("J|11222333000181|PREFEITURA DE ITU|ITU");
    // A phone key keeps the plus sign and the digits only.
    QTest::newRow("phone") << 2 << QStringLiteral("+55 11 98765-4321") << QStringLiteral("Tesouraria")
                           << QStringLiteral("São Paulo") << QString() << QString()
                           << QStringLiteral("T|+5511987654321|TESOURARIA|SAO PAULO");
    // Kind 0 is CPF; a wrong check digit is refused.
    QTest::newRow("cpf with a wrong check digit")
        << 0 << QStringLiteral("529.982.247-26") << QStringLiteral("Tesouraria") << QStringLiteral("Itu")
        << QStringLiteral("Chave PIX inválida para o tipo CPF.") << QStringLiteral("EdtPixChave")
        << QString();
    // -1 leaves no kind chosen.
    QTest::newRow("no kind") << -1 << QStringLiteral("tesouraria@itu.sp.gov.br")
                             << QStringLiteral("Tesouraria") << QStringLiteral("Itu")
                             << QStringLiteral("Informe o tipo da chave PIX.")
                             << QStringLiteral("CbBxPixTipoChave") << QString();
    QTest::newRow("no city") << 3 << QStringLiteral("tesouraria@itu.sp.gov.br")
                             << QStringLiteral("Tesouraria") << QString()
                             << QStringLiteral("Informe a cidade do beneficiário do PIX.")
                             << QStringLiteral("EdtPixCidade") << QString();
}

void TstParametros::pixSettings()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, city);
    QFETCH(QString, refusal);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    WindowFixture f(TestDatabase::Content::Demo);
    // Reads the single pix_parametros row as kind|key|name|city, each trimmed; an empty string
    // when there is no row.
    const auto storedRow = [&f] {
        const auto row = f.db.db().queryOne(
            QStringLiteral("SELECT pxp_tipo_chave, pxp_chave, pxp_nome, pxp_cidade FROM pix_parametros"));
        if (!row)
            return QString();
        QStringList cells;
        for (const SqlValue& v : row->values())
            cells << v.toString().trimmed();
        return cells.join(u'|');
    };
    f.find<QComboBox>("CbBxPixTipoChave")->setCurrentIndex(kind);
    // Typed texts with accents, which key clicks cannot carry.
    f.find<QLineEdit>("EdtPixChave")->setText(key);
    f.find<QLineEdit>("EdtPixNome")->setText(name);
    f.find<QLineEdit>("EdtPixCidade")->setText(city);
    f.change();
    // A refusal leaves no row, and its expected stored text is empty.
    QCOMPARE(storedRow(), stored);
    if (!refusal.isEmpty()) {
        QCOMPARE(f.messages.texts().last(), refusal);
        QCOMPARE(f.window->focusWidget()->objectName(), field);
        return;
    }
    f.open();
    // Reopening shows the name folded as it was stored.
    QCOMPARE(f.find<QLineEdit>("EdtPixNome")->text(), stored.section(u'|', 2, 2));
    QCOMPARE(f.find<QComboBox>("CbBxPixTipoChave")->currentIndex(), kind);
    // Emptying key, name and city removes the row, so PIX is no longer offered.
    for (const char* edit : {"EdtPixChave", "EdtPixNome", "EdtPixCidade"})
        f.find<QLineEdit>(edit)->clear();
    f.change();
    QCOMPARE(storedRow(), QString());
}

ORV_REGISTER_TEST_MAIN(TstParametros)
#include "tst_parametros.moc"
