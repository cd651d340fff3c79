#include "admin/AdminCommands.h"

namespace orv::admin {

int febrabanCommand(const Invocation&, AdminIo& io)
{
    io.err << "febraban: not available yet" << Qt::endl;
    return 1;
}

} // namespace orv::admin
