// PIX at the counter through both entry screens: the key, the taxpayer's window with its QR code, the
// question, and what is stored (the payment as kind "O" with its own row) or not.

#include "TestMoney.h"
#include "cashier/EntryScreenTesting.h"
#include "cashier/UPixPagamento.h"
#include "closing/UResumoCaixa.h"
#include "closing/summary/DrawerCountStore.h"
#include "pix/PixQr.h"
#include "pix/PixStore.h"
#include "pix/QrReading.h"

#include <QTabWidget>
#include <QTableView>

using namespace orv;
using namespace orv::test;
using namespace orv::pix;
using namespace Qt::StringLiterals;

namespace {

const PixSettings treasury{KeyKind::Cnpj, QStringLiteral("12345678000195"),
                           QStringLiteral("PREF MUN DE CORVELINA"), QStringLiteral("CORVELINA")};
const QString received = QStringLiteral("Pagamento PIX recebido?");

// The standard screen on batch 001/002 of the fixed day, the treasury taking PIX (or not).
void openStandard(EntryScreen& screen, bool pix = true)
{
    if (pix)
        PixStore(screen.db()).saveSettings(treasury);
    screen.open();
    screen.openNewBatch();
}

// The client-variant screen of organization 3248 on the same batch.
void openVariant(EntryScreen& screen)
{
    PixStore(screen.db()).saveSettings(treasury);
    screen.session().orgCode = QStringLiteral("3248");
    screen.openVariant();
    screen.openNewBatch();
}

// A receipt scanned and recorded (authenticated, no further copy); the standard screen leaves Extra3, the
// client-variant one Juros.
void recordOn(EntryScreen& screen, qint64 cents, const QString& org = QStringLiteral("9999"))
{
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.key(Qt::Key_Insert);
    screen.type(Collection().org(org).value(cents).due(QStringLiteral("20261210")).code());
    const QString last =
        org == u"9999" ? QStringLiteral("CurrencyEdtExtra3") : QStringLiteral("CurrencyEdtJuros");
    while (screen.focused() && screen.focusedName() != last)
        screen.enter();
    screen.enter();
}

// F6 with "Pagamento PIX recebido?" answered.
void payByPix(EntryScreen& screen, bool yes)
{
    screen.boxes().clear();
    screen.boxes().queueAnswer(yes ? MsgButton::Yes : MsgButton::No);
    screen.key(Qt::Key_F6);
    QCOMPARE(screen.boxes().texts(), QStringList{received});
    QCOMPARE(screen.boxes().boxes().first().defaultButton, MsgButton::No);
}

// What the grid's "Pagto" column says of each receipt, in the grid's order.
QStringList paymentColumn(EntryScreen& screen)
{
    const QAbstractItemModel* grid = screen.get<QTableView>("DBGrid1")->model();
    int column = 0;
    while (column < grid->columnCount() && grid->headerData(column, Qt::Horizontal).toString() != u"Pagto")
        ++column;
    QStringList kinds;
    for (int row = 0; row < grid->rowCount(); ++row)
        kinds << grid->index(row, column).data().toString().trimmed();
    return kinds;
}

// The receipt of the grid's first row shown on the entry page.
void showFirstReceipt(EntryScreen& screen)
{
    screen.get<QTabWidget>("PageControl")->setCurrentIndex(1);
    auto* grid = screen.get<QTableView>("DBGrid1");
    grid->setCurrentIndex(grid->model()->index(0, 0));
    screen.click("DBGrid1");
    screen.enter();
}

int pixRows(EntryScreen& screen)
{
    return screen.count(QStringLiteral("select count(*) from caixa_pix"));
}

cashier::TfrmPixPagamento* taxpayerWindow(EntryScreen& screen)
{
    return screen.window()->findChild<cashier::TfrmPixPagamento*>(QStringLiteral("frmPixPagamento"));
}

} // namespace

class TstLancamentosPix : public QObject
{
    Q_OBJECT

private slots:
    void receiptPaidByPix();
    void declinedPixStoresNothing();
    void withoutSettingsNoPix();
    void accumulationPaidByPix();
    void variantReceiptPaidByPix();
    void variantBlockPaidByPix();
    void closingKeepsPixApartFromCash();
    void summaryWithoutPix();
    void outflowIsNoCharge();
    void taxpayersWindowKeepsClearOf_data();
    void taxpayersWindowKeepsClearOf();
};

