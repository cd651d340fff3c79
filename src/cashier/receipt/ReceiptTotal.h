#pragma once

#include "common/Money.h"

#include <array>

namespace orv::cashier {

// The eight value fields of the entry form, in their order on the screen.
struct ReceiptValues
{
    Money launched;   // "Lançado:"
    Money correction; // "Correção:"
    Money fine;       // "Multa:"
    Money interest;   // "Juros:"
    Money discount;   // "Desconto:"
    Money extra1;
    Money extra2;
    Money extra3;
};

// One of the six revenue/value pairs of the diverse-revenues window; code 0 means the pair is unused.
struct DiverseRevenue
{
    int code = 0;
    Money value;
};
using DiverseRevenues = std::array<DiverseRevenue, 6>;

// The receipt total: Lançado + Correção + Multa + Juros, minus a positive discount, plus each positive
// extra, plus the value of every diverse-revenue pair whose code is not 0.
Money entryTotal(const ReceiptValues& values, const DiverseRevenues& diverseRevenues = {});

} // namespace orv::cashier
