#pragma once

#include "common/Money.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QTime>

namespace orv {
class Row;
}

namespace orv::cashier {

// The standard entry screen writes the batch date after the operator; the client-variant screen starts
// every line (and the header) with it.
enum class LogLayout
{
    Standard,
    ClientVariant
};

// The CAIXA_LANCAMENTOS row just stored, as the entry screen holds it. Null columns read as 0, an empty
// text or an invalid date.
struct LogEntry
{
    int desk = 0;              // cla_caixa
    int operatorCode = 0;      // cla_operador
    QDate date;                // cla_data
    int sequence = 0;          // cla_sequencia
    int revenue = 0;           // cla_receita
    QString operation;         // cla_operacao
    QString movement;          // cla_movimento
    QString barcode;           // cla_barra
    QString currency;          // cla_moeda
    QDate dueDate;             // cla_data_vencto
    Money barcodeValue;        // cla_vr_barra
    Money value;               // cla_valor
    Money correction;          // cla_vr_corr
    Money fine;                // cla_vr_multa
    Money interest;            // cla_vr_juros
    Money discount;            // cla_vr_desc
    Money extra1;              // cla_vr_extra1
    Money extra2;              // cla_vr_extra2
    Money extra3;              // cla_vr_extra3
    Money total;               // cla_vr_total
    QString authentication;    // cla_autenticacao
    QDate authDate;            // cla_data_aut
    QString authTime;          // cla_hora_aut
    qint64 guideNumber = 0;    // cla_nro_guia
    qint64 guideYear = 0;      // cla_ano_guia
    qint64 guideSystem = 0;    // cla_sis_guia
    qint64 appropriation = 0;  // cla_ficha
    qint64 commitment = 0;     // cla_empenho
    qint64 subCommitment = 0;  // cla_subemp
    qint64 payingBank = 0;     // cla_banco_pgto
    qint64 cashArticle = 0;    // cla_artcx
    qint64 entryType = 0;      // cla_tipo_lanc
    qint64 identification = 0; // cla_codigo
    qint64 unit = 0;           // cla_unidade
    qint64 tax = 0;            // cla_tributo
    qint64 subTax = 0;         // cla_sub_trib
    qint64 year = 0;           // cla_ano
    QString company;           // cla_empresa, the four-digit orgCode
    qint64 reversal = 0;       // cla_estorno
    QString ownNumber;         // cla_nossonro

    // From a CAIXA_LANCAMENTOS row read with its column names (the entry grid's query).
    static LogEntry fromRow(const Row& row);
};

// The four file-name patterns of CONTROLE.ct_mascarasalvar.
bool isLogFileMask(const QString& mask);

// logFolder + the four two-character parts in the pattern's order + ".txt"; empty (no logging) when the
// folder is empty, the pattern is not one of the four or the date is missing. A desk code above 99 is
// written whole rather than as the asterisks of a two-character fill.
QString buildLogFilePath(const QString& logFolder, const QString& logFileMask, const QDate& batchDate,
                         int desk);

// The first line of a new file, the rule under it, and one entry line (without line ends).
QString logHeader(LogLayout layout);
QString logRule();
QString logLine(const LogEntry& entry, LogLayout layout, const QTime& writtenAt);

struct LogResult
{
    enum class Status
    {
        Written,
        NotLogging,    // empty path: logging is off for this batch
        FolderMissing, // the file did not exist and its folder does not either; nothing written
        WriteFailed    // the file could not be opened or written
    };
    Status status = Status::Written;
    QString folder; // the folder part of the path, with its trailing separator
    QString path;
    QString error; // the system's reason, for WriteFailed

    bool failed() const { return status == Status::FolderMissing || status == Status::WriteFailed; }
    // The text of the error box ("Orvalis", error icon) the entry screen shows; empty when nothing failed.
    QString message() const;
};

// Appends the entry's line to the file, creating it with the header and the rule when it does not exist.
// The file is opened and closed for this one line. The time of writing comes from the clock. Never throws
// for a file-system failure: the stored receipt goes on to be printed whatever happens here.
LogResult appendLogLine(const QString& logFilePath, const LogEntry& entry, LogLayout layout);

// A receipt stored but never logged (the program ended between the commit and the line) is logged when its
// batch is next worked in: its line written then, with this mark in the time column, which keeps every
// column where it is.
inline const QString lateMark = QStringLiteral("ATRASADO");
LogResult appendLateLogLine(const QString& logFilePath, const LogEntry& entry, LogLayout layout);

// A closing's seal, kept beside the daily log too: what its printout ends with, in a file the database's
// users cannot reach, so a journal cut back or rewritten later no longer matches it.
struct SealEntry
{
    int desk = 0;
    int operatorCode = 0;
    QDate batchDate;
    int eventNumber = 0;   // the batch chain's head: its number
    QString head;          // and the first 16 hex digits of its hash, upper case
    Money perpetualTotal;  // the desk's
    QString fingerprint;   // the station key's, at its first closing in the database; else empty
    int checkpointNumber = 0; // the closing's checkpoint: the global event number, 0 when none was made
    QString checkpointHead = {}; // and the first 16 hex digits of its hash, upper case
};

// "SELOS.txt" in the daily log's folder; empty when the batch is not logged.
QString sealFilePath(const QString& logFilePath);
// The lines of one closing (without line ends): the head's, then the key's when there is a fingerprint.
// "14/12/2026 18:00:01 CX 001 OP 002 LOTE 11/12/2026 EVENTO 7 SELO 0123456789ABCDEF TOTAL 158,00"
// "14/12/2026 18:00:01 CX 001 OP 002 LOTE 11/12/2026 CHAVE ABCD 1234 ..."
// "14/12/2026 18:00:01 CX 001 OP 002 LOTE 11/12/2026 MARCO 1234 0123456789ABCDEF"
QStringList sealLines(const SealEntry& seal, const QDate& writtenOn, const QTime& writtenAt);
// Appends the closing's lines with one write, opened and closed for it as the daily log's lines are; the
// time of writing comes from the clock. Never throws for a file-system failure.
LogResult appendSealLines(const QString& sealPath, const SealEntry& seal);

// The seals file of a station that keeps no daily log: in the program's folder.
QString sealFilePathOrDefault(const QString& logFilePath, const QString& programFolder);
// A checkpoint kept in the seals file, with the treasury's line after it and a blank line, in one write.
LogResult appendCheckpointText(const QString& sealPath, const QString& checkpointText,
                               const QString& treasuryLine);

// The sequences of one batch (desk, operator, date) the file holds lines of; empty when there is no file.
QSet<int> loggedSequences(const QString& logFilePath, LogLayout layout, int desk, int operatorCode,
                          const QDate& date);

} // namespace orv::cashier
