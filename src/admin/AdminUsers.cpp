#include "admin/AdminCommands.h"

namespace orv::admin {

int addUserCommand(const Invocation&, AdminIo& io)
{
    io.err << "add-user: not available yet" << Qt::endl;
    return 1;
}

} // namespace orv::admin
