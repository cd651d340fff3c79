// tools/verificar-pacote, the auditor's verifier written from the package's LEIAME alone, on packages the
// exporter made of a recorded day: clean as exported, each tampered copy named by the finding that must catch
// it, and a package it cannot judge refused as unusable. The copies come from tamper_package.py, which edits
// the ZIP's files as raw text; a copy whose CSV or journal changed also gets that file's new hash in
// MANIFESTO.txt, so only the checks behind the manifest can catch it.

#include "AuditPackageFixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

QString tamperScript()
{
    return qEnvironmentVariable("ORV_SOURCE_DIR") + u"/tests/tools/tamper_package.py"_s;
}

// A copy of `package` at `copy`, changed by tamper_package.py's `operation`; empty when it worked, else why
// not.
QString tamper(const QString& package, const QString& copy, const QStringList& operation)
{
    QProcess process;
    process.start(u"python3"_s, QStringList{tamperScript(), package, copy} + operation);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return u"tamper_package.py %1: %2 %3"_s.arg(operation.join(u' '), process.errorString(),
                                                    QString::fromUtf8(process.readAllStandardError()));
    return {};
}

bool anyStartsWith(const QStringList& lines, const QString& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
}

} // namespace

class TestVerificarPacote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportedDayIsClean_data();
    void exportedDayIsClean();
    void tamperedCopyIsNamed_data();
    void tamperedCopyIsNamed();
    void unusablePackage_data();
    void unusablePackage();

private:
    std::unique_ptr<AuditDay> m_day;
    QString m_treasurySigned;
    QString m_stationSigned;
};

