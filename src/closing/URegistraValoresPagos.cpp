/*
 * Registers how a receipt was paid: lineCount lines, each with a kind, a cheque number, a bank and
 * an amount, stored as one caixa_pagtos row keyed by desk, operator, date and sequence. The
 * constructor builds the lines and sets their default kind from the organization. On the first
 * show the window looks for a stored row; if one of its amounts is not zero, the lines only show
 * it and Confirmar stays disabled. Confirmar checks that some amount is not zero and that the
 * total is within the limit, asks for confirmation, then inserts the row in one write scope, with
 * a journal entry when the journal is active, and keeps the total.
 */
#include "closing/URegistraValoresPagos.h"

#include "closing/ClosingWindowParts.h"
#include "data/Database.h"
#include "data/Journal.h"
#include "data/Organization.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::closing {

namespace {

// The kinds of payment in the order of the lists, and the letter each is stored as.
enum Kind
{
    // The values are the combo's indexes, so their order must match the items added in createLine
    // and the letters in kindLetters.
    Cheque,
    Dinheiro,
    Outros
};
// The letter at a kind's index is what is stored in cap_tipopagto, and indexOf maps it back: C for
// Cheque, D for Dinheiro, O for Outros.
const QString kindLetters = QStringLiteral("CDO");

constexpr int textLength = 19;

QLineEdit* widenedForCapitals(QLineEdit* edit)
{
    // Wide enough for the 19 capitals it takes, so a full number or bank name stays readable whole: the
    // edit's own margins (its size hint less the 17 "x" it is made for) plus the text.
    edit->setMinimumWidth(edit->sizeHint().width() - 17 * edit->fontMetrics().horizontalAdvance(u'x') +
                          edit->fontMetrics().horizontalAdvance(QString(textLength, u'N')));
    return edit;
}

// Parameter n of the insert (":p1" .. ":p28").
Param numbered(int n, const SqlValue& value)
{
    // For example, numbered(5, value) binds :p5.
    return {QByteArray("p" + QByteArray::number(n)).constData(), value};
}

} // namespace

