// The replay of a batch chain: each event kind may change in a receipt only the columns its writer's UPDATE
// sets (a payment its payment's, an accumulation's end its mark, a reversal the reversed receipt's mark, a
// correction its panel's), a receipt is stored once, and a correction's image before is the receipt as its
// last event left it.

#include "data/Journal.h"
#include "data/JournalReplay.h"

#include <QTest>

using namespace orv;
using namespace orv::journal;
using namespace Qt::StringLiterals;

// Registers QList<Event> as a metatype, which QTest needs before addColumn and QFETCH can carry
// whole event lists as one data column.
Q_DECLARE_METATYPE(QList<orv::journal::Event>)

namespace {

// Every receipt image carries this table name; paidValues uses caixa_pagtos instead.
const QString receipts = u"caixa_lancamentos"_s;

// Receipt `sequence` as an image: every column 0, the `changed` ones 7.
Section receipt(int sequence, const QStringList& changed = {})
{
    Section image;
    image.table = receipts;
    // Columns follow receiptColumns() in its order. cla_sequencia always holds the sequence, so
    // naming it in `changed` has no effect, and every other column named there reads 7. Example:
    // receipt(1, {"cla_pagto"}) has cla_sequencia 1, cla_pagto 7 and every other column 0.
    for (const QString& column : receiptColumns())
        image.fields.append({column, column == u"cla_sequencia" ? QString::number(sequence)
                                     : changed.contains(column) ? u"7"_s
                                                                : u"0"_s});
    return image;
}

// The paid values of receipt 1, in one amount.
Section paidValues(const QString& amount)
{
    Section image;
    image.table = u"caixa_pagtos"_s;
    // Only two fields, with cap_sequencia always 1, so two images that differ in amount describe
    // the same paid-values row, as the row of paid values written again needs.
    image.fields = {{u"cap_sequencia"_s, u"1"_s}, {u"cap_valorpago1"_s, amount}};
    return image;
}

// Every event shares one chain and format 1. The sections hold a field section first and then the
// images in the order given, so the first image is always the second section.
Event eventOf(int number, const QString& kind, const QList<Section>& images, const QString& panel = {})
{
    Event e;
    e.chain = u"L 1 2 2026-12-01"_s;
    e.number = number;
    e.kind = kind;
    e.format = 1;
    Section fields;
    // Without a panel the field section stays empty but still comes first.
    if (!panel.isEmpty())
        fields.fields.append({u"painel"_s, u"\"%1\""_s.arg(panel)});
    e.sections = QList<Section>{fields} + images;
    return e;
}

// The replay of `events` (receipts up to `before` stored before the journal): what it found, a text each.
QStringList excesses(const QList<Event>& events, int before = 0)
{
    // The predicate answers true for each sequence above `before`. With the default 0 that is
    // every receipt; with 1 it is every receipt but receipt 1, which the rows of receipts stored
    // before the journal treat as already there.
    replay::ChainReplay replayed([before](int sequence) { return sequence > before; });
    // Events are applied in list order. A correction's image before is judged against the receipt
    // as the earlier events left it, so the storing event must come first.
    for (const Event& e : events)
        replayed.apply(e);
    QStringList texts;
    // Only each excess's text is kept, because the tests match on words in it.
    for (const replay::Excess& x : replayed.excesses())
        texts << x.text;
    return texts;
}

} // namespace

class TstJournalReplay : public QObject
{
    Q_OBJECT

private slots:
    void eachKindChangesOnlyWhatItStandsFor_data();
    void eachKindChangesOnlyWhatItStandsFor();
    void aReceiptIsStoredOnceAndCorrectedAsItStands_data();
    void aReceiptIsStoredOnceAndCorrectedAsItStands();
};

