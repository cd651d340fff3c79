#pragma once

#include <QString>

namespace orv {

// The program folder: caixa.ini and the user file RDusers.RDA live there. ORV_CAIXA_DIR moves it (the demo,
// tests); otherwise it is the folder of the executable.
QString programFolder();

} // namespace orv
