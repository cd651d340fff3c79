#pragma once

#include "registers/UCadPadrao.h"

class QComboBox;
class QLabel;

namespace orv {

class CurrencyEdit;

// The economic indices: one value, factor and factor kind per month and year, the pair being the key. The
// search result can be browsed; F9 opens the window that stores a whole year at once.
class TfrmCadIndicesEconomicos : public TfrmCadPadrao
{
    Q_OBJECT

public:
    explicit TfrmCadIndicesEconomicos(Database& db, QWidget* parent = nullptr);

protected:
    void clearFields() override;
    void clearKey() override;
    void showRecord(const Row& row) override;
    Params fieldParams() const override;
    Params keyParams() const override;
    bool validate() override;
    void lookUpRecord() override;
    bool insertRecord() override;
    Statement searchStatement(const std::optional<QString>& orderBy) const override;
    void criterionChanged(int index) override;
    QWidget* emptySearchFocus() const override { return nullptr; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createRecordFields();
    void createSearchCriteria();
    // Value, factor and kind of a stored row.
    void showValues(const Row& row);
    bool monthIsValid() const;
    void EdtExercicioEnter();
    void openYearlyWindow();

    QLabel* LblF9 = nullptr;
    QLineEdit* EdtMes = nullptr;
    QLineEdit* EdtExercicio = nullptr;
    CurrencyEdit* CurrencyEdtValor = nullptr;
    CurrencyEdit* CurrencyEdtFator = nullptr;
    QComboBox* CbboxTipoFator = nullptr;
};

} // namespace orv
