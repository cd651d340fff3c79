/*
 * Lists the receipts of one revenue within an open cash batch, identified by desk, operator and
 * date, with a count and sum for reversals and for standing receipts. The revenue code is typed or
 * picked through the revenue search dialog. Leaving the field runs a queued lookup of the revenue
 * name and then the same listing as Ok. Ok asks the OpenBatchSource callback for the batch and
 * does nothing unless that batch is complete. A lookup or listing that finds nothing shows an
 * error, clears the grid, name and totals, and refocuses the code field.
 */
#include "registers/UListaLancamentosReceita.h"

#include "common/Format.h"
#include "data/Database.h"
#include "registers/GridSize.h"
#include "registers/UBuscaReceita.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orv {

namespace {

// This list paints its even rows light yellow rather than the grids' usual light blue.
class ReceiptRowsModel : public RowsTableModel
{
public:
    using RowsTableModel::RowsTableModel;

    // Row parity decides the background: an odd index (index 1 is the second row shown) gets the
    // yellow, and an even one returns an empty QVariant so the view's default shows. Every other
    // role goes to the base model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole)
            return index.row() % 2 == 1 ? QVariant(QColor(254, 255, 225)) : QVariant();
        return RowsTableModel::data(index, role);
    }
};

// Shared FROM/WHERE tail for the three listing queries. Each caller appends its own AND clause or
// ORDER BY directly after it, so the trailing space must stay.
const QString batchCondition = QStringLiteral("FROM caixa_lancamentos WHERE cla_caixa = :p_caixa "
                                              "AND cla_operador = :p_operador AND \n"
                                              "cla_data = :p_data AND cla_receita = :p_receita ");

// Revenue codes are integers: nine digits always fit.
constexpr int codeDigits = 9;

} // namespace

// A row with a null reversal code keeps the default colour. A row that has one is blue for
// movement N or R and red for E or S; any other movement keeps the default.
QColor receiptColour(const Row& row)
{
    if (row.isNull(u"cla_estorno"))
        return {};
    const QString movement = row.toString(u"cla_movimento");
    if (movement == u"N" || movement == u"R")
        return QColor(Qt::blue);
    if (movement == u"E" || movement == u"S")
        return QColor(Qt::red);
    return {};
}

// The returned callable opens the revenue search modally. It yields the code and name passed to
// the dialog's destination callback, or nullopt when the dialog closes without calling it. It
// captures db by reference, so the Database must outlive the callable.
RevenueSearch chooseRevenue(Database& db)
{
    return [&db](QWidget* parent) {
        std::optional<ChosenRevenue> chosen;
        TfrmBuscaReceita dialog(db, parent);
        dialog.setDestination([&chosen](const QString& code, const QString& name) {
            chosen = ChosenRevenue{code, name};
        });
        dialog.exec();
        return chosen;
    };
}

