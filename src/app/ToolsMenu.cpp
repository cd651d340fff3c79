#include "app/ToolsMenu.h"

#include "app/UPrincipal.h"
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
    main->setWindowOpener(QStringLiteral("VerificarIntegridade"),
                          [main] { reports::TfrmVerificarIntegridade(main->database(), main).exec(); });
}

} // namespace orv
