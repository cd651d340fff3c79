// The client-variant entry screen driven with keys: customer blocks, the split payment, the remembered desk
// and operator, and the closing of organization 3248, with the rows, printer bytes and log lines together.

#include "TestMoney.h"
#include "cashier/EntryScreenTesting.h"
#include "cashier/printer/Printouts.h"
#include "cashier/receipt/ReceiptStore.h"
#include "common/Format.h"
#include "common/U_Funcoes.h"
#include "data/Journal.h"
#include "ui/Edits.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

using namespace orv;
using namespace orv::test;

namespace {

const QByteArray esc0("\033a0");
const QDate day(2026, 12, 1);
const QString operatorName = QStringLiteral("JOSÉ CARLOS PEREIRA");

QByteArray line(const QByteArray& text)
{
    return esc0 + text + "\r\n";
}

// A collection slip of organization 3248 due after the batch day: revenue 2 (IPTU), no charges.
QString slip3248(qint64 cents)
{
    return Collection().org(QStringLiteral("3248")).value(cents).due(QStringLiteral("20261210")).code();
}

QByteArray blockStart(const QDate& date = day)
{
    return cashier::customerBlockStartSlip({QStringLiteral("PMC"), {1, 2, date}, operatorName, QTime(10, 30, 15)});
}

QByteArray amount(const char* text)
{
    return QByteArray(text).rightJustified(18);
}

// The payment's slip: the block's total and count, then what was handed over.
QByteArray blockEnd(const char* total, int count, const char* cash, const char* cheque, const char* paid,
                    const char* change)
{
    return esc0 + "*-- BL -Fim - TOTAL = " + amount(total) + " (" + QByteArray::number(count).rightJustified(3, '0') +
           ")\n" + esc0 + "           Dinheiro = " + amount(cash) + "\n" + esc0 + "             Cheque = " +
           amount(cheque) + "\n" + esc0 + "    Valor Informado = " + amount(paid) + "\n" + esc0 +
           "              Troco = " + amount(change) + "\n" + esc0 + QByteArray(48, '-') + "\n" + esc0 + "\n";
}

// The client-variant screen of `org` on the batch of desk 1, operator 2 and `date`, opened new.
void openTheBatch(EntryScreen& screen, const QString& org = QStringLiteral("3248"), const QDate& date = day)
{
    screen.session().orgCode = org;
    screen.openVariant();
    screen.openNewBatch(date);
}

// Insert, the slip scanned and Enter out of "Juros": the recording asks its questions.
void recordSlip(EntryScreen& screen, qint64 cents)
{
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No}); // authenticate; no third copy
    screen.key(Qt::Key_Insert);
    screen.type(slip3248(cents));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorLancado"));
    while (screen.focused() && screen.focusedName() != u"CurrencyEdtJuros")
        screen.enter();
    screen.enter();
}

// Cash and cheque typed from the cash field; "Valor Pago" reached and left: "Realizar novo lançamento?".
void pay(EntryScreen& screen, const QString& cash, const QString& cheque)
{
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
    screen.type(cash);
    screen.type(cheque);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrEdtVrPago"));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.enter();
}

// "count/value/mark" of the block columns of a receipt.
QString blockColumns(EntryScreen& screen, int sequence)
{
    const auto row = screen.receipt(sequence);
    return QStringLiteral("%1/%2/%3")
        .arg(row->toInt(u"cla_qtd_acm"))
        .arg(formatMoney(row->toMoney(u"cla_vr_acm"), MoneyFormat::Grouped), row->toString(u"cla_acumulo"));
}

QString blockBox(EntryScreen& screen)
{
    return screen.get<QGroupBox>("GroupBoxAcumulado")->title() + u' ' + screen.label("LblQtdAcumulado") + u' ' +
           screen.label("LblValorAcumulado");
}

