/*
 * Dialog that stores one value, factor and factor-kind letter in table indices for each of the
 * twelve months of a typed year. The constructor builds the controls and the layout, then fixes
 * the window to the size the layout asks for. The Cadastrar button checks the year field and
 * refuses a year that already has any row. Otherwise it inserts the twelve rows inside one write
 * scope, reports success and resets the form through BtnNovoClick. Each refusal shows an error box
 * and returns the focus to the year field.
 */
#include "registers/UCadIndicadoresEconomicosAnual.h"

#include "data/Database.h"
#include "registers/IndicesFields.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// This window lists the kinds the other way round from the register.
const QStringList kindItems{QStringLiteral("Multiplicador"), QStringLiteral("Divisor")};

} // namespace

// The flags leave out the minimize and maximize hints. setFixedSize at the end takes the size
// hint, so it has to run after createControls and createLayout have filled the dialog.
TfrmCadIndicadoresEconomicosAnual::TfrmCadIndicadoresEconomicosAnual(Database& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_db(db)
{
    setObjectName(QStringLiteral("frmCadIndicadoresEconomicosAnual"));
    setWindowTitle(QStringLiteral("ORV - Cadastro [Indicadores Econômicos] - Anual"));
    setModal(true);
    createControls();
    createLayout();
    installKeyRules(this);
    setFixedSize(sizeHint());
}

void TfrmCadIndicadoresEconomicosAnual::createControls()
{
    // The year, amount and kind fields come from the same helpers as the monthly register, so
    // input rules and stored letters match there.
    EdtExercicio = yearEdit(this);
    CurrencyEdtValor = indexAmountEdit(this, IndexAmount::Valor);
    CurrencyEdtFator = indexAmountEdit(this, IndexAmount::Fator);
    CbBoxTipoFator = factorKindCombo(this, QStringLiteral("CbBoxTipoFator"), kindItems);
    // Enter belongs to the fields.
    BtnCadastrar = createButton(this, QStringLiteral("BtnCadastrar"), QStringLiteral("Cadastrar"),
                                QStringLiteral("Cadastrar valores"), ButtonEnter::Never);
    BtnNovo = createButton(this, QStringLiteral("BtnNovo"), QStringLiteral("Novo"),
                           QStringLiteral("Novos valores"), ButtonEnter::Never);
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("Fechar"),
                             QStringLiteral("Fechar janela"), ButtonEnter::Never);
    // One minimum width keeps the three buttons equal however long their captions are.
    for (QPushButton* button : {BtnCadastrar, BtnNovo, BtnFechar})
        button->setMinimumWidth(90);
    connect(BtnCadastrar, &QPushButton::clicked, this,
            guarded(this, &TfrmCadIndicadoresEconomicosAnual::BtnCadastrarClick));
    connect(BtnNovo, &QPushButton::clicked, this,
            guarded(this, &TfrmCadIndicadoresEconomicosAnual::BtnNovoClick));
    // Fechar rejects the dialog, so the exec that opened it returns.
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
}

void TfrmCadIndicadoresEconomicosAnual::createLayout()
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("Exercício"), EdtExercicio);
    form->addRow(QStringLiteral("Valor"), CurrencyEdtValor);
    form->addRow(QStringLiteral("Fator"), CurrencyEdtFator);
    form->addRow(QStringLiteral("Tipo Fator"), CbBoxTipoFator);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnCadastrar);
    buttons->addWidget(BtnNovo);
    buttons->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(10);
    layout->addLayout(form);
    layout->addWidget(line);
    layout->addLayout(buttons);
}

// Centres before the base handler shows the window, then puts the focus on the year each time it
// opens.
void TfrmCadIndicadoresEconomicosAnual::showEvent(QShowEvent* event)
{
    centerOnScreen(this);
    QDialog::showEvent(event);
    EdtExercicio->setFocus();
}

// Returns void so a void handler can end with "return refuse(...)". Both refusals concern the
// year, so the focus goes back there.
void TfrmCadIndicadoresEconomicosAnual::refuse(const QString& text)
{
    showMessage(this, text, MsgIcon::Error);
    EdtExercicio->setFocus();
}

// Any row for the year counts, whatever its month. A year with a single month typed on the monthly
// register is refused as a whole.
bool TfrmCadIndicadoresEconomicosAnual::yearHasIndices(int year)
{
    return !m_db.query(QStringLiteral("SELECT * FROM indices WHERE ind_ano = :p_ano"), {{"p_ano", year}})
                .isEmpty();
}

// One group: a failure part-way leaves none of the year's months stored, so the year can simply be
// typed again instead of being refused as already registered.
void TfrmCadIndicadoresEconomicosAnual::insertYear(int year)
{
    // Read once before the loop, so all twelve rows get exactly the same value, factor and kind.
    const Money valor = CurrencyEdtValor->value();
    const Money fator = CurrencyEdtFator->value();
    const std::optional<QString> kind = factorKindLetter(CbBoxTipoFator);
    WriteScope scope(m_db);
    // Months 1 to 12, the same range the monthly register accepts.
    for (int month = 1; month <= 12; ++month) {
        m_db.exec(
            QStringLiteral("INSERT INTO indices VALUES(:p_mes, :p_ano, :p_valor, :p_fator, :p_fator_md)"),
            {{"p_mes", month},
             {"p_ano", year},
             {"p_valor", valor},
             {"p_fator", fator},
             {"p_fator_md", kind}});
    }
    scope.commit();
}

void TfrmCadIndicadoresEconomicosAnual::BtnCadastrarClick()
{
    // Checked before the conversion, since toInt on empty text gives 0 and year 0 would otherwise
    // be looked up.
    if (EdtExercicio->text().isEmpty())
        return refuse(QStringLiteral("É necessário informar o exercício."));
    // The text is kept as typed for the success message; only the number goes to the queries.
    const QString yearText = EdtExercicio->text();
    const int year = yearText.toInt();
    if (yearHasIndices(year))
        return refuse(QStringLiteral("Valores já cadastrados para o exercício informado."));
    // An exception from the inserts leaves this handler at once, so neither the success box nor
    // the reset happens.
    insertYear(year);
    showMessage(this,
                QStringLiteral("Indicadores Econômicos referente ao exercício de ") + yearText +
                    QStringLiteral(" cadastrado com sucesso!"),
                MsgIcon::Information);
    // The reset clears the year, so the same year cannot be submitted twice by a second click.
    BtnNovoClick();
}

void TfrmCadIndicadoresEconomicosAnual::BtnNovoClick()
{
    EdtExercicio->clear();
    CurrencyEdtValor->setValue(Money());
    CurrencyEdtFator->setValue(Money());
    // The kind goes back to the letter M, and the focus returns to the year for the next entry.
    selectFactorKind(CbBoxTipoFator, QStringLiteral("M"));
    EdtExercicio->setFocus();
}

} // namespace orv
