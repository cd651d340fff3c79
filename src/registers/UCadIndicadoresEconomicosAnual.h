#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orv {

class CurrencyEdit;
class Database;

// Stores one value, factor and factor kind for all twelve months of a year at once. A year that already has
// any month is refused, and the twelve rows are stored together or not at all.
class TfrmCadIndicadoresEconomicosAnual : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCadIndicadoresEconomicosAnual(Database& db, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createLayout();
    void BtnCadastrarClick();
    void BtnNovoClick();
    bool yearHasIndices(int year);
    void insertYear(int year);
    void refuse(const QString& text);

    Database& m_db;
    QLineEdit* EdtExercicio = nullptr;
    CurrencyEdit* CurrencyEdtValor = nullptr;
    CurrencyEdit* CurrencyEdtFator = nullptr;
    QComboBox* CbBoxTipoFator = nullptr;
    QPushButton* BtnCadastrar = nullptr;
    QPushButton* BtnNovo = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv
