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

struct ReportResult;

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

// The water authority's entries of a period, day by day and revenue by revenue.
class TfrmRelatLanctosHULB : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRelatLanctosHULB(Database& db, QWidget* parent = nullptr);

private:
    void BitBtnEmitirRelatorioClick();

    Database& m_db;
    DateEdit* JvDateEdtInicial = nullptr;
    DateEdit* JvDateEdtFinal = nullptr;
    QPushButton* BitBtnEmitirRelatorio = nullptr;
    QPushButton* BitBtnFechar = nullptr;
};

} // namespace orv::reports
