/*
 * Runs the pix subcommand against a database made by init-db. A payload and PNG request is
 * compared with brCodePayload and qrImage, both fed from the settings stored in that database.
 * Refusals check the status, a part of the message, and that nothing reaches standard output. A
 * missing configuration or a bad identifier gives status 1. Missing or non-positive amounts give
 * status 2.
 */
#include "AdminRun.h"

#include "TestDatabase.h"
#include "TestMoney.h"
#include "pix/BrCode.h"
#include "pix/PixQr.h"
#include "pix/PixStore.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::pix;
using namespace Qt::StringLiterals;
using orv::test::money;
using orv::test::TestDatabase;

class TestPixCli : public QObject
{
    Q_OBJECT

private slots:
    // The demonstration database carries the settings; the payload is the one the counter would make.
    void printsThePayloadAndWritesTheImage()
    {
        QTemporaryDir dir;
        const QStringList station{u"--config"_s, dir.filePath(u"caixa.ini"_s), u"--database"_s,
                                  dir.filePath(u"ORV.FDB"_s)};
        const test::AdminRun init = test::admin(station + QStringList{u"init-db"_s, u"--demo"_s});
        QVERIFY2(init.status == 0, qPrintable(init.err));

        const QString png = dir.filePath(u"qr.png"_s);
        // The amount uses a decimal comma with one digit; it must equal 1234.50 in the expected
        // payload.
        const test::AdminRun run =
            test::admin(station + QStringList{u"pix"_s, u"--amount"_s, u"1234,5"_s, u"--txid"_s,
                                              u"GUIA2026X1"_s, u"--png"_s, png});
        QVERIFY2(run.status == 0, qPrintable(run.err));

        // The settings are read in a block, so the connection ends before the comparisons.
        std::optional<PixSettings> settings;
        {
            auto db = Database::attach(ConnectionSettings{dir.filePath(u"ORV.FDB"_s), u"SYSDBA"_s, {}});
            settings = PixStore(*db).settings();
        }
        QVERIFY(settings);
        QCOMPARE(settings->city, u"CORVELINA"_s);
        const QByteArray expected =
            brCodePayload({settings->key, settings->name, settings->city, money("1234.50"), u"GUIA2026X1"_s});
        // Standard output is trimmed, so only the payload bytes must match, without the line
        // ending.
        QCOMPARE(run.out.trimmed().toLatin1(), expected);
        const QImage image(png);
        // Only the image's size is compared with an image made from the expected payload, not its
        // pixels.
        QCOMPARE(image.size(), qrImage(expected).size());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // Plain init-db, without --demo, leaves PIX unconfigured, so even a valid amount is
        // refused with status 1.
        QTest::newRow("no settings") << false << QStringList{u"--amount"_s, u"10"_s} << 1
                                     << u"O PIX não está configurado"_s;
        QTest::newRow("no amount") << true << QStringList{} << 2 << u"Falta a opção --amount."_s;
        QTest::newRow("amount zero") << true << QStringList{u"--amount"_s, u"0,00"_s} << 2
                                     << u"--amount espera um valor maior que zero"_s;
        // A third decimal place gets the same message as zero.
        QTest::newRow("amount below a cent") << true << QStringList{u"--amount"_s, u"1,005"_s} << 2
                                             << u"--amount espera um valor maior que zero"_s;
        // The amount here is valid. The hyphen alone makes the identifier fail, with status 1
        // rather than 2.
        QTest::newRow("identifier with a symbol")
            << true << QStringList{u"--amount"_s, u"10"_s, u"--txid"_s, u"GUIA-1"_s} << 1
            << u"Identificador do PIX deve ter de 1 a 25 letras e dígitos."_s;
    }

    void refusals()
    {
        QFETCH(bool, demo);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QStringList station{u"--config"_s, dir.filePath(u"caixa.ini"_s), u"--database"_s,
                                  dir.filePath(u"ORV.FDB"_s)};
        QCOMPARE(
            test::admin(station + (demo ? QStringList{u"init-db"_s, u"--demo"_s} : QStringList{u"init-db"_s}))
                .status,
            0);
        const test::AdminRun run = test::admin(station + QStringList{u"pix"_s} + options);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPixCli)
#include "tst_pix_cli.moc"