// Receipts of the batch of desk 1, operator 2 and `day` stored beforehand, the batch open.
void storeReceipts(EntryScreen& screen, const QList<std::pair<int, const char*>>& revenuesAndValues)
{
    cashier::ReceiptStore store(screen.db());
    int sequence = 0;
    for (const auto& [revenue, value] : revenuesAndValues) {
        cashier::NewReceipt receipt;
        receipt.batch = {1, 2, day};
        receipt.sequence = ++sequence;
        receipt.revenue = revenue;
        receipt.operation = QStringLiteral("RG");
        receipt.movement = QStringLiteral("N");
        receipt.currency = QStringLiteral("R");
        receipt.values.launched = money(value);
        receipt.total = money(value);
        receipt.payment = QStringLiteral("D");
        receipt.accumMark = QStringLiteral("IF");
        receipt.company = QStringLiteral("3248");
        store.insert(receipt);
    }
    screen.db().exec(
        QStringLiteral("INSERT INTO caixa_lotes VALUES (1, 2, :p_data, '08:00:00', 'A', null, null, null)"),
        {{"p_data", day}});
}

} // namespace

class TstLancamentosKvl : public QObject
{
    Q_OBJECT

private slots:
    void automaticBlockFromOpeningToTheNextStart();
    void blockWithIncomeAndOutflow();
    void reversalInsideABlock();
    void receiptPaidOutsideABlock_data();
    void receiptPaidOutsideABlock();
    void rememberedDeskAndOperator_data();
    void rememberedDeskAndOperator();
    void closingOf3248_data();
    void closingOf3248();
    void paidValuesGoIntoTheCheque();
    void summaryOfTheOrganization_data();
    void summaryOfTheOrganization();
    void bankSlipKeepsItsOwnNumber_data();
    void bankSlipKeepsItsOwnNumber();
    void bankSlipStoredInTheGuideColumnsOnly();
    void shortcutListFollowsTheKeysThatAct_data();
    void shortcutListFollowsTheKeysThatAct();
};