// "Sim": the receipt paid in another form for its total, no change, and the payment's own row; the taxpayer
// saw the amount, the receiver and the identifier, and a QR code that reads back as the same payment.
void TstLancamentosPix::receiptPaidByPix()
{
    EntryScreen screen;
    openStandard(screen);
    recordOn(screen, 12345);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    QVERIFY(screen.get<QLabel>("LblTeclaPix")->isVisible());
    QVERIFY(screen.get<QLabel>("LblTeclaPix")->isEnabled());

    payByPix(screen, true);

    const auto row = screen.receipt(1);
    QCOMPARE(row->toString(u"cla_pagto"), QStringLiteral("O"));
    QCOMPARE(row->toMoney(u"cla_vr_pago"), money("123.45"));
    QCOMPARE(row->toMoney(u"cla_vr_troco"), Money());
    const std::optional<PixReceived> pix = PixStore(screen.db()).received({1, 2, QDate(2026, 12, 1)}, 1);
    QVERIFY(pix);
    QCOMPARE(pix->txid, QStringLiteral("C01O02D261201S0001"));
    QCOMPARE(pix->amount, money("123.45"));
    QCOMPARE(pix->received, QDateTime(QDate(2026, 12, 1), QTime(10, 30, 15)));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(!screen.get<QLabel>("LblTeclaPix")->isEnabled());

    cashier::TfrmPixPagamento* window = taxpayerWindow(screen);
    QVERIFY(window);
    QVERIFY(!window->isVisible()); // gone once answered
    // On the station's one screen it stood beside the payment panel, its code at the size that scans.
    const auto* payment = screen.get<QWidget>("PanelValorPago")->parentWidget();
    const QRect paymentShown(payment->mapToGlobal(QPoint(0, 0)), payment->size());
    QVERIFY2(!window->geometry().intersects(paymentShown),
             qPrintable(
                 u"%1 over %2"_s.arg(QDebug::toString(window->geometry()), QDebug::toString(paymentShown))));
    QVERIFY2(window->screen()->availableGeometry().contains(window->geometry()),
             qPrintable(u"%1 off %2"_s.arg(QDebug::toString(window->geometry()),
                                           QDebug::toString(window->screen()->availableGeometry()))));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("ImgQrCode"))->size(), QSize(QrSide, QrSide));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("LblPixValor"))->text(), QStringLiteral("R$ 123,45"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("LblPixBeneficiario"))->text(), treasury.name);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("LblPixIdentificador"))->text(),
             QStringLiteral("Identificador: C01O02D261201S0001"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("ImgQrCode"))->pixmap().size(),
             window->qrShown().size());
    QCOMPARE(readQr(window->qrShown()).value_or(QByteArray()),
             counterCharge(treasury, {1, 2, QDate(2026, 12, 1)}, 1, money("123.45")).payload);
}

