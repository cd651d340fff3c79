/*
 * Tests the access-control layer against a small menu bar built in memory. Rights kept in a
 * UserStore decide which menu actions stay visible and enabled, and the user-manager and
 * first-administrator windows read and write that same store. Each test builds its own store in a
 * temporary directory, so the user file starts absent and disappears with the fixture. Modal
 * dialogs are driven by a zero-delay timer that fires inside the dialog's own event loop.
 * ScriptedMessages captures message boxes, so their texts, titles and answers can be checked
 * without anyone clicking.
 */
#include "app/UAcessoUsuarios.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace orv;
using access::EditError;
using access::UserStore;

namespace {

// The caption carries the ampersand, while the object name is the plain key that rights are stored
// under in these tests (for example "Caixas").
QAction* namedAction(QMenu* menu, const QString& caption, const QString& name)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// "&Cadastro" (Caixas, Operadores, separator, "&Cópia de Segurança" submenu) and "&Movimento" (Lançamentos).
struct SmallMenu
{
    // Members initialise in declaration order, so the bar must come first: every default
    // initialiser below calls into it.
    QMenuBar bar;
    QMenu* cadastro = bar.addMenu(QStringLiteral("&Cadastro"));
    QAction* caixas = namedAction(cadastro, QStringLiteral("&Caixas"), QStringLiteral("Caixas"));
    QAction* operadores = namedAction(cadastro, QStringLiteral("&Operadores"), QStringLiteral("Operadores"));
    // Kept so the tests can check that rights leave a separator visible and that the rights tree
    // does not list it as an item.
    QAction* separator = cadastro->addSeparator();
    QMenu* copia = cadastro->addMenu(QStringLiteral("&Cópia de Segurança"));
    QAction* efetua =
        namedAction(copia, QStringLiteral("&Efetuar Cópia"), QStringLiteral("EfetuaCopiaSeguranca"));
    QMenu* movimento = bar.addMenu(QStringLiteral("&Movimento"));
    QAction* lancamentos =
        namedAction(movimento, QStringLiteral("&Lançamentos"), QStringLiteral("Lancamentos"));

    // The top-level menus' own actions only exist once addMenu has run, so their keys are set
    // here; "Cadastro1" is the key the fixture grants to CAIXAS.
    SmallMenu()
    {
        cadastro->menuAction()->setObjectName(QStringLiteral("Cadastro1"));
        copia->setObjectName(QStringLiteral("CopiaSeguranca1")); // a submenu known by its menu's name
        movimento->menuAction()->setObjectName(QStringLiteral("Movimento1"));
    }
};

struct StoreFixture
{
    // Declared before path and store so the directory exists when the path is built and is
    // destroyed only after the store.
    QTemporaryDir dir;
    QString path = dir.filePath(QString::fromUtf16(access::userFileName));
    // Opened on a file that does not exist yet; fill() creates it through save().
    UserStore store{path};

    // ANA administrator; CAIXAS sees the register menu with Caixas, and nothing else.
    void fill()
    {
        // A failing QCOMPARE here returns from fill() only, though QtTest still records the
        // failure for the running test.
        QCOMPARE(access::addAdministrator(store, QStringLiteral("ANA"), QStringLiteral("A1")),
                 EditError::None);
        QCOMPARE(store.addGroup(QStringLiteral("CAIXAS")), EditError::None);
        // Level 1 on the top-level menu's key is what keeps the whole register menu visible for
        // CAIXAS; Caixas needs its own entry as well.
        QCOMPARE(store.setRight(QStringLiteral("CAIXAS"), QStringLiteral("Cadastro1"), 1), EditError::None);
        QCOMPARE(store.setRight(QStringLiteral("CAIXAS"), QStringLiteral("Caixas"), 1), EditError::None);
        QVERIFY(store.save());
    }
};

// Clearing first lets a second call replace earlier text, which the password test relies on to
// empty a field. keyClicks sends real key events, so any handlers tied to typing run.
void typeInto(QWidget* dialog, const QString& name, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(name);
    QVERIFY2(edit, qPrintable(name));
    edit->clear();
    QTest::keyClicks(edit, text);
}

void clickOk(QWidget* dialog)
{
    // click() emits clicked synchronously, so the dialog's validation and any message box have
    // happened by the time this returns.
    dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
}

} // namespace