// With "Acúmulo automático" ticked, a new batch starts a block; its receipts carry the running count and
// total; F9 ends it and the payment prints the end slip and the next block's start slip.
void TstLancamentosKvl::automaticBlockFromOpeningToTheNextStart()
{
    EntryScreen screen;
    openTheBatch(screen, QStringLiteral("3248"), QDate(2026, 11, 30));
    screen.click("ChkBxAcumuloAutomatico");
    screen.key(Qt::Key_Space);
    QVERIFY(screen.get<QCheckBox>("ChkBxAcumuloAutomatico")->isChecked());
    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja SAIR deste lote?"
    screen.key(Qt::Key_F10, Qt::AltModifier);
    screen.boxes().queueAnswer(MsgButton::Yes); // "Confirma a ABERTURA?"
    screen.clearPrinted();
    screen.openBatch(1, 2, day);

    QCOMPARE(screen.printed(),
             cashier::batchOpeningSlip({QStringLiteral("PMC"), {1, 2, day}, operatorName, QTime(10, 30, 15)}) +
                 blockStart());
    QCOMPARE(blockBox(screen), QStringLiteral("Acúmulo - Ativado 0 R$ 0,00"));

    recordSlip(screen, 5000);
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(!screen.get<QWidget>("CurrencyEdtValorDinheiro")->isEnabled());
    recordSlip(screen, 3000);
    QCOMPARE(blockColumns(screen, 1), QStringLiteral("1/50,00/I"));
    QCOMPARE(blockColumns(screen, 2), QStringLiteral("2/80,00/"));
    QCOMPARE(blockBox(screen), QStringLiteral("Acúmulo - Ativado 2 R$ 80,00"));

    screen.key(Qt::Key_F9);
    QCOMPARE(blockColumns(screen, 2), QStringLiteral("2/80,00/F"));
    screen.clearPrinted();
    pay(screen, QStringLiteral("100"), QStringLiteral("0"));

    const auto paid = screen.receipt(2);
    QCOMPARE(paid->toString(u"cla_pagto"), QStringLiteral("D"));
    QCOMPARE(paid->toMoney(u"cla_vr_dinheiro"), money("100"));
    QCOMPARE(paid->toMoney(u"cla_vr_troco"), money("20"));
    QCOMPARE(screen.printed(), blockEnd("80,00", 2, "100,00", "0,00", "100,00", "20,00") + blockStart());
    QCOMPARE(blockBox(screen), QStringLiteral("Acúmulo - Ativado 0 R$ 0,00"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    // Both receipts logged, each line led by the batch date.
    const QStringList log = screen.logText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(log.size(), 4);
    QVERIFY(log[0].startsWith(QStringLiteral("DATA       HORA      SEQ  CX OP REC")));
    QVERIFY(log[2].startsWith(QStringLiteral("01/12/2026 10:30:15 ")));
    QVERIFY(log[3].contains(QStringLiteral("KVL-01/12/2026-10:30-0002-01-N        30,00 IPTU")));

    // F9 on the block that started by itself, before it has a receipt: the block paid stays as stored, and
    // nothing is left to pay.
    screen.clearPrinted();
    screen.key(Qt::Key_F9);
    QCOMPARE(blockColumns(screen, 2), QStringLiteral("2/80,00/F"));
    QCOMPARE(screen.printed(), blockEnd("80,00", 0, "0,00", "0,00", "0,00", "0,00"));
    QVERIFY(!screen.get<QWidget>("CurrencyEdtValorDinheiro")->isEnabled());
    QCOMPARE(blockBox(screen), QStringLiteral("Acúmulo - Desativado 0 R$ 0,00"));
}

// An outflow takes from the block: 50,00 in and 20,00 out make 30,00, and the change is against 30,00.
void TstLancamentosKvl::blockWithIncomeAndOutflow()
{
    EntryScreen screen;
    openTheBatch(screen);
    screen.key(Qt::Key_Insert);
    screen.key(Qt::Key_F9);
    QCOMPARE(screen.printed(), blockStart());
    recordSlip(screen, 5000);
    screen.recordTyped(10, QStringLiteral("20"));
    QCOMPARE(screen.receipt(2)->toInt(u"cla_receita"), 10);
    QCOMPARE(blockColumns(screen, 2), QStringLiteral("2/30,00/"));

    screen.key(Qt::Key_F9);
    QCOMPARE(blockBox(screen), QStringLiteral("Acúmulo - Desativado 2 R$ 30,00"));
    screen.type(QStringLiteral("50"));
    screen.type(QStringLiteral("0"));
    QCOMPARE(screen.label("JvLblVrTroco"), QStringLiteral("20,00"));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.enter();
    QCOMPARE(screen.receipt(2)->toMoney(u"cla_vr_troco"), money("20"));
    QCOMPARE(blockColumns(screen, 2), QStringLiteral("2/30,00/F"));
    QCOMPARE(blockBox(screen), QStringLiteral("Acúmulo - Desativado 0 R$ 0,00"));
}

// Reversing an income receipt inside a block takes one receipt and its amount off the block; there is no
// payment step after a reversal.
void TstLancamentosKvl::reversalInsideABlock()
{
    EntryScreen screen;
    openTheBatch(screen);
    screen.key(Qt::Key_Insert);
    screen.key(Qt::Key_F9);
    recordSlip(screen, 5000);
    recordSlip(screen, 3000);
    screen.clearPrinted();

    // "Deseja realmente estornar este registro?" Sim, then no third copy.
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.key(Qt::Key_Insert);
    screen.click("CbboxMovimento");
    QTest::keyClick(screen.combo("CbboxMovimento"), Qt::Key_Down);
    screen.click("EdtSeqEstorno");
    screen.type(QStringLiteral("1"));

    const auto reversal = screen.receipt(3);
    QCOMPARE(reversal->toString(u"cla_movimento"), QStringLiteral("E"));
    QCOMPARE(reversal->toInt(u"cla_estorno"), 1);
    QCOMPARE(reversal->toString(u"cla_autenticacao"),
             QStringLiteral("KVL-01/12/2026-10:30-0003-01-E        50,00 IPTU"));
    QCOMPARE(blockBox(screen), QStringLiteral("Acúmulo - Ativado 1 R$ 30,00"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(!screen.get<QWidget>("CurrencyEdtValorDinheiro")->isEnabled());
    // Two copies, the third declined, the feed.
    QVERIFY(screen.printed().endsWith(esc0 + "\n"));

    // The block's last stored row, the reversal, carries its end.
    screen.key(Qt::Key_F9);
    QCOMPARE(blockColumns(screen, 3), QStringLiteral("1/30,00/F"));
}

void TstLancamentosKvl::receiptPaidOutsideABlock_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("cheque");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("endSlip");
    QTest::addColumn<QString>("authLine");
    const QString kvl = QStringLiteral("KVL-01/12/2026-10:30-0001-01-N        50,00 IPTU");
    QTest::newRow("cash and cheque") << "3248" << "30" << "20" << "D"
                                     << blockEnd("0,00", 0, "30,00", "20,00", "50,00", "0,00") << kvl;
    QTest::newRow("cheque only") << "3248" << "0" << "50" << "C"
                                 << blockEnd("0,00", 0, "0,00", "50,00", "50,00", "0,00") << kvl;
    QTest::newRow("cash with change, 0777") << "0777" << "100" << "0" << "D"
                                            << blockEnd("0,00", 0, "100,00", "0,00", "100,00", "50,00")
                                            << QStringLiteral("PMC -011226-10:30-0001-01-02-N        50,00 IPTU");
}

// A receipt outside any block: recorded on leaving "Juros", paid in cash and cheque, and the end slip
// printed with the total 0,00 and the count 000.
void TstLancamentosKvl::receiptPaidOutsideABlock()
{
    QFETCH(QString, org);
    QFETCH(QString, cash);
    QFETCH(QString, cheque);
    QFETCH(QString, kind);
    QFETCH(QByteArray, endSlip);
    QFETCH(QString, authLine);
    EntryScreen screen;
    if (org == u"0777")
        screen.db().exec(QStringLiteral("INSERT INTO tributos_receita VALUES ('0777', 1, 1, 2, '000000')"));
    openTheBatch(screen, org);
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.key(Qt::Key_Insert);
    screen.type(Collection().org(org).value(5000).due(QStringLiteral("20261210")).code());
    while (screen.focusedName() != u"CurrencyEdtJuros")
        screen.enter();
    screen.enter();

    const QByteArray copy = "\033a1" + authLine.toLatin1() + "\r\003" + esc0 + esc0 + authLine.toLatin1() +
                            "\r\003\r\n";
    QCOMPARE(screen.printed(), copy + copy + esc0 + "\n");
    QCOMPARE(screen.label("LblValorTotal"), QStringLiteral("50,00"));
    QCOMPARE(blockColumns(screen, 1), QStringLiteral("0/0,00/IF"));
    QCOMPARE(blockBox(screen), QStringLiteral("Acúmulo - Desativado 0 R$ 0,00"));
    screen.clearPrinted();
    pay(screen, cash, cheque);

    const auto row = screen.receipt(1);
    QCOMPARE(row->toString(u"cla_pagto"), kind);
    QCOMPARE(row->toMoney(u"cla_vr_dinheiro"), money(cash.toLatin1().constData()));
    QCOMPARE(row->toMoney(u"cla_vr_cheque"), money(cheque.toLatin1().constData()));
    QCOMPARE(row->toInt(u"cla_nro_cheque"), qint64(0));
    QCOMPARE(row->toString(u"cla_autenticacao"), authLine);
    QCOMPARE(screen.printed(), endSlip);
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(screen.logText().split(QStringLiteral("\r\n"))[2].startsWith(QStringLiteral("01/12/2026 ")));
}

void TstLancamentosKvl::rememberedDeskAndOperator_data()
{
    QTest::addColumn<QByteArray>("before"); // what the settings file holds before the first opening
    QTest::addColumn<bool>("folder");       // a folder stands where the file should be
    QTest::addColumn<bool>("remembered");
    QTest::newRow("no file yet") << QByteArray() << false << true;
    QTest::newRow("another desk kept") << QByteArray("[Orv-CX]\ncodcaixa=3\nnomecaixa=CAIXA 03 - ATENDIMENTO\n")
                                       << false << true;
    QTest::newRow("not a settings file") << QByteArray("\x01\x00\x02", 3) << false << false;
    QTest::newRow("a folder in its place") << QByteArray() << true << false;
}

// The desk and operator of the last batch come back with the next window; a file that cannot be read or
// written never stops the window and is never written over.
void TstLancamentosKvl::rememberedDeskAndOperator()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, folder);
    QFETCH(bool, remembered);
    EntryScreen screen;
    const QString path = QDir(screen.folder()).filePath(QStringLiteral("orv-cx.ini"));
    if (folder)
        QVERIFY(QDir(screen.folder()).mkdir(QStringLiteral("orv-cx.ini")));
    else if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    screen.session().orgCode = QStringLiteral("0392");
    screen.openVariant();
    if (before.contains("codcaixa=3")) {
        QCOMPARE(screen.field("CbEdtCaixa")->text(), QStringLiteral("3"));
        QCOMPARE(screen.label("LblNomeCaixa"), QStringLiteral("CAIXA 03 - ATENDIMENTO"));
    }
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.openBatch(1, 2, day);
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Aberto"));
    screen.closeWindow();

    screen.openVariant();
    QCOMPARE(screen.field("CbEdtCaixa")->text(), remembered ? QStringLiteral("1") : QString());
    QCOMPARE(screen.label("LblNomeCaixa"), remembered ? QStringLiteral("CAIXA 01 - TESOURARIA") : QString());
    QCOMPARE(screen.field("CbEdtOperador")->text(), remembered ? QStringLiteral("2") : QString());
    QCOMPARE(screen.label("LblNomeOperador"), remembered ? operatorName : QString());
    if (remembered) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("[Orv-CX]\ncodcaixa=1\nnomecaixa=CAIXA 01 - TESOURARIA\ncodoperador=2\n"
                                "nomeoperador=JOSÉ CARLOS PEREIRA\n"));
    } else if (folder) {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TstLancamentosKvl::closingOf3248_data()
{
    QTest::addColumn<QList<int>>("revenues"); // receipts of 12,50 each
    QTest::addColumn<bool>("closed");
    QTest::newRow("tariffs without the transfer") << QList<int>{1, 1} << false;
    QTest::newRow("tariffs and the transfer") << QList<int>{1, 1, 10} << true;
}

// Organization 3248 closes a batch only when its tariffs were handed over to the water authority; the
// summary is followed by the transfer receipt and its second copy.
void TstLancamentosKvl::closingOf3248()
{
    QFETCH(QList<int>, revenues);
    QFETCH(bool, closed);
    EntryScreen screen;
    QList<std::pair<int, const char*>> receipts;
    for (int revenue : revenues)
        receipts.append({revenue, revenue == 10 ? "25" : "12.5"});
    storeReceipts(screen, receipts);
    screen.session().orgCode = QStringLiteral("3248");
    screen.openVariant();
    screen.openBatch(1, 2, day); // resumed
    screen.clearPrinted();

    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente FECHAR este lote?"
    screen.key(Qt::Key_F12, Qt::AltModifier);

    const QString situation =
        screen.db().queryOne(QStringLiteral("select clo_situacao from caixa_lotes"))->toString(u"clo_situacao");
    QCOMPARE(situation, closed ? QStringLiteral("F") : QStringLiteral("A"));
    if (!closed) {
        QCOMPARE(screen.boxes().texts().last(),
                 QStringLiteral("Não é possível fechar este lote.\r\rExistem lançamentos com a receita: "
                                "\"1 - TARIFA HULB\", mas não existe nenhum lançamento com a receita: "
                                "\"10 - TRANSFERENCIA HULB\""));
        QVERIFY(screen.printed().isEmpty());
        return;
    }
    const QByteArray body =
        line("CAIXA: 0001       OPERADOR: 0002 - " + QStringLiteral("JOSÉ CARLOS P").toLatin1()) +
        line("DATA: 01/12/2026") + line(QByteArray(48, '-')) + line(" COD DESCRICAO        QTD          VALOR") +
        line("   1 TARIFA HULB        2          25,00") + line("  10 TRANSFERENCIA H    1          25,00") +
        line(QByteArray(48, '-')) + line("\n") + line("                - R E C I B O -                 ") +
        line("\n") + line("   Recebi da PREFEITURA MUNICIPAL DE CORVELINA o") +
        line("movimento do caixa acima informado, contendo do-") +
        line("cumentos de tarifas de agua/esgoto  e  taxas  de") + line("coleta de lixo e limpeza publica.        ") +
        line("\n") + line("   Corvelina, ____/____/______                  ") + line("\n") + line("\n") +
        line("   ____________________________________         ") +
        line("                  H U L B                       ") + line(QByteArray(48, '-'));
    const QByteArray transfer = line("\n").repeated(4) + line("*-------------- TRANSF. P/ HULB ---------------*") +
                                body + line("*----------- FIM DA TRANSF. P/ HULB -----------*") +
                                line("\n").repeated(2) + line("*---------- TRANSF. P/ HULB - 2. VIA ----------*") +
                                body + line("*------- FIM DA TRANSF. P/ HULB - 2. VIA ------*");
    const QByteArray printed = screen.printed();
    QVERIFY(printed.endsWith(transfer));
    const QByteArray summary = printed.left(printed.size() - transfer.size());
    // The closing's seal ends the summary: the batch chain's head, the desk's running total, at the key's
    // first closing its fingerprint, and the treasury's line.
    const QByteArray head = screen.db().journal().head(journal::batchChain({1, 2, day})).short16().toLatin1();
    const QString total = formatGrouped(
        screen.db()
            .queryOne(QStringLiteral("SELECT r_vrcaixa FROM caixa_resumo(1, 2, :d)"), {{"d", day}})
            ->toMoney(u"r_vrcaixa"));
    const QByteArray sealed =
        line("Selo do Lote --->   " + padBlanks(QString::fromLatin1(head), 28).toLatin1()) +
        line("Total Perpetuo ->   " + padBlanks(total, 28).toLatin1()) +
        line("Chave da Estacao (impressao digital):") +
        line(padBlanks(screen.db().journal().key().fingerprint(), 48).toLatin1()) +
        line("Tesouro: estacao nao certificada");
    QCOMPARE(head.size(), 16);
    QVERIFY(summary.endsWith(esc0 + "*---------- FIM DO FECHAMENTO TOTAL -----------*\n" + sealed));
    QVERIFY(summary.contains("PREF. RENDAS --->"));
}

// F12 during the payment: the cheques registered there are the cheque amount of the split payment.
void TstLancamentosKvl::paidValuesGoIntoTheCheque()
{
    EntryScreen screen;
    openTheBatch(screen);
    recordSlip(screen, 5000);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
    QTimer::singleShot(0, [&screen] {
        QWidget* window = QApplication::activeModalWidget();
        QVERIFY(window);
        window->findChild<CurrencyEdit*>(QStringLiteral("CurrEdtValor1"))->setValue(money("50"));
        screen.boxes().queueAnswer(MsgButton::Yes); // "Confirma inclusão?"
        window->findChild<QPushButton*>(QStringLiteral("BtnConfirmar"))->click();
    });
    screen.key(Qt::Key_F12);
    QCOMPARE(screen.get<CurrencyEdit>("CurrencyEdtValorCheque")->value(), money("50"));

    // The offscreen platform gives neither the window nor the focus back after a dialog.
    QApplication::setActiveWindow(screen.window());
    screen.click("CurrencyEdtValorDinheiro");
    pay(screen, QStringLiteral("0"), QStringLiteral("50"));
    const auto row = screen.receipt(1);
    QCOMPARE(row->toString(u"cla_pagto"), QStringLiteral("C"));
    QCOMPARE(row->toMoney(u"cla_vr_cheque"), money("50"));
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_pagtos")), 1);
}

void TstLancamentosKvl::summaryOfTheOrganization_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("cashLabel"); // the drawer's total on the summary's panel
    QTest::newRow("3248: RESUMO_KVL") << "3248" << "frmResumoCaixaKVL" << "LblVrTotalCx";
    QTest::newRow("0392: TOTAL_DISCRIMINADO") << "0392" << "frmResumoCaixa" << "LblVrTotalCx";
}

