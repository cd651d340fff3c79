/*
 * Registers two window openers on the main window, each running its window modally with the main
 * window as parent. The session is captured by reference and read at each opening, so it must
 * still exist then; mailFolder is copied.
 */
#include "app/MailProtocolMenu.h"

#include "app/UPrincipal.h"
#include "data/SessionSettings.h"
#include "tools/UEnviarEmail.h"
#include "tools/UProtocoloBaixas.h"

namespace orv {

void connectMailAndProtocol(TfrmPrincipal& window, SessionSettings& session, const QString& mailFolder)
{
    TfrmPrincipal* main = &window;
    main->setWindowOpener(QStringLiteral("EnviarEmail1"), [main, &session, mailFolder] {
        TfrmEnviarEmail mail(mailFolder, session.febrabanFolder, main);
        mail.exec();
    });
    main->setWindowOpener(QStringLiteral("BaixarLanctosProtocolo"), [main, &session] {
        TfrmProtocoloBaixas settlement(main->database(), session, main);
        settlement.exec();
    });
}

} // namespace orv
