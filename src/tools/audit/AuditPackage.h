#pragma once

// The auditor's package: a period's journal, rows, closings, keys, checkpoints and restores written into one
// ZIP in open formats, with a manifest of every file's SHA-256 signed by the treasury's key or the station's,
// so that the period can be checked without this program. LEIAME.txt, which goes into every package, is the
// contract: what each file holds, column by column, and what a verifier checks.

#include "data/Database.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace orv::audit {

// The longest period a package holds, in days (both ends counted).
inline constexpr int longestPeriodDays = 366;

// Why a period cannot be exported (in Portuguese), or empty when it can: both dates given, not reversed, at
// most longestPeriodDays days.
QString periodProblem(const QDate& from, const QDate& to);

struct ExportRequest
{
    QDate from; // batch dates, both included
    QDate to;
    QString outputPath; // the ZIP; written as "<outputPath>.parcial" and renamed when complete
    // The treasury's sealed private key and its passphrase: the manifest is then signed by the treasury and
    // tesouro.pub is its public key. Empty: signed by the station's key (stationKeyPath).
    QString treasuryKeyPath;
    QByteArray treasuryPassphrase;
    // The station's key file; empty: the journal's (Journal::keyPath()).
    QString stationKeyPath;
    // The station's seals file (SELOS.txt): its checkpoints from the period on go into marcos.txt. Empty:
    // none.
    QString sealsFile;
    // Written in PACOTE.txt as programa=; empty: the application's version.
    QString programVersion;
    // Called as the work goes on: steps done of the total, and what is being done (Portuguese, for a
    // progress bar's label). May be empty.
    std::function<void(int done, int total, const QString& step)> progress;
};

// A restore whose lost window touches the period (UTC; invalid when unknown).
struct LostWindow
{
    int globalEvent = 0; // the RESTAURACAO event
    QDateTime from;
    QDateTime to;
};

struct ExportResult
{
    QString path; // the ZIP written
    bool signedByTreasury = false;
    QString signerFingerprint;
    // The station key that signed the manifest is not one the journal registered: a verifier cannot tie the
    // package to the desks (told to whoever exported, so they can sign with the treasury's key instead).
    bool signerUnregistered = false;
    int events = 0;   // rows of jornal.csv
    int batches = 0;  // of lotes.csv
    int receipts = 0; // of lancamentos.csv
    int closings = 0; // of fechamentos.csv
    int checkpoints = 0;
    QList<LostWindow> lostWindows;
};

// Wrong request, unreadable key or file, database or disk failure: the reason in Portuguese. Nothing is left
// at outputPath (nor its partial file) when it is thrown.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Writes the package. Refuses (ExportError) a period periodProblem() refuses, an existing outputPath, a
// database without the journal, a treasury key that does not open.
ExportResult exportPackage(Database& db, const ExportRequest& request);

// LEIAME.txt as every package carries it.
QByteArray readmeText();

// Every entry of a ZIP by name (tests, and whoever reads a package back); an ExportError when it is not one.
QMap<QString, QByteArray> readZip(const QString& path);

// Packages' file names, as the LEIAME lists them.
namespace file {
inline const QString readme = QStringLiteral("LEIAME.txt");
inline const QString manifest = QStringLiteral("MANIFESTO.txt");
inline const QString manifestSignature = QStringLiteral("MANIFESTO.sig");
inline const QString package = QStringLiteral("PACOTE.txt");
inline const QString journal = QStringLiteral("jornal.csv");
inline const QString batches = QStringLiteral("lotes.csv");
inline const QString receipts = QStringLiteral("lancamentos.csv");
inline const QString paid = QStringLiteral("pagamentos.csv");
inline const QString pix = QStringLiteral("pix.csv");
inline const QString counts = QStringLiteral("conferencias.csv");
inline const QString summaries = QStringLiteral("resumos.csv");
inline const QString closings = QStringLiteral("fechamentos.csv");
inline const QString keys = QStringLiteral("chaves.csv");
inline const QString treasury = QStringLiteral("tesouro.pub");
inline const QString checkpoints = QStringLiteral("marcos.txt");
inline const QString restores = QStringLiteral("restauracoes.csv");
} // namespace file

} // namespace orv::audit
