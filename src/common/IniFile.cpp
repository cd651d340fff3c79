#include "common/IniFile.h"

#include "common/Win1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace orv {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

struct Document
{
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    bool bom = false;
};

struct Entry
{
    QString key;
    QString value;
};

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Files written by older installations are in the Windows code page.
    return fromWin1252(bytes);
}

Document load(const QString& path)
{
    Document doc;
    QFile file(path);
    if (!file.exists())
        return doc;
    if (!file.open(QIODevice::ReadOnly))
        throw IniFileError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IniFileError(path, file.errorString());
    if (bytes.startsWith(utf8Bom)) {
        doc.bom = true;
        bytes.remove(0, utf8Bom.size());
    }
    const QString text = decode(bytes);
    if (text.contains(QLatin1String("\r\n")))
        doc.lineEnd = QStringLiteral("\r\n");
    doc.lines = text.split(QLatin1Char('\n'));
    if (!doc.lines.isEmpty() && doc.lines.constLast().isEmpty())
        doc.lines.removeLast();
    for (QString& line : doc.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return doc;
}

void save(const QString& path, const Document& doc)
{
    QString text = doc.lines.join(doc.lineEnd);
    text += doc.lineEnd;
    QByteArray bytes = doc.bom ? utf8Bom : QByteArray();
    bytes += text.toUtf8();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IniFileError(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw IniFileError(path, file.errorString());
}

std::optional<QString> sectionName(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

std::optional<Entry> entry(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    Entry e{trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed()};
    if (e.key.isEmpty())
        return std::nullopt;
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

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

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
    return entry(doc.lines.at(where.keyLine))->value;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return value(section, key).has_value();
}

QString IniFile::readOrCreate(const QString& section, const QString& key, const QString& defaultValue)
{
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
        doc.lines[where.keyLine] = existingKey + QLatin1Char('=') + value;
    } else if (where.sectionLine >= 0) {
        const qsizetype after = where.lastEntryOfSection >= 0 ? where.lastEntryOfSection : where.sectionLine;
        doc.lines.insert(after + 1, key + QLatin1Char('=') + value);
    } else {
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
    for (const auto& [key, value] : values)
        checkNames(m_path, section, key, value);
    Document doc = load(m_path);
    for (const auto& [key, value] : values)
        put(doc, section, key, value);
    save(m_path, doc);
}

} // namespace orv
