#pragma once

#include <QString>

namespace orv {

class TfrmPrincipal;
struct SessionSettings;

// Connects "&Enviar E-mail" and "Baixar Lançamentos do Protocolo" of the tools menu to their windows; the
// mail settings live in mailFolder.
void connectMailAndProtocol(TfrmPrincipal& window, SessionSettings& session, const QString& mailFolder);

} // namespace orv