class TestAcesso : public QObject
{
    Q_OBJECT

private slots:
    void rightsHideAnItemAndAWholeSubmenu();
    void managerRefusesWhoIsNotAnAdministrator();
    void managerListsTheMenuAndSavesALevel();
    void managerAddsAUserAndKeepsTheLastAdministrator();
    void firstAdministratorNeedsTheSamePasswordTwice();
    void firstAdministratorThroughTheModalDialog();
};

// CAIXAS holds entries only for Cadastro1 and Caixas, so every other key, having no entry, must
// end both hidden and disabled. That includes a whole top-level menu and the backup submenu
// together with its item.
void TestAcesso::rightsHideAnItemAndAWholeSubmenu()
{
    StoreFixture f;
    f.fill();
    SmallMenu menu;
    applyMenuRights(&menu.bar, f.store, QStringLiteral("CAIXAS"));
    for (QAction* shown : {menu.cadastro->menuAction(), menu.caixas}) {
        QVERIFY2(shown->isVisible() && shown->isEnabled(), qPrintable(shown->objectName()));
    }
    for (QAction* hidden : {menu.operadores, menu.copia->menuAction(), menu.efetua,
                            menu.movimento->menuAction(), menu.lancamentos}) {
        // menuItemKey reports the key that was looked up, which for the submenu action is the
        // menu's object name.
        QVERIFY2(!hidden->isVisible() && !hidden->isEnabled(), qPrintable(menuItemKey(hidden)));
    }
    QVERIFY(menu.separator->isVisible());

    // The administrators' group sees every item again, those it has no entry for included.
    applyMenuRights(&menu.bar, f.store, QString::fromUtf16(access::administratorsGroup));
    for (QAction* item : {menu.operadores, menu.copia->menuAction(), menu.efetua, menu.lancamentos})
        QVERIFY(item->isVisible() && item->isEnabled());
}

void TestAcesso::managerRefusesWhoIsNotAnAdministrator()
{
    StoreFixture f;
    f.fill();
    SmallMenu menu;
    // Created before the call so the refusal box is captured instead of waiting for a click.
    ScriptedMessages messages;
    // With the last argument false, exactly one box is expected, and no window may be left open.
    openUserManager(nullptr, f.store, &menu.bar, false);
    QCOMPARE(messages.boxes().size(), 1);
    QCOMPARE(messages.boxes().first().text,
             QStringLiteral("Sinto muito, mas esta opção só pode ser acessada por um ADMINISTRADOR."));
    QCOMPARE(messages.boxes().first().title, QStringLiteral("Controle de Acesso"));
    // No modal widget remains, so the manager window itself was never opened.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAcesso::managerListsTheMenuAndSavesALevel()
{
    StoreFixture f;
    f.fill();
    SmallMenu menu;
    TfrmGerenciaUsuarios window(f.store, &menu.bar);
    auto* users = window.findChild<QTreeWidget*>(QStringLiteral("LstUsuarios"));
    // Only ANA is listed, because the fixture gives CAIXAS rights but no users.
    QCOMPARE(users->topLevelItemCount(), 1);
    QCOMPARE(users->topLevelItem(0)->text(0), QStringLiteral("ANA"));

    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("TreeDireitos"));
    // The rights tree mirrors the bar's two top-level menus, with captions shown without their
    // ampersands.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* cadastro = tree->topLevelItem(0);
    QCOMPARE(cadastro->text(0), QStringLiteral("Cadastro"));
    QCOMPARE(cadastro->childCount(), 3); // the separator is not an item
    QCOMPARE(cadastro->child(2)->text(0), QStringLiteral("Cópia de Segurança"));
    QCOMPARE(cadastro->child(2)->child(0)->text(0), QStringLiteral("Efetuar Cópia"));

    auto* groups = window.findChild<QTreeWidget*>(QStringLiteral("LstGrupos"));
    // Selecting a group fills one spin box per action, named after the action's key: Lancamentos
    // has no entry and reads 0, Caixas reads its stored 1.
    groups->setCurrentItem(groups->findItems(QStringLiteral("CAIXAS"), Qt::MatchExactly).first());
    auto* level = window.findChild<QSpinBox*>(QStringLiteral("SpnNivel_Lancamentos"));
    auto* caixas = window.findChild<QSpinBox*>(QStringLiteral("SpnNivel_Caixas"));
    QCOMPARE(level->value(), 0);
    QCOMPARE(caixas->value(), 1);
    {
        // Meanwhile the command line adds a user: the window's next change must not write over it.
        UserStore other(f.path);
        QCOMPARE(other.addUser(QStringLiteral("EVA"), QStringLiteral("CAIXAS"), QStringLiteral("E")),
                 EditError::None);
        QVERIFY(other.save());
    }
    // Changing the value saves at once; the reloaded file must still hold EVA, so this save must
    // not replace the file with f.store's older contents.
    level->setValue(3);

    const UserStore reloaded(f.path);
    QVERIFY(reloaded.user(QStringLiteral("EVA")));
    QCOMPARE(reloaded.rightLevel(QStringLiteral("CAIXAS"), QStringLiteral("Lancamentos")), 3);
    // The caller's store reflects the change as well, not only the file.
    QCOMPARE(f.store.rightLevel(QStringLiteral("CAIXAS"), QStringLiteral("Lancamentos")), 3);
}

