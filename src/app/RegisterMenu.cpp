#include "app/RegisterMenu.h"

#include "app/UPrincipal.h"
#include "registers/RegisterWindows.h"
#include "registers/UAlterarVinculacao.h"
#include "registers/UCadFeriados.h"
#include "registers/UCadIndicesEconomicos.h"
#include "registers/UControleAnistias.h"

namespace orv {

namespace {

// A modal window created when its item is used and destroyed when it closes.
template <typename Window, typename... Args> void openModal(Args&&... args)
{
    Window window(std::forward<Args>(args)...);
    window.exec();
}

} // namespace

void connectRegisterWindows(TfrmPrincipal& window, StationConfig& station, SessionSettings& session)
{
    Q_UNUSED(station);
    Q_UNUSED(session);
    TfrmPrincipal* main = &window;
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
