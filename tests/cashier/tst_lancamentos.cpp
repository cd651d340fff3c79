// A receipt from scan to paper on the entry screen: database rows, printer bytes and log lines together.

#include "TestMoney.h"
#include "cashier/EntryScreenTesting.h"

using namespace orv;
using namespace orv::test;

namespace {

const QByteArray esc0("\033a0");

} // namespace

class TstLancamentos : public QObject
{
    Q_OBJECT

private slots:
    void openNewBatchPrintsTheOpeningSlip();
    void receiptFromScanToPayment();
};

void TstLancamentos::openNewBatchPrintsTheOpeningSlip()
{
    EntryScreen screen;
    screen.open();
    screen.boxes().queueAnswer(MsgButton::Yes); // "Confirma a ABERTURA?"
    screen.openBatch(1, 2, QDate(2026, 12, 1));

    QCOMPARE(screen.boxes().texts().value(0),
             QStringLiteral("Confirma a ABERTURA? \r\rCaixa.......: 001 - CAIXA 01 - TESOURARIA\r"
                            "Operador..: 002 - JOSÉ CARLOS PEREIRA\rData........: 01/12/2026"));
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_lotes where clo_situacao = 'A'")), 1);
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_aberto")), 1);
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Aberto"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CbboxMovimento"));
    QVERIFY(screen.printed().startsWith(esc0 + "*---------- ABERTURA LOCAL DE CAIXA -----------*\r\n"));
}

void TstLancamentos::receiptFromScanToPayment()
{
    EntryScreen screen;
    screen.open();
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.openBatch(1, 2, QDate(2026, 12, 1));
    screen.clearPrinted();

    // "Confirma a autenticação?" Sim, "Deseja autenticar outra via do documento?" Não.
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.typeReceipt(EntryScreen::slip(12345));
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    const QString auth = screen.label("LblValAutenticado");
    QCOMPARE(auth, QStringLiteral("PMC -011226-10:30-0001-01-02-N       123,45 IPTU"));

    // Two copies, then the feed.
    const QByteArray line = auth.toLatin1();
    const QByteArray copy = "\033a1" + line + "\r\003" + "\033a0" + "\033a0" + line + "\r\003\r\n";
    QCOMPARE(screen.printed(), copy + copy + "\033a0\n");

    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.type(QStringLiteral("200"));
    QCOMPARE(screen.label("LblValorTroco"), QStringLiteral("R$ 76,55"));
    screen.enter(); // leaves the payment kind
    const auto row = screen.db().queryOne(QStringLiteral("select * from caixa_lancamentos"));
    QVERIFY(row);
    QCOMPARE(row->toInt(u"cla_sequencia"), 1);
    QCOMPARE(row->toInt(u"cla_receita"), 2);
    QCOMPARE(row->toMoney(u"cla_vr_total"), money("123.45"));
    QCOMPARE(row->toMoney(u"cla_vr_troco"), money("76.55"));
    QCOMPARE(row->toMoney(u"cla_vr_pago"), money("200"));
    QCOMPARE(row->toString(u"cla_pagto"), QStringLiteral("D"));
    QCOMPARE(row->toString(u"cla_acumulo"), QStringLiteral("IF"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(screen.logText().contains(QStringLiteral("PMC -011226-10:30-0001-01-02-N")));
}

ORV_REGISTER_TEST_MAIN(TstLancamentos)
#include "tst_lancamentos.moc"