void TestAcesso::managerAddsAUserAndKeepsTheLastAdministrator()
{
    StoreFixture f;
    f.fill();
    SmallMenu menu;
    ScriptedMessages messages;
    TfrmGerenciaUsuarios window(f.store, &menu.bar);
    // Queued before the click because the click blocks in the dialog's modal loop. The timer then
    // fires inside that loop, and a failing QVERIFY there leaves only the lambda.
    QTimer::singleShot(0, this, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // Typed in lower case; the list later shows "JOAO", and check() with the lower-case name
        // still finds the user.
        typeInto(dialog, QStringLiteral("EdtNome"), QStringLiteral("joao"));
        dialog->findChild<QComboBox*>(QStringLiteral("CbBoxGrupo"))->setCurrentText(QStringLiteral("CAIXAS"));
        dialog->findChild<QCheckBox*>(QStringLiteral("ChkDataLimite"))->setChecked(true);
        // Ticking the checkbox is what makes the date field count as a limit.
        dialog->findChild<QDateEdit*>(QStringLiteral("DateEdtLimite"))->setDate(QDate(2026, 6, 30));
        typeInto(dialog, QStringLiteral("EdtSenha"), QStringLiteral("caixa1"));
        typeInto(dialog, QStringLiteral("EdtConfirmaSenha"), QStringLiteral("caixa1"));
        clickOk(dialog);
        // A refused OK leaves the dialog open; closing it lets the modal loop return, so the test
        // fails on its checks instead of hanging.
        if (dialog->isVisible())
            dialog->close();
    });
    window.BtnIncluirUsuarioClick();
    // Any validation box would land here; its texts are joined into the failure message.
    QVERIFY2(messages.boxes().isEmpty(), qPrintable(messages.texts().join(u'|')));
    auto* users = window.findChild<QTreeWidget*>(QStringLiteral("LstUsuarios"));
    QCOMPARE(users->currentItem()->text(0), QStringLiteral("JOAO"));
    // Column 3 shows the limit date as day/month/year.
    QCOMPARE(users->currentItem()->text(3), QStringLiteral("30/06/2026"));
    const UserStore reloaded(f.path);
    // The login is granted on the limit day itself and reported Expired on the following day, so
    // the limit day counts as valid.
    QCOMPARE(reloaded.check(QStringLiteral("joao"), QStringLiteral("caixa1"), QDate(2026, 6, 30)).group,
             QStringLiteral("CAIXAS"));
    QCOMPARE(reloaded.check(QStringLiteral("joao"), QStringLiteral("caixa1"), QDate(2026, 7, 1)).status,
             access::LoginStatus::Expired);

    // ANA is the only administrator. The queued Yes answers the confirmation question, and the
    // deletion must then be refused with the last-administrator message.
    users->setCurrentItem(users->findItems(QStringLiteral("ANA"), Qt::MatchExactly).first());
    messages.queueAnswer(MsgButton::Yes);
    window.BtnExcluirUsuarioClick();
    QCOMPARE(messages.texts().last(),
             QStringLiteral("O sistema precisa de pelo menos um usuário ADMINISTRADOR."));
    QVERIFY(UserStore(f.path).user(QStringLiteral("ANA")));
    // Both ANA and JOAO are still listed.
    QCOMPARE(users->topLevelItemCount(), 2);
}

