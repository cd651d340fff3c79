/*
 * Tests for StationConfig, which reads and fills in a station's caixa.ini in a given folder, and
 * for the SessionSettings it feeds. Before each test, init makes a fresh temporary folder, so
 * every test starts with no ini file. A test may write exact bytes with writeIni, then builds a
 * StationConfig on that folder and station name and calls one of its readers or writers. It then
 * checks both the returned value and the exact bytes left on disk with iniBytes, which catches
 * wrong reads and also rewrites nobody asked for.
 */
#include "data/SessionSettings.h"
#include "data/StationConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using orv::IniFileError;
using orv::SessionSettings;
using orv::StationConfig;

class tst_StationConfig : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before every test function and data row; replacing the unique_ptr destroys
    // the previous QTemporaryDir, which removes its folder and the ini inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Also the name of the key under [Banco] that holds this station's port, as the expected bytes
    // "CAIXA01=" show.
    const QString m_station = QStringLiteral("CAIXA01");

    // Only valid once init has created m_dir.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("caixa.ini")); }

    // Truncate makes the given bytes the whole file. A failing QVERIFY here returns only from this
    // helper, so the calling test goes on and is reported failed.
    void writeIni(const QByteArray& bytes)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray iniBytes() const
    {
        QFile file(iniPath());
        // The marker lets tests assert that the file was never created, because no real file
        // content equals it.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

private slots:
    // QTest runs this before each test function, and again for each data row.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // With no file, readStartup creates one with defaults in a fixed order and with \n line
    // endings: the database ORV.FDB in the folder, an empty Febraban folder, printer port LPT1 and
    // an empty key for the station.
    void firstStartCreatesTheFile()
    {
        StationConfig config(m_dir->path(), m_station);
        const orv::StationStartup startup = config.readStartup();

        const QString database = m_dir->path() + QStringLiteral("/ORV.FDB");
        QCOMPARE(startup.databasePath, database);
        QCOMPARE(startup.febrabanFolder, QString());
        QCOMPARE(startup.printerPort, QStringLiteral("LPT1"));
        QVERIFY(startup.stationPort.isEmpty());
        QCOMPARE(iniBytes(),
                 "[Banco]\nCaixaBD=" + database.toUtf8() + "\nDirFebraban=\nPorta=LPT1\nCAIXA01=\n");

        SessionSettings settings;
        startup.applyTo(settings);
        QCOMPARE(settings.databasePath, database);
        QCOMPARE(settings.febrabanFolder, QString());
        QCOMPARE(settings.printerPort, QStringLiteral("LPT1"));

        // The key now exists with an empty value: the login dialog leaves it empty, a port must be typed.
        QCOMPARE(config.loginPort(), QString());
    }

    // Each row is a file that already has every key, and the expected fields are what readStartup
    // must return from it.
    void presentKeysAreNotOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("databasePath");
        QTest::addColumn<QString>("febrabanFolder");
        QTest::addColumn<QString>("printerPort");
        QTest::addColumn<QString>("stationPort");
        QTest::addColumn<int>("fontSize");

        // An empty value still counts as present, so no default replaces it; a missing or empty
        // font size reads as 0.
        QTest::newRow("all keys empty")
            << QByteArray("[Banco]\r\nCaixaBD=\r\nDirFebraban=\r\nPorta=\r\nCAIXA01=\r\nTamanhoFonte=\r\n")
            << ""
            << ""
            << ""
            << "" << 0;
        // The section [BANCO] and the key caixa01 still match, so lookups ignore case; spaces
        // around '=' and around values are trimmed, and the font size 14 is taken.
        QTest::newRow("hand-written windows paths") << QByteArray("; configurado pela informatica\r\n"
                                                                  "[BANCO]\r\n"
                                                                  "CaixaBD = servidor:C:\\dados\\ORV.FDB\r\n"
                                                                  "DirFebraban=/srv/orv/febra\\\r\n"
                                                                  "Porta=LPT2\r\n"
                                                                  "caixa01=COM1\r\n"
                                                                  "TamanhoFonte = 14\r\n")
                                                    << "servidor:C:\\dados\\ORV.FDB"
                                                    << "/srv/orv/febra/" // an older installation's backslash
                                                    << "LPT2"
                                                    << "COM1" << 14;
        QTest::newRow("server with port")
            << QByteArray("[Banco]\nCaixaBD=10.0.0.5/3051:/srv/orv/ORV.FDB\nDirFebraban=/srv/febraban/\n"
                          "Porta=COM2\nCAIXA01=LPT3\nCAIXA02=LPT1\nTamanhoFonte=72\n")
            << "10.0.0.5/3051:/srv/orv/ORV.FDB"
            << "/srv/febraban/"
            << "COM2"
            << "LPT3" << 0; // not a screen font: the system's
    }

    // The final byte comparison proves readStartup writes nothing when every key is present, and
    // applyTo must carry the font size into SessionSettings unchanged.
    void presentKeysAreNotOverwritten()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, databasePath);
        QFETCH(QString, febrabanFolder);
        QFETCH(QString, printerPort);
        QFETCH(QString, stationPort);
        QFETCH(int, fontSize);
        writeIni(content);

        const orv::StationStartup startup = StationConfig(m_dir->path(), m_station).readStartup();
        QCOMPARE(startup.databasePath, databasePath);
        QCOMPARE(startup.febrabanFolder, febrabanFolder);
        QCOMPARE(startup.printerPort, printerPort);
        QCOMPARE(startup.stationPort, stationPort);
        QCOMPARE(startup.fontSize, fontSize);
        SessionSettings settings;
        startup.applyTo(settings);
        QCOMPARE(settings.fontSize, fontSize);
        QCOMPARE(iniBytes(), content);
    }

    // Porta is already there, so only the missing keys are added. They are appended to the end of
    // [Banco] in the order CaixaBD, DirFebraban, station key; the other section and the existing
    // line are left as they are.
    void missingKeysAreAddedInOrder()
    {
        writeIni("[Email]\nServidor=smtp\n[Banco]\nPorta=COM4\n");
        const orv::StationStartup startup = StationConfig(m_dir->path(), m_station).readStartup();
        QCOMPARE(startup.printerPort, QStringLiteral("COM4"));
        QCOMPARE(iniBytes(), "[Email]\nServidor=smtp\n[Banco]\nPorta=COM4\nCaixaBD=" +
                                 m_dir->filePath(QStringLiteral("ORV.FDB")).toUtf8() +
                                 "\nDirFebraban=\nCAIXA01=\n");
    }

    // Only code 0777 uses DirLDAM: it reads the key, or adds it empty when missing. The other
    // codes return an empty string and neither read nor write the key.
    void ldamFolderOnlyForItsOrganization_data()
    {
        QTest::addColumn<QString>("orgCode");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("after");

        const QByteArray base("[Banco]\nPorta=LPT1\n");
        QTest::newRow("0777 creates the key empty") << "0777" << base << "" << base + "DirLDAM=\n";
        QTest::newRow("0777 reads the key") << "0777" << base + "DirLDAM=C:\\ldam\n"
                                            << "C:\\ldam" << base + "DirLDAM=C:\\ldam\n";
        QTest::newRow("other code ignores the key") << "0392" << base + "DirLDAM=C:\\ldam\n"
                                                    << "" << base + "DirLDAM=C:\\ldam\n";
        QTest::newRow("other code writes nothing") << "3248" << base << "" << base;
    }

    void ldamFolderOnlyForItsOrganization()
    {
        QFETCH(QString, orgCode);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(QByteArray, after);
        writeIni(content);
        QCOMPARE(StationConfig(m_dir->path(), m_station).readLdamFolder(orgCode), expected);
        QCOMPARE(iniBytes(), after);
    }

    // With no file at all, loginPort writes the station key with LPT1 and returns it. This differs
    // from firstStartCreatesTheFile, where the key already exists empty and stays empty.
    void loginPortWritesLpt1OnlyWhenMissing()
    {
        StationConfig config(m_dir->path(), m_station);
        QCOMPARE(config.loginPort(), QStringLiteral("LPT1"));
        QCOMPARE(iniBytes(), QByteArray("[Banco]\nCAIXA01=LPT1\n"));
    }

    // Saving the value already present leaves the hand-written spacing and key case untouched. A
    // different value rewrites the line as "caixa01=COM1", keeping the key's case from the file
    // and dropping the spaces.
    void stationPortIsWrittenOnlyWhenChanged()
    {
        const QByteArray handWritten("[Banco]\nPorta=LPT1\ncaixa01 = LPT2\n");
        writeIni(handWritten);
        StationConfig config(m_dir->path(), m_station);
        config.saveStationPort(QStringLiteral("LPT2"));
        QCOMPARE(iniBytes(), handWritten);
        config.saveStationPort(QStringLiteral("COM1"));
        QCOMPARE(iniBytes(), QByteArray("[Banco]\nPorta=LPT1\ncaixa01=COM1\n"));
    }

    // Covers three cases, no file, keys missing and keys empty. Each must give the default user
    // and password.
    void databaseCredentialsDefaultWithoutWriting_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("keys missing") << QByteArray("[Banco]\nPorta=LPT1\n");
        QTest::newRow("keys empty") << QByteArray("[Banco]\nUsuarioBD=\nSenhaBD=\n");
    }

    // An empty row means no file was written, so expecting "<no file>" afterwards proves the
    // getters did not create one.
    void databaseCredentialsDefaultWithoutWriting()
    {
        QFETCH(QByteArray, content);
        if (!content.isEmpty())
            writeIni(content);
        const StationConfig config(m_dir->path(), m_station);
        QCOMPARE(config.databaseUser(), QStringLiteral("SYSDBA"));
        QCOMPARE(config.databasePassword(), QStringLiteral("plumvotre"));
        QCOMPARE(iniBytes(), content.isEmpty() ? QByteArray("<no file>") : content);
    }

    // The default is 15 seconds. " 30" is trimmed and read as 30, while "30s", 0 and 601 all fall
    // back to 15 instead of being used.
    void connectTimeoutIsReadNeverWritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("seconds");
        QTest::newRow("no file") << QByteArray() << 15;
        QTest::newRow("key missing") << QByteArray("[Banco]\nPorta=LPT1\n") << 15;
        QTest::newRow("key empty") << QByteArray("[Banco]\nTempoConexaoBD=\n") << 15;
        QTest::newRow("set") << QByteArray("[Banco]\nTempoConexaoBD= 30\n") << 30;
        QTest::newRow("not a number") << QByteArray("[Banco]\nTempoConexaoBD=30s\n") << 15;
        QTest::newRow("zero") << QByteArray("[Banco]\nTempoConexaoBD=0\n") << 15;
        QTest::newRow("over ten minutes") << QByteArray("[Banco]\nTempoConexaoBD=601\n") << 15;
    }

    // The byte comparison proves connectionSettings only reads the timeout and never adds the key.
    void connectTimeoutIsReadNeverWritten()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, seconds);
        if (!content.isEmpty())
            writeIni(content);
        const StationConfig config(m_dir->path(), m_station);
        QCOMPARE(config.connectionSettings(QStringLiteral("ORV.FDB")).connectTimeoutSeconds, seconds);
        QCOMPARE(iniBytes(), content.isEmpty() ? QByteArray("<no file>") : content);
    }

    // The euro sign is accepted here, while U+2713 is rejected in
    // databasePasswordFailuresDoNotLeak, so the set of accepted characters is wider than ASCII but
    // limited.
    void databasePasswordIsStoredScrambled_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("letters and digits") << "n0va$enha";
        QTest::newRow("latin-1 accents") << "seguran\u00E7a";
        QTest::newRow("euro sign") << "r\u20AC100";
        QTest::newRow("single character") << "x";
    }

    // Checks three things: the plain password never appears in the file, SenhaBD is appended after
    // the existing UsuarioBD line, and a fresh StationConfig reads back the same password.
    void databasePasswordIsStoredScrambled()
    {
        QFETCH(QString, password);
        writeIni("[Banco]\nUsuarioBD=CAIXA\n");
        StationConfig(m_dir->path(), m_station).setDatabasePassword(password);

        const QString stored = QString::fromUtf8(iniBytes());
        QVERIFY2(!stored.contains(password), qPrintable(stored));
        QVERIFY2(stored.startsWith(QLatin1String("[Banco]\nUsuarioBD=CAIXA\nSenhaBD=")), qPrintable(stored));

        const StationConfig reread(m_dir->path(), m_station);
        QCOMPARE(reread.databaseUser(), QStringLiteral("CAIXA"));
        QCOMPARE(reread.databasePassword(), password);
    }

    // setDatabasePassword throws std::invalid_argument before writing anything, so no file exists
    // afterwards.
    void databasePasswordFailuresDoNotLeak()
    {
        StationConfig config(m_dir->path(), m_station);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 config.setDatabasePassword(QStringLiteral("senha\u2713")));
        QVERIFY(!QFile::exists(iniPath()));

        // A SenhaBD value that is not in scrambled form makes databasePassword throw IniFileError.
        // The error names the key but must not contain the value.
        writeIni("[Banco]\nSenhaBD=plumvotre\n");
        try {
            (void)config.databasePassword();
            QFAIL("a password typed in plain text was accepted as scrambled");
        } catch (const IniFileError& error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(text.contains(QLatin1String("SenhaBD")), error.what());
            QVERIFY2(!text.contains(QLatin1String("plumvotre")), error.what());
        }
    }

    // Only the exact kind "L" gives the database alone, ignoring host and port. Any other kind,
    // including empty and lower-case "l", is remote.
    void protocolDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local takes the database alone") << "L"
                                                        << "10.0.0.9"
                                                        << "3050"
                                                        << "C:\\protocolo\\PROT.FDB"
                                                        << "C:\\protocolo\\PROT.FDB";
        QTest::newRow("remote without port") << "R"
                                             << "10.0.0.9"
                                             << ""
                                             << "/srv/prot/PROT.FDB"
                                             << "10.0.0.9:/srv/prot/PROT.FDB";
        QTest::newRow("remote with blank port") << "R"
                                                << "servidor"
                                                << "   "
                                                << "PROT"
                                                << "servidor:PROT";
        // For a remote kind, a port that is blank after trimming gives host:database. Otherwise
        // the result is host/port:database, so servidor, 3051, C:\prot\PROT.FDB gives
        // servidor/3051:C:\prot\PROT.FDB.
        QTest::newRow("remote with port") << "R"
                                          << "servidor"
                                          << "3051"
                                          << "C:\\prot\\PROT.FDB"
                                          << "servidor/3051:C:\\prot\\PROT.FDB";
        QTest::newRow("empty kind is remote") << ""
                                              << "servidor"
                                              << "3050"
                                              << "PROT"
                                              << "servidor/3050:PROT";
        QTest::newRow("lower-case l is remote") << "l"
                                                << "servidor"
                                                << ""
                                                << "PROT"
                                                << "servidor:PROT";
    }

    void protocolDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, database);
        QFETCH(QString, expected);
        QCOMPARE(orv::buildProtocolDatabase(kind, host, port, database), expected);
    }

    // A new SessionSettings starts with interest type M, flag N, year 0 and all three Money values
    // at zero.
    void sessionSettingsStartAndLoginValues()
    {
        SessionSettings settings;
        QCOMPARE(settings.interestType, QStringLiteral("M"));
        QCOMPARE(settings.fineInterestFlag, QStringLiteral("N"));
        QCOMPARE(settings.currentYear, 0);
        QVERIFY(settings.ufValue.isZero() && settings.interestRate.isZero() && settings.fineRate.isZero());

        settings.orgCode = QStringLiteral("0392");
        settings.loggedUser = QStringLiteral("MARIA");
        settings.databasePath = QStringLiteral("/srv/orv/ORV.FDB");
        settings.logFilePath = QStringLiteral("/srv/log/0001.txt");
        settings.ufValue = orv::Money::fromUnits(1234567);
        settings.interestRate = orv::Money::fromUnits(100);
        settings.fineRate = orv::Money::fromUnits(200);
        settings.interestType = QStringLiteral("D");
        settings.fineInterestFlag = QStringLiteral("S");
        settings.logFolder = QStringLiteral("C:\\log\\");
        settings.logFileMask = QStringLiteral("ddmmyyyy");
        settings.protocolDatabase = QStringLiteral("srv:PROT");
        settings.protocolUser = QStringLiteral("PROT");
        settings.protocolPassword = QStringLiteral("segredo");

        // Clears the organization's rates, log settings and protocol connection, and restores the
        // flags to their start values.
        settings.resetOrganizationValues();
        QVERIFY(settings.ufValue.isZero() && settings.interestRate.isZero() && settings.fineRate.isZero());
        QCOMPARE(settings.interestType, QStringLiteral("M"));
        QCOMPARE(settings.fineInterestFlag, QStringLiteral("N"));
        QCOMPARE(settings.logFolder + settings.logFileMask + settings.protocolDatabase +
                     settings.protocolUser + settings.protocolPassword,
                 QString());
        // What the login does not reload stays.
        QCOMPARE(settings.orgCode, QStringLiteral("0392"));
        QCOMPARE(settings.loggedUser, QStringLiteral("MARIA"));
        QCOMPARE(settings.databasePath, QStringLiteral("/srv/orv/ORV.FDB"));
        QCOMPARE(settings.logFilePath, QStringLiteral("/srv/log/0001.txt"));
    }
};

// Gives a main with a QCoreApplication and no GUI. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_StationConfig)
#include "tst_stationconfig.moc"
