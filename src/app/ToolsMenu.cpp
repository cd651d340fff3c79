/*
 * Registers one opener per tool item name on the main window. Each opener builds a modal window
 * over the main window's database and runs it with exec(), so the window lives only while it is
 * shown. The openers capture the session by reference, so the session must outlive every later
 * call to them. The seals file path is worked out again each time a window opens, from the
 * session's log folder, its mask and today's date.
 */
#include "app/ToolsMenu.h"

#include "app/UPrincipal.h"
#include "cashier/dailylog/DailyLog.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"
#include "febraban/UGeraLotesFebrabanKVL.h"
#include "reports/UVerificarIntegridade.h"
#include "tools/UBackup.h"
#include "tools/UExportarAuditoria.h"
#include "tools/URestore.h"

namespace orv {

namespace {

// The station's seals file, which the integrity check and the auditor's package take their checkpoints from:
// beside the daily log, or in the program's folder.
QString stationSealsFile(const SessionSettings& session)
{
    // Builds today's daily log path from the session's folder and mask. The seals path is derived
    // from it, with the program folder as the fallback.
    return cashier::sealFilePathOrDefault(
        cashier::buildLogFilePath(session.logFolder, session.logFileMask, Clock::today(), 1),
        programFolder());
}

} // namespace

void connectToolWindows(TfrmPrincipal& window, SessionSettings& session)
{
    TfrmPrincipal* main = &window;
    main->setWindowOpener(QStringLiteral("GeraLotePagamentos"), [main, &session] {
        // The organization code chooses between the variant and the standard FEBRABAN batch
        // window, and both take the same arguments.
        if (Organization(session.orgCode).writesVariantFebrabanBatch())
            TfrmGeraLotesFebrabanKVL(main->database(), session, programFolder(), main).exec();
        else
            TfrmGeraLotesFebraban(main->database(), session, programFolder(), main).exec();
    });
    main->setWindowOpener(QStringLiteral("EfetuaCopiaSeguranca"),
                          [main, &session] { TF_Backup(main->database(), session, main).exec(); });
    main->setWindowOpener(QStringLiteral("RestauraCopiaSeguranca"),
                          [main, &session] { TF_Restore(main->database(), session, main).exec(); });
    main->setWindowOpener(QStringLiteral("VerificarIntegridade"), [main, &session] {
        // The integrity check and the auditor's export both read the same seals file, so they work
        // from the same checkpoints.
        reports::TfrmVerificarIntegridade(main->database(), stationSealsFile(session), main).exec();
    });
    main->setWindowOpener(QStringLiteral("ExportarAuditoria"), [main, &session] {
        TfrmExportarAuditoria(main->database(), stationSealsFile(session), main).exec();
    });
}

} // namespace orv
