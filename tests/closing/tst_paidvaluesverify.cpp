// Paid values (F12) stored through their window and checked by the journal's verifier: the row as stored
// verifies clean; an amount or kind changed, the row deleted, or a row inserted for another receipt with SQL is
// named with its batch and receipt.
#include "JournalChains.h"
#include "TestDatabase.h"
#include "registers/ShownWindow.h"

#include "closing/URegistraValoresPagos.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QTest>

using namespace orv;
using namespace orv::closing;
using namespace Qt::StringLiterals;
using orv::test::ShownWindow;
using orv::test::TestDatabase;

namespace {

// Desk 1, operator 2, day 2024-05-02. The inserted row in tampering_data uses these same three
// values, so its finding is named with this batch too.
const BatchKey batch{1, 2, QDate(2024, 5, 2)};
// The receipt the window registers. The inserted row uses 8 instead, a receipt that has no
// paid-values event.
constexpr int sequence = 7;

} // namespace

class TestPaidValuesVerify : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the SQL run after the window has stored its row, the finding kind expected
    // and the receipt that finding must name. The clean row runs no statement and passes an empty
    // kind and receipt 0.
    void tampering_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("receipt");
        QTest::newRow("nothing changed") << QString() << QString() << 0;
        QTest::newRow("an amount changed") << u"UPDATE caixa_pagtos SET cap_valorpago1 = 5"_s
                                           << journal::finding::paidChanged << sequence;
        QTest::newRow("a kind changed") << u"UPDATE caixa_pagtos SET cap_tipopagto1 = 'C'"_s
                                        << journal::finding::paidChanged << sequence;
        QTest::newRow("the row deleted") << u"DELETE FROM caixa_pagtos"_s << journal::finding::paidMissing
                                         << sequence;
        QTest::newRow("a row inserted")
            << u"INSERT INTO caixa_pagtos (cap_caixa, cap_operador, cap_data, cap_sequencia, cap_tipopagto1, "
               u"cap_valorpago1) VALUES (1, 2, '2024-05-02', 8, 'D', 5)"_s
            << journal::finding::paidWithoutEvent << 8;
    }

    void tampering()
    {
        QFETCH(QString, statement);
        QFETCH(QString, kind);
        QFETCH(int, receipt);
        // The inner block destroys the window and the scripted messages before any statement runs,
        // so the SQL alters only what the window already stored.
        TestDatabase t{TestDatabase::Content::Demo};
        {
            ScriptedMessages messages;
            ShownWindow<TfrmRegistraValoresPagos> shown(t.db(), u"9999"_s, batch, sequence);
            QVERIFY(shown.active);
            auto* amount = shown.child<CurrencyEdit>("CurrEdtValor1");
            amount->setFocus();
            QTest::keyClicks(amount, u"50"_s);
            // The single queued Yes answers the confirmation, and the texts comparison then proves
            // that it was the only box shown.
            messages.queueAnswer(MsgButton::Yes); // "Confirma inclusão?"
            QTest::mouseClick(shown.button("BtnConfirmar"), Qt::LeftButton);
            QCOMPARE(messages.texts(), QStringList{u"Confirma inclusão?"_s});
        }
        // Requiring exec to report exactly 1 makes sure each UPDATE, DELETE or INSERT really
        // touched one row, so a finding cannot come from a statement that changed nothing.
        if (!statement.isEmpty())
            QCOMPARE(t.db().exec(statement), 1);

        // The expected text takes the row's receipt. For the inserted row, 8 gives "Caixa 1,
        // operador 2, lote de 02/05/2024, valores pagos do lançamento 8: ".
        const QString problem = orv::test::soleFindingProblem(
            journal::verify(t.db()), kind, batch, receipt,
            u"Caixa 1, operador 2, lote de 02/05/2024, valores pagos do lançamento %1: "_s.arg(receipt));
        // An empty problem means verify reported just the expected finding; anything else is
        // printed as the failure message.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_MAIN(TestPaidValuesVerify)
#include "tst_paidvaluesverify.moc"