// F11 opens the summary of the organization over the batch in use.
void TstLancamentosKvl::summaryOfTheOrganization()
{
    QFETCH(QString, org);
    QFETCH(QString, window);
    QFETCH(QString, cashLabel);
    EntryScreen screen;
    storeReceipts(screen, {{2, "50"}, {2, "30"}});
    screen.session().orgCode = org;
    screen.openVariant();
    screen.openBatch(1, 2, day);

    QString opened;
    QString cash;
    QTimer::singleShot(0, [&] {
        QWidget* summary = QApplication::activeModalWidget();
        QVERIFY(summary);
        opened = summary->objectName();
        if (auto* label = summary->findChild<QLabel*>(cashLabel))
            cash = label->text();
        summary->close();
    });
    screen.key(Qt::Key_F11);
    QCOMPARE(opened, window);
    QCOMPARE(cash, QStringLiteral("80,00"));
}

void TstLancamentosKvl::bankSlipKeepsItsOwnNumber_data()
{
    QTest::addColumn<QString>("payeeCode");
    QTest::addColumn<QString>("ourNumber");
    QTest::addColumn<bool>("fitsTheGuideColumn"); // cla_sis_guia is an INTEGER
    QTest::newRow("payee code within an integer") << "00012345678" << "7654321" << true;
    QTest::newRow("payee code of eleven digits") << "12345678901" << "0054321" << false;
}

