#include "cashier/entry/DeskMemory.h"

#include "common/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <array>
#include <iostream>
#include <optional>

namespace orv::cashier {

namespace {

const QString section = QStringLiteral("[Orv-CX]");
const std::array<QString, 4> keys{QStringLiteral("codcaixa"), QStringLiteral("nomecaixa"),
                                  QStringLiteral("codoperador"), QStringLiteral("nomeoperador")};

std::array<QString*, 4> fieldsOf(RememberedDesk& desk)
{
    return {&desk.desk, &desk.deskName, &desk.operatorCode, &desk.operatorName};
}

// The file's lines; an empty list for a file not there yet, nullopt for one that cannot be read or is no
// settings file (too large, binary).
std::optional<QStringList> readLines(const QString& path, QString* error)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return QStringList();
    const std::optional<QByteArray> bytes = readSmallFile(path, settingsFileCap, error);
    if (!bytes)
        return std::nullopt;
    if (bytes->contains('\0')) {
        *error = QStringLiteral("não é um arquivo de texto");
        return std::nullopt;
    }
    QStringList lines = QString::fromUtf8(*bytes).split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Where the key's line is within the section, or -1.
qsizetype lineOf(const QStringList& lines, const QString& key)
{
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'[')) {
            inSection = line.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inSection && equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString valueOf(const QString& line)
{
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

// A name typed in a register may hold a line break; the file keeps one line per value.
QString oneLine(QString value)
{
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value.trimmed();
}

void warn(const QString& path, const QString& reason)
{
    std::cerr << "orv-caixa: " << qPrintable(QDir::toNativeSeparators(path)) << ": " << qPrintable(reason)
              << '\n';
}

// Sets the keys in the lines (the section added when missing) and replaces the file with them.
bool write(const QString& path, QStringList lines, const QList<std::pair<QString, QString>>& values)
{
    if (const QString problem = outputPathProblem(path); !problem.isEmpty()) {
        warn(path, problem);
        return false;
    }
    for (const auto& [key, value] : values) {
        const QString line = key + u'=' + oneLine(value);
        if (const qsizetype at = lineOf(lines, key); at >= 0) {
            lines[at] = line;
            continue;
        }
        qsizetype header = -1;
        for (qsizetype i = 0; i < lines.size() && header < 0; ++i)
            if (lines[i].trimmed().compare(section, Qt::CaseInsensitive) == 0)
                header = i;
        if (header < 0) {
            lines.append(section);
            header = lines.size() - 1;
        }
        qsizetype end = header + 1;
        while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
            ++end;
        lines.insert(end, line);
    }
    // Every user of the workstation works with the same desk: the file is as shared as the folder.
    if (const std::optional<QString> error =
            replaceFile(path, (lines.join(u'\n') + u'\n').toUtf8(), FileAccess::Umask)) {
        warn(path, *error);
        return false;
    }
    return true;
}

} // namespace

QString DeskMemory::fileIn(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("orv-cx.ini"));
}

RememberedDesk DeskMemory::recall()
{
    RememberedDesk desk;
    QString error;
    const std::optional<QStringList> lines = readLines(m_path, &error);
    if (!lines) {
        warn(m_path, error);
        return desk;
    }
    QList<std::pair<QString, QString>> missing;
    const std::array<QString*, 4> fields = fieldsOf(desk);
    for (size_t i = 0; i < keys.size(); ++i) {
        const qsizetype at = lineOf(*lines, keys[i]);
        if (at < 0)
            missing.append({keys[i], QString()});
        else
            *fields[i] = valueOf((*lines)[at]);
    }
    if (!missing.isEmpty())
        write(m_path, *lines, missing);
    return desk;
}

bool DeskMemory::remember(const RememberedDesk& desk)
{
    QString error;
    const std::optional<QStringList> lines = readLines(m_path, &error);
    if (!lines) {
        warn(m_path, error);
        return false;
    }
    RememberedDesk shown = desk;
    const std::array<QString*, 4> fields = fieldsOf(shown);
    QList<std::pair<QString, QString>> changed;
    for (size_t i = 0; i < keys.size(); ++i) {
        const qsizetype at = lineOf(*lines, keys[i]);
        const QString value = oneLine(*fields[i]);
        if (at < 0 || valueOf((*lines)[at]) != value)
            changed.append({keys[i], value});
    }
    return changed.isEmpty() || write(m_path, *lines, changed);
}

} // namespace orv::cashier
