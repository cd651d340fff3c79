/*
 * Registers the register windows on the main window, each under the key of its menu item. Each
 * opener builds a dialog over the main window's database and runs it modally. openModal builds the
 * window on the stack, so it is destroyed as soon as exec returns. The parameters window is wired
 * twice. First, as a plain opener that takes any parent, for the organization check. Second, under
 * its menu item, with callbacks that refresh the organization name after a save and that end the
 * program.
 */
#include "app/RegisterMenu.h"

#include "app/UPrincipal.h"
#include "registers/RegisterWindows.h"
#include "registers/UAlterarVinculacao.h"
#include "registers/UCadFeriados.h"
#include "registers/UCadIndicesEconomicos.h"
#include "registers/UCadParametrosSistema.h"
#include "registers/UControleAnistias.h"

#include <QCoreApplication>

namespace orv {

namespace {

// A modal window created when its item is used and destroyed when it closes.
template <typename Window, typename... Args> void openModal(Args&&... args)
{
    // The window lives only for the length of its modal loop; the arguments are forwarded
    // unchanged to its constructor.
    Window window(std::forward<Args>(args)...);
    window.exec();
}

} // namespace

void connectRegisterWindows(TfrmPrincipal& window, StationConfig& station, SessionSettings& session)
{
    // The lambdas hold this pointer, and hold station and session by reference, so all three must
    // outlive the openers stored on the main window.
    TfrmPrincipal* main = &window;
    // At start-up and login the organization check reads the row again and ends the program itself.
    main->setParametersWindow([main, &station, &session](QWidget* parent) {
        // The caller picks the parent here, and the saved and end-program callbacks are not set.
        openModal<TfrmCadParametrosSistema>(main->database(), station, session, parent);
    });
    main->setWindowOpener(QStringLiteral("Parametros"), [main, &station, &session] {
        TfrmCadParametrosSistema parameters(main->database(), station, session, main);
        parameters.setSavedCallback(
            [main](const QString& companyName) { main->refreshOrganization(companyName); });
        parameters.setEndProgram([main] {
            // leaveSystem runs first, then exit asks the application's loop to end with code 0.
            // Exit returns at once, so this lambda and exec still unwind normally.
            main->leaveSystem();
            QCoreApplication::exit(0);
        });
        parameters.exec();
    });
    main->setWindowOpener(QStringLiteral("Caixas"), [main] { openCadCaixas(main->database(), main); });
    main->setWindowOpener(QStringLiteral("Operadores"),
                          [main] { openCadOperadores(main->database(), main); });
    main->setWindowOpener(QStringLiteral("Receitas"), [main] { openCadReceitas(main->database(), main); });
    main->setWindowOpener(QStringLiteral("Feriados"),
                          [main] { openModal<TfrmCadFeriados>(main->database(), main); });
    main->setWindowOpener(QStringLiteral("IndicadoresEconomicos"),
                          [main] { openModal<TfrmCadIndicesEconomicos>(main->database(), main); });
    main->setWindowOpener(QStringLiteral("Alterarvinculaodereceitascomcdigodebarras1"),
                          [main] { openModal<TfrmAlterarVinculacao>(main->database(), main); });
    main->setWindowOpener(QStringLiteral("ControledeAnistias1"), [main] {
        openModal<TfrmControleAnistias>(main->database(), QStringLiteral("SSS"), main);
    });
}

} // namespace orv
