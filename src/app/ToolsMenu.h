#pragma once

namespace orv {
class TfrmPrincipal;
struct SessionSettings;

// Connects the "&Ferramentas" items of the FEBRABAN batch file, the integrity check, and backup and restore to
// their windows.
void connectToolWindows(TfrmPrincipal& window, SessionSettings& session);
} // namespace orv
