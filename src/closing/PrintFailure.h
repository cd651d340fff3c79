#pragma once

#include <QString>

#include <exception>

namespace orv::closing {

// What the cashier reads when a printout could not reach the receipt printer.
QString printFailureText(const std::exception& error);

} // namespace orv::closing