void TstJournalReplay::eachKindChangesOnlyWhatItStandsFor_data()
{
    QTest::addColumn<QString>("eventKind");
    QTest::addColumn<QString>("panel");         // a correction's
    QTest::addColumn<QStringList>("changed");   // in receipt 1, by the event after the one that stored it
    QTest::addColumn<QStringList>("exceeding"); // the columns named; empty: nothing found

    // The five columns a payment may set; changing all of them must find nothing.
    const QStringList payment{u"cla_pagto"_s, u"cla_vr_troco"_s, u"cla_vr_cheque"_s, u"cla_vr_dinheiro"_s,
                              u"cla_vr_pago"_s};
    QTest::newRow("a payment, split") << kind::payment << QString() << payment << QStringList();
    // Here the payment also changes cla_valor and cla_vr_total, which lie outside its set. These
    // two must be named, and cla_vr_pago, which lies inside it, must not.
    QTest::newRow("a payment that lowers the amount")
        << kind::payment << QString() << QStringList{u"cla_vr_pago"_s, u"cla_valor"_s, u"cla_vr_total"_s}
        << QStringList{u"cla_valor"_s, u"cla_vr_total"_s};
    QTest::newRow("an accumulation's end")
        << kind::accumulation << QString() << QStringList{u"cla_qtd_acm"_s, u"cla_acumulo"_s, u"cla_vr_acm"_s}
        << QStringList();
    QTest::newRow("an accumulation's end that changes the payment")
        << kind::accumulation << QString() << QStringList{u"cla_acumulo"_s, u"cla_pagto"_s}
        << QStringList{u"cla_pagto"_s};
    // For a reversal the changes land on the reversed receipt 1, which is the second image; the
    // new receipt 2 comes first, unchanged.
    QTest::newRow("a reversal's mark")
        << kind::reversal << QString() << QStringList{u"cla_estorno"_s} << QStringList();
    QTest::newRow("a reversal that also lowers the reversed receipt")
        << kind::reversal << QString() << QStringList{u"cla_estorno"_s, u"cla_vr_total"_s}
        << QStringList{u"cla_vr_total"_s};
    // Each correction panel has its own set of columns. These rows change the whole set of the
    // tax, guide and appropriation panels and expect nothing to be found.
    QTest::newRow("a correction of the tax panel")
        << kind::correction << u"tributo"_s
        << QStringList{u"cla_barra"_s,    u"cla_codigo"_s,  u"cla_unidade"_s, u"cla_tributo"_s,
                       u"cla_sub_trib"_s, u"cla_parcela"_s, u"cla_ano"_s}
        << QStringList();
    QTest::newRow("a correction of a bank slip's guide")
        << kind::correction << u"guia"_s
        << QStringList{u"cla_barra"_s,    u"cla_nro_guia"_s, u"cla_ano_guia"_s,
                       u"cla_sis_guia"_s, u"cla_nossonro"_s, u"cla_codcedente"_s}
        << QStringList();
    QTest::newRow("a correction of the appropriation")
        << kind::correction << u"dotacao"_s
        << QStringList{u"cla_barra"_s,  u"cla_ficha"_s,      u"cla_empenho"_s,
                       u"cla_subemp"_s, u"cla_banco_pgto"_s, u"cla_artcx"_s}
        << QStringList();
    QTest::newRow("a correction of the appropriation that changes the instalment")
        << kind::correction << u"dotacao"_s << QStringList{u"cla_ficha"_s, u"cla_parcela"_s}
        << QStringList{u"cla_parcela"_s};
    QTest::newRow("a correction of the bar code that lowers the total")
        << kind::correction << u"barra"_s << QStringList{u"cla_barra"_s, u"cla_vr_total"_s}
        << QStringList{u"cla_vr_total"_s};
    // A panel outside those sets: the finding must name both the changed column and the panel,
    // quoted as eventOf writes it.
    QTest::newRow("a correction of a panel no screen has")
        << kind::correction << u"valor"_s << QStringList{u"cla_valor"_s}
        << QStringList{u"cla_valor"_s, u"\"valor\""_s};
    // Paid values may not change the receipt at all, so even cla_vr_pago, which a payment may set,
    // is found here.
    QTest::newRow("paid values that rewrite the receipt")
        << kind::paidValues << QString() << QStringList{u"cla_vr_pago"_s} << QStringList{u"cla_vr_pago"_s};
}

