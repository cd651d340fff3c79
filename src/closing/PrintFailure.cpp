/*
 * Builds the print-failure message: a fixed notice, carriage-return line breaks, then the
 * exception's own text.
 */
#include "closing/PrintFailure.h"

namespace orv::closing {

QString printFailureText(const std::exception& error)
{
    return QStringLiteral("Não foi possível imprimir.\r\rOcorreu o seguinte erro:\r") +
           QString::fromUtf8(error.what());
}

} // namespace orv::closing
