#pragma once

#include "common/SafeFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

namespace orv {

// A settings file that cannot be read or written; the text names the file and the system's reason.
class IniFileError : public std::runtime_error
{
public:
    IniFileError(const QString& path, const QString& reason);
    QString path() const { return m_path; }

private:
    QString m_path;
    FileAccess m_access;
};

// A Windows-style initialisation file ("[Banco]", "CaixaBD=C:\dados\ORV.FDB"), read and written the way
// people edit it by hand:
// - section and key names compare case-insensitively; the first occurrence wins;
// - values are taken verbatim: no escapes, so backslashes stay; blanks around the value and one pair of
//   enclosing quotes ('...' or "...") are dropped, as Windows does;
// - lines starting with ';' or '#' are comments;
// - UTF-8 (a file that is not valid UTF-8 is read as Windows-1252) with or without a BOM, or UTF-16 with
//   its BOM, as Windows editors save it; LF or CRLF line ends; a rewrite keeps the encoding;
// - a file larger than 1 MB or with NUL characters is refused (IniFileError), never rewritten.
// Every call reads the file afresh, so hand edits between calls are seen. Writing a key replaces only its
// line (or adds one), keeps everything else as it was, and replaces the file atomically.
class IniFile
{
public:
    // Private by default: the station file holds the database password, not for every user of the machine.
    explicit IniFile(QString path, FileAccess access = FileAccess::Private);

    const QString& path() const { return m_path; }
    bool exists() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    // A key present with an empty value counts as present.
    bool hasKey(const QString& section, const QString& key) const;

    // If the file or the key is missing, writes the default first; then reads the key.
    QString readOrCreate(const QString& section, const QString& key, const QString& defaultValue);

    // Creates the file and the section when needed. Refuses (IniFileError) names that would read back as
    // something else (an empty key, '=' in a key, a key starting with ';', '#' or '[', ']' in a section)
    // and line breaks anywhere.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one replacement of the file: a reader sees all of them or none.
    void setValues(const QString& section, const QList<std::pair<QString, QString>>& values);

private:
    QString m_path;
    FileAccess m_access;
};

} // namespace orv