TfrmRegistraValoresPagos::TfrmRegistraValoresPagos(Database& db, const QString& orgCode, BatchKey batch,
                                                   int sequence, QWidget* parent)
    : QDialog(parent), m_db(db), m_batch(batch), m_sequence(sequence)
{
    setObjectName(QStringLiteral("frmRegistraValoresPagos"));
    setWindowTitle(QStringLiteral("ORV - Registra Valores Pagos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    createLayout();
    // The organization decides the default kind and whether the kind may be changed at all.
    applyDefaults(Organization(orgCode).isClientVariant());
    installKeyRules(this, {.enterMovesFocus = true, .paintFocusedEdit = true});
    centerOnScreen(this);
}

void TfrmRegistraValoresPagos::createLayout()
{
    auto* grid = new QGridLayout;
    const QStringList titles{QStringLiteral("Tipo:"), QStringLiteral("Nº Cheque:"), QStringLiteral("Banco:"),
                             QStringLiteral("Valor:")};
    for (int column = 0; column < titles.size(); ++column)
        grid->addWidget(new QLabel(titles[column], this), 0, column);
    // Made row by row: the tab order follows.
    for (int number = 1; number <= lineCount; ++number)
        createLine(grid, number);

    QHBoxLayout* buttons = confirmCancelRow(this, BtnConfirmar, BtnCancelar);
    // Disabled until showStoredPayments has looked for a stored row, so nothing can be confirmed
    // before that check.
    BtnConfirmar->setEnabled(false);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            guarded(this, &TfrmRegistraValoresPagos::BtnConfirmarClick));

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

namespace {

std::optional<Row> storedRow(Database& db, const BatchKey& batch, int sequence)
{
    return db.queryOne(QStringLiteral("SELECT * FROM caixa_pagtos WHERE cap_caixa=:p_caixa AND "
                                      "cap_operador=:p_operador AND\n"
                                      "cap_data=:p_data AND cap_sequencia=:p_sequencia"),
                       {{"p_caixa", batch.desk},
                        {"p_operador", batch.operatorCode},
                        {"p_data", batch.date},
                        {"p_sequencia", sequence}});
}

} // namespace

void TfrmRegistraValoresPagos::createLine(QGridLayout* grid, int number)
{
    const QString suffix = QString::number(number);
    PaymentLine& line = m_lines[number - 1];
    line.kind = new QComboBox(this);
    line.kind->setObjectName(QStringLiteral("CbBxTipoPagto") + suffix);
    line.kind->addItems({QStringLiteral("Cheque"), QStringLiteral("Dinheiro"), QStringLiteral("Outros")});
    line.chequeNumber = widenedForCapitals(
        createUpperCaseEdit(this, QStringLiteral("EdtNroCheque") + suffix, {}, textLength));
    line.bank =
        widenedForCapitals(createUpperCaseEdit(this, QStringLiteral("EdtBanco") + suffix, {}, textLength));
    line.amount = createCurrencyEdit(this, QStringLiteral("CurrEdtValor") + suffix);
    // Changing a line's kind reapplies the number-and-bank rule to that same line.
    connect(line.kind, &QComboBox::currentIndexChanged, this,
            guarded(this, [this, &line] { applyKindRule(line); }));

    grid->addWidget(line.kind, number, 0);
    grid->addWidget(line.chequeNumber, number, 1);
    grid->addWidget(line.bank, number, 2);
    grid->addWidget(line.amount, number, 3);
}

// The base screen takes cash by default; the client-variant screens register cheques only.
void TfrmRegistraValoresPagos::applyDefaults(bool clientVariant)
{
    for (const PaymentLine& line : m_lines) {
        // Client-variant lines are fixed to Cheque with the combo disabled; the other lines start
        // at Dinheiro and may be changed.
        line.kind->setCurrentIndex(clientVariant ? Cheque : Dinheiro);
        line.kind->setEnabled(!clientVariant);
        // Called directly, because setCurrentIndex emits no change when the index is already the
        // one set.
        applyKindRule(line);
    }
}

// A cheque or another instrument has a number and a bank; cash has neither.
void TfrmRegistraValoresPagos::applyKindRule(const PaymentLine& line)
{
    // Only Dinheiro disables the number and bank; Cheque and Outros both take them. Switching a
    // line to Dinheiro discards any number or bank typed in it.
    const bool cash = line.kind->currentIndex() == Dinheiro;
    for (QLineEdit* edit : {line.chequeNumber, line.bank}) {
        if (cash)
            edit->clear();
        edit->setEnabled(!cash);
    }
}

void TfrmRegistraValoresPagos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The stored row is read once, on the first show, rather than in the constructor.
    if (m_shown)
        return;
    m_shown = true;
    showStoredPayments();
}

// A receipt is registered once: stored amounts are only shown, unless none of them counts.
void TfrmRegistraValoresPagos::showStoredPayments()
{
    const std::optional<Row> stored = storedRow(m_db, m_batch, m_sequence);
    // No stored row: a new registration, so Confirmar is enabled.
    if (!stored) {
        BtnConfirmar->setEnabled(true);
        return;
    }
    bool anyAmount = false;
    for (int n = 1; n <= lineCount; ++n) {
        const QString suffix = QString::number(n);
        const std::optional<Money> amount = stored->optMoney(QStringLiteral("cap_valorpago") + suffix);
        // A NULL amount marks an unused line, which keeps its defaults.
        if (!amount)
            continue;
        const PaymentLine& line = m_lines[n - 1];
        const qsizetype kind =
            kindLetters.indexOf(stored->toString(QStringLiteral("cap_tipopagto") + suffix));
        if (kind >= 0)
            line.kind->setCurrentIndex(int(kind));
        if (const QString number = stored->toString(QStringLiteral("cap_nrocheque") + suffix);
            !number.isEmpty())
            line.chequeNumber->setText(number);
        if (const QString bank = stored->toString(QStringLiteral("cap_banco") + suffix); !bank.isEmpty())
            line.bank->setText(bank);
        line.amount->setValue(*amount);
        // Only an amount that is not zero locks the window; a stored row whose amounts are all
        // zero leaves Confirmar enabled.
        anyAmount = anyAmount || !amount->isZero();
    }
    BtnConfirmar->setEnabled(!anyAmount);
    if (anyAmount) {
        // Run again after the texts are set, so a cash line shows no number or bank even when the
        // stored row holds them.
        for (const PaymentLine& line : m_lines)
            applyKindRule(line);
    }
}

void TfrmRegistraValoresPagos::BtnConfirmarClick()
{
    // Every line is zero, for example a window confirmed with nothing typed.
    const bool allZero = std::all_of(m_lines.begin(), m_lines.end(),
                                     [](const PaymentLine& line) { return line.amount->value().isZero(); });
    if (allZero) {
        showMessage(this,
                    QStringLiteral("Não há nenhum valor especificado. Digite algum valor diferente de 0,00."),
                    MsgIcon::Error);
        m_lines[0].amount->setFocus();
        return;
    }
    const std::optional<Money> total = linesTotal();
    // linesTotal gives no value when the sum cannot be held, which this message reports as passing
    // the limit.
    if (!total) {
        showMessage(this,
                    QStringLiteral("A soma dos valores passa do limite de ") + formatGrouped(Money::limit()) +
                        QStringLiteral(".\rConfira os valores digitados."),
                    MsgIcon::Error);
        m_lines[0].amount->setFocus();
        return;
    }
    // On No, nothing is written and focus goes back to the first line.
    if (!ask(this, QStringLiteral("Confirma inclusão?"))) {
        m_lines[0].kind->setFocus();
        return;
    }
    insertPayments();
    // Set only after insertPayments has returned.
    m_paidTotal = total;
    accept();
}

// One row for the receipt: a line without an amount is four NULLs, whatever else was filled in it.
void TfrmRegistraValoresPagos::insertPayments()
{
    Params params{numbered(1, qint64(m_batch.desk)), numbered(2, qint64(m_batch.operatorCode)),
                  numbered(3, m_batch.date), numbered(4, qint64(m_sequence))};
    for (int n = 1; n <= lineCount; ++n) {
        const PaymentLine& line = m_lines[n - 1];
        const Money amount = line.amount->value();
        const bool counts = !amount.isZero();
        // A line counts only with an amount that is not zero; its kind is stored as the letter at
        // the combo's index.
        params << numbered(4 * n + 1,
                           counts ? SqlValue(QString(kindLetters.at(line.kind->currentIndex()))) : SqlValue())
               << numbered(4 * n + 2, counts ? textOrNull(line.chequeNumber->text()) : SqlValue())
               << numbered(4 * n + 3, counts ? textOrNull(line.bank->text()) : SqlValue())
               << numbered(4 * n + 4, counts ? SqlValue::fromValue(amount) : SqlValue());
    }
    // The insert, the read-back and the journal entry share this scope; commit is the last step.
    WriteScope scope(m_db);
    m_db.exec(QStringLiteral(
                  "INSERT INTO caixa_pagtos VALUES (:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,\n"
                  ":p12,:p13,:p14,:p15,:p16,:p17,:p18,:p19,:p20,:p21,:p22,:p23,:p24,:p25,:p26,:p27,:p28)"),
              params);
    if (m_db.journal().active()) {
        // The row as the database keeps it (its columns' own scale), in the insert's transaction.
        const std::optional<Row> stored = storedRow(m_db, m_batch, m_sequence);
        // With no row to read back, the error is thrown before the commit.
        if (!stored)
            throw DatabaseError(QStringLiteral("Os valores pagos não foram gravados."),
                                QStringLiteral("select caixa_pagtos"));
        // The entry is chained to the batch and keyed by the batch and sequence, and carries the
        // journal's paid columns of the stored row.
        m_db.journal().append(journal::batchChain(m_batch), journal::kind::paidValues, {m_batch, m_sequence},
                              journal::Body().row(QStringLiteral("caixa_pagtos"), *stored, journal::paidColumns()));
    }
    scope.commit();
}

std::optional<Money> TfrmRegistraValoresPagos::linesTotal() const
{
    // Each line is added, zero lines included, since they add nothing; value() gives the total or
    // nothing when it cannot be held.
    MoneyTotal total;
    for (const PaymentLine& line : m_lines)
        total += line.amount->value();
    return total.value();
}

} // namespace orv::closing
