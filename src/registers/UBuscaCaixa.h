#pragma once

#include "registers/SearchDialog.h"

namespace orv {

// Picks a cash desk (BANCOS rows of kind 'P').
class TfrmBuscaCaixa : public SearchDialogOf<TfrmBuscaCaixa>
{
    Q_OBJECT

public:
    explicit TfrmBuscaCaixa(Database& db, QWidget* parent = nullptr);
};

} // namespace orv
