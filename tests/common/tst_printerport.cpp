/*
 * Tests how the printer port names LPT1–LPT5 and COM1–COM5 map to paths, and the PrintJob that
 * writes to them, using ordinary files in a temporary folder. PrinterPortMap supplies a default
 * path per port, which an [portas] ini section or setPath can replace. PrintJob opens the mapped
 * path when it is built, appends raw bytes, and closes on close() or destruction. Each failure
 * throws PrinterError, which carries the port, the path and a reason.
 */
#include "common/IniFile.h"
#include "common/PrinterPort.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using orv::IniFile;
using orv::PrinterError;
using orv::PrinterPortMap;
using orv::PrintJob;

class tst_PrinterPort : public QObject
{
    Q_OBJECT

private:
    // Shared by all slots; each test writes its own file name inside it.
    QTemporaryDir m_dir;

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // Returns a marker on failure, so an unreadable file is told apart from an empty one in
        // the comparison output.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void portNames_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("defaultPath");
        // Only upper-case LPT1–LPT5 and COM1–COM5 are port names; port N defaults to
        // /dev/usb/lp(N-1) or /dev/ttyS(N-1), and any other name has an empty default.
        QTest::newRow("LPT1") << "LPT1" << true << "/dev/usb/lp0";
        QTest::newRow("LPT5") << "LPT5" << true << "/dev/usb/lp4";
        QTest::newRow("COM1") << "COM1" << true << "/dev/ttyS0";
        QTest::newRow("COM5") << "COM5" << true << "/dev/ttyS4";
        QTest::newRow("LPT6") << "LPT6" << false << "";
        QTest::newRow("LPT0") << "LPT0" << false << "";
        QTest::newRow("COM10") << "COM10" << false << "";
        QTest::newRow("lower case") << "lpt1" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }

    void portNames()
    {
        QFETCH(QString, port);
        QFETCH(bool, valid);
        QFETCH(QString, defaultPath);
        QCOMPARE(orv::isPrinterPortName(port), valid);
        QCOMPARE(PrinterPortMap::defaultPath(port), defaultPath);
        // A map with no overrides returns the default for a valid name and throws PrinterError for
        // any other.
        if (valid)
            QCOMPARE(PrinterPortMap().path(port), defaultPath);
        else
            QVERIFY_THROWS_EXCEPTION(PrinterError, PrinterPortMap().path(port));
    }

    void mapReadsItsOwnSection()
    {
        QVERIFY(m_dir.isValid());
        const QString iniPath = m_dir.filePath(QStringLiteral("caixa.ini"));
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the [portas] section is read: LPT3 under another section is ignored, the lower-case
        // key lpt2 still sets LPT2, and an empty COM1 value keeps the default.
        file.write(
            "[Banco]\nLPT3=/ignored\n[portas]\nlpt2=/var/spool/recibos.prn\nCOM1=\nCOM2=/dev/ttyUSB0\n");
        file.close();

        const PrinterPortMap map = PrinterPortMap::fromIni(IniFile(iniPath));
        QCOMPARE(map.path(QStringLiteral("LPT1")), QStringLiteral("/dev/usb/lp0"));
        QCOMPARE(map.path(QStringLiteral("LPT2")), QStringLiteral("/var/spool/recibos.prn"));
        QCOMPARE(map.path(QStringLiteral("LPT3")), QStringLiteral("/dev/usb/lp2"));
        QCOMPARE(map.path(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(map.path(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    }

    void jobsAppendExactBytesInOrder()
    {
        QVERIFY(m_dir.isValid());
        const QString target = m_dir.filePath(QStringLiteral("lpt1.prn"));
        // The file already has content that must survive, so a job has to append rather than
        // truncate.
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("before\n");
        existing.close();

        // Windows-1252 text with accents, control bytes and a NUL: nothing may be translated or cut.
        const QByteArray authentication = QByteArray("\033a1AUT") + "\xC7\xC3" + "O\r\x03";
        // The explicit length keeps the embedded NUL and the six bytes after it, where the
        // char-pointer constructor would stop.
        const QByteArray withNul("\033a0NUL\0INSIDE", 13);

        PrinterPortMap ports;
        ports.setPath(QStringLiteral("LPT1"), target);
        {
            PrintJob job(ports, QStringLiteral("LPT1"));
            QCOMPARE(job.path(), target);
            job.write(authentication);
            job.flush();
            job.write("\033a0");
            job.flush();
            job.close();
        }
        {
            PrintJob job(ports, QStringLiteral("LPT1"));
            // writeLine adds CR LF after the bytes, which shows as the last two bytes of the
            // expected file.
            job.writeLine(withNul);
            // Closed by the destructor.
        }
        QCOMPARE(readAll(target), QByteArray("before\n") + authentication + "\033a0" + withNul + "\r\n");
    }

    void unreachableTargetRaisesNamingPortAndPath()
    {
        QVERIFY(m_dir.isValid());
        // The parent folder is never made, so opening must fail and leave no file behind.
        const QString target = m_dir.filePath(QStringLiteral("sem-pasta/lp0"));
        PrinterPortMap ports;
        ports.setPath(QStringLiteral("COM3"), target);
        try {
            PrintJob job(ports, QStringLiteral("COM3"));
            QFAIL("opening a path under a missing folder succeeded");
        } catch (const PrinterError& error) {
            QCOMPARE(error.port(), QStringLiteral("COM3"));
            QCOMPARE(error.path(), target);
            // what() must name both the port and the path, so the message alone identifies the
            // failing printer.
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(text.contains(QLatin1String("COM3")) && text.contains(target), error.what());
            QVERIFY2(!error.reason().isEmpty(), error.what());
        }
        QVERIFY(!QFile::exists(target));
    }

    void anAbsentDeviceNodeIsNeverCreated()
    {
        // /dev/shm is writable by anyone: a missing node there must still fail rather than become a file.
        const QString node = QStringLiteral("/dev/shm/orv-printer-%1").arg(QCoreApplication::applicationPid());
        QFile::remove(node);
        // This constructor takes the port and the path directly, without a map.
        QVERIFY_THROWS_EXCEPTION(PrinterError, PrintJob(QStringLiteral("LPT1"), node));
        QVERIFY(!QFile::exists(node));
    }

    void writingAfterCloseRaises()
    {
        QVERIFY(m_dir.isValid());
        // The file does not exist beforehand and opening it here succeeds, unlike the /dev/shm
        // case above.
        PrintJob job(QStringLiteral("LPT2"), m_dir.filePath(QStringLiteral("lpt2.prn")));
        job.close();
        // A write after close() throws PrinterError.
        QVERIFY_THROWS_EXCEPTION(PrinterError, job.write("x"));
    }
};

QTEST_GUILESS_MAIN(tst_PrinterPort)
#include "tst_printerport.moc"
