#pragma once

#include <QString>

namespace orv::cashier {

// The desk and operator a workstation last worked a batch with, as the batch panel shows them.
struct RememberedDesk
{
    QString desk;
    QString deskName;
    QString operatorCode;
    QString operatorName;
    bool operator==(const RememberedDesk&) const = default;
};

// The client-variant screen's memory of its desk and operator between runs and batches: a small settings
// file in the program folder, shared by every user of the machine ("[Orv-CX]" with "codcaixa", "nomecaixa",
// "codoperador", "nomeoperador"). A file that cannot be read or written is left as it is, and a line on
// standard error names it and the reason: the screen opens without the values, and nothing is ever written
// over a file that could not be read.
class DeskMemory
{
public:
    explicit DeskMemory(QString path) : m_path(std::move(path)) {}
    static QString fileIn(const QString& programFolder);

    const QString& path() const { return m_path; }

    // The values kept; the ones missing are written empty. Empty values when the file cannot be read.
    RememberedDesk recall();
    // Writes the values that differ from the file, in one replacement of it; nothing when none differs.
    void remember(const RememberedDesk& desk);

private:
    QString m_path;
};

} // namespace orv::cashier
