// Alt+F12 with a drawer count whose difference goes beyond "Diferença máxima sem supervisor": the count
// window asks for a supervisor's name and password, checked against the program's user file as the login
// checks them; the approver is named in the batch's closing event and on the slip. Refused or given up, the
// batch stays open and the count as typed.

#include "EntryScreenTesting.h"
#include "JournalChains.h"

#include "access/SupervisorApproval.h"
#include "access/UserStore.h"
#include "closing/summary/DrawerCountStore.h"
#include "closing/summary/SupervisorLimit.h"
#include "data/JournalVerifier.h"
#include "ui/Edits.h"

#include <QTemporaryDir>
#include <QTimer>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

const QDate day(2026, 12, 1);

QWidget* activeModal(const QString& name)
{
    QWidget* window = QApplication::activeModalWidget();
    if (window && window->objectName() == name && QTest::qWaitForWindowActive(window))
        return window;
    return nullptr;
}

enum class Supervisor
{
    NotAsked,
    Approves,      // SUP, the supervisor's right
    WrongPassword, // then Cancelar
    NoRight,       // ANA, a cashier, then Cancelar
    Cancels
};

} // namespace

class TstConferenciaSupervisor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void closingAgainstTheLimit_data();
    void closingAgainstTheLimit();

private:
    QTemporaryDir m_folder;
};

void TstConferenciaSupervisor::initTestCase()
{
    // The program's folder, where the closing window reads the user file.
    qputenv("ORV_CAIXA_DIR", m_folder.path().toUtf8());
    access::UserStore users(m_folder.filePath(QString::fromUtf16(access::userFileName)));
    QCOMPARE(users.addGroup(u"SUPERVISORES"_s), access::EditError::None);
    QCOMPARE(users.setRight(u"SUPERVISORES"_s, QString::fromUtf16(access::supervisorRight), 1),
             access::EditError::None);
    QCOMPARE(users.addGroup(u"CAIXAS"_s), access::EditError::None);
    QCOMPARE(users.addUser(u"SUP"_s, u"SUPERVISORES"_s, u"S3NHA"_s), access::EditError::None);
    QCOMPARE(users.addUser(u"ANA"_s, u"CAIXAS"_s, u"ANA1"_s), access::EditError::None);
    QVERIFY(users.save());
}

void TstConferenciaSupervisor::closingAgainstTheLimit_data()
{
    QTest::addColumn<QString>("cheques"); // the count: the expected 100,00 less the difference
    QTest::addColumn<int>("who");
    QTest::addColumn<bool>("closed");
    QTest::newRow("below the limit: not asked") << u"95,00"_s << int(Supervisor::NotAsked) << true;
    QTest::newRow("at the limit: not asked") << u"90,00"_s << int(Supervisor::NotAsked) << true;
    QTest::newRow("over it, the other way: not asked") << u"110,00"_s << int(Supervisor::NotAsked) << true;
    QTest::newRow("above the limit: approved") << u"89,99"_s << int(Supervisor::Approves) << true;
    QTest::newRow("above, a surplus: approved") << u"110,01"_s << int(Supervisor::Approves) << true;
    QTest::newRow("wrong password, then given up") << u"80,00"_s << int(Supervisor::WrongPassword) << false;
    QTest::newRow("a cashier without the right") << u"80,00"_s << int(Supervisor::NoRight) << false;
    QTest::newRow("given up") << u"80,00"_s << int(Supervisor::Cancels) << false;
}

void TstConferenciaSupervisor::closingAgainstTheLimit()
{
    QFETCH(QString, cheques);
    QFETCH(int, who);
    QFETCH(bool, closed);
    EntryScreen screen;
    closing::DrawerCountStore(screen.db()).setCountingOn(true);
    closing::setSupervisorLimit(screen.db(), Money::fromReais(10));
    screen.open();
    screen.openNewBatchWithACashReceipt(day);

    bool supervisorAsked = false;
    QString countLeft; // the cheques still typed when the count window is given up
    QTimer::singleShot(0, [&] {
        QWidget* count = activeModal(u"frmConferenciaCaixa"_s);
        if (!count)
            return;
        child<CurrencyEdit>(count, "CurrencyEdtCheques")->setValue(*Money::parse(cheques));
        child<QLineEdit>(count, "EdtMotivo")->setText(u"troco errado"_s);
        QTimer::singleShot(0, [&] {
            QWidget* approval = activeModal(u"frmAutorizacaoSupervisor"_s);
            if (!approval)
                return;
            supervisorAsked = true;
            const Supervisor as = Supervisor(who);
            child<QLineEdit>(approval, "EdtUsuario")->setText(as == Supervisor::NoRight ? u"ANA"_s : u"SUP"_s);
            child<QLineEdit>(approval, "EdtSenha")
                ->setText(as == Supervisor::WrongPassword ? u"ERRADA"_s
                          : as == Supervisor::NoRight     ? u"ANA1"_s
                                                          : u"S3NHA"_s);
            if (as != Supervisor::Cancels)
                child<QPushButton>(approval, "BtnAutorizar")->click();
            if (approval->isVisible())
                child<QPushButton>(approval, "BtnCancelar")->click();
        });
        child<QPushButton>(count, "BtnConfirmar")->click();
        if (count->isVisible()) {
            countLeft = formatGrouped(child<CurrencyEdit>(count, "CurrencyEdtCheques")->value());
            child<QPushButton>(count, "BtnCancelar")->click();
        }
    });
    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente FECHAR este lote?"
    screen.key(Qt::Key_F12, Qt::AltModifier);

    QCOMPARE(supervisorAsked, Supervisor(who) != Supervisor::NotAsked);
    QCOMPARE(screen.count(u"SELECT COUNT(*) FROM caixa_lotes WHERE clo_situacao = 'F'"_s), closed ? 1 : 0);
    QCOMPARE(screen.count(u"SELECT COUNT(*) FROM caixa_conferencia"_s), closed ? 1 : 0);
    const bool approved = Supervisor(who) == Supervisor::Approves;
    QCOMPARE(screen.count(u"SELECT COUNT(*) FROM caixa_jornal WHERE cj_tipo = 'LOTE_FECHADO' AND cj_cadeia <> 'G' "
                          u"AND cj_conteudo CONTAINING 'supervisor=\"SUP\"'"_s),
             approved ? 1 : 0);
    QCOMPARE(screen.printed().contains("Aprovado por: SUP"), approved);
    // The approver's name is part of what the closing's event seals; the verifier finds nothing but the
    // receipt this test wrote behind the journal.
    QCOMPARE(findingKinds(journal::verify(screen.db())), QStringList{u"lancamento-sem-evento"_s});
    if (!closed) {
        QCOMPARE(countLeft, cheques); // the count as typed
        QCOMPARE(screen.label("LblSituacao"), u"Aberto"_s);
        QVERIFY(screen.printed().isEmpty());
    }
    const QStringList said = screen.boxes().texts();
    if (Supervisor(who) == Supervisor::WrongPassword)
        QVERIFY2(!said.filter(u"senha"_s, Qt::CaseInsensitive).isEmpty(), qPrintable(said.join(u'\n')));
    if (Supervisor(who) == Supervisor::NoRight)
        QVERIFY2(!said.filter(u"direito de supervisor"_s).isEmpty(), qPrintable(said.join(u'\n')));
}

ORV_REGISTER_TEST_MAIN(TstConferenciaSupervisor)
#include "tst_conferenciasupervisor.moc"
