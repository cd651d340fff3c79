#include "cashier/ULancReceitasDiversas.h"

#include "data/Database.h"
#include "registers/UBuscaReceita.h"
#include "registers/UCadPadrao.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv::cashier {

namespace {

const QString notFoundMessage = u"Receita não encontrada."_s;

// The user moved on (Tab, Backtab, a click, a shortcut): not a message box or another window taking the
// focus for a while.
bool leftByUser(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const QFocusEvent entering(QEvent::FocusIn, static_cast<const QFocusEvent*>(event)->reason());
    return enteredByUser(&entering);
}

// A revenue code as the column holds it; nothing for digits too many for an integer.
std::optional<int> revenueCode(const QString& digits)
{
    bool fits = false;
    const int code = digits.toInt(&fits);
    return fits ? std::optional(code) : std::nullopt;
}

int textWidth(const QWidget* widget, const QString& widest)
{
    return widget->fontMetrics().horizontalAdvance(widest);
}

} // namespace

TfrmLancReceitasDiversas::TfrmLancReceitasDiversas(Database& db, Mode mode, const DiverseRevenues& stored,
                                                   QWidget* parent)
    : QDialog(parent), m_db(db), m_mode(mode)
{
    setObjectName(u"frmLancReceitasDiversas"_s);
    setWindowTitle(u"ORV - Receitas Diversas"_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    installKeyRules(this, {true, true});
    if (m_mode == Mode::View)
        fillStoredLines(stored);
    centerOnScreen(this);
}

const DiverseRevenues& TfrmLancReceitasDiversas::revenues() const
{
    return m_revenues;
}

void TfrmLancReceitasDiversas::createLayout()
{
    auto* grid = new QGridLayout;
    auto* revenueTitle = new QLabel(u"Receita:"_s, this);
    auto* valueTitle = new QLabel(u"Valor:"_s, this);
    makeBold(revenueTitle);
    makeBold(valueTitle);
    grid->addWidget(revenueTitle, 0, 0, 1, 2);
    grid->addWidget(valueTitle, 0, 2);
    for (int line = 0; line < lineCount; ++line)
        createLine(grid, line);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(createButtons());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Created code, name, amount line by line, so Tab goes from a code to its amount and on to the next line.
void TfrmLancReceitasDiversas::createLine(QGridLayout* grid, int line)
{
    const QString number = QString::number(line + 1);

    SearchEdit* code = CbEdtCodRec[line] = createSearchEdit(this, u"CbEdtCodRec"_s + number);
    code->setFixedWidth(textWidth(code, u"00000000"_s) + code->sizeHint().height());
    acceptDigitsOnly(code);
    code->installEventFilter(this);
    connect(code, &SearchEdit::buttonClicked, this,
            guarded(this, [this, line] { CbEdtCodRecButtonClick(line); }));

    QLabel* name = LblNomeRec[line] = createLabel(this, u"LblNomeRec"_s + number);
    name->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    makeBold(name);
    name->setMinimumWidth(textWidth(name, QString(25, u'N')) + 8); // cr_nome holds 25 characters
    name->setFixedHeight(code->sizeHint().height());

    CurrencyEdit* value = CurrEdtVal[line] = createCurrencyEdit(this, u"CurrEdtVal"_s + number);
    value->setFixedWidth(textWidth(value, u"-000.000.000,00"_s) + 12);

    grid->addWidget(code, line + 1, 0);
    grid->addWidget(name, line + 1, 1);
    grid->addWidget(value, line + 1, 2);
}

QLayout* TfrmLancReceitasDiversas::createButtons()
{
    BtnConfirmar =
        createButton(this, u"BtnConfirmar"_s, u"<< &Confirmar"_s, u"Confirmar inclusão das receitas"_s);
    BtnCancelar = createButton(this, u"BtnCancelar"_s, u"C&ancelar"_s, u"Fechar janela"_s);
    BtnConfirmar->installEventFilter(this);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            guarded(this, &TfrmLancReceitasDiversas::BtnConfirmarClick));
    connect(BtnCancelar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(BtnConfirmar);
    bar->addWidget(BtnCancelar);
    return bar;
}

// View mode: the stored pairs whose code is set, every control but Cancelar disabled.
void TfrmLancReceitasDiversas::fillStoredLines(const DiverseRevenues& stored)
{
    for (int line = 0; line < lineCount; ++line) {
        if (stored[line].code > 0) {
            CbEdtCodRec[line]->setText(QString::number(stored[line].code));
            CurrEdtVal[line]->setValue(stored[line].value);
        }
        for (QWidget* field :
             {static_cast<QWidget*>(CbEdtCodRec[line]), static_cast<QWidget*>(CurrEdtVal[line])}) {
            field->setEnabled(false);
            keepReadableWhenDisabled(field);
        }
    }
    BtnConfirmar->setEnabled(false);
}

void TfrmLancReceitasDiversas::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    nameFilledLines();
    (m_mode == Mode::Edit ? static_cast<QWidget*>(CbEdtCodRec[0]) : BtnCancelar)->setFocus();
}

void TfrmLancReceitasDiversas::nameFilledLines()
{
    QHash<int, QString> names;
    m_db.forEach(u"SELECT cr_cod, cr_nome FROM caixa_receitas"_s, {},
                 [&names](const Row& row) { names.insert(row.toInt(u"cr_cod"), row.toString(u"cr_nome")); });
    for (int line = 0; line < lineCount; ++line) {
        if (const std::optional<int> code = revenueCode(CbEdtCodRec[line]->text()))
            LblNomeRec[line]->setText(names.value(*code));
    }
}

bool TfrmLancReceitasDiversas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BtnConfirmar && event->type() == QEvent::MouseButtonPress && m_dropConfirmarPress) {
        m_dropConfirmarPress = false;
        return true;
    }
    if (leftByUser(event)) {
        for (int line = 0; line < lineCount; ++line) {
            if (watched == CbEdtCodRec[line])
                CbEdtCodRecExit(line, static_cast<QFocusEvent*>(event)->reason());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLancReceitasDiversas::CbEdtCodRecButtonClick(int line)
{
    TfrmBuscaReceita dialog(m_db, this);
    dialog.setDestination([this, line](const QString& code, const QString& name) {
        CbEdtCodRec[line]->setText(code);
        LblNomeRec[line]->setText(name);
    });
    dialog.exec();
}

// Runs while the focus moves on: the focus widget is already the control the user went to.
void TfrmLancReceitasDiversas::CbEdtCodRecExit(int line, Qt::FocusReason reason)
{
    QWidget* next = QApplication::focusWidget();
    // Cancelar closes the window: a code about to be thrown away needs no look-up, and a refusal would
    // keep the user from leaving.
    if (next == BtnCancelar || lookUpRevenue(line))
        return;
    m_dropConfirmarPress = next == BtnConfirmar && reason == Qt::MouseFocusReason;
}

// False when the code was refused (reported, focus back on the code).
bool TfrmLancReceitasDiversas::lookUpRevenue(int line)
{
    const QString typed = CbEdtCodRec[line]->text();
    if (typed.isEmpty()) {
        LblNomeRec[line]->clear();
        return true;
    }
    const std::optional<int> code = revenueCode(typed);
    const std::optional<Row> revenue =
        code ? m_db.queryOne(u"select cr_nome from caixa_receitas where cr_cod = :p1"_s, {{"p1", *code}})
             : std::nullopt;
    if (!revenue) {
        refuseCode(line);
        return false;
    }
    LblNomeRec[line]->setText(revenue->toString(u"cr_nome"));
    return true;
}

void TfrmLancReceitasDiversas::refuseCode(int line)
{
    showMessage(this, notFoundMessage, MsgIcon::Error);
    LblNomeRec[line]->clear();
    CbEdtCodRec[line]->setFocus();
}

// Codes are taken as typed, looked up or not; only a code no integer can hold is refused, since it could
// only be stored as some other number.
void TfrmLancReceitasDiversas::BtnConfirmarClick()
{
    if (m_mode != Mode::Edit)
        return;
    DiverseRevenues chosen{};
    for (int line = 0; line < lineCount; ++line) {
        const QString typed = CbEdtCodRec[line]->text();
        if (typed.isEmpty())
            continue;
        const std::optional<int> code = revenueCode(typed);
        if (!code) {
            refuseCode(line);
            return;
        }
        if (*code != 0)
            chosen[line] = {*code, CurrEdtVal[line]->value()};
    }
    m_revenues = chosen;
    accept();
}

} // namespace orv::cashier