void TstJournalReplay::eachKindChangesOnlyWhatItStandsFor()
{
    QFETCH(QString, eventKind);
    QFETCH(QString, panel);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, exceeding);
    // Image layout by kind: a reversal puts the new receipt 2 first, and a correction puts receipt
    // 1 unchanged first as its image before. Every kind ends with receipt 1 carrying `changed`.
    QList<Section> images;
    if (eventKind == kind::reversal)
        images << receipt(2);
    if (eventKind == kind::correction)
        images << receipt(1);
    images << receipt(1, changed);
    // Receipt 1 is stored with every column 0, so each name in `changed` is the only difference
    // the second event makes.
    const QList<Event> events{eventOf(1, kind::receiptStored, {receipt(1)}),
                              eventOf(2, eventKind, images, panel)};

    const QStringList found = excesses(events);

    // Found-or-not is checked first, so a row that expects nothing fails on any finding, even one
    // that names no column.
    QCOMPARE(found.isEmpty(), exceeding.isEmpty());
    const QString text = found.join(u'\n');
    for (const QString& named : exceeding)
        QVERIFY2(text.contains(named), qPrintable(text));
    // A column counts as named only when followed by " de ", the form this test takes for a
    // finding naming it. A bare search would match cla_ano inside cla_ano_guia.
    for (const QString& column : changed)
        if (!exceeding.contains(column))
            QVERIFY2(!text.contains(column + u" de "_s), qPrintable(text));
}

void TstJournalReplay::aReceiptIsStoredOnceAndCorrectedAsItStands_data()
{
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<int>("before");    // receipts stored before the journal
    QTest::addColumn<QString>("found"); // what the finding says; empty for none

    // One storing event of receipt 1, shared by the rows that begin with it.
    const Event stored = eventOf(1, kind::receiptStored, {receipt(1)});
    QTest::newRow("a receipt stored again, changed")
        << QList<Event>{stored, eventOf(2, kind::receiptStored, {receipt(1, {u"cla_valor"_s})})} << 0
        << u"grava de novo o lançamento"_s;
    // The reversal's first image, its new receipt, has sequence 1, which the first event already
    // stored.
    QTest::newRow("a reversal whose new receipt is one already stored")
        << QList<Event>{stored, eventOf(2, kind::reversal, {receipt(1), receipt(1, {u"cla_estorno"_s})})} << 0
        << u"grava de novo o lançamento"_s;
    // The image before has cla_valor 7 while the stored receipt has 0, so it is not the receipt as
    // it stood.
    QTest::newRow("a correction whose image before is not the receipt as it stood")
        << QList<Event>{stored,
                        eventOf(2, kind::correction,
                                {receipt(1, {u"cla_valor"_s}), receipt(1, {u"cla_valor"_s})}, u"barra"_s)}
        << 0 << u"antes da correção diferente"_s;
    QTest::newRow("a payment of a receipt no event stored")
        << QList<Event>{eventOf(1, kind::payment, {receipt(1, {u"cla_pagto"_s})})} << 0
        << u"nenhum evento gravou"_s;
    // With `before` at 1, receipt 1 counts as stored before the journal, so its payment alone
    // finds nothing.
    QTest::newRow("a payment of a receipt stored before the journal")
        << QList<Event>{eventOf(1, kind::payment, {receipt(1, {u"cla_pagto"_s})})} << 1 << QString();
    QTest::newRow("a correction of a receipt stored before the journal")
        << QList<Event>{eventOf(1, kind::correction, {receipt(1), receipt(1, {u"cla_barra"_s})}, u"barra"_s)}
        << 1 << QString();
    // Two paid-values events write the same cap_sequencia; the second must be found as written
    // again.
    QTest::newRow("paid values written again")
        << QList<Event>{eventOf(1, kind::paidValues, {paidValues(u"10.0000"_s)}),
                        eventOf(2, kind::paidValues, {paidValues(u"1.0000"_s)})}
        << 0 << u"grava de novo"_s;
}

void TstJournalReplay::aReceiptIsStoredOnceAndCorrectedAsItStands()
{
    QFETCH(QList<Event>, events);
    QFETCH(int, before);
    QFETCH(QString, found);

    const QStringList texts = excesses(events, before);

    // An empty `found` demands no excess at all, not merely no matching one.
    if (found.isEmpty())
        QCOMPARE(texts, QStringList());
    else
        QVERIFY2(texts.join(u'\n').contains(found), qPrintable(texts.join(u'\n')));
}

// Builds main around a QCoreApplication, since none of these tests needs a GUI.
QTEST_GUILESS_MAIN(TstJournalReplay)
#include "tst_journalreplay.moc"
