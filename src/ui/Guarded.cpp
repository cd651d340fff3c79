/*
 * Shows an error caught around a slot in the error box; one of unknown type gets a generic text.
 */
#include "ui/Guarded.h"

#include "ui/Messages.h"

#include <stdexcept>

namespace orv {

void reportSlotError(QWidget* parent, const std::exception& error)
{
    showError(parent, error);
}

void reportUnknownSlotError(QWidget* parent)
{
    showError(parent, std::runtime_error("Erro inesperado."));
}

} // namespace orv
