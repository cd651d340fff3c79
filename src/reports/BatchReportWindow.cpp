/*
 * A dialog that asks for a cash desk code, an operator code and a date, builds a BatchKey from
 * them and runs the report that the BatchWindowKind's produce makes from it. The kind also
 * supplies the object names, caption, no-rows message and where focus lands afterwards. The two
 * code fields open search dialogs through CodeSearch callbacks, which default to chooseDesk and
 * chooseOperator and can be replaced. emitReport validates the fields in order, runs produce under
 * a busy cursor, then reacts to the outcome with a message or a preview.
 */
#include "reports/BatchReportWindow.h"

#include "common/Clock.h"
#include "registers/UBuscaCaixa.h"
#include "registers/UBuscaOperador.h"
#include "reports/catalog/ReportParts.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::reports {

namespace {

// The returned callback holds db by reference, so the Database must outlive it. Each call builds a
// fresh dialog, and chosen is set only if that dialog calls its destination; the name it passes is
// ignored. Closing without a choice returns an empty optional.
template <typename Dialog> CodeSearch chooseWith(Database& db)
{
    return [&db](QWidget* parent) {
        std::optional<QString> chosen;
        Dialog dialog(db, parent);
        dialog.setDestination([&chosen](const QString& code, const QString&) { chosen = code; });
        dialog.exec();
        return chosen;
    };
}

SearchEdit* codeEdit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* edit = new SearchEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    // Up to 9 characters, digits only. The width fits six zeros plus 40 pixels.
    edit->setMaxLength(9);
    acceptDigitsOnly(edit);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 40);
    return edit;
}

} // namespace

CodeSearch chooseDesk(Database& db)
{
    return chooseWith<TfrmBuscaCaixa>(db);
}

CodeSearch chooseOperator(Database& db)
{
    return chooseWith<TfrmBuscaOperador>(db);
}

BatchReportWindow::BatchReportWindow(Database& db, BatchWindowKind kind, QWidget* parent)
    : QDialog(parent), m_db(db), m_kind(std::move(kind)), m_deskSearch(chooseDesk(db)),
      m_operatorSearch(chooseOperator(db))
{
    setObjectName(m_kind.objectName);
    setWindowTitle(m_kind.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    // Wide enough for the caption to read whole.
    setMinimumWidth(fontMetrics().horizontalAdvance(m_kind.caption) + 160);
    installKeyRules(this);
    centerOnScreen(this);
}

void BatchReportWindow::createLayout()
{
    CbEdtCaixa = codeEdit(this, QStringLiteral("CbEdtCaixa"), QStringLiteral("Código do Caixa"));
    CbEdtOperador = codeEdit(this, QStringLiteral("CbEdtOperador"), QStringLiteral("Código do Operador"));
    DateEdtData = new DateEdit(this);
    DateEdtData->setObjectName(QStringLiteral("DateEdtData"));
    DateEdtData->setToolTip(QStringLiteral("Data"));
    DateEdtData->setFixedWidth(DateEdtData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                               40);
    // A chosen code replaces the field's text; when nothing is chosen, the field keeps what it
    // had.
    connect(CbEdtCaixa, &SearchEdit::buttonClicked, this, guarded(this, [this] {
                if (const std::optional<QString> code = m_deskSearch(this))
                    CbEdtCaixa->setText(*code);
            }));
    connect(CbEdtOperador, &SearchEdit::buttonClicked, this, guarded(this, [this] {
                if (const std::optional<QString> code = m_operatorSearch(this))
                    CbEdtOperador->setText(*code);
            }));

    auto* group = new QGroupBox(QStringLiteral("Parâmetros"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Caixa:"), CbEdtCaixa);
    form->addRow(QStringLiteral("Operador:"), CbEdtOperador);
    form->addRow(QStringLiteral("Data:"), DateEdtData);

    m_emit = createButton(this, m_kind.emitName, QStringLiteral("&Emitir Relatório"),
                          QStringLiteral("Gerar Relatório"));
    m_close =
        createButton(this, m_kind.closeName, QStringLiteral("&Fechar"), QStringLiteral("Fechar Janela"));
    connect(m_emit, &QPushButton::clicked, this, guarded(this, &BatchReportWindow::emitReport));
    connect(m_close, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_emit);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The tab order runs desk, operator, date, Emitir, Fechar, matching the order in which
    // validated() checks the fields.
    setTabOrder(CbEdtCaixa, CbEdtOperador);
    setTabOrder(CbEdtOperador, DateEdtData);
    setTabOrder(DateEdtData, m_emit);
    setTabOrder(m_emit, m_close);
}

void BatchReportWindow::showEvent(QShowEvent* event)
{
    // Only the first show fills in today's date and focuses the desk. Later shows keep what the
    // user typed.
    if (!m_shown) {
        m_shown = true;
        DateEdtData->setDate(Clock::today());
        CbEdtCaixa->setFocus();
    }
    QDialog::showEvent(event);
}

std::optional<BatchKey> BatchReportWindow::validated()
{
    // Each failure shows the error, moves focus to the field at fault and yields no key.
    const auto fail = [this](QWidget* field, const QString& text) -> std::optional<BatchKey> {
        showMessage(this, text, MsgIcon::Error);
        field->setFocus();
        return std::nullopt;
    };
    // The checks run desk, operator, blank date, invalid date, and the first failure stops the
    // rest. The date gets two checks so that an empty field and text that is no date give
    // different messages.
    if (CbEdtCaixa->text().isEmpty())
        return fail(CbEdtCaixa, QStringLiteral("É necessário informar o caixa."));
    if (CbEdtOperador->text().isEmpty())
        return fail(CbEdtOperador, QStringLiteral("É necessário informar o operador do caixa."));
    if (DateEdtData->isBlank())
        return fail(DateEdtData, QStringLiteral("É necessário informar a data."));
    if (!DateEdtData->date().isValid())
        return fail(DateEdtData, QStringLiteral("Data inválida."));
    // Both fields hold at most 9 digits, so toInt cannot overflow: 999,999,999 is below
    // 2,147,483,647.
    return BatchKey{CbEdtCaixa->text().toInt(), CbEdtOperador->text().toInt(), DateEdtData->date()};
}

void BatchReportWindow::emitReport()
{
    const std::optional<BatchKey> key = validated();
    if (!key)
        return;
    ReportResult result;
    {
        // The inner block limits BusyCursor to the produce call, so its lifetime ends before any
        // message or preview appears.
        BusyCursor busy;
        result = m_kind.produce(m_db, *key);
    }
    switch (result.outcome) {
    // With no such batch, focus goes to the desk whatever the kind says, and the early return
    // skips the focus choice at the end.
    case Outcome::NoBatch:
        showMessage(this, msgNenhumLote, MsgIcon::Error);
        CbEdtCaixa->setFocus();
        return;
    case Outcome::NoRows:
        showMessage(this, m_kind.noRowsMessage, MsgIcon::Error);
        break;
    // This outcome shows nothing here and falls through to the kind's focus choice.
    case Outcome::NoCompany:
        break;
    case Outcome::Prepared:
        // Only a prepared report opens the preview, with its files saved and loaded.
        showPreview(this, result, PreviewFiles::SaveAndLoad);
        break;
    }
    // The message cases for no rows and no company, and the preview case, all end here.
    if (m_kind.focusDeskAfterReport)
        CbEdtCaixa->setFocus();
    else
        m_close->setFocus();
}

} // namespace orv::reports
