#pragma once

class QCoreApplication;

namespace orv {

// Qt's own texts (the file and folder dialogs, standard buttons, the edit fields' context menus) in
// Brazilian Portuguese, from the translations Debian installs with qt6-translations-l10n. False when they
// are not installed: those texts then stay in English and nothing else changes.
bool installQtTranslations(QCoreApplication& app);

} // namespace orv
