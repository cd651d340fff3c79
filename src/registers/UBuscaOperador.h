#pragma once

#include "registers/SearchDialog.h"

namespace orv {

// Picks an operator.
class TfrmBuscaOperador : public SearchDialogOf<TfrmBuscaOperador>
{
    Q_OBJECT

public:
    explicit TfrmBuscaOperador(Database& db, QWidget* parent = nullptr);
};

} // namespace orv
