/*
 * Shows the entry screen's shortcut keys in a read-only list. lines() starts from a fixed list of
 * 25 strings, with empty strings kept as spacing, and either fills the placeholder at index 4 with
 * the F7 line or removes it. The dialog lists that result and sizes itself from the items' size
 * hints so no scrolling is needed.
 */
#include "app/UTeclasAtalho.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// Line 4 is a placeholder for the automatic accumulation key, which only the client-variant screen has.
constexpr int automaticAccumulationLine = 4;

QStringList allLines()
{
    return {
        QString(),
        QStringLiteral("F1 - Mostra teclas de atalho"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("F8   - Lança receitas diversas"),
        QStringLiteral("F9   - Inicia/finaliza acúmulo"),
        QStringLiteral("F11 - Resumo de caixa em tela/impressora"),
        QStringLiteral("F12 - Registra valores pagos discriminados (Cheque/Dinheiro)"),
        QStringLiteral("F6   - Pagamento por PIX (QR Code para o contribuinte)"),
        QString(),
        QString(),
        QStringLiteral("ALT + F3   - Reabre o lote fechado"),
        QStringLiteral("ALT + F9   - Autentica documento"),
        QStringLiteral("ALT + F10 - Sai do lote atual"),
        QStringLiteral("ALT + F11 - Lista lançamentos de determinada receita"),
        QStringLiteral("ALT + F12 - Fecha o lote"),
        QString(),
        QString(),
        QStringLiteral("ESC       - Sai do modo de edição do registro"),
        QStringLiteral("INSERT - Insere novo registro"),
        QString(),
        QString(),
        QStringLiteral("CTRL + ALT + SHIFT + F10 - Consulta Lotes"),
        QStringLiteral("CTRL + ALT + SHIFT + D    - Mostra usuários ativos"),
    };
}

} // namespace

// With automaticBlocksKey false the placeholder is removed, so the list goes from 25 lines to 24
// and every later line moves up one; with true the count stays at 25.
QStringList TfrmTeclasAtalho::lines(bool automaticBlocksKey)
{
    QStringList result = allLines();
    if (automaticBlocksKey)
        result[automaticAccumulationLine] = QStringLiteral("F7 - Inicia/Finaliza Acúmulo Automático");
    else
        result.removeAt(automaticAccumulationLine);
    return result;
}

TfrmTeclasAtalho::TfrmTeclasAtalho(bool automaticBlocksKey, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTeclasAtalho"));
    setWindowTitle(QStringLiteral("ORV - Teclas de Atalho"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Items cannot be edited by double-click or typing.
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->addItems(lines(automaticBlocksKey));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ListBox1);

    // Every line visible without scrolling.
    int widest = 0;
    // The widest item's hint sets the dialog width, plus 48 for margins and frame.
    for (int i = 0; i < ListBox1->count(); ++i)
        widest = std::max(widest, ListBox1->sizeHintForIndex(ListBox1->model()->index(i, 0)).width());
    // The height assumes every row is as tall as row 0: with 24 rows of 18 pixels the list needs
    // 432, plus 24.
    resize(widest + 48, ListBox1->sizeHintForRow(0) * ListBox1->count() + 24);
}

} // namespace orv
