#pragma once

#include "data/BatchKey.h"

#include <QString>

namespace orv::cashier {

using orv::BatchKey;

// A code or count printed with at least that many digits, zero-padded; a longer number keeps every digit
// (a desk 12345 prints "12345", never a row of asterisks).
QString atLeastDigits(qint64 value, int digits);

} // namespace orv::cashier
