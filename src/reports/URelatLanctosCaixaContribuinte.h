#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orv {
class CurrencyEdit;
class Database;
class DateEdit;
} // namespace orv

namespace orv::reports {

// The entries of a period by tax, year and taxpayer code.
class TfrmRelatLanctosCaixaContribuinte : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRelatLanctosCaixaContribuinte(Database& db, QWidget* parent = nullptr);

private:
    void BtnEmitirClick();

    Database& m_db;
    QLineEdit* CurrencyEdTTributo = nullptr;
    QLineEdit* CurrencyEdtAno = nullptr;
    QLineEdit* CurrencyEdtCodContribuinte = nullptr;
    DateEdit* DateEdtDataIni = nullptr;
    DateEdit* DateEdtDataFim = nullptr;
    QPushButton* BtnEmitir = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv::reports
