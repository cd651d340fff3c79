#pragma once

class QCoreApplication;

namespace orv {

// The program speaks Brazilian Portuguese whatever the machine's locale: the default locale (dates, month
// and day names in the file dialogs and calendars) becomes pt_BR, and Qt's own texts (the file and folder
// dialogs, standard buttons, the edit fields' context menus) come from the translations Debian installs
// with qt6-translations-l10n. False when those are not installed: Qt's texts then stay in English.
bool installQtTranslations(QCoreApplication& app);

} // namespace orv
