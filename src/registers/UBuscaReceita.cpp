/*
 * Describes the revenue search and adds an incremental search box above the grid. Each key typed
 * in the box restarts a single-shot timer; when it fires, moveToTyped walks the grid for the first
 * description beginning with the typed text, moves there and, only after a key that added text,
 * puts the rest of that description in the box, selected. Enter in the box hands focus to the grid
 * instead of choosing a row.
 */
#include "registers/UBuscaReceita.h"

#include "registers/RegisterWindows.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

SearchDialogKind buscaReceita()
{
    return {QStringLiteral("frmBuscaReceita"),
            QStringLiteral("ORV - Busca [Receita]"),
            QStringLiteral("SELECT cr_cod, cr_nome, cr_sigla, cr_tipo FROM caixa_receitas"),
            QStringLiteral("cr_nome"),
            {grid::integer(QStringLiteral("CR_COD"), QStringLiteral("Código"), 5),
             grid::text(QStringLiteral("CR_NOME"), QStringLiteral("Descrição"), 25),
             grid::text(QStringLiteral("CR_SIGLA"), QStringLiteral("Sigla"), 5),
             grid::text(QStringLiteral("CR_TIPO"), QStringLiteral("Tipo"), 4)},
            QStringLiteral("Cadastrar Receita"),
            &openCadReceitas,
            QAbstractItemView::SelectRows,
            true};
}

// Index of CR_NOME, the second of the grid's columns, which moveToTyped compares against.
constexpr int descriptionColumn = 1;

} // namespace

TfrmBuscaReceita::TfrmBuscaReceita(Database& db, QWidget* parent) : SearchDialogOf(db, buscaReceita(), parent)
{
    createSearchBox();
}

void TfrmBuscaReceita::createSearchBox()
{
    wwIncrementalSearch1 = createUpperCaseEdit(this, QStringLiteral("wwIncrementalSearch1"));
    QLabel* label = createCaption(this, QStringLiteral("Descrição"), wwIncrementalSearch1);
    // The dialog filters the box's events so eventFilter can catch Enter there.
    wwIncrementalSearch1->installEventFilter(this);
    // textEdited fires only for the user's keys, not for the setText in moveToTyped, so writing
    // the completion does not start another search.
    connect(wwIncrementalSearch1, &QLineEdit::textEdited, this,
            guarded(this, &TfrmBuscaReceita::wwIncrementalSearch1Edited));

    m_searchDelay = new QTimer(this);
    m_searchDelay->setObjectName(QStringLiteral("searchDelay"));
    // A single-shot timer restarted by each key, so a quick burst of keys gives one search,
    // searchDelayMs after the last key.
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(searchDelayMs);
    connect(m_searchDelay, &QTimer::timeout, this, guarded(this, &TfrmBuscaReceita::moveToTyped));

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(wwIncrementalSearch1, 1);
    mainLayout()->insertLayout(0, row);
    // Tab goes from the box to the grid.
    setTabOrder(wwIncrementalSearch1, grid());
}

QWidget* TfrmBuscaReceita::firstControl() const
{
    return wwIncrementalSearch1;
}

bool TfrmBuscaReceita::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == wwIncrementalSearch1 && isEnterPress(event)) {
        grid()->setFocus();
        // Enter is consumed here, so it moves focus to the grid without choosing a row.
        return true;
    }
    return SearchDialog::eventFilter(watched, event);
}

void TfrmBuscaReceita::wwIncrementalSearch1Edited()
{
    const QString text = wwIncrementalSearch1->text();
    // The text grew only when a key added a character: with "A" typed and "GUA" completed and
    // selected, typing G replaces the selection, giving "AG", longer than "A", so a completion
    // follows; Backspace deletes the selection, giving "A", which is not longer, so none is added.
    m_complete = text.size() > m_typed.size();
    m_typed = text;
    m_searchDelay->start();
}

void TfrmBuscaReceita::moveToTyped()
{
    if (m_typed.isEmpty())
        return;
    // The rows are scanned in the grid's current order, which a title click may have changed, and
    // compared case-insensitively.
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QString description = model()->index(row, descriptionColumn).data().toString();
        if (!description.startsWith(m_typed, Qt::CaseInsensitive))
            continue;
        grid()->setCurrentIndex(model()->index(row, 0));
        grid()->scrollTo(grid()->currentIndex());
        if (m_complete && description.size() > m_typed.size()) {
            // The completion stays selected, so the next key replaces it.
            wwIncrementalSearch1->setText(m_typed + description.mid(m_typed.size()).toUpper());
            wwIncrementalSearch1->setSelection(int(m_typed.size()), int(description.size() - m_typed.size()));
        }
        return;
    }
}

} // namespace orv
