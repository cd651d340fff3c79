/*
 * Lets the cashier count the drawer before the closing: a quantity for each note and coin, the
 * cheques as one total, and the counted, expected and difference figures kept current as they
 * type. The constructor fills the edits from the DrawerCount it is given. count() rebuilds a
 * DrawerCount from m_count and the edits each time it is called, and updateControls redraws every
 * figure from that on each change. Confirmar checks the limit, then the reason, then asks
 * TfrmAutorizacaoSupervisor for a supervisor when the difference needs one, and only then accepts;
 * ask returns count() after acceptance.
 */
#include "closing/UConferenciaCaixa.h"

#include "closing/ClosingWindowParts.h"
#include "closing/UAutorizacaoSupervisor.h"
#include "common/Format.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv::closing {

namespace {

const QColor balancedColour(0, 128, 0);
const QColor unbalancedColour(255, 0, 0);

QLabel* figureLabel(QWidget* parent, const QString& name)
{
    QLabel* label = createLabel(parent, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each figure label is at least as wide as the widest figure it can show, the negative limit,
    // so the columns do not shift as amounts grow.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(formatGrouped(-Money::limit())));
    return label;
}

} // namespace

TfrmConferenciaCaixa::TfrmConferenciaCaixa(const DrawerCount& expected, QWidget* parent)
    : QDialog(parent), m_count(expected)
{
    setObjectName(u"frmConferenciaCaixa"_s);
    setWindowTitle(u"ORV - Conferência do Caixa"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    createLayout();
    // A zero quantity stays blank instead of showing 0; count() still reads a blank edit as 0,
    // since toLongLong of an empty text gives 0.
    for (int i = 0; i < denominationCount; ++i) {
        if (m_count.quantities[size_t(i)] != 0)
            m_quantities[size_t(i)]->setText(QString::number(m_count.quantities[size_t(i)]));
    }
    // Zero cheques also leave the edit blank.
    if (!m_count.cheques.isZero())
        CurrencyEdtCheques->setValue(m_count.cheques);
    EdtMotivo->setText(m_count.reason);
    // Run once even when no edit changed above, for example for a starting count with no
    // quantities, so that the figures and the reason's enabled state match the starting count.
    updateControls();
    // previewKey sees each key before the focused widget does, so it can take Up and Down on the
    // count lines.
    installKeyRules(this, {.enterMovesFocus = true,
                           .paintFocusedEdit = true,
                           .keyPreview = [this](QWidget* receiver, QKeyEvent* key) {
                               return previewKey(receiver, key);
                           }});
    centerOnScreen(this);
    m_quantities[0]->setFocus();
}

void TfrmConferenciaCaixa::createLayout()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(u"Cédulas e moedas"_s, this), 0, 0);
    grid->addWidget(new QLabel(u"Quantidade"_s, this), 0, 1);
    auto* valueCaption = new QLabel(u"Valor"_s, this);
    valueCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(valueCaption, 0, 2);
    // Made line by line: the tab order and the Enter chain follow.
    for (int i = 0; i < denominationCount; ++i) {
        const Denomination& d = denominations()[size_t(i)];
        QLineEdit* quantity = createDigitsEdit(this, u"EdtQtd"_s + d.suffix, d.label, 6);
        quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A fixed width of seven zeros plus 12 pixels keeps every quantity edit the same size, so
        // the column lines up.
        quantity->setFixedWidth(quantity->fontMetrics().horizontalAdvance(u"0000000"_s) + 12);
        m_quantities[size_t(i)] = quantity;
        m_amounts[size_t(i)] = figureLabel(this, u"LblVr"_s + d.suffix);
        grid->addWidget(createCaption(this, d.label, quantity), i + 1, 0);
        grid->addWidget(quantity, i + 1, 1);
        grid->addWidget(m_amounts[size_t(i)], i + 1, 2);
        // Every keystroke in a quantity recomputes all the figures through updateControls.
        connect(quantity, &QLineEdit::textChanged, this,
                guarded(this, &TfrmConferenciaCaixa::updateControls));
    }
    CurrencyEdtCheques = createCurrencyEdit(this, u"CurrencyEdtCheques"_s, u"Total dos cheques"_s);
    CurrencyEdtCheques->setAcceptsNegative(false); // cheques in the drawer add to it
    grid->addWidget(createCaption(this, u"C&heques (total):"_s, CurrencyEdtCheques), denominationCount + 1,
                    0);
    // The cheques edit spans the quantity and value columns, since it has no separate amount
    // label.
    grid->addWidget(CurrencyEdtCheques, denominationCount + 1, 1, 1, 2);
    connect(CurrencyEdtCheques, &QLineEdit::textChanged, this,
            guarded(this, &TfrmConferenciaCaixa::updateControls));

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* figures = new QGridLayout;
    LblContado = figureLabel(this, u"LblContado"_s);
    LblEsperado = figureLabel(this, u"LblEsperado"_s);
    LblDiferenca = figureLabel(this, u"LblDiferenca"_s);
    QFont bold = LblDiferenca->font();
    bold.setBold(true);
    LblDiferenca->setFont(bold);
    figures->addWidget(new QLabel(u"Total contado:"_s, this), 0, 0);
    figures->addWidget(LblContado, 0, 1);
    figures->addWidget(new QLabel(u"Esperado:"_s, this), 1, 0);
    figures->addWidget(LblEsperado, 1, 1);
    auto* differenceCaption = new QLabel(u"Diferença:"_s, this);
    differenceCaption->setFont(bold);
    figures->addWidget(differenceCaption, 2, 0);
    figures->addWidget(LblDiferenca, 2, 1);

