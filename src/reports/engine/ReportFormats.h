#pragma once

// The value formats of the report templates.

#include "common/Money.h"

#include <QString>

#include <optional>

namespace orv::reports {

// "%2.2n": thousands separators, two decimals, "," as the decimal separator ("1.234,56").
QString formatN(Money value);
// A checked total the same way; "acima do limite" past Money::limit().
QString formatN(const std::optional<Money>& total);
// "%2.2m": the same with the currency sign ("R$ 1.234,56", "-R$ 1.234,56").
QString formatM(Money value);
// First letter of every word upper case, the rest lower case; a word starts after anything that is not a
// letter ("SANTA BÁRBARA D'OESTE" reads "Santa Bárbara D'Oeste").
QString nameCase(const QString& text);

} // namespace orv::reports
