#pragma once

// What one reading carries from step to step; shared by the reader's source files only.

#include "cashier/barcode/BarcodeReader.h"

#include <QString>

namespace orv::cashier {

struct BarcodeReader::Run
{
    QString text; // the field's text, trimmed
    const ReadingContext& context;
    ReadingOutcome outcome;

    BarcodeReading& reading() { return outcome.reading; }
    const QString& orgCode() const { return context.orgCode(); }
    bool clientVariant() const { return context.screen == EntryScreen::ClientVariant; }
    bool ended() const { return outcome.end != ReadingEnd::Read; }
    void end(ReadingEnd end, FocusTarget focus)
    {
        outcome.end = end;
        outcome.focus = focus;
    }
};

// Organization 3248: identification, unit, tax and instalment as integers, the two-digit year, the value
// and the revenue the code decides.
namespace detail {
struct SlipParts
{
    qint64 identification = 0;
    qint64 unit = 0;
    qint64 tax = 0;
    qint64 instalment = 0;
    int yy = 0;
    Money value;
    qint64 revenue = 0;
};
} // namespace detail

namespace readerText {
inline const QString notThisOrganization =
    QStringLiteral("Este débito não pertence a esta empresa. Deseja realmente continuar?");
inline const QString noLinkedRevenue =
    QStringLiteral("Não há receita vinculada a este débito.\rSelecione a receita a vincular.");
inline const QString revenueNotRegistered = QStringLiteral("Receita não cadastrada.");
} // namespace readerText

// The guide code of the client-variant screen: positions 37-42 under marker "96", else six zeros.
QString guideCodeOf(const QString& code);

} // namespace orv::cashier
