#pragma once

namespace orv {
class StationConfig;
class TfrmPrincipal;
struct SessionSettings;

// Connects the entry screen to the main window's "&Lançamentos" item.
void connectEntryScreen(TfrmPrincipal& window, StationConfig& station, SessionSettings& session);
} // namespace orv
