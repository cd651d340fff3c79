#pragma once

namespace orv {
class TfrmPrincipal;
struct SessionSettings;

// Connects the report windows to the items of the main window's "&Relatório" menu.
void connectReportWindows(TfrmPrincipal& window, SessionSettings& session);
} // namespace orv
