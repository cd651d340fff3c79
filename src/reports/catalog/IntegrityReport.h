#pragma once

#include "data/JournalVerifier.h"
#include "reports/catalog/ReportParts.h"

#include <QDateTime>

namespace orv::reports {

// The journal's verification of a period as a report: what it covers, the chains and events read, and one
// line per finding (or that there is none). Always prepared: a clean result is a result too.
ReportResult verificacaoIntegridade(Database& db, const journal::VerifyOptions& options, const QDateTime& now);

// The report of a verification already made.
ReportResult integrityReport(Database& db, const journal::VerifyOptions& options,
                             const journal::Verification& verification, const QDateTime& now);

} // namespace orv::reports
