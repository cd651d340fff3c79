/*
 * Reads and rewrites single keys of an INI-style settings file and leaves every other line as it
 * was. load decodes the file into lines and remembers its encoding and line ending. locate finds a
 * key's line within a section, or the place a new one would go. put edits the line list, and save
 * writes it back in the same encoding through replaceFile. Every read and write loads the file
 * again, so nothing is cached between calls, and names and values are checked before any write.
 */
#include "common/IniFile.h"

#include "common/SafeFile.h"
#include "common/Win1252.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace orv {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");
const QByteArray utf16LeBom("\xFF\xFE");
const QByteArray utf16BeBom("\xFE\xFF");

// How the file was saved: a Windows editor may add a byte-order mark or save it as UTF-16; a rewrite keeps
// the file as it came.
enum class Encoding
{
    Utf8,
    Utf8Bom,
    Utf16Le,
    Utf16Be
};

// The file as lines without their endings, plus what save needs to write it back the same way.
struct Document
{
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    Encoding encoding = Encoding::Utf8;
};

struct Entry
{
    QString key;
    QString value;
};

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The whole buffer is decoded statelessly; any invalid UTF-8 sets the error flag, and the
    // bytes then go to the code-page decoder instead.
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Files written by older installations are in the Windows code page.
    return fromWin1252(bytes);
}

QString decodeUtf16(const QString& path, QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder utf16(encoding, QStringConverter::Flag::Stateless);
    QString text = utf16(bytes);
    if (utf16.hasError())
        throw IniFileError(path, QStringLiteral("o texto UTF-16 do arquivo está corrompido"));
    return text;
}

Document load(const QString& path)
{
    Document doc;
    // A missing file reads as empty, so value finds nothing and the first setValue creates the
    // file.
    if (!QFile::exists(path))
        return doc;
    QString error;
    // The read is capped at settingsFileCap; a failed read throws with its error text as the
    // reason.
    const std::optional<QByteArray> content = readSmallFile(path, settingsFileCap, &error);
    if (!content)
        throw IniFileError(path, error);
    const QByteArray& bytes = *content;
    QString text;
    if (bytes.startsWith(utf16LeBom)) {
        doc.encoding = Encoding::Utf16Le;
        // The two mark bytes are sliced off before decoding, and corrupt UTF-16 throws instead of
        // falling back to another decoder.
        text = decodeUtf16(path, QByteArrayView(bytes).sliced(2), QStringConverter::Utf16LE);
    } else if (bytes.startsWith(utf16BeBom)) {
        doc.encoding = Encoding::Utf16Be;
        text = decodeUtf16(path, QByteArrayView(bytes).sliced(2), QStringConverter::Utf16BE);
    } else if (bytes.startsWith(utf8Bom)) {
        doc.encoding = Encoding::Utf8Bom;
        text = decode(bytes.sliced(utf8Bom.size()));
    } else {
        text = decode(bytes);
    }
    // A NUL is in no text file: this is UTF-16 without its mark or not a settings file at all. Reading
    // it would find nothing, and writing it would destroy what is there.
    if (text.contains(QChar(0)))
        throw IniFileError(path, QStringLiteral("o arquivo não é um arquivo de configuração legível"));
    // A single CRLF anywhere makes the whole file be written back with CRLF.
    if (text.contains(QLatin1String("\r\n")))
        doc.lineEnd = QStringLiteral("\r\n");
    doc.lines = text.split(QLatin1Char('\n'));
    // A file ending in a newline splits into a final empty element. Dropping it keeps save, which
    // appends a line end, from adding a blank line on every rewrite.
    if (!doc.lines.isEmpty() && doc.lines.constLast().isEmpty())
        doc.lines.removeLast();
    for (QString& line : doc.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return doc;
}

void save(const QString& path, const Document& doc, FileAccess access)
{
    // Joining the lines and then appending one more line end gives every line, the last one too,
    // its terminator.
    QString text = doc.lines.join(doc.lineEnd);
    text += doc.lineEnd;
    QByteArray bytes;
    switch (doc.encoding) {
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    case Encoding::Utf8Bom:
        bytes = utf8Bom + text.toUtf8();
        break;
    case Encoding::Utf16Le:
        bytes = utf16LeBom + QStringEncoder(QStringConverter::Utf16LE)(text);
        break;
    case Encoding::Utf16Be:
        bytes = utf16BeBom + QStringEncoder(QStringConverter::Utf16BE)(text);
        break;
    }
    if (const std::optional<QString> error = replaceFile(path, bytes, access))
        throw IniFileError(path, *error);
}

std::optional<QString> sectionName(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    // Text after the first ']' is ignored: "[ Geral ] ; x" names the section "Geral".
    return trimmed.mid(1, close - 1).trimmed();
}

std::optional<Entry> entry(const QString& line)
{
    const QString trimmed = line.trimmed();
    // A comment line is never an entry, even when it contains '='.
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    // A line with no '=', or with '=' as its first character, has no key and is skipped.
    if (equals <= 0)
        return std::nullopt;
    Entry e{trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed()};
    if (e.key.isEmpty())
        return std::nullopt;
    // A value wrapped in a matching pair of double or single quotes is read without them, so
    // 'COM1' gives COM1; a quote on one side only is kept.
    if (e.value.size() >= 2 &&
        (e.value.front() == QLatin1Char('"') || e.value.front() == QLatin1Char('\'')) &&
        e.value.back() == e.value.front())
        e.value = e.value.mid(1, e.value.size() - 2);
    return e;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key lives, or where it would be added.
struct Location
{
    // keyLine is the key's line; sectionLine is the first header with the section's name;
    // lastEntryOfSection is the last entry seen under that first header. -1 means not found.
    qsizetype keyLine = -1;
    qsizetype sectionLine = -1;
    qsizetype lastEntryOfSection = -1;
};

Location locate(const Document& doc, const QString& section, const QString& key)
{
    Location where;
    bool inSection = false;
    bool firstSection = false;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        if (const auto name = sectionName(doc.lines.at(i))) {
            inSection = sameName(*name, section);
            // Only the first header with the name sets sectionLine and tracks entries for
            // insertion. A key under a later header with the same name is still found, because
            // inSection is true there too.
            firstSection = inSection && where.sectionLine < 0;
            if (firstSection)
                where.sectionLine = i;
            continue;
        }
        if (!inSection)
            continue;
        const auto e = entry(doc.lines.at(i));
        if (!e)
            continue;
        if (firstSection)
            where.lastEntryOfSection = i;
        // Names compare without regard to case, and the search stops at the first match, so a
        // duplicated key reads and writes its first occurrence.
        if (sameName(e->key, key)) {
            where.keyLine = i;
            break;
        }
    }
    return where;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

void checkNames(const QString& path, const QString& section, const QString& key, const QString& value)
{
    // These checks keep a written line from reading back as something else. A ']' or line break in
    // a section name, or a key that starts with ';', '#' or '[' or contains '=', would change how
    // load parses the file.
    if (section.trimmed().isEmpty() || section.contains(QLatin1Char(']')) || hasLineBreak(section))
        throw IniFileError(path, QStringLiteral("seção inválida: '%1'").arg(section));
    const QString k = key.trimmed();
    const bool looksLikeOther = !k.isEmpty() && QStringLiteral(";#[").contains(k.front());
    if (k.isEmpty() || looksLikeOther || k.contains(QLatin1Char('=')) || hasLineBreak(key) ||
        hasLineBreak(value))
        throw IniFileError(path, QStringLiteral("chave ou valor inválido: '%1'").arg(key));
}

} // namespace

IniFileError::IniFileError(const QString& path, const QString& reason)
    : std::runtime_error(
          QStringLiteral("Erro no arquivo de configuração '%1': %2").arg(path, reason).toStdString()),
      m_path(path)
{
}

IniFile::IniFile(QString path, FileAccess access) : m_path(std::move(path)), m_access(access) {}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const Document doc = load(m_path);
    const Location where = locate(doc, section, key);
    if (where.keyLine < 0)
        return std::nullopt;
    // keyLine was set only on a line where entry() succeeded, so the dereference has a value.
    return entry(doc.lines.at(where.keyLine))->value;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return value(section, key).has_value();
}