TfrmListaLancamentosReceita::TfrmListaLancamentosReceita(Database& db, OpenBatchSource openBatch,
                                                         QWidget* parent)
    : QDialog(parent), m_db(db), m_openBatch(std::move(openBatch)), m_revenueSearch(chooseRevenue(db))
{
    setObjectName(QStringLiteral("frmListaLancamentosReceita"));
    setWindowTitle(QStringLiteral("ORV - Lista Lançamentos"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    installKeyRules(this);
    // The filter on the code field is what triggers the lookup when focus leaves it.
    CbEdtCodigo->installEventFilter(this);
    centerOnScreen(this);
}

void TfrmListaLancamentosReceita::createLayout()
{
    m_model =
        new ReceiptRowsModel({grid::integer(QStringLiteral("cla_sequencia"), QStringLiteral("Seq.")),
                              {QStringLiteral("cla_movimento"), QStringLiteral("Movto"), {}, Qt::AlignCenter},
                              grid::integer(QStringLiteral("cla_estorno"), QStringLiteral("Cod Estorno")),
                              grid::money(QStringLiteral("cla_valor"), QStringLiteral("Valor Lançado")),
                              grid::money(QStringLiteral("cla_vr_corr"), QStringLiteral("Correção")),
                              grid::money(QStringLiteral("cla_vr_multa"), QStringLiteral("Multa")),
                              grid::money(QStringLiteral("cla_vr_juros"), QStringLiteral("Juros")),
                              grid::money(QStringLiteral("cla_vr_total"), QStringLiteral("Total"))},
                             this);
    m_model->setRowForeground(receiptColour);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The eight widths follow m_model's column order.
    sizeGrid(DBGrid1, {5, 5, 6, 12, 10, 10, 10, 12}, 12);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(createCodeBar());
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(createTotalsBar());
    // The grid was made first; Tab still goes from Ok to the listing, then to Fechar.
    setTabOrder(BtnOk, DBGrid1);
    setTabOrder(DBGrid1, BtnFechar);
}

QLayout* TfrmListaLancamentosReceita::createCodeBar()
{
    CbEdtCodigo = createSearchEdit(this, QStringLiteral("CbEdtCodigo"));
    CbEdtCodigo->setMaxLength(codeDigits);
    // Sized for seven digits plus 40 pixels, although up to nine digits can be typed.
    CbEdtCodigo->setFixedWidth(CbEdtCodigo->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 40);
    acceptDigitsOnly(CbEdtCodigo);
    connect(CbEdtCodigo, &SearchEdit::buttonClicked, this,
            guarded(this, &TfrmListaLancamentosReceita::CbEdtCodigoButtonClick));
    QLabel* label = createCaption(this, QStringLiteral("Código"), CbEdtCodigo);

    LblNomeReceita = createLabel(this, QStringLiteral("LblNomeReceita"));
    LblNomeReceita->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LblNomeReceita->setMinimumWidth(LblNomeReceita->fontMetrics().horizontalAdvance(u'M') * 25);
    LblNomeReceita->setFixedHeight(CbEdtCodigo->sizeHint().height());

    BtnOk = createButton(this, QStringLiteral("BtnOk"), QStringLiteral("Ok"));
    connect(BtnOk, &QPushButton::clicked, this, guarded(this, &TfrmListaLancamentosReceita::BtnOkClick));

    auto* bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(CbEdtCodigo);
    bar->addWidget(LblNomeReceita, 1);
    bar->addWidget(BtnOk);
    return bar;
}

QLayout* TfrmListaLancamentosReceita::createTotalsBar()
{
    // The sample strings give each total label the minimum width of its widest expected text, so
    // the bar does not shift as totals change.
    const QString count = QStringLiteral("00000");
    const QString amount = QStringLiteral("R$ 000.000,00");
    LblQtdEstorno = createTotalLabel(QStringLiteral("LblQtdEstorno"), count);
    LblVrEstorno = createTotalLabel(QStringLiteral("LblVrEstorno"), amount);
    LblQtdTotal = createTotalLabel(QStringLiteral("LblQtdTotal"), count);
    LblVrTotal = createTotalLabel(QStringLiteral("LblVrTotal"), amount);
    BtnFechar =
        createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("Fechar"), {}, ButtonEnter::Never);
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Estornos:"), this));
    bar->addWidget(LblQtdEstorno);
    bar->addWidget(LblVrEstorno);
    bar->addSpacing(24);
    bar->addWidget(new QLabel(QStringLiteral("Total:"), this));
    bar->addWidget(LblQtdTotal);
    bar->addWidget(LblVrTotal);
    bar->addStretch();
    bar->addWidget(BtnFechar);
    return bar;
}

QLabel* TfrmListaLancamentosReceita::createTotalLabel(const QString& name, const QString& widest)
{
    QLabel* label = createLabel(this, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest));
    return label;
}

// Leaving the code field looks the revenue up once the focus has settled, so its messages and the focus
// they put back never run inside the focus change itself. A box or a menu taking the focus is no leaving.
bool TfrmListaLancamentosReceita::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CbEdtCodigo && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing window activation (for example to a message box) or focus to a popup does not run
        // the lookup. Queuing makes CbEdtCodigoExit run after the focus change has finished.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, &TfrmListaLancamentosReceita::CbEdtCodigoExit,
                                      Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmListaLancamentosReceita::CbEdtCodigoButtonClick()
{
    // With no search callable set, the button leaves the field unchanged.
    if (!m_revenueSearch)
        return;
    // Only a chosen revenue changes the code and name; the listing is not rerun here.
    if (const std::optional<ChosenRevenue> chosen = m_revenueSearch(this)) {
        CbEdtCodigo->setText(chosen->code);
        LblNomeReceita->setText(chosen->name);
    }
}

