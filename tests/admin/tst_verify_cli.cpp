// verify on the command line: its exit status, its JSON and its lines for a clean database, a tampered one,
// one older than the journal and one that lost it, and its usage errors.
#include "AdminRun.h"
#include "JournalChains.h"
#include "TestDatabase.h"

#include "data/JournalTrust.h"
#include "data/SchemaScript.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// If stdout is not a JSON object, the result is an empty object, and the comparisons on its fields
// then fail.
QJsonObject json(const AdminRun& run)
{
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// Kinds are returned in the order verify reports them; an absent "findings" array gives an empty
// list.
QStringList kinds(const QJsonObject& result)
{
    QStringList names;
    for (const QJsonValue& f : result.value(u"findings"_s).toArray())
        names << f.toObject().value(u"kind"_s).toString();
    return names;
}

} // namespace

class TestVerifyCli : public QObject
{
    Q_OBJECT

private slots:
    void databases_data();
    void databases();
    void usageErrors_data();
    void usageErrors();
    void treasuryKeyAndCertificates();
};

// Columns: the change made to the database, extra verify options whose {selos} and {marcos}
// placeholders are filled in later, the expected exit status, coverage.state and the finding kinds
// in order.
void TestVerifyCli::databases_data()
{
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("coverage");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("clean") << u""_s << QStringList() << 0 << u"covered"_s << QStringList();
    QTest::newRow("a batch written behind the journal")
        << u"batch"_s << QStringList() << 1 << u"covered"_s
        << QStringList{u"lote-sem-evento"_s, u"lancamento-sem-evento"_s};
    // The batch falls on dayAfterTheJournal, so ending the period one day earlier leaves nothing
    // to report, and verify exits 0.
    QTest::newRow("the same outside the period asked for")
        << u"batch"_s
        << QStringList{u"--to"_s, dayAfterTheJournal.addDays(-1).toString(u"dd/MM/yyyy"_s)} << 0
        << u"covered"_s << QStringList();
    // The tampered batch is at desk 7, as checked further down, so asking only for desk 8 skips
    // it.
    QTest::newRow("the same at another desk")
        << u"batch"_s << QStringList{u"--desk"_s, u"8"_s} << 0 << u"covered"_s << QStringList();
    QTest::newRow("a seal beside the daily log the journal does not hold")
        << u""_s << QStringList{u"--head"_s, u"{selos}"_s} << 1 << u"covered"_s
        << QStringList{u"selo-perdido"_s};
    QTest::newRow("a checkpoint typed from a slip the journal does not pass through")
        << u""_s << QStringList{u"--checkpoints"_s, u"{marcos}"_s} << 1 << u"covered"_s
        << QStringList{u"marco-perdido"_s};
    // Editing an event takes switching the append-only trigger off: that is named too, with its DDL.
    QTest::newRow("an event edited")
        << u"event"_s << QStringList() << 1 << u"covered"_s
        << QStringList{u"diario-alterado"_s, u"ddl-fora-de-etapa"_s, u"evento-alterado"_s};
    // Without the journal table, coverage becomes "missing" and verify reports a single finding.
    QTest::newRow("the journal dropped") << u"drop"_s << QStringList() << 1 << u"missing"_s
                                         << QStringList{u"diario-ausente"_s};
    // A schema-2 database predates the journal, so verify exits 0 with nothing checked and no
    // keys.
    QTest::newRow("a database before the journal")
        << u"version2"_s << QStringList() << 0 << u"before-journal"_s << QStringList();
}

