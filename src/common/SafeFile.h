#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace orv {

// Who may read a file the program creates. An existing file keeps the mode it has, exactly, on every
// rewrite.
enum class FileAccess
{
    Umask,  // as the process's umask says: logs, printouts, files every user of the workstation shares
    Private // owner and group only (privateFileMode): passwords, receipts (reports, bank files, backups)
};

inline constexpr unsigned privateFileMode = 0640;

// Gives a file just opened for writing at `path` (a QSaveFile's new file, say) the mode the file at `path`
// has now, or, when there is none, the mode `access` asks for. False, with errno set, when it cannot.
bool applyFileAccess(QFileDevice& file, const QString& path, FileAccess access);

// The system's words for errno, as the failed call left it.
QString systemReason();

// Settings and user files are small; anything larger is not one (a link to a device, a wrong file).
inline constexpr qint64 settingsFileCap = 1024 * 1024;

// Why the program must not write an output file at this path: it is a symbolic link or not a regular file.
// Empty when a regular file or nothing is there.
QString outputPathProblem(const QString& path);

// Replaces the file with these bytes, whole or not at all: on any failure (a full disk, a size limit) the
// old file stays as it was and the system's reason is returned. nullopt on success.
std::optional<QString> replaceFile(const QString& path, const QByteArray& bytes, FileAccess access);

// The whole content of a file of at most `cap` bytes; nullopt with the reason in `error` otherwise.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 cap, QString* error);

} // namespace orv
