#include "cashier/entry/DeskMemory.h"

#include "common/IniFile.h"
#include "common/SafeFile.h"

#include <QDir>

#include <array>
#include <iostream>

namespace orv::cashier {

namespace {

const QString section = QStringLiteral("Orv-CX");
const std::array<QString, 4> keys{QStringLiteral("codcaixa"), QStringLiteral("nomecaixa"),
                                  QStringLiteral("codoperador"), QStringLiteral("nomeoperador")};

// The values in the order of `keys`.
template <typename Desk> auto fieldsOf(Desk& desk)
{
    return std::array{&desk.desk, &desk.deskName, &desk.operatorCode, &desk.operatorName};
}

// A name typed in a register may hold a line break; the file keeps one line per value.
QString oneLine(QString value)
{
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value.trimmed();
}

void warn(const QString& text)
{
    std::cerr << "orv-caixa: " << qPrintable(text) << '\n';
}

// Every user of the workstation works with the same desk: the file is as shared as the folder. It is never
// written through a link nor in place of something that is not a file.
void write(IniFile& file, const QList<std::pair<QString, QString>>& values)
{
    if (const QString problem = outputPathProblem(file.path()); !problem.isEmpty()) {
        warn(problem);
        return;
    }
    try {
        file.setValues(section, values);
    } catch (const IniFileError& error) {
        warn(QString::fromUtf8(error.what()));
    }
}

} // namespace

QString DeskMemory::fileIn(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("orv-cx.ini"));
}

RememberedDesk DeskMemory::recall()
{
    IniFile file(m_path, FileAccess::Umask);
    RememberedDesk desk;
    QList<std::pair<QString, QString>> missing;
    try {
        const auto fields = fieldsOf(desk);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (const std::optional<QString> value = file.value(section, keys[i]))
                *fields[i] = *value;
            else
                missing.append({keys[i], QString()});
        }
    } catch (const IniFileError& error) {
        warn(QString::fromUtf8(error.what()));
        return {};
    }
    if (!missing.isEmpty())
        write(file, missing);
    return desk;
}

void DeskMemory::remember(const RememberedDesk& desk)
{
    IniFile file(m_path, FileAccess::Umask);
    QList<std::pair<QString, QString>> changed;
    try {
        const auto fields = fieldsOf(desk);
        for (size_t i = 0; i < keys.size(); ++i) {
            const QString value = oneLine(*fields[i]);
            if (file.value(section, keys[i]) != value)
                changed.append({keys[i], value});
        }
    } catch (const IniFileError& error) {
        warn(QString::fromUtf8(error.what()));
        return;
    }
    if (!changed.isEmpty())
        write(file, changed);
}

} // namespace orv::cashier
