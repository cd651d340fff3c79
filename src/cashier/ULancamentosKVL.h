#pragma once

#include "cashier/ULancamentos.h"

class QCheckBox;

namespace orv::cashier {

class KvlEntrySession;

// The entry screen of organizations 3248, 0392 and 0777: the standard screen with its values on two tabs,
// a split payment (cash and cheque) with the change worked out on the screen, customer blocks that can
// start by themselves, the slip detail kept out of sight, and the desk and operator remembered on the
// workstation (a settings file in `programFolder`).
class TfrmLancamentosKVL : public TfrmLancamentos
{
    Q_OBJECT
public:
    TfrmLancamentosKVL(Database& db, SessionSettings& session, PrinterPortMap ports, EntryScreenOpeners openers,
                       const QString& programFolder, QWidget* parent = nullptr);

protected:
    void readForm() override;
    void showForm() override;
    void updateControls() override;
    void showPayment() override;
    void showEntryPanels(QList<std::pair<QWidget*, bool>>& states) override;
    QWidget* fieldFor(EntryField field) const override;
    QList<QWidget*> enterChain(EntryPhase phase) const override;
    QList<QWidget*> detailChain() const override;
    bool reachable(const QWidget* control) const override;
    void reveal(QWidget* control) override;
    QWidget* createNotebook(QWidget* form) override;
    QWidget* createValuesPanel(QWidget* form) override;
    PaidPanel createPaidPanel(QWidget* box) override;
    QGroupBox* createAccumulationBox(QWidget* box) override;
    MoneyFormat valueInReais() const override;
    void openCashSummary() override;

private:
    KvlEntrySession& kvl() const;
    void createCommitmentPage();
    void extendKeysAndFields();
    void markFocusedArea(QWidget* now);

    QTabWidget* cxPageControl1 = nullptr;
    QWidget* cxTabSheetLanc = nullptr;
    QWidget* cxTabSheetExtras = nullptr;
    QFrame* m_paidPanel = nullptr; // PanelValorPago, shown yellow while the cashier types in it
    CurrencyEdit* CurrencyEdtValorDinheiro = nullptr;
    CurrencyEdit* CurrencyEdtValorCheque = nullptr;
    CurrencyEdit* CurrEdtVrPago = nullptr;
    QLabel* JvLblVrTroco = nullptr;
    QGroupBox* m_blockBox = nullptr; // GroupBoxAcumulado, its caption red while no block is open
    QCheckBox* ChkBxAcumuloAutomatico = nullptr;
    QFrame* PnlEmpenho = nullptr;
    QLineEdit* EdtNroEmpenho = nullptr;
    QLineEdit* EdtArtCaixaEmpenho = nullptr;
    QLineEdit* EdtFichaEmpenho = nullptr;
    QLineEdit* EdtSubEmpenho = nullptr;
    QLineEdit* EdtAnoEmpenho = nullptr;
};

} // namespace orv::cashier
