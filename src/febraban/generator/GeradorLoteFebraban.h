#pragma once

// The payment batch file of a day's bar-code receipts, without a window: the batch windows fill a request,
// call generate() and show the result's message.

#include "common/Money.h"
#include "common/Prompter.h"
#include "data/Database.h"

#include <QDate>
#include <QString>

#include <functional>

namespace orv::febraban {

enum class FileKind
{
    Individual, // one batch: cash desk, operator and date
    Unificado   // every receipt of the date
};

// Only the client-variant writer (organization "3248") offers the choice.
enum class Content
{
    Completo,
    SomenteEmpresa // "Somente lançamentos da empresa"
};

struct BatchFileRequest
{
    FileKind kind = FileKind::Individual;
    int desk = 0;                      // Individual only
    int operatorCode = 0;              // Individual only
    QDate date;                        // the batch date
    bool includeRegistrations = false; // standard writer: movement 'R' too
    Content content = Content::Completo;
    QString path;
    QDate today; // file date of the standard writer's header; none: the clock's today
    // From the organization row (CONTROLE): "3248" selects the variant writer, "0392" rebuilds bar codes from
    // the slip register.
    QString orgCode;
    QString orgAcronym;
};

enum class Outcome
{
    Generated,
    Declined,        // the user kept the existing file
    NothingSelected, // no file written; the standard writer removed a file the user agreed to replace
    Failed           // nothing new on disk, an existing file untouched
};

enum class MessageIcon
{
    None,
    Information,
    Error
};

struct BatchFileResult
{
    Outcome outcome = Outcome::Declined;
    qint64 selected = 0;   // receipts the selection returned
    qint64 written = 0;    // detail records in the file
    qint64 notWritten = 0; // standard writer, "0392": receipts missing from the slip register
    Money total;           // the written details' amounts: the trailer's total
    Money selectedTotal;   // the selected receipts' amounts
    QString message;       // the box the window shows ("" when declined), "\r" breaking lines
    MessageIcon icon = MessageIcon::None;
    QString errorText; // Failed: the error's own text
};

class GeradorLoteFebraban
{
public:
    // The overwrite question goes through the prompter; the database is only read.
    GeradorLoteFebraban(Database& db, Prompter& prompter);

    // The file is written beside its target and put in place only when complete.
    BatchFileResult generate(const BatchFileRequest& request);

    // Called now and then while the selection is read and written, with the receipts read so far: a
    // window shows it and keeps painting.
    void setProgress(std::function<void(qint64 selected)> onProgress)
    {
        m_onProgress = std::move(onProgress);
    }

private:
    Database& m_db;
    Prompter& m_prompter;
    std::function<void(qint64)> m_onProgress;
};

} // namespace orv::febraban
