#pragma once

#include <QString>

namespace orv {

// The station's name, at most 15 characters, stable per machine: the key under which caixa.ini keeps this
// station's printer port. Host name upper-cased, cut at the first '.', at most 15 characters; "ESTACAO" when
// the system gives none.
QString computerName();

// The same rule applied to a given host name.
QString computerNameFromHost(const QString& hostName);

} // namespace orv
