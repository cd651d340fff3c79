#pragma once

#include "common/Money.h"
#include "data/BatchKey.h"

#include <QDialog>

#include <optional>

namespace orv {
class Database;
}

namespace orv::closing {

// F12 on the entry screen: up to six payment lines of one receipt, stored once in CAIXA_PAGTOS.
class TfrmRegistraValoresPagos : public QDialog
{
    Q_OBJECT
public:
    // `orgCode` picks the defaults of the base screen or of the client-variant screen; `batch` and
    // `sequence` name the receipt shown on the entry screen.
    TfrmRegistraValoresPagos(Database& db, const QString& orgCode, BatchKey batch, int sequence,
                             QWidget* parent = nullptr);

    // After a confirmed, stored registration: the sum of the six amounts, for the entry screen's paid
    // amount (the entry screen then re-reads its grid). nullopt after Cancelar or Esc.
    std::optional<Money> paidTotal() const;

    // (members added by the implementation)
};

} // namespace orv::closing
