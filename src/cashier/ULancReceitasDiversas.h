#pragma once

#include "cashier/receipt/ReceiptTotal.h"

#include <QDialog>

namespace orv {
class Database;
}

namespace orv::cashier {

// F8 on the entry screens: up to six further revenues of the receipt being typed, or those of a recorded
// receipt shown read-only.
class TfrmLancReceitasDiversas : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Edit, // a new receipt not yet authenticated: fields and Confirmar enabled, fields empty
        View  // a recorded receipt: everything disabled, lines filled from `stored` where the code is > 0
    };

    TfrmLancReceitasDiversas(Database& db, Mode mode, const DiverseRevenues& stored = {},
                             QWidget* parent = nullptr);

    // What "Confirmar" handed back in edit mode; all six pairs zero otherwise (Cancelar, Esc, view mode).
    // The entry screen zeroes its own pairs before it opens the window and takes these afterwards.
    const DiverseRevenues& revenues() const;

    // (members added by the implementation)
};

} // namespace orv::cashier