void TestVerifyCli::databases()
{
    QFETCH(QString, tampering);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, coverage);
    QFETCH(QStringList, expected);
    std::unique_ptr<TestDatabase> database;
    // Only this row starts from an empty database and runs the released schema 2 script; every
    // other row uses the default content.
    if (tampering == u"version2") {
        database = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        runSqlScript(database->db(), releasedSchema(2));
    } else {
        database = std::make_unique<TestDatabase>();
    }
    Database& db = database->db();
    if (tampering == u"batch") {
        insertBatchBehindTheJournal(db);
    } else if (tampering == u"event") {
        db.exec(u"ALTER TRIGGER caixa_jornal_so_inclusao INACTIVE"_s);
        // The edit appends a line to the content of the global chain's VERSAO event.
        db.exec(u"UPDATE caixa_jornal SET cj_conteudo = cj_conteudo || 'descricao=\"outra\"' || ASCII_CHAR(10) "
                u"WHERE cj_cadeia = 'G' AND cj_tipo = 'VERSAO'"_s);
    } else if (tampering == u"drop") {
        db.exec(u"DROP TABLE caixa_jornal"_s);
    }

    // A closing's seal as the closing writes it, of a closing this database never had.
    const QString seals = database->folder() + u"/SELOS.txt"_s;
    QFile file(seals);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // verify parses this as desk 001, operator 002, a batch of 01/12/2026, event 7 and a total of
    // 158,00, which the finding below reports as desk 1, operator 2 and date 2026-12-01.
    file.write("01/12/2026 18:00:01 CX 001 OP 002 LOTE 01/12/2026 EVENTO 7 SELO 0123456789ABCDEF TOTAL 158,00\r\n");
    file.close();
    // A checkpoint as a slip prints it, of a global event this database does not have with that hash.
    const QString checkpoints = database->folder() + u"/marcos.txt"_s;
    QFile typed(checkpoints);
    QVERIFY(typed.open(QIODevice::WriteOnly));
    // Both files are written for every row, but only rows whose options carry a placeholder hand
    // them to verify.
    typed.write("Marco Global --->            1 0123456789ABCDEF\r\n");
    typed.close();
    options.replaceInStrings(u"{marcos}"_s, checkpoints);
    options.replaceInStrings(u"{selos}"_s, seals);
    // The database path is passed explicitly next to the station's config file.
    const AdminRun run = admin(QStringList{u"--config"_s, database->folder() + u"/caixa.ini"_s, u"--database"_s,
                                           database->path(), u"verify"_s} +
                               options);
    QCOMPARE(run.status, status);
    const QJsonObject result = json(run);
    QCOMPARE(result.value(u"database"_s).toString(), database->path());
    QCOMPARE(result.value(u"coverage"_s).toObject().value(u"state"_s).toString(), coverage);
    QCOMPARE(kinds(result), expected);
    // Empty lines are dropped, so the count below sees only real lines.
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    if (coverage == u"covered") {
        QVERIFY(!result.value(u"coverage"_s).toObject().value(u"since"_s).toString().isEmpty());
        QVERIFY(result.value(u"chains"_s).toInt() >= 1);
        QVERIFY(result.value(u"events"_s).toInt() >= 1);
        QVERIFY2(lines.value(0).startsWith(u"verify: verificação cobre desde "_s), qPrintable(run.err));
    } else if (coverage == u"before-journal") {
        QVERIFY2(lines.value(0).contains(u"anterior ao diário de eventos: não há o que verificar"_s),
                 qPrintable(run.err));
    }
    // One line per key that signed, then one per finding, naming the batch and the receipt where there is one.
    const qsizetype keys = result.value(u"keys"_s).toArray().size();
    // A covered database has exactly one signing key, the station that created it; the other
    // states list none.
    QCOMPARE(keys, coverage == u"covered" ? 1 : 0);
    // The expected line count is one coverage line, one line per key, one per finding and a
    // closing total; the batch row gives 2 + 1 + 2 = 5.
    QCOMPARE(lines.size(), 2 + keys + expected.size());
    const QJsonArray findings = result.value(u"findings"_s).toArray();
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const QJsonObject f = findings[i].toObject();
        // Finding i's line follows the coverage line and the key lines.
        QCOMPARE(lines[1 + keys + i], u"verify: "_s + f.value(u"text"_s).toString());
        if (f.value(u"kind"_s).toString() == u"selo-perdido") {
            QCOMPARE(f.value(u"desk"_s).toInt(), 1);
            QCOMPARE(f.value(u"operator"_s).toInt(), 2);
            QCOMPARE(f.value(u"date"_s).toString(), u"2026-12-01"_s);
            QCOMPARE(f.value(u"text"_s).toString(),
                     u"Arquivo de selos, linha 1: o fechamento do caixa 1, operador 2, lote de 01/12/2026 (evento 7, "
                     u"selo 0123456789ABCDEF, total perpétuo 158,00) não está no diário do banco: esse fechamento "
                     u"se perdeu."_s);
            // "heads" repeats the seals file that was given with --head.
            QCOMPARE(result.value(u"heads"_s).toString(), seals);
        }
        if (f.value(u"kind"_s).toString() == u"lancamento-sem-evento") {
            QCOMPARE(f.value(u"desk"_s).toInt(), 7);
            QCOMPARE(f.value(u"operator"_s).toInt(), 3);
            QCOMPARE(f.value(u"date"_s).toString(), dayAfterTheJournal.toString(Qt::ISODate));
            QCOMPARE(f.value(u"sequence"_s).toInt(), 1);
            QVERIFY2(f.value(u"text"_s).toString().startsWith(
                         u"Caixa 7, operador 3, lote de %1, lançamento 1:"_s.arg(
                             dayAfterTheJournal.toString(u"dd/MM/yyyy"_s))),
                     qPrintable(f.value(u"text"_s).toString()));
        }
    }
    // The closing line uses the singular for exactly one finding and the plural with a count for
    // more.
    QCOMPARE(lines.last(), expected.isEmpty()       ? u"verify: Nenhuma divergência."_s
                           : expected.size() == 1 ? u"verify: 1 divergência."_s
                                                  : u"verify: %1 divergências."_s.arg(expected.size()));
}