QString IniFile::readOrCreate(const QString& section, const QString& key, const QString& defaultValue)
{
    // The default is written only when the key is missing. The file is then read again, so the
    // returned value is the one stored.
    if (!hasKey(section, key))
        setValue(section, key, defaultValue);
    return value(section, key).value_or(defaultValue);
}

namespace {

void put(Document& doc, const QString& section, const QString& key, const QString& value)
{
    const Location where = locate(doc, section, key);
    if (where.keyLine >= 0) {
        const QString existingKey = entry(doc.lines.at(where.keyLine))->key;
        // The key keeps its spelling from the file, since matching ignores case. The value
        // replaces everything after '=', including any quotes or spacing it had.
        doc.lines[where.keyLine] = existingKey + QLatin1Char('=') + value;
    } else if (where.sectionLine >= 0) {
        // A new key goes right after the first section's last entry, so any comments or blank
        // lines after it stay below; in an empty section it goes right after the header.
        const qsizetype after = where.lastEntryOfSection >= 0 ? where.lastEntryOfSection : where.sectionLine;
        doc.lines.insert(after + 1, key + QLatin1Char('=') + value);
    } else {
        // A section not yet in the file is appended at its end, header first, then the key.
        doc.lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
    }
}

} // namespace

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    setValues(section, {{key, value}});
}

void IniFile::setValues(const QString& section, const QList<std::pair<QString, QString>>& values)
{
    // Every pair is checked before the file is loaded, so one bad pair writes nothing; all the
    // pairs then go through a single load and a single save.
    for (const auto& [key, value] : values)
        checkNames(m_path, section, key, value);
    Document doc = load(m_path);
    for (const auto& [key, value] : values)
        put(doc, section, key, value);
    save(m_path, doc, m_access);
}

} // namespace orv
