#include "admin/AdminCommands.h"

namespace orv::admin {

int barcodeCommand(const Invocation&, AdminIo& io)
{
    io.err << "barcode: not available yet" << Qt::endl;
    return 1;
}

} // namespace orv::admin
