/*
 * Drives the folder-chooser dialog and the new-folder dialog through real clicks and key presses
 * on widgets found by object name, then checks what each returns, shows and leaves on disk. Modal
 * runs are answered by whenOpen, which queues the user's actions before the blocking call so that
 * they run once the dialog is the active modal widget. Tests on the new-folder dialog work inside
 * Folders, a parent folder nested in a temporary folder of its own, so a refused name can be
 * checked to have created nothing in either place. Message boxes are read back through a
 * ScriptedMessages object made after the dialog is shown.
 */
#include "registers/UCriarNovoDiretorio.h"
#include "registers/USelecionaDiretorio.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace orv;

namespace {

// Searches all descendants by object name, so every test depends on the dialogs keeping these
// names.
QPushButton* buttonOf(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

QLineEdit* nameEditOf(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("EdtNomeDiretorio"));
}

// Waits until the dialog is the active window, because the focus checks and key clicks later in a
// test need it to hold keyboard focus.
void showActive(QWidget* dialog)
{
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
}

// Runs `answer` on the modal dialog of type Dialog once it is open, as a user would act on it.
template <typename Dialog> void whenOpen(std::function<void(Dialog*)> answer)
{
    // A zero-delay single shot fires only when control reaches an event loop, which first happens
    // inside the modal exec of the call that follows whenOpen. The dialog is then the active modal
    // widget. answer is captured by value because whenOpen has returned by then.
    QTimer::singleShot(0, qApp, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // If no modal dialog of type Dialog is open, the check fails and answer is not run.
        QVERIFY(dialog);
        answer(dialog);
    });
}

// Types the name and clicks BtnOk, the path every refusal test takes to reach the dialog's checks.
void typeAndConfirm(TfrmCriarNovoDiretorio* dialog, const QString& name)
{
    QTest::keyClicks(nameEditOf(dialog), name);
    QTest::mouseClick(buttonOf(dialog, "BtnOk"), Qt::LeftButton);
}

// A parent folder to create in, inside a folder of its own, so that a name escaping it shows.
struct Folders
{
    // Declared before parent because members initialise in declaration order, and parent's
    // initialiser calls filePath on outer.
    QTemporaryDir outer;
    QString parent = outer.filePath(QStringLiteral("atual"));
    // Creates the parent folder, so a fresh Folders has one entry, atual, in outer and none in
    // parent.
    Folders() { QDir().mkdir(parent); }
    // Lists entries without . and .., so after a refused name outer must still hold only atual.
    QStringList outerEntries() const
    {
        return QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    QStringList parentEntries() const
    {
        return QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

// How a modal choose run ends: one of two buttons, or Escape in the tree.
enum class Leave
{
    Ok,
    Cancelar,
    Escape
};

} // namespace

// Lets QTest::addColumn<Leave> and QFETCH carry this enum through the data rows.
Q_DECLARE_METATYPE(Leave)

class TestDiretorios : public QObject
{
    Q_OBJECT

private slots:
    void folderDialogStartsAtTheRoot();
    void chooseReturnsTheFolderOnlyOnOk_data();
    void chooseReturnsTheFolderOnlyOnOk();
    void enterMovesToTheTreeThenPressesOk();
    void newFolderFromTheFolderDialog_data();
    void newFolderFromTheFolderDialog();

    void okEnabledExactlyWhileTheNameIsNotEmpty_data();
    void okEnabledExactlyWhileTheNameIsNotEmpty();
    void existingFolderIsRefused();
    void nameOutsideTheCurrentFolderIsRefused_data();
    void nameOutsideTheCurrentFolderIsRefused();
    void creationFailureIsReportedAndTheDialogStaysOpen();
};

// The folder is set before show, yet the root path is what ends up selected and chosen in the
// drive box.
void TestDiretorios::folderDialogStartsAtTheRoot()
{
    QTemporaryDir elsewhere;
    TfrmSelecionaDiretorio dialog;
    dialog.setCurrentFolder(elsewhere.path());
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("ORV - Seleciona Pasta"));
    QCOMPARE(dialog.selectedFolder(), QDir::rootPath());
    auto* drives = dialog.findChild<QComboBox*>(QStringLiteral("DriveComboBox1"));
    // findText first checks that the root is among the drive entries at all; currentText then
    // checks that it is the one chosen.
    QVERIFY(drives->findText(QDir::rootPath()) >= 0);
    QCOMPARE(drives->currentText(), QDir::rootPath());
    QCOMPARE(buttonOf(&dialog, "BtnSelecionar")->text(), QStringLiteral("Ok"));
    QCOMPARE(buttonOf(&dialog, "BtnCancelar")->toolTip(), QStringLiteral("Fechar janela"));
    QCOMPARE(buttonOf(&dialog, "BtnNovoDiretorio")->toolTip(), QStringLiteral("Criar nova pasta"));
    QVERIFY(!buttonOf(&dialog, "BtnNovoDiretorio")->icon().isNull());
}

void TestDiretorios::chooseReturnsTheFolderOnlyOnOk_data()
{
    QTest::addColumn<Leave>("how");
    QTest::addColumn<bool>("chosen");

    QTest::newRow("Ok returns the current folder") << Leave::Ok << true;
    QTest::newRow("Cancelar returns nothing") << Leave::Cancelar << false;
    QTest::newRow("Esc returns nothing") << Leave::Escape << false;
}

void TestDiretorios::chooseReturnsTheFolderOnlyOnOk()
{
    QFETCH(Leave, how);
    QFETCH(bool, chosen);

    QTemporaryDir folder;
    // Captured by reference: the lambda runs inside choose below, while folder and how are still
    // alive in this frame.
    whenOpen<TfrmSelecionaDiretorio>([&](TfrmSelecionaDiretorio* dialog) {
        dialog->setCurrentFolder(folder.path());
        if (how == Leave::Ok)
            QTest::mouseClick(buttonOf(dialog, "BtnSelecionar"), Qt::LeftButton);
        else if (how == Leave::Cancelar)
            QTest::mouseClick(buttonOf(dialog, "BtnCancelar"), Qt::LeftButton);
        else
            QTest::keyClick(dialog->findChild<QTreeView*>(QStringLiteral("DirectoryListBox1")),
                            Qt::Key_Escape);
    });

    // Blocks in the dialog's own event loop until the queued answer closes it; nullptr is the
    // parent.
    const std::optional<QString> result = TfrmSelecionaDiretorio::choose(nullptr);

    QCOMPARE(result.has_value(), chosen);
    if (chosen)
        QCOMPARE(*result, folder.path());
}

// Enter in the drive list moves on to the tree; Enter in the tree chooses its folder, as "Ok" does.
void TestDiretorios::enterMovesToTheTreeThenPressesOk()
{
    QTemporaryDir folder;
    TfrmSelecionaDiretorio dialog;
    showActive(&dialog);
    // Set after showing, because showing moves the dialog back to the root, as
    // folderDialogStartsAtTheRoot shows.
    dialog.setCurrentFolder(folder.path());
    auto* drives = dialog.findChild<QComboBox*>(QStringLiteral("DriveComboBox1"));
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("DirectoryListBox1"));
    // Focus starts in the drive box so that the first Enter checks the hand-off to the tree.
    drives->setFocus();

