#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace orv::closing {

// "&Confirmar" and "C&ancelar" at the right of a row, as the closing windows end. Cancelar rejects the
// dialog; what Confirmar does is the window's.
QHBoxLayout* confirmCancelRow(QDialog* dialog, QPushButton*& confirm, QPushButton*& cancel,
                              const QString& confirmHint = {}, const QString& cancelHint = {});

} // namespace orv::closing
