/*
 * Turns a journal verification into a report. The title band carries the company heading when it
 * is found, the batch range and desk, the coverage text, the chain, event and finding counts,
 * every signing key, and either a "no findings" line or the finding captions. Each finding becomes
 * one data row: its kind in red in a narrow column and its text wrapped beside it.
 * verificacaoIntegridade runs the verification and passes it to integrityReport, which prepares
 * the report even when there are no findings.
 */
#include "reports/catalog/IntegrityReport.h"

#include "common/Format.h"
#include "data/JournalTrust.h"

using namespace Qt::StringLiterals;

namespace orv::reports {

namespace {

constexpr double width = 190;
constexpr double kindWidth = 38;
const TextStyle bold = plain(8).withBold();
const TextStyle findingText = plain(8).withWrap().withAlign(Qt::AlignLeft | Qt::AlignTop);
const TextStyle kindText = plain(8).withBold().withColour(Qt::red).withAlign(Qt::AlignLeft | Qt::AlignTop);

QString periodText(const journal::VerifyOptions& options)
{
    QString text;
    if (options.from.isValid() && options.to.isValid())
        text = u"Lotes de "_s + formatDate(options.from) + u" a "_s + formatDate(options.to);
    else if (options.from.isValid())
        text = u"Lotes a partir de "_s + formatDate(options.from);
    else if (options.to.isValid())
        text = u"Lotes até "_s + formatDate(options.to);
    else
        text = u"Todos os lotes"_s;
    if (options.desk)
        text += u", caixa %1"_s.arg(*options.desk);
    return text;
}

// A row is at least one 4.5 mm line; otherwise it takes the wrapped text's height plus 1 mm. The
// painter and heightOf both call this so that drawn and reserved heights agree.
double findingHeight(const journal::Finding& finding)
{
    return std::max(4.5, textHeight(finding.text, findingText, width - kindWidth) + 1);
}

} // namespace

ReportResult integrityReport(Database& db, const journal::VerifyOptions& options,
                             const journal::Verification& verification, const QDateTime& now)
{
    ReportResult result;
    result.title = u"VERIFICAÇÃO DE INTEGRIDADE"_s;
    const CompanyHeading company = readCompanyHeading(db, false);

    ReportDefinition report;
    report.title = result.title;
    Band& head = report.reportTitle;
    // Without a company heading, the list title starts at the top of the band.
    double y = addListTitle(head, company.found ? addCompanyHeading(head, company, {0, 0}, width) : 0,
                            result.title, periodText(options), width);
    head.rule(QLineF(0, y, width, y), RuleStyle::Solid, 0.3);
    y += 1.5;
    QString coverage = verification.coverageText;
    // Only the first letter is raised to upper case; the isEmpty check keeps an empty coverage
    // text from being indexed.
    if (!coverage.isEmpty())
        coverage[0] = coverage[0].toUpper();
    y += head.wrappedText(QRectF(0, y, width, 4.5), coverage, plain(8));
    head.text(QRectF(0, y, width, 4.5),
              u"Cadeias conferidas: %1    Eventos lidos: %2    Divergências: %3"_s.arg(verification.chains)
                  .arg(verification.events)
                  .arg(verification.findings.size()),
              plain(8));
    y += 5;
    // Every key that signed, and whether the treasury vouches for it: what an auditor looks at first.
    for (const journal::SigningKey& key : verification.keys)
        y += head.wrappedText(
            QRectF(0, y, width, 4.5),
            u"Chave que assinou: "_s + journal::signingKeyText(key, verification.keysChecked), plain(8));
    if (verification.findings.isEmpty()) {
        head.text(QRectF(0, y, width, 5), u"Nenhuma divergência encontrada."_s, bold);
        y += 5;
    } else {
        // The captions are drawn only when there are findings to list under them.
        head.text(QRectF(0, y, kindWidth, 5), u"Divergência"_s, bold);
        head.text(QRectF(kindWidth, y, width - kindWidth, 5), u"Lote, lançamento e o que difere"_s, bold);
        head.rule(QLineF(0, y + 5.5, width, y + 5.5));
        y += 6.5;
    }
    head.setHeight(y + 0.5);

    report.pageHeader = simplePageHeader(width, u"Verificação de Integridade"_s);
    // The painter and heightOf lambdas each capture a copy of the findings, so they never depend
    // on this function's arguments.
    const QList<journal::Finding> findings = verification.findings;
    report.data = {4.5, findings.size(), [findings](qsizetype i, int, Canvas& c) {
                       const journal::Finding& f = findings[i];
                       const double h = findingHeight(f);
                       c.text(QRectF(0, 0.5, kindWidth - 1, 4.5), f.kind, kindText);
                       // The text box starts 0.5 mm down, so its height is the row height minus
                       // that offset.
                       c.text(QRectF(kindWidth, 0.5, width - kindWidth, h - 0.5), f.text, findingText);
                   }};
    report.data.heightOf = [findings](qsizetype i) { return findingHeight(findings[i]); };
    report.pageFooter = pageFooter(width, pageOfPages);
    result.prepared = prepare(report, now);
    return result;
}

ReportResult verificacaoIntegridade(Database& db, const journal::VerifyOptions& options, const QDateTime& now)
{
    return integrityReport(db, options, journal::verify(db, options), now);
}

} // namespace orv::reports