// Every row must exit with 2 and print its message; {dir} is replaced with the temporary folder on
// both sides.
void TestVerifyCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said");
    QTest::newRow("no such day") << QStringList{u"--from"_s, u"32/01/2026"_s}
                                 << u"verify: --from espera uma data DD/MM/AAAA."_s;
    QTest::newRow("a desk in words") << QStringList{u"--desk"_s, u"um"_s}
                                     << u"verify: --desk espera um número inteiro maior que zero."_s;
    QTest::newRow("a period backwards")
        << QStringList{u"--from"_s, u"02/12/2026"_s, u"--to"_s, u"01/12/2026"_s}
        << u"verify: --from é posterior a --to."_s;
    QTest::newRow("an unknown option") << QStringList{u"--operator"_s, u"2"_s}
                                       << u"verify: Opção desconhecida: 'operator'."_s;
    QTest::newRow("a heads file that is not there")
        << QStringList{u"--head"_s, u"/nao/existe/cabecas.txt"_s}
        << u"verify: --head: /nao/existe/cabecas.txt não é um arquivo."_s;
    // Files with nothing to check are no clean result: the command refuses them.
    const QString noSeal = u"verify: --head: {dir}/%1 não tem nenhum selo de fechamento legível."_s;
    QTest::newRow("a heads file of garbage")
        << QStringList{u"--head"_s, u"{dir}/lixo.txt"_s} << noSeal.arg(u"lixo.txt"_s);
    QTest::newRow("an empty heads file")
        << QStringList{u"--head"_s, u"{dir}/vazio.txt"_s} << noSeal.arg(u"vazio.txt"_s);
    QTest::newRow("the slip's own text as heads")
        << QStringList{u"--head"_s, u"{dir}/cupom.txt"_s} << noSeal.arg(u"cupom.txt"_s);
    const QString noCheckpoint =
        u"verify: --checkpoints: {dir}/%1 não tem nenhum marco legível (nem marco assinado, "
        u"nem selo digitado como \"MARCO 1234 0123456789ABCDEF\")."_s;
    QTest::newRow("a checkpoint file of garbage")
        << QStringList{u"--checkpoints"_s, u"{dir}/lixo.txt"_s} << noCheckpoint.arg(u"lixo.txt"_s);
    QTest::newRow("an empty checkpoint file")
        << QStringList{u"--checkpoints"_s, u"{dir}/vazio.txt"_s} << noCheckpoint.arg(u"vazio.txt"_s);
    // A good file does not excuse an empty one given alongside it, and the message names the empty
    // one.
    QTest::newRow("a good checkpoint file and an empty one")
        << QStringList{u"--checkpoints"_s, u"{dir}/marco.txt"_s, u"--checkpoints"_s, u"{dir}/vazio.txt"_s}
        << noCheckpoint.arg(u"vazio.txt"_s);
    QTest::newRow("a checkpoint file that is not there")
        << QStringList{u"--checkpoints"_s, u"{dir}/nada.txt"_s}
        << u"verify: --checkpoints: {dir}/nada.txt não é um arquivo nem uma pasta."_s;
}

