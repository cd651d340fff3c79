/*
 * Turns one day's selected cash receipts into a FEBRABAN batch file. generate checks the path and
 * asks before replacing a file, then picks the standard or the variant Plan by the organization. A
 * BatchRun streams the selected rows: each row becomes a Receipt, fateOf decides whether it is
 * written and with which bar code, and records are buffered, passed through toWin1252 and written
 * to a QSaveFile that is committed after the trailer. The run's counts and totals then become the
 * result's outcome, icon and message.
 */
#include "febraban/generator/GeradorLoteFebraban.h"

#include "common/Clock.h"
#include "common/Format.h"
#include "common/SafeFile.h"
#include "common/Win1252.h"
#include "data/Organization.h"
#include "febraban/generator/FebrabanRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace orv::febraban {

namespace {

const QString overwriteQuestion = QStringLiteral(
    "O nome de arquivo especificado já existe no local indicado.\rDeseja continuar com a geração "
    "do arquivo?");
const QString nothingSelectedMessage = QStringLiteral("Nenhum registro encontrado. Arquivo não gerado.");
// failed() appends the error text to this message; the variant's message below is shown alone.
const QString standardFailureMessage = QStringLiteral(
    "Não foi possível gerar o arquivo.\rVerifique o nome do arquivo ou se a unidade especificada "
    "está correta.\r\rMensagem de erro: ");
const QString variantFailureMessage = QStringLiteral("Erro na geração do arquivo.");

// How a writer numbers its details (positions 101-108).
enum class Numbering
{
    Sequence, // the receipt's cla_sequencia
    Written,  // 1, 2, 3 ... per detail written
    Selected  // 1, 2, 3 ... per receipt selected, written or not
};

// What tells the two writers, and their modes, apart.
struct Plan
{
    QString sql;
    Params params;
    QString header;
    Numbering numbering = Numbering::Sequence;
    int framingRecords = 2; // header and trailer, counted in the trailer's total of records
    // When set, a receipt with a non-blank own number gets its bar code rebuilt from caixa_arrec
    // instead of using the stored one.
    bool fromSlipRegister = false;
    // When set, a receipt with a blank stored bar code is written with 44 zeros if its revenue is
    // 1 and passed over otherwise.
    bool zerosForRevenueOne = false;
};

bool isIndividual(const BatchFileRequest& r)
{
    return r.kind == FileKind::Individual;
}

// Unificado binds only the date, so the query covers every desk and operator of that day.
Params selectionParams(const BatchFileRequest& r)
{
    if (isIndividual(r))
        return {{"p_caixa", r.desk}, {"p_operador", r.operatorCode}, {"p_data", r.date}};
    return {{"p_data", r.date}};
}

// Unificado leaves the agreement's desk and operator at zero.
QString header(const BatchFileRequest& r, const QString& bankCode, QDate fileDate)
{
    return isIndividual(r) ? headerRecord(r.desk, r.operatorCode, r.orgAcronym, bankCode, fileDate)
                           : headerRecord(0, 0, r.orgAcronym, bankCode, fileDate);
}

Plan standardPlan(const BatchFileRequest& r)
{
    QStringList sql{QStringLiteral("SELECT cla_sequencia, cla_barra, cla_vr_total, cla_nossonro, cla_receita "
                                   "FROM caixa_lancamentos")};
    sql << (isIndividual(r) ? QStringLiteral(" WHERE cla_caixa = :p_caixa AND cla_operador = :p_operador AND "
                                             "cla_data = :p_data")
                            : QStringLiteral(" WHERE cla_data = :p_data"));
    // Registrations add 'R' movements to the normal 'N' ones.
    sql << (r.includeRegistrations ? QStringLiteral(" AND (cla_movimento = 'N' or cla_movimento = 'R')")
                                   : QStringLiteral(" AND cla_movimento = 'N'"));
    sql << QStringLiteral(" AND cla_barra IS NOT NULL AND cla_estorno IS NULL ORDER BY cla_sequencia");

    Plan plan;
    plan.sql = sql.join(u'\n');
    plan.params = selectionParams(r);
    // Desk 42 gives deskDigits "042", then "42", and the bank code "942"; Unificado always uses
    // "900".
    const QString bank = isIndividual(r) ? u'9' + deskDigits(r.desk).mid(1) : QStringLiteral("900");
    // The standard header carries the file's day, taken from the request when it holds a valid
    // one; the variant uses the batch date instead.
    plan.header = header(r, bank, r.today.isValid() ? r.today : Clock::today());
    plan.numbering = isIndividual(r) ? Numbering::Sequence : Numbering::Written;
    plan.fromSlipRegister = Organization(r.orgCode).rebuildsBarcodesFromSlipRegister();
    return plan;
}

// The fragments carry no leading spaces, so the '\n' of the join is all that separates them.
QString variantSql(const BatchFileRequest& r)
{
    QStringList sql{QStringLiteral("SELECT cx.cla_sequencia, cx.cla_barra, cx.cla_vr_total, cx.cla_nossonro, "
                                   "cx.cla_receita FROM caixa_lancamentos cx")};
    if (r.content == Content::SomenteEmpresa)
        sql << QStringLiteral("JOIN caixa_receitas cr ON cx.cla_receita = cr.cr_cod");
    sql << QStringLiteral("WHERE");
    if (isIndividual(r))
        sql << QStringLiteral("cx.cla_caixa = :p_caixa AND cx.cla_operador = :p_operador AND");
    sql << QStringLiteral("cx.cla_data = :p_data AND cx.cla_movimento = 'N' AND cx.cla_estorno IS NULL");
    // A company slip is one whose bar code holds the organization code in characters 16 to 19, and
    // revenue 20 is left out.
    if (r.content == Content::SomenteEmpresa)
        sql << QStringLiteral(
            "AND cx.cla_barra IS NOT NULL AND SUBSTRING(cx.cla_barra FROM 16 FOR 4) = :p_org "
            "AND cr.cr_cod NOT IN (20)");
    sql << QStringLiteral("ORDER BY cx.cla_caixa, cx.cla_operador, cx.cla_sequencia");
    return sql.join(u'\n');
}

Plan variantPlan(const BatchFileRequest& r)
{
    Plan plan;
    plan.sql = variantSql(r);
    plan.params = selectionParams(r);
    // The company's own slips: those that carry the station's organization.
    if (r.content == Content::SomenteEmpresa)
        plan.params.append({"p_org", r.orgCode});
    // Desk 42 gives "042", reversed to "240"; Unificado gives "000".
    QString bank = isIndividual(r) ? deskDigits(r.desk) : QStringLiteral("000");
    std::reverse(bank.begin(), bank.end());
    plan.header = header(r, bank, r.date);
    // Completo numbers details by receipt selected, leaves header and trailer out of the trailer's
    // count and writes zeros for blank bar codes of revenue 1.
    const bool complete = r.content == Content::Completo;
    plan.numbering = complete ? Numbering::Selected : Numbering::Written;
    plan.framingRecords = complete ? 0 : 2;
    plan.zerosForRevenueOne = complete;
    return plan;
}

SlipInstalment slipInstalment(const Row& row)
{
    SlipInstalment slip;
    slip.tax = row.toString(u"carr_tributo");
    slip.year = row.toString(u"carr_ano");
    slip.instalment = row.toString(u"carr_parcela");
    slip.identification = row.toInt(u"carr_ident_proc");
    slip.unit = row.toInt(u"carr_unidade");
    slip.value = row.toMoney(u"carr_vrparcela");
    slip.dueDate = row.toDate(u"carr_dtvencto");
    return slip;
}

// The register's key is an integer; an own number that cannot be one is not in the register.
std::optional<qint64> slipNumber(const QString& ownNumber)
{
    // For example, " 00123 " gives 123, while "12a" and 3000000000 give no number, so the receipt
    // is counted as not written.
    bool ok = false;
    const qint64 number = ownNumber.trimmed().toLongLong(&ok);
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return number;
}

// Where the selected columns are, found once: looking a column up by name for every value of 100,000 rows
// costs as much as formatting them.
struct ReceiptColumns
{
    // The indexes are taken from the first row and reused for every later row of the same query.
    explicit ReceiptColumns(const Columns& c)
        : sequence(c.indexOf(u"cla_sequencia")), barCode(c.indexOf(u"cla_barra")),
          amount(c.indexOf(u"cla_vr_total")), ownNumber(c.indexOf(u"cla_nossonro")),
          revenue(c.indexOf(u"cla_receita"))
    {
    }
    int sequence;
    int barCode;
    int amount;
    int ownNumber;
    int revenue;
};

class Receipt
{
public:
    // Holds references only: a Receipt is valid while the row callback that made it runs.
    Receipt(const Row& row, const ReceiptColumns& columns) : m_row(row), m_columns(columns) {}
    qint64 sequence() const { return value(m_columns.sequence).toLongLong(); }
    QString barCode() const { return value(m_columns.barCode).toString(); }
    Money amount() const
    {
        const SqlValue& v = value(m_columns.amount);
        // A null amount counts as an empty Money in both totals.
        return v.isNull() ? Money() : v.value<Money>();
    }
    // A blank own number says no more than a null one.
    std::optional<QString> ownNumber() const
    {
        const QString number = value(m_columns.ownNumber).toString().trimmed();
        return number.isEmpty() ? std::nullopt : std::optional<QString>(number);
    }
    qint64 revenue() const { return value(m_columns.revenue).toLongLong(); }

private:
    const SqlValue& value(int index) const { return m_row.value(index); }
    const Row& m_row;
    const ReceiptColumns& m_columns;
};

// One generation: the selection streamed into a file beside the target, which replaces the target only when
// the trailer is written.
class BatchRun
{
public:
    // The progress callback is kept by reference, so the function object passed in has to outlive
    // the run.
    BatchRun(Database& db, const BatchFileRequest& request, Plan plan,
             const std::function<void(qint64)>& onProgress)
        : m_db(db), m_request(request), m_plan(std::move(plan)), m_details(request.date),
          m_file(request.path), m_onProgress(onProgress)
    {
        // Room for the 64 KiB flush threshold plus one record and its line end that crosses it.
        m_buffer.reserve(bufferSize + 2 * recordWidth);
    }

