#pragma once

#include "registers/UCadPadrao.h"

namespace orv {

// The operators (cashiers) of table OPERADORES. A delete the database refuses is reported in a box of its
// own and changes nothing on the window.
class TfrmCadOperadores : public TfrmCadPadrao
{
    Q_OBJECT

public:
    explicit TfrmCadOperadores(Database& db, QWidget* parent = nullptr);

protected:
    bool validate() override;
    bool deleteRecord() override;

private:
    QLineEdit* EdtNome = nullptr;
    QLineEdit* EdtApelido = nullptr;
};

} // namespace orv
