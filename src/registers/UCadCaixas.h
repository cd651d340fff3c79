#pragma once

#include "registers/UCadPadrao.h"

namespace orv {

// The cash desks: the rows of BANCOS whose bco_tipo is 'P'. The lookup and the next code see every row of
// the table, whatever its kind.
class TfrmCadCaixas : public TfrmCadPadrao
{
    Q_OBJECT

public:
    explicit TfrmCadCaixas(Database& db, QWidget* parent = nullptr);

protected:
    bool validate() override;
    bool deleteRecord() override;

private:
    QLineEdit* EdtNome = nullptr;
    QLineEdit* EdtSigla = nullptr;
};

} // namespace orv
