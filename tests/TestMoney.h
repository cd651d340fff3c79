#pragma once

#include "common/Money.h"

#include <QtGlobal>

namespace orv::test {

// An amount written in test data as exact decimal text ("1234.5678").
inline Money money(const char* text)
{
    const std::optional<Money> value = Money::parse(QString::fromLatin1(text));
    if (!value)
        qFatal("bad amount in test data: %s", text);
    return *value;
}

} // namespace orv::test
