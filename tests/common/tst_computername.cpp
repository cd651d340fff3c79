/*
 * Checks how a host name becomes a computer name: keep the part before the first dot, cut it to
 * fifteen characters, upper-case it, and fall back to ESTACAO when nothing is left. The last test
 * applies the same rule to the running machine and checks that two calls agree.
 */
#include "common/ComputerName.h"

#include <QTest>

class tst_ComputerName : public QObject
{
    Q_OBJECT

private slots:
    void fromHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short name upper-cased") << "caixa01"
                                                << "CAIXA01";
        QTest::newRow("cut at the first dot") << "caixa02.fazenda.local"
                                              << "CAIXA02";
        QTest::newRow("fifteen characters kept") << "tesouraria-0001"
                                                 << "TESOURARIA-0001";
        QTest::newRow("longer name cut to fifteen") << "tesouraria-central-07"
                                                    << "TESOURARIA-CENT";
        // The fifteen-character cut and the cut at the dot both apply, so a long name with a
        // domain keeps only its first fifteen characters.
        QTest::newRow("dot after fifteen") << "tesouraria-central-07.gov"
                                           << "TESOURARIA-CENT";
        QTest::newRow("empty") << ""
                               << "ESTACAO";
        // A leading dot leaves an empty first part, which takes the fallback just like an empty
        // host.
        QTest::newRow("only a domain") << ".local"
                                       << "ESTACAO";
    }

    void fromHost()
    {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        QCOMPARE(orv::computerNameFromHost(host), expected);
    }

    void thisMachineFollowsTheRule()
    {
        const QString name = orv::computerName();
        QVERIFY(!name.isEmpty());
        QVERIFY2(name.size() <= 15, qPrintable(name));
        QCOMPARE(name, name.toUpper());
        QVERIFY2(!name.contains(QLatin1Char('.')), qPrintable(name));
        QCOMPARE(orv::computerName(), name);
    }
};

QTEST_GUILESS_MAIN(tst_ComputerName)
#include "tst_computername.moc"