    void run()
    {
        m_db.forEach(m_plan.sql, m_plan.params, [this](const Row& row) {
            if (!m_columns)
                m_columns.emplace(row.columns());
            addReceipt(Receipt(row, *m_columns));
            // m_selected is incremented before this check, so reports come after the 256th, 512th
            // and every later 256th receipt, never at zero.
            if (m_onProgress && m_selected % progressStep == 0)
                m_onProgress(m_selected);
        });
        // With no rows the file was never opened, so nothing is committed and the target path is
        // left as it was.
        if (m_selected == 0)
            return;
        // The trailer takes no line end. Ten details give a count of 12 in the standard plan and
        // 10 in Completo.
        write(trailerRecord(m_written + m_plan.framingRecords, m_total), false);
        flush();
        // Only commit puts the new file in place of the target; an exception thrown earlier leaves
        // the QSaveFile uncommitted, and its content is discarded.
        if (!m_file.commit())
            throw std::runtime_error(m_file.errorString().toStdString());
    }

    qint64 selected() const { return m_selected; }
    qint64 written() const { return m_written; }
    qint64 notWritten() const { return m_notWritten; }
    Money total() const { return m_total; }
    Money selectedTotal() const { return m_selectedTotal; }

private:
    // What becomes of one receipt: its detail's bar code, or nothing.
    enum class Fate
    {
        Write,
        NotWritten, // counted and reported
        PassedOver  // silently
    };