    QTest::keyClick(drives, Qt::Key_Return);
    QVERIFY(tree->hasFocus());
    // Enter in the drive box must not accept the dialog.
    QVERIFY(dialog.isVisible());
    QTest::keyClick(tree, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFolder(), folder.path());
}

void TestDiretorios::newFolderFromTheFolderDialog_data()
{
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("Ok creates it and the tree moves to it") << true;
    QTest::newRow("Cancelar creates nothing and the tree stays") << false;
}

void TestDiretorios::newFolderFromTheFolderDialog()
{
    QFETCH(bool, confirmed);

    Folders folders;
    TfrmSelecionaDiretorio dialog;
    showActive(&dialog);
    dialog.setCurrentFolder(folders.parent);
    // The inner dialog opens modally from the BtnNovoDiretorio click, so its answer is queued
    // before that click, and the click returns only after the inner dialog closes.
    whenOpen<TfrmCriarNovoDiretorio>([confirmed](TfrmCriarNovoDiretorio* newFolder) {
        // A name with a space in it must be taken whole.
        QTest::keyClicks(nameEditOf(newFolder), QStringLiteral("Lotes 2024"));
        QTest::mouseClick(buttonOf(newFolder, confirmed ? "BtnOk" : "BtnFechar"), Qt::LeftButton);
    });

    QTest::mouseClick(buttonOf(&dialog, "BtnNovoDiretorio"), Qt::LeftButton);

    const QString created = folders.parent + QStringLiteral("/Lotes 2024");
    QCOMPARE(QFileInfo(created).isDir(), confirmed);
    // Counting entries also shows that no other folder, under another name, was made.
    QCOMPARE(folders.parentEntries().size(), confirmed ? 1 : 0);
    // On Ok the chooser moves its selection into the new folder; on Cancelar it keeps the parent.
    QCOMPARE(dialog.selectedFolder(), confirmed ? created : folders.parent);
    // In both rows the chooser itself stays open.
    QVERIFY(dialog.isVisible());
}

void TestDiretorios::okEnabledExactlyWhileTheNameIsNotEmpty_data()
{
    // Rows replay real key events into the field, so the button state is checked after typing
    // rather than after setText.
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<bool>("enabled");

    QTestEventList none;
    QTest::newRow("nothing typed") << none << false;
    QTestEventList letter;
    letter.addKeyClick(Qt::Key_A);
    QTest::newRow("one letter") << letter << true;
    QTestEventList erased = letter;
    erased.addKeyClick(Qt::Key_Backspace);
    // Erasing must disable Ok again, so the state follows the text on every change, not just on
    // the first key.
    QTest::newRow("typed and erased") << erased << false;
    QTestEventList space;
    space.addKeyClick(Qt::Key_Space);
    // A lone space enables Ok; blanks are still refused on confirm, as
    // nameOutsideTheCurrentFolderIsRefused shows.
    QTest::newRow("a space is not empty") << space << true;
}