// "Não": nothing stored, the payment still open where it was; it can then be paid in cash as before.
void TstLancamentosPix::declinedPixStoresNothing()
{
    EntryScreen screen;
    openStandard(screen);
    recordOn(screen, 5000);
    payByPix(screen, false);
    QCOMPARE(pixRows(screen), 0);
    QVERIFY(screen.receipt(1)->isNull(u"cla_vr_pago"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    QVERIFY(!taxpayerWindow(screen)->isVisible());

    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.type(QStringLiteral("50"));
    screen.enter();
    QCOMPARE(screen.receipt(1)->toString(u"cla_pagto"), QStringLiteral("D"));
    QCOMPARE(screen.receipt(1)->toMoney(u"cla_vr_pago"), money("50"));
    QCOMPARE(pixRows(screen), 0);
}

// Without the treasury's settings the key is not shown and does nothing.
void TstLancamentosPix::withoutSettingsNoPix()
{
    EntryScreen screen;
    openStandard(screen, false);
    recordOn(screen, 5000);
    QVERIFY(!screen.get<QLabel>("LblTeclaPix")->isVisible());
    screen.boxes().clear();
    screen.key(Qt::Key_F6);
    QVERIFY(screen.boxes().texts().isEmpty());
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    QVERIFY(!taxpayerWindow(screen));
}

// The receipts of an accumulation paid at once by PIX: the whole total, on the last receipt.
void TstLancamentosPix::accumulationPaidByPix()
{
    EntryScreen screen;
    openStandard(screen);
    screen.key(Qt::Key_F9);
    recordOn(screen, 10000);
    recordOn(screen, 2345);
    screen.key(Qt::Key_F9);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    payByPix(screen, true);

    QCOMPARE(screen.receipt(2)->toString(u"cla_pagto"), QStringLiteral("O"));
    QCOMPARE(screen.receipt(2)->toMoney(u"cla_vr_pago"), money("123.45"));
    QCOMPARE(screen.receipt(2)->toString(u"cla_acumulo"), QStringLiteral("F"));
    const QList<PixReceived> rows = PixStore(screen.db()).receivedInBatch({1, 2, QDate(2026, 12, 1)});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().sequence, 2);
    QCOMPARE(rows.first().amount, money("123.45"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));

    // The block's first receipt keeps the kind it was recorded with, and is PIX's all the same: the grid and
    // "Pagto em" say so, and the drawer is expected to hold only the cash of the receipt paid after it.
    recordOn(screen, 700);
    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.type(QStringLiteral("12"));
    screen.enter();
    QCOMPARE(screen.receipt(1)->toString(u"cla_pagto"), QStringLiteral("D"));
    QCOMPARE(paymentColumn(screen), (QStringList{u"PIX"_s, u"PIX"_s, u"D"_s}));
    QCOMPARE(closing::DrawerCountStore(screen.db()).expected({1, 2, QDate(2026, 12, 1)}), money("7.00"));
    showFirstReceipt(screen);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QCOMPARE(screen.combo("CbBoxPagto")->currentText(), QStringLiteral("PIX"));
}

// The client-variant screen: no cash, no cheque, the paid amount the receipt's total, no change; the
// block's end slip says so.
void TstLancamentosPix::variantReceiptPaidByPix()
{
    EntryScreen screen;
    openVariant(screen);
    recordOn(screen, 5000, QStringLiteral("3248"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
    QVERIFY(screen.get<QLabel>("LblTeclaPix")->isEnabled());
    screen.clearPrinted();

    payByPix(screen, true);

    const auto row = screen.receipt(1);
    QCOMPARE(row->toString(u"cla_pagto"), QStringLiteral("O"));
    QCOMPARE(row->toMoney(u"cla_vr_pago"), money("50"));
    QCOMPARE(row->toMoney(u"cla_vr_dinheiro"), Money());
    QCOMPARE(row->toMoney(u"cla_vr_cheque"), Money());
    QCOMPARE(row->toMoney(u"cla_vr_troco"), Money());
    QCOMPARE(PixStore(screen.db()).received({1, 2, QDate(2026, 12, 1)}, 1)->amount, money("50"));
    QVERIFY(screen.printed().contains("    Valor Informado =              50,00\n"));
    QVERIFY(screen.printed().contains("           Dinheiro =               0,00\n"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
}

// A customer block ended with F9 and paid by PIX: the block's total on its last receipt.
void TstLancamentosPix::variantBlockPaidByPix()
{
    EntryScreen screen;
    openVariant(screen);
    screen.key(Qt::Key_Insert);
    screen.key(Qt::Key_F9);
    recordOn(screen, 5000, QStringLiteral("3248"));
    recordOn(screen, 3000, QStringLiteral("3248"));
    screen.key(Qt::Key_F9);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));

    // "Não" first: the block is still to be paid.
    payByPix(screen, false);
    QCOMPARE(pixRows(screen), 0);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));

    payByPix(screen, true);
    QCOMPARE(screen.receipt(2)->toString(u"cla_pagto"), QStringLiteral("O"));
    QCOMPARE(screen.receipt(2)->toMoney(u"cla_vr_pago"), money("80"));
    const QList<PixReceived> rows = PixStore(screen.db()).receivedInBatch({1, 2, QDate(2026, 12, 1)});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().sequence, 2);
    QCOMPARE(rows.first().txid, QStringLiteral("C01O02D261201S0002"));
    QCOMPARE(rows.first().amount, money("80"));
    // The block's end slip says how it was paid.
    QVERIFY2(screen.printed().contains("                PIX =              80,00\n"),
             screen.printed().constData());
    QCOMPARE(paymentColumn(screen), (QStringList{u"PIX"_s, u"PIX"_s}));
    QCOMPARE(closing::DrawerCountStore(screen.db()).expected({1, 2, QDate(2026, 12, 1)}), Money());
}

