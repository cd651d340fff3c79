/*
 * Exercises orv::IniFile against real files in a temporary folder, with one QTest slot per
 * behaviour. The behaviours are: reading with case-insensitive section and key names, writing
 * defaults, rewriting a single line while keeping every other byte, refusing input that would not
 * read back the same, and refusing paths that are not regular files or are too large. init runs
 * before every slot and points m_path at a fresh caixa.ini, deleting whatever a previous slot left
 * there. Each check writes raw bytes with writeFile, drives an IniFile, then compares the file's
 * bytes through fileBytes or the returned value through shown.
 */
#include "common/IniFile.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStringEncoder>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using orv::IniFile;
using orv::IniFileError;

// Fixture whose single temporary folder lives for the whole run; every slot uses the same m_path,
// so each one relies on init to clear it first.
class tst_IniFile : public QObject
{
    Q_OBJECT

private:
    // Deleted with its contents when the fixture is destroyed; init checks isValid before any path
    // is built from it.
    QTemporaryDir m_dir;
    // Set by init before each slot to the settings file path inside m_dir.
    QString m_path;

    // Replaces the whole file with exactly these bytes, with no encoding or line-end translation,
    // so rows fully control marks, CR LF and stray bytes.
    void writeFile(const QByteArray& bytes)
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Returns the bytes unchanged so comparisons see exactly what IniFile wrote; a failed open
    // gives a marker text that differs from any expected content, making the comparison fail.
    QByteArray fileBytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Keeps an empty present value apart from an absent one: "" gives "[]", std::nullopt gives
    // "<missing>", and "LPT1" gives "[LPT1]".
    static QString shown(const std::optional<QString>& value)
    {
        return value ? QStringLiteral("[%1]").arg(*value) : QStringLiteral("<missing>");
    }

private slots:
    // QTest calls this before every row of every slot; removing the file means each case starts
    // with no file, which the creation and missing-file tests depend on.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("caixa.ini"));
        QFile::remove(m_path);
    }

    // A pipe, a folder or a device in place of the file is refused at once; opening a pipe waited for a
    // writer for ever.
    void refusesWhatIsNotARegularFile_data()
    {
        // The kind names how m_path is replaced: by a FIFO, a symbolic link to a FIFO, a folder,
        // or a link to a character device.
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link";
        QTest::newRow("folder") << "folder";
        QTest::newRow("character device") << "device";
    }

    void refusesWhatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        // The FIFO is made under a side name; the link row keeps it there as the link's target,
        // while the fifo row renames it onto m_path.
        const QString fifo = m_dir.filePath(QStringLiteral("pipe"));
        QFile::remove(fifo);
        if (kind == u"fifo" || kind == u"link") {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
            if (kind == u"fifo")
                QVERIFY(QFile::rename(fifo, m_path));
            else
                QVERIFY(QFile::link(fifo, m_path));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(m_path));
        } else {
            // /dev/null is a character device reached through a symbolic link, so the refusal is
            // expected even though m_path itself is a link.
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), m_path));
        }
        // The read runs on its own thread so a blocking open cannot hang the test thread; done and
        // error are written there and read here only after done turns true or after join.
        std::atomic<bool> done = false;
        QString error;
        std::thread reader([&] {
            try {
                // The temporary IniFile is thrown away; only whether value returns, throws or
                // blocks matters here.
                IniFile(m_path).value(QStringLiteral("Banco"), QStringLiteral("CaixaBD"));
            } catch (const IniFileError& e) {
                error = QString::fromUtf8(e.what());
            }
            done = true;
        });
        // qWaitFor keeps the event loop running and polls done for up to 10 seconds; false means
        // the reader is still stuck.
        if (!QTest::qWaitFor([&] { return bool(done); }, 10000)) {
            // Lets a reader blocked on the pipe go, so the test can end.
            const int writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY);
            // Join comes before close, so the writer end stays open until the reader's open has
            // returned.
            reader.join();
            ::close(writer);
        } else {
            reader.join();
        }
        // A folder needs rmdir while the other kinds are files or links; removing a link leaves
        // its target, so the side FIFO is removed on its own below.
        if (kind == u"folder")
            QDir().rmdir(m_path);
        else
            QFile::remove(m_path);
        QFile::remove(fifo);
        // Checked only after cleanup, because a failing QVERIFY2 returns from the slot at once and
        // would leave the FIFO or folder behind.
        QVERIFY2(done, "the read waited on the file");
        // The message must carry both the refusal wording and the full path, so the refused file
        // can be told from others.
        QVERIFY2(error.contains(QStringLiteral("não é um arquivo comum")), qPrintable(error));
        QVERIFY2(error.contains(m_path), qPrintable(error));
    }

    // Every rewrite keeps the file's mode exactly: an administrator's read-only file stays read-only, a
    // shared one stays shared. A new private file is 0640 whatever the umask.
    void rewriteKeepsTheFileMode_data()
    {
        // Modes are octal permission bits applied with chmod before the rewrites.
        QTest::addColumn<uint>("mode");
        QTest::newRow("read-only 0444") << 0444u;
        QTest::newRow("owner only 0600") << 0600u;
        QTest::newRow("group shares 0660") << 0660u;
        QTest::newRow("everyone reads 0644") << 0644u;
    }

    void rewriteKeepsTheFileMode()
    {
        QFETCH(uint, mode);
        // The 0444 row lacks the 0200 owner-write bit and is skipped for ordinary users; the 0600,
        // 0660 and 0644 rows all have it and always run.
        if (!(mode & 0200) && ::geteuid() != 0)
            QSKIP("only the superuser can rewrite a file without the owner's write permission");
        writeFile("[Banco]\nPorta=LPT1\n");
        QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), mode), 0);
        // Two rewrites follow, first with the default access and then with FileAccess::Umask, so
        // the mode must survive both; the second one adds key X.
        IniFile(m_path).setValue(QStringLiteral("Banco"), QStringLiteral("Porta"), QStringLiteral("LPT2"));
        IniFile(m_path, orv::FileAccess::Umask)
            .setValue(QStringLiteral("Banco"), QStringLiteral("X"), QStringLiteral("1"));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &info), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits, so a 0644 row must come back as exactly 0644.
        QCOMPARE(uint(info.st_mode & 07777), mode);
        QCOMPARE(IniFile(m_path).value(QStringLiteral("Banco"), QStringLiteral("Porta")),
                 QStringLiteral("LPT2"));
    }

    void newPrivateFileIsForOwnerAndGroup()
    {
        // With umask 0, a creator that relied on the umask would give everyone access; the
        // expected 0640 shows that the default access sets the mode itself.
        const mode_t previous = ::umask(0);
        IniFile(m_path).setValue(QStringLiteral("Banco"), QStringLiteral("Porta"), QStringLiteral("LPT1"));
        ::umask(previous);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &info), 0);
        QCOMPARE(uint(info.st_mode & 07777), 0640u);
    }

    void readsValues_data()
    {
        // Each row gives raw file bytes, the section and key asked for, and the expected shown
        // text: "<missing>" marks an absent key and "[]" an empty one.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Shared header so most rows only add the lines under test.
        const QByteArray banco("[Banco]\n");
        QTest::newRow("windows path keeps backslashes") << banco + "CaixaBD=C:\\dados\\ORV.FDB\n"
                                                        << "Banco"
                                                        << "CaixaBD"
                                                        << "[C:\\dados\\ORV.FDB]";
        QTest::newRow("server connection string") << banco + "CaixaBD=srv/3050:C:\\dados\\novo\\ORV.FDB\n"
                                                  << "Banco"
                                                  << "CaixaBD"
                                                  << "[srv/3050:C:\\dados\\novo\\ORV.FDB]";
        QTest::newRow("unix path") << banco + "CaixaBD=/srv/orv/ORV.FDB\n"
                                   << "Banco"
                                   << "CaixaBD"
                                   << "[/srv/orv/ORV.FDB]";
        // Only the first '=' splits key from value, so "X=a=b" reads back a=b.
        QTest::newRow("equals sign inside the value") << banco + "X=a=b\n"
                                                      << "Banco"
                                                      << "X"
                                                      << "[a=b]";
        QTest::newRow("blanks around key and value dropped") << banco + "  Porta  =  LPT2  \n"
                                                             << "Banco"
                                                             << "Porta"
                                                             << "[LPT2]";
        // Only a pair of quotes enclosing the whole value is removed; quotes inside it are kept,
        // as the next row shows.
        QTest::newRow("enclosing quotes dropped") << banco + "Dir=\"C:\\Program Files\\ORV\"\n"
                                                  << "Banco"
                                                  << "Dir"
                                                  << "[C:\\Program Files\\ORV]";
        QTest::newRow("inner quotes kept") << banco + "Dir=a\"b\"c\n"
                                           << "Banco"
                                           << "Dir"
                                           << "[a\"b\"c]";
        // Section names match regardless of case: asking for BANCO finds [Banco].
        QTest::newRow("section name in another case") << banco + "Porta=LPT3\n"
                                                      << "BANCO"
                                                      << "Porta"
                                                      << "[LPT3]";
        QTest::newRow("key name in another case") << banco + "CAIXABD=x\n"
                                                  << "Banco"
                                                  << "caixabd"
                                                  << "[x]";
        QTest::newRow("empty value is present") << banco + "DirFebraban=\n"
                                                << "Banco"
                                                << "DirFebraban"
                                                << "[]";
        QTest::newRow("missing key") << banco + "Porta=LPT1\n"
                                     << "Banco"
                                     << "CaixaBD"
                                     << "<missing>";
        QTest::newRow("key of another section")
            << QByteArray("[Email]\nPorta=25\n[Banco]\nCaixaBD=x\n") << "Banco"
            << "Porta"
            << "<missing>";
        // A key above the first header belongs to no section, so asking for it under Banco finds
        // nothing.
        QTest::newRow("key before any section") << QByteArray("Porta=LPT1\n[Banco]\n") << "Banco"
                                                << "Porta"
                                                << "<missing>";
        // Lines starting with ';' or '#' are comments, not keys.
        QTest::newRow("commented key") << banco + ";Porta=LPT1\n#Porta=LPT2\n"
                                       << "Banco"
                                       << "Porta"
                                       << "<missing>";
        // With a key written twice, the earliest line wins.
        QTest::newRow("first of duplicated keys") << banco + "Porta=LPT1\nPorta=LPT2\n"
                                                  << "Banco"
                                                  << "Porta"
                                                  << "[LPT1]";
        QTest::newRow("crlf line ends") << QByteArray("[Banco]\r\nPorta=LPT4\r\nX=1\r\n") << "Banco"
                                        << "Porta"
                                        << "[LPT4]";
        // The UTF-8 mark before the header is skipped, so the first line still reads as a [Banco]
        // header, and CR LF ends are stripped.
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[Banco]\r\nPorta=COM1\r\n") << "Banco"
                                   << "Porta"
                                   << "[COM1]";
        // This row and the next expect the same text from two byte spellings of the accented
        // letter, one UTF-8 and one single-byte Windows-1252, so the reader must accept both.
        QTest::newRow("utf-8 accents") << banco + "Dir=C:\\Or\xC3\xA7"
                                                  "amento\n"
                                       << "Banco"
                                       << "Dir"
                                       << "[C:\\Or\u00E7amento]";
        QTest::newRow("windows-1252 file") << banco + "Dir=C:\\Or\xE7"
                                                      "amento\n"
                                           << "Banco"
                                           << "Dir"
                                           << "[C:\\Or\u00E7amento]";
        // The last line has no line end and is still read.
        QTest::newRow("no line end at the end") << banco + "Porta=LPT5"
                                                << "Banco"
                                                << "Porta"
                                                << "[LPT5]";
    }

    // hasKey must agree with value: true exactly when a value is present, including an empty one.
    void readsValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeFile(content);
        const IniFile ini(m_path);
        QCOMPARE(shown(ini.value(section, key)), expected);
        QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("<missing>"));
    }

    // A missing file reads as having no keys instead of failing, and neither the constructor,
    // exists nor value creates it.
    void missingFileHasNoKeysAndIsNotCreatedByReading()
    {
        const IniFile ini(m_path);
        QVERIFY(!ini.exists());
        QCOMPARE(shown(ini.value(QStringLiteral("Banco"), QStringLiteral("Porta"))),
                 QStringLiteral("<missing>"));
        QVERIFY(!QFile::exists(m_path));
    }

    // Each call on an absent key writes its default and returns it; an empty default still writes
    // "Key=". A brand-new file uses LF line ends, as the expected bytes show.
    void readOrCreateWritesDefaultsInOrder()
    {
        IniFile ini(m_path);
        QCOMPARE(ini.readOrCreate(QStringLiteral("Banco"), QStringLiteral("CaixaBD"),
                                  QStringLiteral("C:\\a\\ORV.FDB")),
                 QStringLiteral("C:\\a\\ORV.FDB"));
        QCOMPARE(ini.readOrCreate(QStringLiteral("Banco"), QStringLiteral("DirFebraban"), QString()),
                 QString());
        QCOMPARE(ini.readOrCreate(QStringLiteral("Email"), QStringLiteral("Porta"), QStringLiteral("25")),
                 QStringLiteral("25"));
        // Banco already exists, so Porta goes after DirFebraban, its last key, and before [Email],
        // rather than at the end of the file.
        QCOMPARE(ini.readOrCreate(QStringLiteral("Banco"), QStringLiteral("Porta"), QStringLiteral("LPT1")),
                 QStringLiteral("LPT1"));
        QCOMPARE(fileBytes(), QByteArray("[Banco]\nCaixaBD=C:\\a\\ORV.FDB\nDirFebraban=\nPorta=LPT1\n"
                                         "[Email]\nPorta=25\n"));
    }

    // A present key, even an empty one, is returned as stored, and nothing is written.
    void readOrCreateKeepsPresentValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty value") << QByteArray("[Banco]\r\nPorta=\r\n") << QString();
        // A ';' after a value is not a comment: the result is "COM2 ; old". Blanks around the key
        // and '=' are still dropped, and the capitals in section and key still match.
        QTest::newRow("value") << QByteArray("[BANCO]\r\nPORTA = COM2 ; old\r\n")
                               << QStringLiteral("COM2 ; old");
    }

    void readOrCreateKeepsPresentValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        writeFile(content);
        IniFile ini(m_path);
        QCOMPARE(ini.readOrCreate(QStringLiteral("Banco"), QStringLiteral("Porta"), QStringLiteral("LPT1")),
                 expected);
        // Byte-for-byte equality shows the CR LF file was not rewritten at all.
        QCOMPARE(fileBytes(), content);
    }

    void setValueTouchesOnlyItsLine_data()
    {
        // Each row gives the file before, the assignment, and the exact bytes after; the after
        // bytes are built from the before text so only the intended line differs.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // CR LF text with a leading comment, blank lines, a lowercase section and a spaced key, so
        // every row also checks that untouched lines survive as written.
        const QByteArray handWritten("; station settings\r\n"
                                     "[Email]\r\n"
                                     "Servidor=smtp.exemplo.gov.br\r\n"
                                     "\r\n"
                                     "[banco]\r\n"
                                     "caixabd = C:\\dados\\ORV.FDB\r\n"
                                     "Extra=mantido\r\n"
                                     "; comment at the end of the section\r\n"
                                     "\r\n"
                                     "[Outra]\r\n"
                                     "Porta=9\r\n");
        // The replaced line keeps the key's stored spelling but is rewritten as key=value, without
        // the blanks around '='.
        QTest::newRow("replace keeps the key's spelling")
            << handWritten << "Banco"
            << "CaixaBD"
            << "/srv/orv/ORV.FDB"
            << QByteArray(handWritten).replace("caixabd = C:\\dados\\ORV.FDB", "caixabd=/srv/orv/ORV.FDB");
        // The new key lands right after Extra, the last key of [banco], ahead of the trailing
        // comment and blank line, and it uses the file's CR LF ends.
        QTest::newRow("new key after the section's last key")
            << handWritten << "Banco"
            << "Porta"
            << "LPT2"
            << QByteArray(handWritten).replace("Extra=mantido\r\n", "Extra=mantido\r\nPorta=LPT2\r\n");
        // An absent section is appended at the very end with its header and key, both ending in CR
        // LF.
        QTest::newRow("new section at the end")
            << handWritten << "Portas"
            << "LPT1"
            << "/dev/usb/lp0" << handWritten + "[Portas]\r\nLPT1=/dev/usb/lp0\r\n";
        // A header with no keys still counts as the section, so the key goes right under it and
        // not into a second [Banco].
        QTest::newRow("empty section gets its first key")
            << QByteArray("[Banco]\n[Email]\nX=1\n") << "Banco"
            << "Porta"
            << "COM1" << QByteArray("[Banco]\nPorta=COM1\n[Email]\nX=1\n");
        QTest::newRow("bom kept") << QByteArray("\xEF\xBB\xBF[Banco]\nPorta=LPT1\n") << "Banco"
                                  << "Porta"
                                  << "LPT3" << QByteArray("\xEF\xBB\xBF[Banco]\nPorta=LPT3\n");
        // A file ending without a line end gets one before the new line, and the new line ends
        // with LF like the file's other line.
        QTest::newRow("missing final line end added") << QByteArray("[Banco]\nPorta=LPT1") << "Banco"
                                                      << "X"
                                                      << "1" << QByteArray("[Banco]\nPorta=LPT1\nX=1\n");
        // A trailing backslash is kept literally, and the accented letter is stored as UTF-8 in a
        // file without a mark.
        QTest::newRow("value with backslashes and accents written as utf-8")
            << QByteArray("[Banco]\n") << "Banco"
            << "DirLDAM"
            << "C:\\Orçamento\\"
            << QByteArray("[Banco]\nDirLDAM=C:\\Or\xC3\xA7"
                          "amento\\\n");
    }

    // The same IniFile object must then read the new value back, so a write does not leave it with
    // a stale view of the file.
    void setValueTouchesOnlyItsLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        writeFile(before);
        IniFile ini(m_path);
        ini.setValue(section, key, value);
        QCOMPARE(fileBytes(), after);
        QCOMPARE(shown(ini.value(section, key)), QStringLiteral("[%1]").arg(value));
    }

    // Each row is something that would parse differently once written: a line break starts a new
    // line, '=' moves the key boundary, an empty or ';'-led key vanishes or becomes a comment, and
    // a ']' or empty name breaks the header.
    void setValueRefusesWhatWouldReadBackDifferently_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in value") << "Banco"
                                             << "Porta"
                                             << "LPT1\n[Banco]";
        QTest::newRow("carriage return in value") << "Banco"
                                                  << "Porta"
                                                  << "LPT1\rX=1";
        QTest::newRow("equals in key") << "Banco"
                                       << "A=B"
                                       << "1";
        QTest::newRow("empty key") << "Banco"
                                   << ""
                                   << "1";
        QTest::newRow("comment-like key") << "Banco"
                                          << ";Porta"
                                          << "1";
        QTest::newRow("bracket in section") << "Ban]co"
                                            << "Porta"
                                            << "1";
        QTest::newRow("empty section") << ""
                                       << "Porta"
                                       << "1";
    }

    // The refusal must come before any write, so the file keeps its original bytes.
    void setValueRefusesWhatWouldReadBackDifferently()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before("[Banco]\nPorta=LPT1\n");
        writeFile(before);
        IniFile ini(m_path);
        QVERIFY_THROWS_EXCEPTION(IniFileError, ini.setValue(section, key, value));
        QCOMPARE(fileBytes(), before);
    }

    // Several keys in one replacement: all of them land, or (one refused) none.
    void setValuesWritesAllOrNothing()
    {
        // A comment follows Porta so the expected bytes show where new keys go.
        writeFile("[Email]\nPorta=25\n; conta\n[Outra]\nA=1\n");
        IniFile ini(m_path);
        // Porta is replaced in place and NomeConta is inserted after Porta, the section's last
        // key, ahead of the comment; both changes land together.
        ini.setValues(QStringLiteral("Email"),
                      {{QStringLiteral("NomeConta"), QStringLiteral("Tesouraria")}, {QStringLiteral("Porta"), QStringLiteral("587")}});
        QCOMPARE(fileBytes(), QByteArray("[Email]\nPorta=587\nNomeConta=Tesouraria\n; conta\n[Outra]\nA=1\n"));
        const QByteArray before = fileBytes();
        // The second pair holds a line break, so the whole call throws and even the valid Porta=25
        // is not written.
        QVERIFY_THROWS_EXCEPTION(IniFileError, ini.setValues(QStringLiteral("Email"),
                                                             {{QStringLiteral("Porta"), QStringLiteral("25")},
                                                              {QStringLiteral("Cc"), QStringLiteral("a\nb")}}));
        QCOMPARE(fileBytes(), before);
    }

    void failuresNameTheFile()
    {
        // The parent folders do not exist, so the write cannot succeed.
        const QString inMissingFolder = m_dir.filePath(QStringLiteral("nao/existe/caixa.ini"));
        IniFile unwritable(inMissingFolder);
        try {
            unwritable.setValue(QStringLiteral("Banco"), QStringLiteral("Porta"), QStringLiteral("LPT1"));
            QFAIL("writing under a missing folder succeeded");
        } catch (const IniFileError& error) {
            // path holds the path as given, and the what text repeats it.
            QCOMPARE(error.path(), inMissingFolder);
            QVERIFY2(QString::fromUtf8(error.what()).contains(inMissingFolder), error.what());
        }

        // A file that exists but cannot be read must not be replaced by defaults.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("pasta.ini")));
        // A folder with the file's name exists but cannot be read as a file, so readOrCreate must
        // throw instead of treating it as missing and writing the default.
        IniFile unreadable(m_dir.filePath(QStringLiteral("pasta.ini")));
        QVERIFY_THROWS_EXCEPTION(IniFileError,
                                 unreadable.readOrCreate(QStringLiteral("Banco"), QStringLiteral("Porta"),
                                                         QStringLiteral("LPT1")));
    }

    void fullDiskLeavesTheFileWholeAndFails()
    {
        // About ninety bytes, already well over the 32-byte limit below.
        const QByteArray before("[Banco]\nCaixaBD=/srv/orv/ORV.FDB\nPortaImpressora=LPT1\nDiretorioFebraban=/srv/febraban\n");
        writeFile(before);
        // Room for less than the new file: the write fails part-way, as on a full disk.
        const int outcome = orv::testing::runWithFileSizeLimit(32, [this] {
            // The lambda reports through its return value: 0 if setValue returned, 1 if it threw
            // IniFileError.
            try {
                IniFile(m_path).setValue(QStringLiteral("Banco"), QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
                return 0;
            } catch (const IniFileError&) {
                return 1;
            }
        });
        QCOMPARE(outcome, 1);
        // The old bytes must remain, so the failed write neither truncated nor partly overwrote
        // the file.
        QCOMPARE(fileBytes(), before);
    }

    void readsWhatWindowsEditorsSave_data()
    {
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<QString>("encoding");
        // Each row pairs a byte-order mark with the encoding the text after it uses.
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") << "UTF-8";
        QTest::newRow("utf-16 little endian") << QByteArray("\xFF\xFE") << "UTF-16LE";
        QTest::newRow("utf-16 big endian") << QByteArray("\xFE\xFF") << "UTF-16BE";
    }

    void readsWhatWindowsEditorsSave()
    {
        QFETCH(QByteArray, bom);
        QFETCH(QString, encoding);
        // encoded puts the row's mark in front of the text in the row's encoding, so one helper
        // builds both the input and the expected output.
        auto encoded = [&](const QString& text) {
            QStringEncoder encoder(encoding.toLatin1().constData());
            return bom + QByteArray(encoder(text));
        };
        writeFile(encoded(QStringLiteral("[Banco]\r\nCaixaBD=C:\\dados\\ORV.FDB\r\nLocal=São Paulo\r\n")));
        IniFile ini(m_path);
        QCOMPARE(shown(ini.value(QStringLiteral("Banco"), QStringLiteral("CaixaBD"))),
                 QStringLiteral("[C:\\dados\\ORV.FDB]"));
        // Section lookup ignores case here too, and the non-ASCII value decodes the same in all
        // three encodings.
        QCOMPARE(shown(ini.value(QStringLiteral("banco"), QStringLiteral("Local"))), QStringLiteral("[São Paulo]"));

        // Rewritten in the encoding it came in.
        ini.setValue(QStringLiteral("Banco"), QStringLiteral("Porta"), QStringLiteral("LPT2"));
        // The rewritten file keeps the mark and the encoding, and the new line uses CR LF like the
        // rest.
        QCOMPARE(fileBytes(), encoded(QStringLiteral(
                                  "[Banco]\r\nCaixaBD=C:\\dados\\ORV.FDB\r\nLocal=São Paulo\r\nPorta=LPT2\r\n")));
    }

    void refusesWhatIsNoSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Interleaved zero bytes with no mark; passing 16 as the length keeps the zeros instead of
        // ending the literal at the first one.
        QTest::newRow("utf-16 without its mark") << QByteArray("[\0B\0a\0n\0c\0o\0]\0\n\0", 16);
        // The run of ';' alone is 1,048,576 bytes, so with the header and tail the file is
        // 1,048,589 bytes, just past one mebibyte.
        QTest::newRow("larger than a megabyte") << "[Banco]\n" + QByteArray(1024 * 1024, ';') + "\nX=1\n";
    }

    // Both reading and writing refuse, and the refused file is left as it was.
    void refusesWhatIsNoSettingsFile()
    {
        QFETCH(QByteArray, content);
        writeFile(content);
        IniFile ini(m_path);
        QVERIFY_THROWS_EXCEPTION(IniFileError, ini.value(QStringLiteral("Banco"), QStringLiteral("X")));
        QVERIFY_THROWS_EXCEPTION(IniFileError,
                                 ini.setValue(QStringLiteral("Banco"), QStringLiteral("X"), QStringLiteral("2")));
        QCOMPARE(fileBytes(), content);
    }

    void refusesALinkToAnEndlessDevice()
    {
        // /dev/zero yields zero bytes without end, so a whole-file read would never finish; a
        // throw is expected instead.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_path));
        QVERIFY_THROWS_EXCEPTION(IniFileError, IniFile(m_path).value(QStringLiteral("Banco"), QStringLiteral("X")));
    }

    void keepsTheDatabasePasswordFromOtherUsers()
    {
        // Umask 022 would leave read access for group and others on a plain create; the expected
        // 0640 removes it for others, since the file holds a password value.
        const mode_t previous = umask(022);
        IniFile ini(m_path);
        ini.setValue(QStringLiteral("Banco"), QStringLiteral("Senha"), QStringLiteral("embaralhada"));
        umask(previous);
        struct stat created {};
        QCOMPARE(stat(QFile::encodeName(m_path).constData(), &created), 0);
        QCOMPARE(created.st_mode & 0777, mode_t(0640));

        // What an administrator set is kept on a rewrite.
        QVERIFY(chmod(QFile::encodeName(m_path).constData(), 0600) == 0);
        // A tighter 0600, set after creation, must survive a rewrite through the same object.
        ini.setValue(QStringLiteral("Banco"), QStringLiteral("Porta"), QStringLiteral("LPT1"));
        struct stat rewritten {};
        QCOMPARE(stat(QFile::encodeName(m_path).constData(), &rewritten), 0);
        QCOMPARE(rewritten.st_mode & 0777, mode_t(0600));
    }
};

// Runs the slots without a GUI application object; the moc include supplies the Q_OBJECT code for
// a class defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