// A bank slip of organization 0392 keeps its own number and payee code in their own columns, beside the guide
// columns, and shows them when the stored receipt is shown again; a payee code too long for the guide column
// is kept whole in its own, and the slip is recorded and corrected all the same.
void TstLancamentosKvl::bankSlipKeepsItsOwnNumber()
{
    QFETCH(QString, payeeCode);
    QFETCH(QString, ourNumber);
    QFETCH(bool, fitsTheGuideColumn);
    EntryScreen screen;
    openTheBatch(screen, QStringLiteral("0392"));
    screen.newReceiptOf(6); // "Boleto Bancário - Banespa"
    screen.click("EdtCodigoBarras");
    screen.type(bankSlip(1656, 12345, payeeCode + ourNumber + QStringLiteral("00000"))); // due 10/12/2026
    screen.click("CbEdtReceita");
    screen.type(QStringLiteral("2"));
    screen.click("CurrencyEdtJuros");
    screen.enter();
    QVERIFY2(screen.boxes().texts().size() == 2, qPrintable(screen.boxes().texts().join(u'|')));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));

    auto checkRow = [&] {
        const std::optional<Row> row = screen.receipt(1);
        QVERIFY(row);
        QCOMPARE(row->toString(u"cla_operacao"), QStringLiteral("BB"));
        QCOMPARE(row->toString(u"cla_nossonro"), ourNumber);
        QCOMPARE(row->toString(u"cla_codcedente"), payeeCode);
        QCOMPARE(row->toInt(u"cla_nro_guia"), ourNumber.toLongLong());
        QCOMPARE(row->toInt(u"cla_ano_guia"), qint64(2026));
        if (fitsTheGuideColumn)
            QCOMPARE(row->toInt(u"cla_sis_guia"), payeeCode.toLongLong());
        else
            QVERIFY(row->isNull(u"cla_sis_guia"));
    };
    checkRow();

    pay(screen, QStringLiteral("123,45"), QString());
    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja SAIR deste lote?"
    screen.key(Qt::Key_F10, Qt::AltModifier);
    screen.openBatch(1, 2, day);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QCOMPARE(screen.field("EdtNumeroGuia")->text(), ourNumber);
    QCOMPARE(screen.field("EdtCodigoSistema")->text(), payeeCode);

    // A correction of the bar code writes the guide columns back as shown.
    screen.boxes().clear();
    screen.get<QPushButton>("BtnEditar")->click();
    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente salvar as alterações efetuadas?"
    screen.key(Qt::Key_Escape);
    QCOMPARE(screen.boxes().texts(),
             QStringList{QStringLiteral("Deseja realmente salvar as alterações efetuadas?")});
    checkRow();

    // Its own number typed again by hand: the columns the payment-batch file and the reports look the slip
    // up by follow it.
    ourNumber = QStringLiteral("0099999");
    payeeCode = QStringLiteral("00087654321");
    screen.get<QPushButton>("BtnEditar")->click();
    screen.field("EdtNumeroGuia")->setText(ourNumber);
    screen.field("EdtCodigoSistema")->setText(payeeCode);
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_Escape);
    fitsTheGuideColumn = true;
    checkRow();
}