// The summary shows and prints what the batch took by PIX on a line of its own, and the drawer is expected
// to hold only the cash.
void TstLancamentosPix::closingKeepsPixApartFromCash()
{
    EntryScreen screen;
    openStandard(screen);
    const BatchKey batch{1, 2, QDate(2026, 12, 1)};
    recordOn(screen, 5000);
    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.type(QStringLiteral("50"));
    screen.enter();
    recordOn(screen, 12345);
    payByPix(screen, true);

    QCOMPARE(closing::DrawerCountStore(screen.db()).expected(batch), money("50"));

    {
        closing::TfrmResumoCaixa summary(screen.db(), screen.session(), screen.ports(), batch,
                                         QStringLiteral("JOSÉ CARLOS PEREIRA"), screen.window());
        summary.show();
        QVERIFY(summary.findChild<QLabel*>(QStringLiteral("LblVrPix"))->isVisible());
        QCOMPARE(summary.findChild<QLabel*>(QStringLiteral("LblQtdPix"))->text(), QStringLiteral("1"));
        QCOMPARE(summary.findChild<QLabel*>(QStringLiteral("LblVrPix"))->text(), QStringLiteral("123,45"));
    }

    screen.clearPrinted();
    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente FECHAR este lote?"
    screen.key(Qt::Key_F12, Qt::AltModifier);
    const QByteArray pixLine =
        "\033a0PIX (em conta) ->      1" + QByteArray("123,45").rightJustified(24) + "\r\n";
    QVERIFY2(screen.printed().contains("FECHAMENTO TOTAL DO CAIXA"), screen.printed().constData());
    QVERIFY2(screen.printed().contains(pixLine), screen.printed().constData());
}

// Without PIX nothing of it is shown or printed.
void TstLancamentosPix::summaryWithoutPix()
{
    EntryScreen screen;
    openStandard(screen, false);
    recordOn(screen, 5000);
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.type(QStringLiteral("50"));
    screen.enter();
    closing::TfrmResumoCaixa summary(screen.db(), screen.session(), screen.ports(),
                                     {1, 2, QDate(2026, 12, 1)}, QStringLiteral("JOSÉ CARLOS PEREIRA"),
                                     screen.window());
    summary.show();
    QVERIFY(!summary.findChild<QLabel*>(QStringLiteral("LblVrPix")));
    screen.clearPrinted();
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_F12, Qt::AltModifier);
    QVERIFY(screen.printed().contains("FECHAMENTO TOTAL DO CAIXA"));
    QVERIFY(!screen.printed().contains("PIX"));
}

// A receipt of an outflow revenue is money handed out: no code is shown and nothing is stored.
void TstLancamentosPix::outflowIsNoCharge()
{
    EntryScreen screen;
    openVariant(screen);
    screen.recordTyped(10, QStringLiteral("20"));
    QCOMPARE(screen.receipt(1)->toInt(u"cla_receita"), 10);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
    screen.boxes().clear();
    screen.key(Qt::Key_F6);
    QCOMPARE(screen.boxes().texts(), QStringList{QStringLiteral("Não há valor a receber por PIX.")});
    QCOMPARE(pixRows(screen), 0);
    QVERIFY(!taxpayerWindow(screen));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
}

void TstLancamentosPix::taxpayersWindowKeepsClearOf_data()
{
    QTest::addColumn<QRect>("keepClear");
    QTest::addColumn<QRect>("expected");
    // A screen of 1024 x 768 and a window of 400 x 560, 16 pixels of room for its frame.
    QTest::newRow("a panel at the right: beside it, on its left")
        << QRect(640, 100, 360, 400) << QRect(224, 19, 400, 560);
    QTest::newRow("a panel at the left: on its right")
        << QRect(20, 100, 360, 400) << QRect(396, 19, 400, 560);
    QTest::newRow("a panel across the top: below it") << QRect(0, 0, 1024, 150) << QRect(311, 166, 400, 560);
    QTest::newRow("a panel across the bottom: above it")
        << QRect(0, 600, 1024, 168) << QRect(311, 24, 400, 560);
    QTest::newRow("no room anywhere: where it covers least, on the screen")
        << QRect(300, 150, 424, 468) << QRect(0, 103, 400, 560);
}

void TstLancamentosPix::taxpayersWindowKeepsClearOf()
{
    QFETCH(QRect, keepClear);
    QFETCH(QRect, expected);
    const QRect area(0, 0, 1024, 768);
    const QRect placed = cashier::placedClearOf(area, keepClear, QSize(400, 560));
    QCOMPARE(placed, expected);
    QVERIFY(area.contains(placed));
}

ORV_REGISTER_TEST_MAIN(TstLancamentosPix)
#include "tst_lancamentospix.moc"