void TestVerificarPacote::initTestCase()
{
    QVERIFY2(!packageVerifierPath().isEmpty(), "tools/verificar-pacote não está na árvore (ORV_SOURCE_DIR)");
    m_day = std::make_unique<AuditDay>();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(m_day->errors(), QStringList());
    for (auto [name, byTreasury] : {std::pair{u"tesouro.zip"_s, true}, std::pair{u"estacao.zip"_s, false}}) {
        try {
            (byTreasury ? m_treasurySigned : m_stationSigned) = m_day->exportTo(name, byTreasury).path;
        } catch (const audit::ExportError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }
}

void TestVerificarPacote::exportedDayIsClean_data()
{
    QTest::addColumn<bool>("byTreasury");
    QTest::addColumn<bool>("ownTreasuryKey");
    QTest::addColumn<QString>("keyNote");

    QTest::newRow("assinado pelo tesouro, --tesouro")
        << true << true << u"# chave do tesouro: a de --tesouro"_s;
    QTest::newRow("assinado pela estação, --tesouro")
        << false << true << u"# chave do tesouro: a de --tesouro"_s;
    QTest::newRow("assinado pelo tesouro, tesouro.pub do pacote")
        << true << false << u"# chave do tesouro: a do tesouro.pub do pacote"_s;
}

void TestVerificarPacote::exportedDayIsClean()
{
    QFETCH(bool, byTreasury);
    QFETCH(bool, ownTreasuryKey);
    QFETCH(QString, keyNote);

    const PackageVerdict verdict = verifyPackage(byTreasury ? m_treasurySigned : m_stationSigned,
                                                 ownTreasuryKey ? m_day->treasuryPublicFile() : QString());
    QVERIFY2(verdict.exitCode == 0, qPrintable(verdict.output));
    QCOMPARE(verdict.findings, QStringList());
    // The auditor is told which treasury key the certificates were held against.
    QVERIFY2(verdict.output.contains(keyNote), qPrintable(verdict.output));
}

void TestVerificarPacote::tamperedCopyIsNamed_data()
{
    QTest::addColumn<QStringList>("operation");
    QTest::addColumn<QString>("finding");

    QTest::newRow("valor de um lançamento em lancamentos.csv")
        << QStringList{u"set-cell"_s, u"lancamentos.csv"_s, u"1"_s, u"cla_vr_total"_s, u"+1"_s}
        << u"lancamento-difere: "_s;
    QTest::newRow("um evento tirado do jornal.csv")
        << QStringList{u"drop-row"_s, u"jornal.csv"_s, u"cj_tipo=PAGAMENTO"_s} << u"cadeia-lacuna: "_s;
    QTest::newRow("a assinatura de um evento trocada")
        << QStringList{u"flip-hex"_s, u"jornal.csv"_s, u"cj_tipo=LANCAMENTO"_s, u"cj_assinatura"_s}
        << u"evento-assinatura: "_s;
    // Signed by a key of the forger's, with tesouro.pub replaced to match: only the auditor's own key catches
    // it.
    QTest::newRow("um certificado substituído")
        << QStringList{u"replace-certificate"_s} << u"certificado-invalido: "_s;
    QTest::newRow("o hash de um marco trocado")
        << QStringList{u"sub"_s, u"marcos.txt"_s, u"^[0-9a-f]{64}$"_s, QString(64, u'0')}
        << u"marco-perdido: "_s;
    QTest::newRow("o manifesto editado") << QStringList{u"edit-manifest"_s} << u"manifesto-assinatura: "_s;
    QTest::newRow("um arquivo acrescentado")
        << QStringList{u"put-file"_s, u"notas.txt"_s, u"conferido\n"_s} << u"manifesto-extra: "_s;
}

void TestVerificarPacote::tamperedCopyIsNamed()
{
    QFETCH(QStringList, operation);
    QFETCH(QString, finding);

    const QString copy = m_day->filePath(u"adulterado.zip"_s);
    QFile::remove(copy);
    const QString failed = tamper(m_treasurySigned, copy, operation);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    const PackageVerdict verdict = verifyPackage(copy, m_day->treasuryPublicFile());
    QVERIFY2(verdict.exitCode == 1, qPrintable(verdict.output));
    QVERIFY2(anyStartsWith(verdict.findings, finding), qPrintable(verdict.output));
    // The copy's manifest lists every file at its new hash: the finding is the content's, not the manifest's.
    if (operation.first() != u"edit-manifest"_s)
        QVERIFY2(!anyStartsWith(verdict.findings, u"manifesto-hash: "_s), qPrintable(verdict.output));
}

void TestVerificarPacote::unusablePackage_data()
{
    QTest::addColumn<QStringList>("operation");
    QTest::addColumn<QString>("reason");

    QTest::newRow("não é um ZIP") << QStringList() << u"não é um ZIP"_s;
    QTest::newRow("falta o jornal.csv")
        << QStringList{u"remove-file"_s, u"jornal.csv"_s} << u"faltam arquivos obrigatórios: jornal.csv"_s;
    QTest::newRow("cabeçalho ilegível")
        << QStringList{u"put-file"_s, u"pix.csv"_s, u"\"cpx_caixa,cpx_operador\n"_s}
        << u"cabeçalho ilegível em pix.csv"_s;
    QTest::newRow("cabeçalho de outras colunas")
        << QStringList{u"put-file"_s, u"pix.csv"_s, u"cpx_caixa,cpx_valor\n"_s}
        << u"o cabeçalho de pix.csv não é o descrito no LEIAME"_s;
}

void TestVerificarPacote::unusablePackage()
{
    QFETCH(QStringList, operation);
    QFETCH(QString, reason);

    const QString copy = m_day->filePath(u"inutilizavel.zip"_s);
    QFile::remove(copy);
    if (operation.isEmpty()) {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK isto não é um ZIP\n");
    } else {
        const QString failed = tamper(m_treasurySigned, copy, operation);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    const PackageVerdict verdict = verifyPackage(copy, m_day->treasuryPublicFile());
    QVERIFY2(verdict.exitCode == 2, qPrintable(verdict.output));
    QVERIFY2(anyStartsWith(verdict.findings, u"pacote-inutilizavel: "_s), qPrintable(verdict.output));
    QVERIFY2(verdict.output.contains(reason), qPrintable(verdict.output));
}

QTEST_GUILESS_MAIN(TestVerificarPacote)
#include "tst_verificarpacote.moc"
