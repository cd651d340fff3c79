#pragma once

// The three records of a FEBRABAN collection batch file (150 characters each, before the line end) and the
// bar codes their details carry.

#include "common/Money.h"

#include <QDate>
#include <QString>

namespace orv::febraban {

inline constexpr int recordWidth = 150;

// "A": agreement = cash desk and operator, 3 digits each; bankCode = 3 digits.
QString headerRecord(int desk, int operatorCode, const QString& acronym, const QString& bankCode,
                     QDate fileDate);
// "G" records of one batch date, which fills both the payment and the credit date.
class DetailRecords
{
public:
    explicit DetailRecords(QDate batchDate);
    QString operator()(const QString& barCode, Money amount, qint64 recordNumber) const;

private:
    QString m_head; // record code, account and the two dates: the same in every detail
};
// "Z"
QString trailerRecord(qint64 recordCount, Money total);

// Cash desk zero-filled to 3 digits, the form every bank-code rule starts from.
QString deskDigits(int desk);

// The 44-digit bar code of a bank slip's 47-digit typed line: bank and currency, general digit, due-date
// factor and value, then the free field without the three field digits. Lossless.
QString bankSlipBarCode(const QString& typedLine);

// What a detail carries for a stored code: blanks and control characters stripped at both ends; a bank slip's
// typed line becomes its bar code; anything else is written as stored, neither padded nor cut.
QString detailBarCode(const QString& stored);

// One row of the slip register (CAIXA_ARREC).
struct SlipInstalment
{
    QString tax;               // carr_tributo
    QString year;              // carr_ano
    QString instalment;        // carr_parcela
    qint64 identification = 0; // carr_ident_proc
    qint64 unit = 0;           // carr_unidade
    Money value;               // carr_vrparcela
    QDate dueDate;             // carr_dtvencto
};

// Taxes "1" to "4" are the ones a collection bar code can be rebuilt for.
bool isRebuildableTax(const QString& tax);

// The collection bar code ("817", value, organization, due date, identification, tax block) with its general
// check digit in position 4. Only for isRebuildableTax().
QString slipInstalmentBarCode(const SlipInstalment& slip, const QString& orgCode);

} // namespace orv::febraban