void TestAcesso::firstAdministratorNeedsTheSamePasswordTwice()
{
    QTemporaryDir dir;
    UserStore store(dir.filePath(QString::fromUtf16(access::userFileName)));
    ScriptedMessages messages;
    // The dialog is never exec'd; its widgets are driven directly and result() stays Rejected
    // because accept was never reached.
    TfrmPrimeiroAdministrador dialog(store);
    typeInto(&dialog, QStringLiteral("EdtNomeUsuario"), QStringLiteral("maria"));
    typeInto(&dialog, QStringLiteral("EdtSenha"), QStringLiteral("abc123"));
    typeInto(&dialog, QStringLiteral("EdtConfirmaSenha"), QStringLiteral("abc124"));
    clickOk(&dialog);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("As senhas digitadas não conferem.")});
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A refused OK writes nothing to disk.
    QVERIFY(!store.fileExists());

    // Empties the captured boxes so the next comparison sees only the new message.
    messages.clear();
    // The confirmation still holds "abc124", yet the expected message is about the missing
    // password, so the empty check comes before the comparison of the two fields.
    typeInto(&dialog, QStringLiteral("EdtSenha"), QString());
    clickOk(&dialog);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("É necessário informar a senha de acesso.")});
    QVERIFY(!store.fileExists());
}

void TestAcesso::firstAdministratorThroughTheModalDialog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf16(access::userFileName));
    UserStore store(path);
    ScriptedMessages messages;
    QTimer::singleShot(0, this, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // Surrounding spaces and lower case are typed on purpose; logging in later as "Maria" must
        // succeed.
        typeInto(dialog, QStringLiteral("EdtNomeUsuario"), QStringLiteral(" maria "));
        typeInto(dialog, QStringLiteral("EdtSenha"), QStringLiteral("abc123"));
        typeInto(dialog, QStringLiteral("EdtConfirmaSenha"), QStringLiteral("abc123"));
        clickOk(dialog);
        if (dialog->isVisible())
            dialog->close(); // a refusal must fail the test, not hang it
    });
    // Blocks in the modal dialog until the timer's lambda has pressed OK, then reports success.
    QVERIFY(createFirstAdministrator(nullptr, store));
    QVERIFY(messages.boxes().isEmpty());
    QVERIFY(QFileInfo::exists(path));

    const UserStore reloaded(path);
    const access::LoginCheck check =
        reloaded.check(QStringLiteral("Maria"), QStringLiteral("abc123"), QDate(2026, 1, 1));
    QCOMPARE(check.status, access::LoginStatus::Granted);
    QVERIFY(check.administrator);
    // The administrator's group gets a positive level even for a key that was never stored.
    QVERIFY(reloaded.rightLevel(check.group, QStringLiteral("QualquerItemNovo")) > 0);
    QCOMPARE(store.users().size(), 1); // the caller's store holds the new administrator too
}

// QTEST_MAIN builds the QApplication the widgets need; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestAcesso)
#include "tst_acesso.moc"
