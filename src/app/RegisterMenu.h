#pragma once

namespace orv {

class StationConfig;
class TfrmPrincipal;
struct SessionSettings;

// Connects the register windows to the main window's menu items (and the parameters window to the
// organization check at start-up and login).
void connectRegisterWindows(TfrmPrincipal& window, StationConfig& station, SessionSettings& session);

} // namespace orv
