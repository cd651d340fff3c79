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

// The entries of a period by a range of launched values.
class TfrmRelatLanctosCaixaValor : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRelatLanctosCaixaValor(Database& db, QWidget* parent = nullptr);

private:
    void BtnEmitirClick();

    Database& m_db;
    CurrencyEdit* CurrencyEdtVrIni = nullptr;
    CurrencyEdit* CurrencyEdtVrFinal = nullptr;
    DateEdit* DateEdtDataIni = nullptr;
    DateEdit* DateEdtDataFim = nullptr;
    QPushButton* BtnEmitir = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv::reports
