#pragma once

// What the period report windows share: their edits, groups and buttons, and producing and showing a report.

#include "reports/catalog/ReportParts.h"

#include <QString>

#include <functional>

class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orv {
class DateEdit;
}

namespace orv::reports {

inline const QString atencao = QStringLiteral("Atenção");

void setUpDialog(QDialog* dialog, const QString& name, const QString& caption);
DateEdit* dateEdit(QWidget* parent, const QString& name, const QString& hint);
// Whole numbers of at most `digits` digits; an empty field reads 0.
QLineEdit* wholeNumberEdit(QWidget* parent, const QString& name, const QString& hint, int digits);
qint64 wholeNumber(const QLineEdit* edit);
// "Período de Pagamento" with `DateEdtDataIni` and `DateEdtDataFim`, both empty.
QGroupBox* periodGroup(QWidget* parent, DateEdit*& from, DateEdit*& to);
// "Inicial" `from` "à" "Final" `to` in a group titled `title`.
QGroupBox* dateRangeGroup(QWidget* parent, const QString& title, DateEdit* from, DateEdit* to);
// The group over `buttonRow`'s buttons; tab order dates, emit, close; key rules; centred on the screen.
void layOutDateRangeDialog(QDialog* dialog, QGroupBox* group, DateEdit* from, DateEdit* to,
                           QPushButton*& emitButton, QPushButton*& closeButton, const QString& emitName,
                           const QString& closeName);
// A date typed that is no date counts as none: "Informe a data inicial." / "Informe a data final." (title
// "Atenção") with the focus on that edit. True when both dates are there.
bool requireDates(QWidget* window, DateEdit* from, DateEdit* to);
// The note under the filters: taxpayer codes come only with bar-code receipts.
QLabel* barcodeNote(QWidget* parent);
// "&Emitir Relatório" and "&Fechar" at the right.
QHBoxLayout* buttonRow(QWidget* parent, QPushButton*& emitButton, QPushButton*& closeButton,
                       const QString& emitName, const QString& closeName);
// Runs the report with the hourglass and shows it for export to PDF; "Nenhum registro encontrado." (title
// "Atenção") when nothing matched. Returns the outcome, for the caller's focus.
Outcome produceAndShow(QWidget* window, const std::function<ReportResult()>& produce);

} // namespace orv::reports
