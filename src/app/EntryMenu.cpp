#include "app/EntryMenu.h"

#include "app/UCaixasAtivos.h"
#include "app/UPrincipal.h"
#include "app/UTeclasAtalho.h"
#include "cashier/ULancamentos.h"
#include "cashier/barcode/BarcodeReading.h"
#include "cashier/charges/Charges.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"

namespace orv {

void connectEntryScreen(TfrmPrincipal& window, StationConfig& station, SessionSettings& session)
{
    TfrmPrincipal* main = &window;
    main->setWindowOpener(QStringLiteral("Lancamentos"), [main, &station, &session] {
        // The client-variant organizations work in a screen of their own.
        if (cashier::entryScreenFor(session.orgCode) != cashier::EntryScreen::Standard)
            return;
        cashier::EntryScreenOpeners openers;
        openers.activeDesks = [main](QWidget* parent, std::optional<BatchKey> batchInUse) {
            TfrmCaixasAtivos(main->database(), batchInUse, parent).exec();
        };
        openers.shortcutKeys = [&session](QWidget* parent) {
            TfrmTeclasAtalho(session.orgCode, parent).exec();
        };
        cashier::TfrmLancamentos entry(main->database(), session, station.printerPorts(), openers, main);
        entry.exec();
    });
}

} // namespace orv
