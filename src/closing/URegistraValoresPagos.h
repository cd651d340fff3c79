#pragma once

#include "common/Money.h"
#include "data/BatchKey.h"

#include <QDialog>

#include <array>
#include <optional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace orv {
class CurrencyEdit;
class Database;
} // namespace orv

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
    std::optional<Money> paidTotal() const { return m_paidTotal; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int lineCount = 6;

    // The controls of one payment line.
    struct PaymentLine
    {
        QComboBox* kind = nullptr;
        QLineEdit* chequeNumber = nullptr;
        QLineEdit* bank = nullptr;
        CurrencyEdit* amount = nullptr;
    };

    void createLayout();
    void createLine(QGridLayout* grid, int number);
    void applyDefaults(bool clientVariant);
    void applyKindRule(const PaymentLine& line);
    void showStoredPayments();
    void BtnConfirmarClick();
    void insertPayments();
    // nullopt past Money::limit().
    std::optional<Money> linesTotal() const;

    Database& m_db;
    BatchKey m_batch;
    int m_sequence;
    std::optional<Money> m_paidTotal;
    bool m_shown = false;

    std::array<PaymentLine, lineCount> m_lines;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;
};

} // namespace orv::closing