    EdtMotivo = createEdit(this, u"EdtMotivo"_s, u"Por que o contado difere do esperado"_s, 200);
    auto* reason = new QVBoxLayout;
    reason->setSpacing(2);
    reason->addWidget(createCaption(this, u"&Motivo da diferença:"_s, EdtMotivo));
    reason->addWidget(EdtMotivo);

    QHBoxLayout* buttons = confirmCancelRow(this, BtnConfirmar, BtnCancelar, u"Fechar o lote com esta contagem"_s,
                                            u"Não fechar o lote"_s);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            guarded(this, &TfrmConferenciaCaixa::BtnConfirmarClick));

    auto* layout = new QVBoxLayout(this);
    // SetFixedSize gives the window the layout's own size and prevents resizing.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(grid);
    layout->addWidget(rule);
    layout->addLayout(figures);
    layout->addLayout(reason);
    layout->addLayout(buttons);
}

// Up and Down move between the lines of the count, as a cashier counting a pile expects.
bool TfrmConferenciaCaixa::previewKey(QWidget* receiver, QKeyEvent* key)
{
    // Only plain Up or Down presses are handled; any other key, or Up or Down with a modifier,
    // returns false and reaches the receiver unchanged.
    if (key->type() != QEvent::KeyPress || key->modifiers() != Qt::NoModifier ||
        (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
        return false;
    // The lines in screen order: each quantity edit, then the cheques edit last.
    QList<QWidget*> lines(m_quantities.begin(), m_quantities.end());
    lines << CurrencyEdtCheques;
    const qsizetype at = lines.indexOf(receiver);
    // Outside the count lines, for example in the reason edit, Up and Down behave as usual.
    if (at < 0)
        return false;
    const qsizetype next = key->key() == Qt::Key_Up ? at - 1 : at + 1;
    // At either end the key is still consumed but focus stays: Up on the first quantity or Down on
    // the cheques does nothing.
    if (next >= 0 && next < lines.size())
        lines[next]->setFocus(Qt::TabFocusReason);
    return true;
}

DrawerCount TfrmConferenciaCaixa::count() const
{
    // Starting from m_count keeps the expected amount and any supervisor; only the quantities,
    // cheques and reason come from the edits.
    DrawerCount count = m_count;
    for (int i = 0; i < denominationCount; ++i)
        count.quantities[size_t(i)] = m_quantities[size_t(i)]->text().toLongLong();
    count.cheques = CurrencyEdtCheques->value();
    // A reason explains a difference; a balanced count keeps none.
    count.reason = count.balanced() ? QString() : EdtMotivo->text().trimmed();
    return count;
}

void TfrmConferenciaCaixa::updateControls()
{
    const DrawerCount now = count();
    for (int i = 0; i < denominationCount; ++i)
        m_amounts[size_t(i)]->setText(formatGrouped(now.amountOf(i)));
    LblContado->setText(formatGrouped(now.counted()));
    LblEsperado->setText(formatGrouped(now.expected));
    LblDiferenca->setText(formatGrouped(now.difference()));
    // Green when the count balances, red otherwise.
    setTextColour(LblDiferenca, now.balanced() ? balancedColour : unbalancedColour);
    // When the count balances, the reason edit is disabled but keeps its text; count() drops that
    // text while the count balances.
    EdtMotivo->setEnabled(!now.balanced());
}

void TfrmConferenciaCaixa::BtnConfirmarClick()
{
    // Checked in this order: total within the limit, then a reason, then a supervisor, so a
    // supervisor is only asked to approve a count that passes the first two checks.
    if (!count().withinLimit()) {
        showMessage(this,
                    u"O total contado passa do limite de "_s + formatGrouped(Money::limit()) +
                        u".\rConfira as quantidades e o total dos cheques."_s,
                    MsgIcon::Error);
        CurrencyEdtCheques->setFocus();
        return;
    }
    if (count().needsReason()) {
        showMessage(this, u"Informe o motivo da diferença entre o contado e o esperado."_s, MsgIcon::Error);
        EdtMotivo->setFocus();
        return;
    }
    // Refused or given up, the count stays as typed and the batch open.
    m_count.supervisor.clear();
    // The count is read again after the supervisor was cleared, so needsSupervisor and the figures
    // reflect what is typed now.
    if (const DrawerCount now = count(); now.needsSupervisor()) {
        const std::optional<QString> supervisor =
            TfrmAutorizacaoSupervisor::ask(*now.difference(), *now.supervisorLimit, this);
        if (!supervisor)
            return;
        // Stored in m_count, so count(), which copies m_count, hands the approving name to ask's
        // caller.
        m_count.supervisor = *supervisor;
    }
    accept();
}

std::optional<DrawerCount> TfrmConferenciaCaixa::ask(const DrawerCount& expected, QWidget* parent)
{
    TfrmConferenciaCaixa window(expected, parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read from the edits after exec, while the window still exists, so the result is exactly the
    // count that was confirmed.
    return window.count();
}

} // namespace orv::closing