// A bank slip stored with its number in the guide columns only (as receipts were before its own columns were
// filled) shows them, and a correction of its bar code keeps them.
void TstLancamentosKvl::bankSlipStoredInTheGuideColumnsOnly()
{
    EntryScreen screen;
    storeReceipts(screen, {{2, "123.45"}});
    screen.db().exec(QStringLiteral("UPDATE caixa_lancamentos SET cla_operacao = 'BB', cla_barra = :p_barra, "
                                    "cla_nro_guia = 7654321, cla_ano_guia = 2026, cla_sis_guia = 12345678"),
                     {{"p_barra", bankSlip(1656, 12345, QStringLiteral("00012345678765432100000"))}});
    screen.session().orgCode = QStringLiteral("0392");
    screen.openVariant();
    screen.openBatch(1, 2, day); // resumed
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QCOMPARE(screen.field("EdtNumeroGuia")->text(), QStringLiteral("7654321"));
    QCOMPARE(screen.field("EdtAnoGuia")->text(), QStringLiteral("2026"));
    QCOMPARE(screen.field("EdtCodigoSistema")->text(), QStringLiteral("12345678"));

    screen.get<QPushButton>("BtnEditar")->click();
    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente salvar as alterações efetuadas?"
    screen.key(Qt::Key_Escape);
    const std::optional<Row> row = screen.receipt(1);
    QCOMPARE(row->toInt(u"cla_nro_guia"), qint64(7654321));
    QCOMPARE(row->toInt(u"cla_ano_guia"), qint64(2026));
    QCOMPARE(row->toInt(u"cla_sis_guia"), qint64(12345678));
}

