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
#include "tools/URestore.h"

namespace orv {

void connectToolWindows(TfrmPrincipal& window, SessionSettings& session)
{
    TfrmPrincipal* main = &window;
    main->setWindowOpener(QStringLiteral("GeraLotePagamentos"), [main, &session] {
        if (Organization(session.orgCode).writesVariantFebrabanBatch())
            TfrmGeraLotesFebrabanKVL(main->database(), session, programFolder(), main).exec();
        else
            TfrmGeraLotesFebraban(main->database(), session, programFolder(), main).exec();
    });
    main->setWindowOpener(QStringLiteral("EfetuaCopiaSeguranca"),
                          [main, &session] { TF_Backup(main->database(), session, main).exec(); });
    main->setWindowOpener(QStringLiteral("RestauraCopiaSeguranca"),
                          [main, &session] { TF_Restore(main->database(), session, main).exec(); });
    // The window offers the station's seals file: beside the daily log, or in the program's folder.
    main->setWindowOpener(QStringLiteral("VerificarIntegridade"), [main, &session] {
        const QString seals = cashier::sealFilePathOrDefault(
            cashier::buildLogFilePath(session.logFolder, session.logFileMask, Clock::today(), 1),
            programFolder());
        reports::TfrmVerificarIntegridade(main->database(), seals, main).exec();
    });
}

} // namespace orv
