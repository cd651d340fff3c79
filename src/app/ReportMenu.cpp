/*
 * Registers each report window on the main window under the key of its menu item. Each opener
 * builds a temporary dialog over the main window's database, parent the main window, and runs it
 * modally. Reports that take the session settings hold them by reference, so those settings must
 * outlive the openers stored on the main window.
 */
#include "app/ReportMenu.h"

#include "app/UPrincipal.h"
#include "reports/URelatDiferencasCaixa.h"
#include "reports/URelatLanctosCaixaContribuinte.h"
#include "reports/URelatLanctosCaixaValor.h"
#include "reports/URelatLanctosHULB.h"
#include "reports/URelatLancamentosCaixa.h"
#include "reports/URelatLancamentosCodBarras.h"
#include "reports/URelatRecebimentosPix.h"
#include "reports/URelatResumoCaixa.h"

namespace orv {

void connectReportWindows(TfrmPrincipal& window, SessionSettings& session)
{
    using namespace reports;
    TfrmPrincipal* main = &window;
    main->setWindowOpener(QStringLiteral("RelatLancamentosCaixa"), [main, &session] {
        // The temporary lives until the end of the statement: the dialog stays whole for its whole
        // modal loop and is destroyed right after exec returns.
        TfrmRelatLancamentosCaixa(main->database(), session, main).exec();
    });
    main->setWindowOpener(QStringLiteral("RelatLancamentosCodBarras"), [main, &session] {
        TfrmRelatLancamentosCodBarras(main->database(), session, main).exec();
    });
    main->setWindowOpener(QStringLiteral("RelatResumoCaixa"), [main, &session] {
        TfrmRelatResumoCaixa(main->database(), session, main).exec();
    });
    main->setWindowOpener(QStringLiteral("RelatDiferencasCaixa"),
                          [main] { TfrmRelatDiferencasCaixa(main->database(), main).exec(); });
    main->setWindowOpener(QStringLiteral("RelatRecebimentosPix"),
                          [main] { TfrmRelatRecebimentosPix(main->database(), main).exec(); });
    main->setWindowOpener(QStringLiteral("LanamentosdoHULB1"),
                          [main] { TfrmRelatLanctosHULB(main->database(), main).exec(); });
    main->setWindowOpener(QStringLiteral("LanamentosdoCaixaporValor1"),
                          [main] { TfrmRelatLanctosCaixaValor(main->database(), main).exec(); });
    main->setWindowOpener(QStringLiteral("LanamentosdoCaixaporContribuinte1"),
                          [main] { TfrmRelatLanctosCaixaContribuinte(main->database(), main).exec(); });
}

} // namespace orv