void TestVerifyCli::usageErrors()
{
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    QTemporaryDir folder;
    // The explicit length of 22 is needed because the bytes start with a zero, where the C-string
    // constructor would stop and yield an empty array.
    const QList<std::pair<QString, QByteArray>> files{
        {u"lixo.txt"_s, QByteArray("\x00\x01garbage\xff\nMARCO\n1234\n", 22)},
        {u"vazio.txt"_s, QByteArray()},
        {u"cupom.txt"_s, "Selo do Lote --->               0123456789ABCDEF\r\n"
                         "Total Perpetuo ->                   1.234.567,89\r\n"},
        {u"marco.txt"_s, "MARCO 12 0123456789ABCDEF\n"}};
    // These files exist for every row, so each row's outcome rests only on the options it passes.
    for (const auto& [name, bytes] : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    options.replaceInStrings(u"{dir}"_s, folder.path());
    said.replace(u"{dir}"_s, folder.path());
    // NENHUM.FDB is never created; an exit of 2 with empty stdout shows that the options alone
    // cause the refusal.
    const AdminRun run = admin(QStringList{u"--config"_s, folder.filePath(u"caixa.ini"_s), u"--database"_s,
                                           folder.filePath(u"NENHUM.FDB"_s), u"verify"_s} +
                               options);
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    // The message carries the program's name as a prefix and ends the line.
    QVERIFY2(run.err.startsWith(u"orv-caixa-admin: "_s + said + u'\n'), qPrintable(run.err));
}

// The treasury's key made, a station enrolled and revoked through the command line, and what verify says of its
// keys with and without the treasury's public key, a key that registered itself among them.
void TestVerifyCli::treasuryKeyAndCertificates()
{
    TestDatabase database;
    QTemporaryDir keys;
    const QString treasury = keys.filePath(u"tesouro.chave"_s);
    const QString passphrase = u"frase do tesouro municipal\n"_s;
    const QStringList base{u"--config"_s, database.folder() + u"/caixa.ini"_s, u"--database"_s, database.path()};
    // Every call shares the same config and database; input is the text typed in, such as
    // passphrases.
    const auto run = [&](const QStringList& arguments, const QString& input = {}) { return admin(base + arguments, input); };
    // The public key is read from the file written beside the private one with ".pub" appended.
    const QStringList trust{u"verify"_s, u"--trust"_s, treasury + u".pub"_s};

    // Made once, from a passphrase typed twice alike and long enough.
    QCOMPARE(run({u"treasury-key"_s, u"init"_s, u"--out"_s, treasury}, u"curta\ncurta\n"_s).status, 1);
    QCOMPARE(run({u"treasury-key"_s, u"init"_s, u"--out"_s, treasury}, passphrase + u"outra frase do tesouro\n"_s).status, 1);
    QVERIFY(!QFile::exists(treasury));
    const AdminRun made = run({u"treasury-key"_s, u"init"_s, u"--out"_s, treasury}, passphrase + passphrase);
    QVERIFY2(made.status == 0, qPrintable(made.err));
    // Masking out the owner and user read/write bits must leave nothing set, so any group or other
    // permission fails the test.
    QCOMPARE(QFile::permissions(treasury) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
    const QString treasuryPrint = journal::fingerprintOf(journal::readTreasuryPublicKey(treasury + u".pub"_s));
    QVERIFY2(made.out.contains(treasuryPrint), qPrintable(made.out));
    // A second init over an existing key is refused, not overwritten.
    const AdminRun twice = run({u"treasury-key"_s, u"init"_s, u"--out"_s, treasury}, passphrase + passphrase);
    QCOMPARE(twice.status, 1);
    QVERIFY2(twice.err.contains(u"já existe"_s), qPrintable(twice.err));

    // The station that made the database signed its first events; nobody certified its key yet.
    const QString station = database.db().journal().key().fingerprint();
    // The creating station signed events, but its key has no certificate yet, so verify with
    // --trust reports it and exits 1.
    AdminRun verified = run(trust);
    QCOMPARE(verified.status, 1);
    QCOMPARE(kinds(json(verified)), QStringList{u"chave-nao-certificada"_s});

    // The fingerprint is given in lower case, yet the output below names it in its original form.
    const QStringList enroll{u"enroll-station"_s, u"--treasury-key"_s, treasury, u"--fingerprint"_s, station.toLower()};
    // A wrong passphrase is refused with 1, and the error names the key file.
    const AdminRun wrong = run(enroll, u"frase errada do tesouro\n"_s);
    QCOMPARE(wrong.status, 1);
    QVERIFY2(wrong.err.contains(u"frase-senha errada"_s) && wrong.err.contains(treasury), qPrintable(wrong.err));
    const AdminRun enrolled = run(enroll, passphrase);
    QVERIFY2(enrolled.status == 0, qPrintable(enrolled.err));
    QVERIFY2(enrolled.out.contains(station) && enrolled.out.contains(treasuryPrint), qPrintable(enrolled.out));
    verified = run(trust);
    QVERIFY2(verified.status == 0, qPrintable(verified.err));
    // The first listed key is the station's, certified by the treasury, with its first event on
    // the global chain.
    const QJsonObject listed = json(verified).value(u"keys"_s).toArray().first().toObject();
    QCOMPARE(listed.value(u"fingerprint"_s).toString(), station);
    QCOMPARE(listed.value(u"certifiedBy"_s).toString(), treasuryPrint);
    QCOMPARE(listed.value(u"first"_s).toObject().value(u"chain"_s).toString(), journal::globalChain);
    QVERIFY2(verified.err.contains(u"verify: chave %1 (impressão %2, estação "_s.arg(
                 database.db().journal().key().id(), station)),
             qPrintable(verified.err));

    // A key that registered itself and signed: found with the treasury's key, only announced without it.
    QTemporaryDir forger;
    // Adds events signed by a second key that is registered in the database but was never
    // enrolled.
    appendAsAnotherStation(database, forger.filePath(u"forjada.chave"_s), u"forjado"_s);
    verified = run(trust);
    QCOMPARE(verified.status, 1);
    // Only the forged key is reported; the enrolled station passes.
    QCOMPARE(kinds(json(verified)), QStringList{u"chave-nao-certificada"_s});
    QVERIFY2(verified.err.contains(u"sem certificado do tesouro"_s), qPrintable(verified.err));
    // Without --trust, the forged key goes unreported and verify exits 0, but the first stderr
    // line warns that no key was checked against the treasury.
    const AdminRun unchecked = run({u"verify"_s});
    QCOMPARE(unchecked.status, 0);
    QVERIFY2(unchecked.err.split(u'\n').first().endsWith(
                 u"as chaves que assinaram NÃO foram conferidas com a chave do tesouro"_s),
             qPrintable(unchecked.err));

    // Revoked from a moment before its events: every one of them is refused from then on.
    const AdminRun revoked = run({u"revoke-station"_s, u"--treasury-key"_s, treasury, u"--fingerprint"_s, station,
                                  u"--from"_s, u"01/01/2020 00:00:00"_s},
                                 passphrase);
    QVERIFY2(revoked.status == 0, qPrintable(revoked.err));
    verified = run(trust);
    QCOMPARE(kinds(json(verified)), (QStringList{u"chave-revogada"_s, u"chave-nao-certificada"_s}));
    // A revoked fingerprint cannot be enrolled again.
    QCOMPARE(run({u"enroll-station"_s, u"--treasury-key"_s, treasury, u"--fingerprint"_s, station}, passphrase).status, 1);

    // What is not a fingerprint, or a treasury's public file that is not one, is wrong usage.
    QCOMPARE(run({u"enroll-station"_s, u"--treasury-key"_s, treasury, u"--fingerprint"_s, u"1234"_s}).status, 2);
    // The private key file passed where the public one belongs is wrong usage, exit 2.
    const AdminRun notAKey = run({u"verify"_s, u"--trust"_s, treasury});
    QCOMPARE(notAKey.status, 2);
    QVERIFY2(notAKey.err.contains(u"verify: --trust: A chave do tesouro %1 não é um arquivo de chave"_s.arg(treasury)),
             qPrintable(notAKey.err));
}

QTEST_GUILESS_MAIN(TestVerifyCli)
#include "tst_verify_cli.moc"