void TestDiretorios::okEnabledExactlyWhileTheNameIsNotEmpty()
{
    QFETCH(QTestEventList, keys);
    QFETCH(bool, enabled);

    QTemporaryDir folder;
    TfrmCriarNovoDiretorio dialog(folder.path());
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ORV - Criar nova pasta"));
    QCOMPARE(nameEditOf(&dialog)->toolTip(), QStringLiteral("Nome da nova pasta"));
    QCOMPARE(buttonOf(&dialog, "BtnOk")->toolTip(), QStringLiteral("Confirmar"));
    QCOMPARE(buttonOf(&dialog, "BtnFechar")->text(), QStringLiteral("Cancelar"));

    keys.simulate(nameEditOf(&dialog));

    QCOMPARE(buttonOf(&dialog, "BtnOk")->isEnabled(), enabled);
}

void TestDiretorios::existingFolderIsRefused()
{
    Folders folders;
    // The clash is made on disk before the dialog exists.
    QDir(folders.parent).mkdir(QStringLiteral("Existente"));
    TfrmCriarNovoDiretorio dialog(folders.parent);
    showActive(&dialog);
    // Message boxes raised from here on are read back through script.
    ScriptedMessages script;

    typeAndConfirm(&dialog, QStringLiteral("Existente"));

    QCOMPARE(script.texts(), QStringList{"Esta pasta já existe."});
    QCOMPARE(script.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(script.boxes().first().title, QStringLiteral("Orvalis"));
    QVERIFY(dialog.isVisible());
    // After the refusal, focus goes back to the name field so that the user can type again.
    QVERIFY(nameEditOf(&dialog)->hasFocus());
    QVERIFY(dialog.createdFolder().isEmpty());
    // Only the folder that existed before: nothing was made or replaced.
    QCOMPARE(folders.parentEntries(), QStringList{"Existente"});
}

void TestDiretorios::nameOutsideTheCurrentFolderIsRefused_data()
{
    QTest::addColumn<QString>("name");

    // Each row is something other than one plain entry inside the parent: a dot name, a path with
    // separators, an absolute path, or blanks only.
    QTest::newRow("the parent folder") << "..";
    QTest::newRow("the folder itself") << ".";
    QTest::newRow("a folder beside it") << "../fora";
    QTest::newRow("a path of two folders") << "a/b";
    QTest::newRow("an absolute path") << "/tmp/fora";
    QTest::newRow("blanks only") << "   ";
}

void TestDiretorios::nameOutsideTheCurrentFolderIsRefused()
{
    QFETCH(QString, name);

    Folders folders;
    TfrmCriarNovoDiretorio dialog(folders.parent);
    showActive(&dialog);
    ScriptedMessages script;

    typeAndConfirm(&dialog, name);

    QCOMPARE(script.texts(), QStringList{"Nome de pasta inválido."});
    QCOMPARE(script.boxes().first().icon, MsgIcon::Error);
    QVERIFY(dialog.isVisible());
    QVERIFY(nameEditOf(&dialog)->hasFocus());
    // Outer is checked too, because a name such as ../fora would land there and not in the parent.
    QCOMPARE(folders.outerEntries(), QStringList{"atual"});
    QVERIFY(folders.parentEntries().isEmpty());
}

void TestDiretorios::creationFailureIsReportedAndTheDialogStaysOpen()
{
    Folders folders;
    // A child of the parent that is never made, so making Nova inside it fails.
    const QString gone = folders.parent + QStringLiteral("/apagada");
    TfrmCriarNovoDiretorio dialog(gone);
    showActive(&dialog);
    ScriptedMessages script;

    typeAndConfirm(&dialog, QStringLiteral("Nova"));

    // The message quotes the full path that was tried: the folder given to the dialog, then '/',
    // then the typed name.
    QCOMPARE(script.texts(),
             QStringList{QStringLiteral("Não foi possível criar a pasta \"%1/Nova\".").arg(gone)});
    QCOMPARE(script.boxes().first().icon, MsgIcon::Error);
    QVERIFY(dialog.isVisible());
    // createdFolder stays empty on this failure, as it does for an existing name.
    QVERIFY(dialog.createdFolder().isEmpty());
    QVERIFY(nameEditOf(&dialog)->hasFocus());
}

// Makes the QApplication that the widgets need and runs each private slot; the moc include holds
// the Q_OBJECT code for this class, which lives only in a .cpp.
QTEST_MAIN(TestDiretorios)
#include "tst_diretorios.moc"