    void addReceipt(const Receipt& receipt)
    {
        // The file is opened, and the header written, only on the first receipt, so an empty
        // selection creates nothing.
        if (m_selected++ == 0)
            open();
        const Money amount = receipt.amount();
        // The selected total includes receipts that end up not written or passed over.
        m_selectedTotal += amount;
        QString barCode;
        switch (fateOf(receipt, barCode)) {
        case Fate::NotWritten:
            ++m_notWritten;
            return;
        case Fate::PassedOver:
            return;
        case Fate::Write:
            break;
        }
        // Incrementing before recordNumber makes the Written numbering start at 1, as Selected
        // already does.
        ++m_written;
        m_total += amount;
        write(m_details(barCode, amount, recordNumber(receipt)), true);
    }

    Fate fateOf(const Receipt& receipt, QString& barCode)
    {
        const QString stored = receipt.barCode();
        // When the plan reads the slip register, it decides for every receipt that has an own
        // number, whatever is stored in cla_barra.
        if (m_plan.fromSlipRegister && receipt.ownNumber())
            return fromSlipRegister(*receipt.ownNumber(), barCode);
        if (m_plan.zerosForRevenueOne && stored.trimmed().isEmpty()) {
            if (receipt.revenue() != 1)
                return Fate::PassedOver;
            barCode = QString(44, u'0');
            return Fate::Write;
        }
        barCode = detailBarCode(stored);
        return Fate::Write;
    }

