/*
 * Builds the pieces the report dialogs share: a fixed-size dialog set-up, date edits and
 * digit-only edits sized to their content, date-range groups, and the emit and close button row.
 * It also holds the emit path. A window creates its edits, wraps them in a group and lays that
 * group out over buttonRow's buttons. On emit it calls requireDates and then produceAndShow.
 * produceAndShow runs the report under a busy cursor, then shows either the no-rows message or the
 * preview, and returns the outcome so the caller can choose where focus goes.
 */
#include "reports/ReportWindowParts.h"

#include "reports/ReportPreview.h"
#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::reports {

void setUpDialog(QDialog* dialog, const QString& name, const QString& caption)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    // The flags keep the title, system menu and close button but give no minimize or maximize
    // hint, and MSWindowsFixedSizeDialogHint asks Windows for a fixed-size border.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

DateEdit* dateEdit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* edit = new DateEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    // The width is the sample text measured in the edit's own font plus 40 pixels, so it follows
    // the font rather than a fixed pixel count.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40);
    return edit;
}

QLineEdit* wholeNumberEdit(QWidget* parent, const QString& name, const QString& hint, int digits)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    // With acceptDigitsOnly below, the length cap bounds the value: a 2-digit edit takes 0 to 99,
    // a 9-digit one up to 999999999.
    edit->setMaxLength(digits);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    acceptDigitsOnly(edit);
    // At least three zeros are measured so short fields stay usable: digits 2 measures "000",
    // digits 9 measures nine zeros, each plus 16 pixels.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(std::max(digits, 3), u'0')) + 16);
    return edit;
}

QGroupBox* periodGroup(QWidget* parent, DateEdit*& from, DateEdit*& to)
{
    // The out-parameters are filled before the group is built, so the caller holds the same edits
    // the row lays out; adding them to the row reparents them into the group.
    from = dateEdit(parent, QStringLiteral("DateEdtDataIni"), QStringLiteral("Data de pesquisa inicial"));
    to = dateEdit(parent, QStringLiteral("DateEdtDataFim"), QStringLiteral("Data de pesquisa final"));
    auto* group = new QGroupBox(QStringLiteral("Período de Pagamento"), parent);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Inicial:"), group));
    row->addWidget(from);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Final:"), group));
    row->addWidget(to);
    row->addStretch();
    return group;
}

QGroupBox* dateRangeGroup(QWidget* parent, const QString& title, DateEdit* from, DateEdit* to)
{
    auto* group = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Inicial"), group));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("à"), group));
    row->addWidget(new QLabel(QStringLiteral("Final"), group));
    row->addWidget(to);
    return group;
}

void layOutDateRangeDialog(QDialog* dialog, QGroupBox* group, DateEdit* from, DateEdit* to,
                           QPushButton*& emitButton, QPushButton*& closeButton, const QString& emitName,
                           const QString& closeName)
{
    // buttonRow fills emitButton and closeButton through its references, and the tab order below
    // uses them, so that call must come first.
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(group);
    layout->addLayout(buttonRow(dialog, emitButton, closeButton, emitName, closeName));
    QWidget::setTabOrder(from, to);
    QWidget::setTabOrder(to, emitButton);
    QWidget::setTabOrder(emitButton, closeButton);
    installKeyRules(dialog);
    centerOnScreen(dialog);
}

bool requireDates(QWidget* window, DateEdit* from, DateEdit* to)
{
    // Only the first missing date is reported: the start date is checked first, so with both empty
    // the message names the start date and focus goes there.
    if (!from->date().isValid()) {
        showMessage(window, QStringLiteral("Informe a data inicial."), MsgIcon::Error, atencao);
        from->setFocus();
        return false;
    }
    if (!to->date().isValid()) {
        showMessage(window, QStringLiteral("Informe a data final."), MsgIcon::Error, atencao);
        to->setFocus();
        return false;
    }
    return true;
}

QLabel* barcodeNote(QWidget* parent)
{
    return new QLabel(
        QStringLiteral("* Os códigos de contribuintes são listados somente nos lançamentos que\n"
                       "  possuem CÓDIGO DE BARRAS."),
        parent);
}

QHBoxLayout* buttonRow(QWidget* parent, QPushButton*& emitButton, QPushButton*& closeButton,
                       const QString& emitName, const QString& closeName)
{
    // The ampersands make Alt+E and Alt+F the buttons' mnemonics.
    emitButton = createButton(parent, emitName, QStringLiteral("&Emitir Relatório"),
                              QStringLiteral("Gerar Relatório"));
    closeButton = createButton(parent, closeName, QStringLiteral("&Fechar"), QStringLiteral("Fechar Janela"));
    // The row is returned without a parent; the caller's layout takes ownership when it adds the
    // row.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(emitButton);
    row->addWidget(closeButton);
    return row;
}

qint64 wholeNumber(const QLineEdit* edit)
{
    // toLongLong gives 0 for empty or non-numeric text, so an empty filter field reads 0; "0042"
    // reads 42.
    return edit->text().toLongLong();
}

Outcome produceAndShow(QWidget* window, const std::function<ReportResult()>& produce)
{
    ReportResult result;
    {
        // The busy cursor's scope closes before any message or preview opens, so the normal cursor
        // is back while the user reads it.
        BusyCursor busy;
        result = produce();
    }
    // Any outcome other than these two shows nothing here and is only returned.
    if (result.outcome == Outcome::NoRows)
        showMessage(window, msgNenhumRegistro, MsgIcon::Error, atencao);
    else if (result.outcome == Outcome::Prepared)
        showPreview(window, result, PreviewFiles::ExportPdf);
    return result.outcome;
}

} // namespace orv::reports
