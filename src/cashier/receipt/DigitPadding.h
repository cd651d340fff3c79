#pragma once

#include <QString>

namespace orv::cashier {

// A code or count printed with at least that many digits, zero-padded; a longer number keeps every digit
// (a desk 12345 prints "12345", never a row of asterisks).
QString atLeastDigits(qint64 value, int digits);

} // namespace orv::cashier