    Fate fromSlipRegister(const QString& ownNumber, QString& barCode)
    {
        const std::optional<qint64> number = slipNumber(ownNumber);
        // One query per receipt; a number that cannot be a key skips the lookup.
        const std::optional<Row> slip =
            number ? m_db.queryOne(QStringLiteral("SELECT * FROM caixa_arrec WHERE carr_arrec = :p1"),
                                   {{"p1", *number}})
                   : std::nullopt;
        // A missing register row is counted as not written, while a tax outside "1" to "4" is
        // passed over silently.
        if (!slip)
            return Fate::NotWritten;
        const SlipInstalment instalment = slipInstalment(*slip);
        if (!isRebuildableTax(instalment.tax))
            return Fate::PassedOver;
        barCode = slipInstalmentBarCode(instalment, m_request.orgCode);
        return Fate::Write;
    }

    qint64 recordNumber(const Receipt& receipt) const
    {
        switch (m_plan.numbering) {
        case Numbering::Sequence:
            return receipt.sequence();
        case Numbering::Written:
            return m_written;
        case Numbering::Selected:
            break;
        }
        return m_selected;
    }

    void open()
    {
        // Unbuffered: a full disk fails the write it happens in, before the file is committed.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw std::runtime_error(m_file.errorString().toStdString());
        // Receipts of the day: kept from the other users of the machine, or as the file replaced was.
        if (!applyFileAccess(m_file, m_file.fileName(), FileAccess::Private))
            throw std::runtime_error(systemReason().toStdString());
        // The header goes first, before any detail is buffered.
        write(m_plan.header, true);
    }

    void write(const QString& record, bool lineEnd)
    {
        m_buffer += toWin1252(record);
        if (lineEnd)
            m_buffer += "\r\n";
        // Records accumulate until the buffer reaches 64 KiB, so most writes carry many records at
        // once.
        if (m_buffer.size() >= bufferSize)
            flush();
    }

    void flush()
    {
        // A short write throws, which abandons the run before commit.
        if (m_file.write(m_buffer) != m_buffer.size())
            throw std::runtime_error(m_file.errorString().toStdString());
        // resize(0) empties the buffer but keeps its reserved capacity for the next records.
        m_buffer.resize(0);
    }

