#include "app/EntryMenu.h"

#include "app/UCaixasAtivos.h"
#include "app/UPrincipal.h"
#include "app/UTeclasAtalho.h"
#include "cashier/ULancamentos.h"
#include "cashier/ULancamentosKVL.h"
#include "cashier/barcode/BarcodeReading.h"
#include "cashier/charges/Charges.h"
#include "cashier/checkpoint/CheckpointKeeper.h"
#include "cashier/dailylog/DailyLog.h"
#include "closing/UPainelTesouraria.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"

#include <QFileInfo>

namespace orv {

void connectEntryScreen(TfrmPrincipal& window, StationConfig& station, SessionSettings& session)
{
    TfrmPrincipal* main = &window;
    main->setWindowOpener(QStringLiteral("Lancamentos"), [main, &station, &session] {
        cashier::EntryScreenOpeners openers;
        openers.activeDesks = [main](QWidget* parent, std::optional<BatchKey> batchInUse) {
            TfrmCaixasAtivos(main->database(), batchInUse, parent).exec();
        };
        openers.shortcutKeys = [](QWidget* parent, cashier::EntryActions acting) {
            TfrmTeclasAtalho(acting.testFlag(cashier::EntryAction::AutomaticBlocks), parent).exec();
        };
        // Checkpoints are written while the screen is open, kept beside the daily log (or in the program's
        // folder) and sent with the account of caixa.ini's [Marcos].
        const QString programFolder = QFileInfo(station.file().path()).absolutePath();
        cashier::CheckpointKeeper::Options checkpointOptions =
            cashier::stationCheckpointOptions(session.logFilePath, programFolder);
        // The daily log's folder follows the batch the screen works in.
        checkpointOptions.sealPath = [&session, programFolder] {
            return cashier::sealFilePathOrDefault(session.logFilePath, programFolder);
        };
        cashier::CheckpointKeeper checkpoints(main->database(), checkpointOptions);
        openers.checkpoints = &checkpoints;
        // The client-variant organizations work in a screen of their own, which remembers its desk and
        // operator in the program folder, beside caixa.ini.
        if (cashier::entryScreenFor(session.orgCode) == cashier::EntryScreen::ClientVariant) {
            cashier::TfrmLancamentosKVL entry(main->database(), session, station.printerPorts(), openers,
                                              QFileInfo(station.file().path()).absolutePath(), main);
            entry.exec();
            return;
        }
        cashier::TfrmLancamentos entry(main->database(), session, station.printerPorts(), openers, main);
        entry.exec();
    });
    main->setWindowOpener(QStringLiteral("PainelTesouraria"), [main] {
        closing::TfrmPainelTesouraria(main->database().settings(), main).exec();
    });
}

} // namespace orv
