/*
 * Turns a four-character organization code into one of the known identifiers; any other code is
 * Other.
 */
#include "data/Organization.h"

#include <array>
#include <utility>

namespace orv {

Organization::Organization(QStringView code) : m_id(Id::Other)
{
    // The comparison is exact, so a code with spaces or in another form, such as " 3248", stays
    // Other.
    static constexpr std::array<std::pair<QStringView, Id>, 6> known{{{u"3248", Id::O3248},
                                                                      {u"0392", Id::O0392},
                                                                      {u"0777", Id::O0777},
                                                                      {u"1125", Id::O1125},
                                                                      {u"0442", Id::O0442},
                                                                      {u"0704", Id::O0704}}};
    for (const auto& [knownCode, id] : known) {
        if (code == knownCode)
            m_id = id;
    }
}

} // namespace orv
