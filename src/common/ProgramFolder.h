#pragma once

#include <QString>

namespace orv {

// The program folder: caixa.ini, the user file RDusers.RDA and, by default, the database ORV.FDB live there.
// ORV_CAIXA_DIR moves it. Otherwise an installed copy (its executable in <prefix>/bin beside
// <prefix>/share/orv-caixa) keeps them in the machine's folder for variable data: /var/lib/orv-caixa for
// the prefix /usr, <prefix>/var/lib/orv-caixa for any other. A copy run from its build folder keeps them
// beside the executable.
QString programFolder();

// The same rule for a given executable folder and ORV_CAIXA_DIR value.
QString programFolderFor(const QString& executableFolder, const QString& configured);

// An installed copy shares its folder with the group that owns it (orv-caixa, which alone may enter it):
// what the program creates is writable by the group as well (umask 002), so caixa.ini, RDusers.RDA and
// ORV.FDB stay usable by every member. Call before anything is written.
void shareCreatedFilesWithGroup();

} // namespace orv