void TfrmListaLancamentosReceita::CbEdtCodigoExit()
{
    // The visibility check skips a queued call that arrives after the dialog has closed. An empty
    // code neither looks anything up nor complains.
    if (!isVisible() || CbEdtCodigo->text().isEmpty())
        return;
    const std::optional<Row> revenue =
        m_db.queryOne(QStringLiteral("SELECT cr_cod, cr_nome FROM caixa_receitas WHERE cr_cod = :p_codigo"),
                      {{"p_codigo", CbEdtCodigo->text().toInt()}});
    if (!revenue) {
        showMessage(this, QStringLiteral("Receita não cadastrada."), MsgIcon::Error);
        clearListing();
        CbEdtCodigo->setFocus();
        return;
    }
    LblNomeReceita->setText(revenue->toString(u"cr_nome"));
    // A found revenue is listed at once, as if Ok had been clicked.
    BtnOkClick();
}

void TfrmListaLancamentosReceita::BtnOkClick()
{
    if (CbEdtCodigo->text().isEmpty()) {
        showMessage(this, QStringLiteral("É necessário informar o código da receita."), MsgIcon::Error);
        CbEdtCodigo->setFocus();
        return;
    }
    // A missing callable counts as no batch. An absent or incomplete batch returns silently and
    // keeps the previous listing.
    const std::optional<BatchKey> batch = m_openBatch ? m_openBatch() : std::nullopt;
    if (!batch || !batch->isComplete())
        return;
    if (!listReceipts(*batch, CbEdtCodigo->text().toInt())) {
        showMessage(this, QStringLiteral("Nenhum lançamento encontrado."), MsgIcon::Error);
        clearListing();
        CbEdtCodigo->setFocus();
    }
}

// False when the batch holds no receipt of the revenue.
bool TfrmListaLancamentosReceita::listReceipts(const BatchKey& batch, int revenue)
{
    const Params params{{"p_caixa", batch.desk},
                        {"p_operador", batch.operatorCode},
                        {"p_data", batch.date},
                        {"p_receita", revenue}};
    // Reversal totals take movements E and S, whatever their cla_estorno.
    const std::optional<Row> reversals =
        m_db.queryOne(QStringLiteral("SELECT COUNT(*) AS Qtdade, SUM(cla_vr_total) AS Soma ") +
                          batchCondition + QStringLiteral("AND cla_movimento IN ('E','S')"),
                      params);
    LblQtdEstorno->setText(QString::number(reversals->toInt(u"Qtdade")));
    LblVrEstorno->setText(formatCurrency(reversals->toMoney(u"Soma")));

    // Standing totals take only N and R movements with a null cla_estorno; E and S rows appear
    // only in the reversal totals.
    const std::optional<Row> standing = m_db.queryOne(
        QStringLiteral("SELECT COUNT(*) AS Qtd , SUM(cla_vr_total) AS Soma01 ") + batchCondition +
            QStringLiteral("AND cla_movimento IN ('N','R') AND cla_estorno IS NULL"),
        params);
    LblQtdTotal->setText(QString::number(standing->toInt(u"Qtd")));
    LblVrTotal->setText(formatCurrency(standing->toMoney(u"Soma01")));

    // The grid shows every movement of the revenue in the batch, ordered by sequence. Its row
    // count alone decides the result, even though both totals were already written.
    m_model->setRows(m_db.query(QStringLiteral("SELECT cla_sequencia, cla_movimento, cla_estorno, cla_valor, "
                                               "cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_total \n") +
                                    batchCondition + QStringLiteral("ORDER BY cla_sequencia"),
                                params));
    return m_model->rowCount() > 0;
}

void TfrmListaLancamentosReceita::clearListing()
{
    // Clears the grid, the name and all four totals but keeps the typed code, so the user can
    // correct it.
    m_model->setRows({});
    LblNomeReceita->clear();
    for (QLabel* label : {LblQtdEstorno, LblVrEstorno, LblQtdTotal, LblVrTotal})
        label->clear();
}

} // namespace orv
