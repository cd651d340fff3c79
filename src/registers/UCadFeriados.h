#pragma once

#include "registers/UCadPadrao.h"

class QComboBox;
class QGroupBox;
class QLabel;

namespace orv {

class DateEdit;

// The holidays: one row per holiday date, carrying the working day on which slips due that day are paid.
// The date is the key; the search is by date range or by kind.
class TfrmCadFeriados : public TfrmCadPadrao
{
    Q_OBJECT

public:
    explicit TfrmCadFeriados(Database& db, QWidget* parent = nullptr);

protected:
    void clearFields() override;
    void showRecord(const Row& row) override;
    Params fieldParams() const override;
    Params keyParams() const override;
    bool validate() override;
    void lookUpRecord() override;
    bool insertRecord() override;
    bool confirmChange() override { return true; }
    Statement searchStatement(const std::optional<QString>& orderBy) const override;
    void criterionChanged(int index) override;
    QWidget* emptySearchFocus() const override;

private:
    void createRecordFields();
    void createSearchCriteria();
    bool searchingByDate() const;

    DateEdit* DateEdtDtFeriado = nullptr;
    QLineEdit* EdtDescricao = nullptr;
    DateEdit* DateEdtDtUtil = nullptr;
    QComboBox* CbBoxTipo = nullptr;

    QGroupBox* GbParametros = nullptr;
    QLabel* LblPesqDtInicial = nullptr;
    DateEdit* DateEdtPesqDtInicial = nullptr;
    QLabel* LblPesqDtFinal = nullptr;
    DateEdit* DateEdtPesqDtFinal = nullptr;
    QLabel* LblPesqTipo = nullptr;
    QComboBox* CbboxPesqTipo = nullptr;
};

} // namespace orv