    static constexpr qsizetype bufferSize = 64 * 1024;
    static constexpr qint64 progressStep = 256;
    Database& m_db;
    const BatchFileRequest& m_request;
    const Plan m_plan;
    const DetailRecords m_details;
    std::optional<ReceiptColumns> m_columns;
    QSaveFile m_file;
    QByteArray m_buffer;
    const std::function<void(qint64)>& m_onProgress;
    qint64 m_selected = 0;
    qint64 m_written = 0;
    qint64 m_notWritten = 0;
    Money m_total;
    Money m_selectedTotal;
};

QString successMessage(const BatchFileRequest& r, const BatchFileResult& result)
{
    // The variant reports the written count and the written total; the standard reports selected
    // count and total, plus the not-written count when there is one.
    const bool variant = Organization(r.orgCode).writesVariantFebrabanBatch();
    QString text = QStringLiteral("Arquivo gerado com êxito em: ") + r.path +
                   QStringLiteral("\r\rTotal de registros: ") +
                   QString::number(variant ? result.written : result.selected) +
                   QStringLiteral("\rTotal geral:            ") +
                   formatCurrency(variant ? result.total : result.selectedTotal);
    if (!variant && result.notWritten > 0)
        text += QStringLiteral("\rRegistros não gravados: ") + QString::number(result.notWritten);
    return text;
}

QString errorTextOf(const std::exception& e)
{
    // Database errors show the server's own text; other exceptions show what().
    if (const auto* dbError = dynamic_cast<const DatabaseError*>(&e))
        return dbError->serverText();
    return QString::fromStdString(e.what());
}

// The standard window gives an existing file up as soon as the user agrees to replace it, so an empty
// selection leaves nothing at the path; the variant keeps the old file until there is something to write.
std::optional<QString> discardReplacedFile(const BatchFileRequest& r)
{
    QFile old(r.path);
    // The variant, a missing file and a successful removal all return nothing; only a failed
    // removal in the standard case returns the error text.
    if (Organization(r.orgCode).writesVariantFebrabanBatch() || !old.exists() || old.remove())
        return std::nullopt;
    return old.errorString();
}

BatchFileResult failed(const BatchFileRequest& r, const QString& errorText)
{
    BatchFileResult result;
    result.outcome = Outcome::Failed;
    result.icon = MessageIcon::Error;
    result.errorText = errorText;
    result.message = Organization(r.orgCode).writesVariantFebrabanBatch()
                         ? variantFailureMessage
                         : standardFailureMessage + errorText;
    return result;
}

} // namespace

GeradorLoteFebraban::GeradorLoteFebraban(Database& db, Prompter& prompter)
    : m_db(db), m_prompter(prompter)
{
}

// The steps run in order: path check, overwrite prompt, the run, then the outcome. A declined
// prompt returns the result as default-constructed, with no message.
BatchFileResult GeradorLoteFebraban::generate(const BatchFileRequest& request)
{
    BatchFileResult result;
    // Never written through a link, nor onto a device or a folder.
    if (const QString problem = outputPathProblem(request.path); !problem.isEmpty())
        return failed(request, problem);
    if (QFileInfo::exists(request.path) &&
        !m_prompter.ask(overwriteQuestion, QStringLiteral("Orvalis"), true))
        return result;
    try {
        // The plan follows the organization's setting, not the window it was asked from.
        BatchRun run(m_db, request,
                     Organization(request.orgCode).writesVariantFebrabanBatch() ? variantPlan(request)
                                                                                : standardPlan(request),
                     m_onProgress);
        run.run();
        result.selected = run.selected();
        result.written = run.written();
        result.notWritten = run.notWritten();
        result.total = run.total();
        result.selectedTotal = run.selectedTotal();
    } catch (const std::exception& e) {
        return failed(request, errorTextOf(e));
    }
    if (result.selected == 0) {
        // In the standard case the user has already agreed to replace the file, so an empty
        // selection removes it, and a failed removal is reported as a failure.
        if (const std::optional<QString> error = discardReplacedFile(request))
            return failed(request, *error);
        result.outcome = Outcome::NothingSelected;
        result.icon = MessageIcon::Error;
        result.message = nothingSelectedMessage;
        return result;
    }
    result.outcome = Outcome::Generated;
    result.icon = MessageIcon::Information;
    result.message = successMessage(request, result);
    return result;
}

} // namespace orv::febraban