void TstLancamentosKvl::shortcutListFollowsTheKeysThatAct_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<bool>("variant");
    QTest::newRow("3248") << "3248" << true;
    QTest::newRow("0392") << "0392" << true;
    QTest::newRow("0777") << "0777" << true;
    QTest::newRow("general rules, the standard screen") << "0001" << false;
}

// F1 is given the keys the screen lists where the cashier stands: F7 wherever the client-variant screen lets
// it act, whatever the organization, and never on the standard screen.
void TstLancamentosKvl::shortcutListFollowsTheKeysThatAct()
{
    QFETCH(QString, org);
    QFETCH(bool, variant);
    EntryScreen screen;
    std::optional<cashier::EntryActions> given;
    screen.openers().shortcutKeys = [&given](QWidget*, cashier::EntryActions acting) { given = acting; };
    screen.session().orgCode = org;
    if (variant)
        screen.openVariant();
    else
        screen.open();
    screen.openNewBatch(day);
    screen.key(Qt::Key_Insert);
    screen.key(Qt::Key_F1);
    QVERIFY(given);
    QVERIFY(given->testFlag(cashier::EntryAction::ShortcutKeys));
    QCOMPARE(given->testFlag(cashier::EntryAction::AutomaticBlocks), variant);
}

QTEST_MAIN(TstLancamentosKvl)
#include "tst_lancamentoskvl.moc"
