#pragma once

#include "registers/UCadPadrao.h"

class QBoxLayout;
class QFocusEvent;

namespace orv {

// The revenue catalogue (CAIXA_RECEITAS): each revenue with the codes of the revenues that receive its fine,
// interest, correction, discount and extra values, its type (income or outflow) and its origin letter.
// It searches by description or by type, and browses the result with Anterior and Próximo.
class TfrmCadReceitas : public TfrmCadPadrao
{
    Q_OBJECT

public:
    explicit TfrmCadReceitas(Database& db, QWidget* parent = nullptr);

protected:
    void clearFields() override;
    void showRecord(const Row& row) override;
    Params fieldParams() const override;
    bool validate() override;
    void lookUpRecord() override;
    bool insertRecord() override;
    bool updateRecord() override;
    bool deleteRecord() override;
    Statement searchStatement(const std::optional<QString>& orderBy) const override;
    void criterionChanged(int index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A linked revenue code: its field, result column, statement parameter and the message of its check.
    struct LinkedCode
    {
        QLineEdit* edit;
        QString column;
        const char* param;
        QString missing;
    };

    void createRecordPage();
    void createSearchOptions();
    QLineEdit* addEdit(QBoxLayout* row, const QString& name, const QString& label, const QString& hint,
                       int characters);
    void addLabelled(QBoxLayout* row, const QString& label, QWidget* field);
    QWidget* createLegend();
    void descriptionLeft(const QFocusEvent* event);

    QLineEdit* EdtDescricao = nullptr;
    QLineEdit* EdtSigla = nullptr;
    QComboBox* CbBoxTipo = nullptr;
    QLineEdit* EdtControle = nullptr;
    QComboBox* CbboxPesqDescricao = nullptr; // the template's options combo
    QComboBox* CbboxPesqTipo = nullptr;
    // EdtMulta, EdtJuros, EdtCorrecao, EdtDesconto, EdtExtra1 to EdtExtra3: tab order, the order of their
    // checks.
    QList<LinkedCode> m_linkedCodes;
};

} // namespace orv
