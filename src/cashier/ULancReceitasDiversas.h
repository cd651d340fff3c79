#pragma once

#include "cashier/receipt/ReceiptTotal.h"

#include <QDialog>

#include <array>

class QGridLayout;
class QLabel;
class QLayout;
class QPushButton;

namespace orv {
class CurrencyEdit;
class Database;
class SearchEdit;
} // namespace orv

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

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int lineCount = std::tuple_size_v<DiverseRevenues>;

    void createLayout();
    void createLine(QGridLayout* grid, int line);
    QLayout* createButtons();
    void fillStoredLines(const DiverseRevenues& stored);
    void nameFilledLines();

    void CbEdtCodRecButtonClick(int line);
    void CbEdtCodRecExit(int line, Qt::FocusReason reason);
    bool lookUpRevenue(int line);
    void refuseCode(int line);
    void BtnConfirmarClick();

    Database& m_db;
    const Mode m_mode;
    DiverseRevenues m_revenues{};
    bool m_shown = false;
    // A click on Confirmar that left a code field whose revenue was refused: its press must not confirm.
    bool m_dropConfirmarPress = false;

    std::array<SearchEdit*, lineCount> CbEdtCodRec{};
    std::array<QLabel*, lineCount> LblNomeRec{};
    std::array<CurrencyEdit*, lineCount> CurrEdtVal{};
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;
};

} // namespace orv::cashier
