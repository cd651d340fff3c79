/*
 * Runs the database backup or restore window. The user picks a folder by typing it or by choosing
 * it in a directory tree. OK checks the folder, the other connected users and, for a restore, the
 * backup file and a confirmation before running the service. The service runs on a worker thread
 * while the main connection is closed, and a local event loop shows its log lines; afterwards the
 * connection is reopened and, after a restore, the user session and a checkpoint are recorded.
 * m_running blocks closing, cancelling and the folder check during the run, and m_exitRefused
 * carries a refused focus-out check over to the OK click that caused it.
 */
#include "tools/UBackup.h"

#include "access/SessionRecords.h"
#include "cashier/checkpoint/CheckpointKeeper.h"
#include "cashier/dailylog/DailyLog.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "data/Database.h"
#include "data/SessionSettings.h"
#include "tools/backup/BackupRestore.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace orv {

namespace {

// The per-kind wording of the window; notReady is shown only when tools::folderProblem gives no
// text of its own.
struct Texts
{
    QString caption;
    QString folderLabel;
    QString confirmHint;
    QString logLabel;
    QString notReady;
    QString otherUsers;
    QString failure;
};

// Both sets are built once, on first use, and returned by reference, so callers may keep the
// reference for as long as they like.
const Texts& textsFor(BackupWindow::Kind kind)
{
    static const Texts backup{
        QStringLiteral("ORV - Efetuar Cópia de Segurança"),
        QStringLiteral("Destino do Arquivo"),
        QStringLiteral("Iniciar backup"),
        QStringLiteral("Log do backup:"),
        QStringLiteral(
            "A unidade selecionada não está pronta.\r\rInsira um disco na unidade e tente novamente."),
        QStringLiteral(
            "Existem outros usuários conectados ao Sistema.\r\rDesconecte-os e repita o procedimento."),
        QStringLiteral("Não foi possível efetuar o backup."),
    };
    static const Texts restore{
        QStringLiteral("ORV - Restaurar Cópia de Segurança"),
        QStringLiteral("Origem do Arquivo"),
        QStringLiteral("Restaurar backup"),
        QStringLiteral("Log da restauração:"),
        QStringLiteral(
            "A unidade selecionada não está pronta\r\rInsira um disco na unidade e tente novamente"),
        QStringLiteral(
            "Não foi possível restaurar o backup.\r\rExistem outros usuários conectados ao Sistema."),
        QStringLiteral("Não foi possível restaurar o backup."),
    };
    return kind == BackupWindow::Kind::Backup ? backup : restore;
}

const QString restoreQuestion = QStringLiteral(
    "Foi solicitado o retorno de uma cópia realizada anteriormente.\rCaso o procedimento seja confirmado, "
    "todas as operações \refetuadas após a geração da cópia serão perdidas.\r\rConfirma a execução do "
    "procedimento?");

// The user moved on; a message box or a menu taking the focus for a moment is not leaving the field.
bool leftByUser(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Window activation and popups are excluded, so the error box that unidadeExit itself shows,
    // which takes the focus, does not set off a second check.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

BackupWindow::BackupWindow(Kind kind, Database& db, const SessionSettings& session, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_db(db), m_session(session)
{
    setWindowTitle(textsFor(kind).caption);
    // Only the restore window gets the system menu and the fixed-size hint; the backup window has
    // a title and a close button only.
    if (kind == Kind::Backup)
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    else
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    createLayout();
    installKeyRules(this);
    // The dialog watches the folder edit's own events so that the folder is checked when the focus
    // leaves it (see eventFilter).
    unidade->installEventFilter(this);
    // setFolder uses m_folders and pasta, so it must come after createLayout.
    setFolder(tools::defaultBackupFolder());
    centerOnScreen(this);
}

void BackupWindow::createLayout()
{
    const Texts& texts = textsFor(m_kind);
    auto* folderLabel = new QLabel(texts.folderLabel, this);

    unidade = new QLineEdit(this);
    unidade->setObjectName(QStringLiteral("unidade"));
    folderLabel->setBuddy(unidade);

    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setReadOnly(true);
    // Setting the root path makes the model start reading the file system from the root, so the
    // tree can show any drive and index() in setFolder can find a typed folder.
    m_folders->setRootPath(QDir::rootPath());
    pasta = new QTreeView(this);
    pasta->setObjectName(QStringLiteral("pasta"));
    pasta->setModel(m_folders);
    pasta->setHeaderHidden(true);
    // Column 0 holds the name; the size, type and date columns are hidden, so the tree shows names
    // only.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        pasta->hideColumn(column);
    pasta->setMinimumSize(360, 220);
    // Choosing a node copies its path, with native separators, into the edit; setFolder blocks
    // this signal so that its own selection does not rewrite the text it has just set.
    connect(pasta->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guarded(this, [this](const QModelIndex& current) {
                if (current.isValid())
                    unidade->setText(QDir::toNativeSeparators(m_folders->filePath(current)));
            }));

    b_confirma = createButton(this, QStringLiteral("b_confirma"), QStringLiteral("OK"), texts.confirmHint);
    BitBtn2 = createButton(this, QStringLiteral("BitBtn2"), QStringLiteral("&Cancelar"),
                           QStringLiteral("Fechar janela"));
    connect(b_confirma, &QPushButton::clicked, this, guarded(this, &BackupWindow::b_confirmaClick));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(this, &BackupWindow::reject));

    auto* logLabel = new QLabel(texts.logLabel, this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(160);
    logLabel->setBuddy(Memo1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(b_confirma);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderLabel);
    layout->addWidget(unidade);
    layout->addWidget(pasta, 1);
    layout->addLayout(buttons);
    layout->addWidget(logLabel);
    layout->addWidget(Memo1, 1);
    setTabOrder(unidade, pasta);
    setTabOrder(pasta, b_confirma);
    setTabOrder(b_confirma, BitBtn2);
    setTabOrder(BitBtn2, Memo1);
}

// Trims the text and turns native separators into '/', so " C:\Backup " gives "C:/Backup";
// setFolder does the reverse for display.
QString BackupWindow::folder() const
{
    return QDir::fromNativeSeparators(unidade->text().trimmed());
}

void BackupWindow::setFolder(const QString& folder)
{
    unidade->setText(QDir::toNativeSeparators(folder));
    // cleanPath removes trailing and doubled separators so the model can match the node. For a
    // folder the model does not know, the index is invalid and only the text changes.
    const QModelIndex index = m_folders->index(QDir::cleanPath(folder));
    if (index.isValid()) {
        const QSignalBlocker keepText(pasta->selectionModel());
        pasta->setCurrentIndex(index);
        pasta->scrollTo(index);
    }
}

bool BackupWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Skipped while the service runs. A refusal is remembered so that the OK click that took the
    // focus does nothing more.
    if (watched == unidade && leftByUser(event) && !m_running)
        m_exitRefused = !unidadeExit();
    // Always falls through, so the edit still receives its focus-out.
    return QDialog::eventFilter(watched, event);
}

// In place of the drive check: the folder must be there (and, for a backup, take a new file).
bool BackupWindow::unidadeExit()
{
    if (tools::folderReady(folder(), m_kind == Kind::Backup)) {
        // On success the text is rewritten in native form and the tree moves to the folder.
        setFolder(folder());
        return true;
    }
    // An empty problem text falls back to the kind's generic not-ready message.
    const QString missing = tools::folderProblem(folder());
    showMessage(this, missing.isEmpty() ? textsFor(m_kind).notReady : missing, MsgIcon::Error);
    // The focus goes back to the edit so the user corrects the folder before doing anything else.
    unidade->setFocus();
    return false;
}

void BackupWindow::b_confirmaClick()
{
    // A click on "OK" first leaves the folder: a refusal there is the whole answer to the click.
    if (std::exchange(m_exitRefused, false) || m_running || !unidadeExit())
        return;
    // Nothing to restore: said before the question, and the folder can be chosen again.
    const QString backupFile = QDir(folder()).filePath(tools::backupFileName);
    // On a missing file the method returns without closing, so the user can choose another folder.
    if (m_kind == Kind::Restore && !QFileInfo(backupFile).isFile()) {
        showMessage(this, tools::missingBackup(backupFile), MsgIcon::Error);
        unidade->setFocus();
        return;
    }
    // The logged user is passed along so that only other sessions block the action; in that case
    // nothing runs, but the window still closes.
    if (tools::otherUsersLoggedIn(m_db, m_session.loggedUser))
        showMessage(this, textsFor(m_kind).otherUsers, MsgIcon::Error);
    // The restore destroys what was done since the copy: only a deliberate "Sim" starts it.
    else if (m_kind == Kind::Backup || ask(this, restoreQuestion, MsgButton::No))
        runService();
    // Reached on every path past the file check, including a "No" answer or other users being
    // connected. The flag is cleared first because closeEvent refuses to close while m_running is
    // set.
    m_running = false;
    close();
}

void BackupWindow::runService()
{
    m_running = true;
    const Texts& texts = textsFor(m_kind);
    // The settings are held by value, so the worker and the success message can use them while
    // m_db is disconnected.
    const ConnectionSettings settings = m_db.settings();
    const QString chosen = folder();
    const QString backupFile = QDir(chosen).filePath(tools::backupFileName);
    // Only the input controls are disabled; the log stays usable while the lines arrive.
    for (QWidget* control : {static_cast<QWidget*>(unidade), static_cast<QWidget*>(pasta),
                             static_cast<QWidget*>(b_confirma), static_cast<QWidget*>(BitBtn2)})
        control->setEnabled(false);

    tools::ServiceOutcome outcome;
    QString reconnectError;
    {
        BusyCursor busy;
        // The connection stays closed for the whole service run and is reopened below whatever the
        // outcome.
        m_db.disconnect();
        // The service runs beside the interface, which shows its lines as they come; input waits.
        const ServiceLineSink toLog = [this](const QString& line) {
            QMetaObject::invokeMethod(
                this, [this, line] { appendLog(line); }, Qt::QueuedConnection);
        };
        QEventLoop loop;
        // Captures by reference: outcome, settings, chosen and backupFile live in this stack
        // frame, which stays alive until wait() below.
        QThread* worker = QThread::create([&] {
            try {
                outcome = m_kind == Kind::Backup ? tools::backupDatabase(settings, chosen, toLog)
                                                 : tools::restoreDatabase(settings, backupFile, toLog);
            } catch (const std::exception& e) {
                // An exception from the service becomes a failed outcome carrying its text, so one
                // reporting path handles both kinds of failure.
                outcome = {false, QString::fromLocal8Bit(e.what())};
            }
        });
        // Connected before start(), so even a very short run cannot finish before the quit is
        // wired.
        connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        // ExcludeUserInputEvents lets paints and the queued log lines through while clicks and
        // keys wait; the loop returns once finished quits it.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // finished is emitted from the thread just before it ends, so wait() makes sure it has
        // fully stopped before it is deleted.
        worker->wait();
        delete worker;
        try {
            // Reconnection failures are caught on their own so that the service's outcome is still
            // reported first; their text is shown after it.
            m_db.reconnect();
            // The restored database keeps no session of the backup's time, this station's included.
            if (outcome.ok && m_kind == Kind::Restore && !m_session.loggedUser.isEmpty())
                sessionRecords::registerActiveUser(m_db, m_session.loggedUser);
            // The restored head leaves the station at once, as a checkpoint.
            if (outcome.ok && m_kind == Kind::Restore)
                cashier::keepRestoreCheckpoint(
                    m_db, cashier::stationCheckpointOptions(cashier::buildLogFilePath(m_session.logFolder,
                                                                                      m_session.logFileMask,
                                                                                      Clock::today(), 1),
                                                            programFolder()));
        } catch (const std::exception& e) {
            reconnectError =
                QStringLiteral("Não foi possível abrir de novo a conexão com o banco de dados.\r") +
                QString::fromLocal8Bit(e.what());
        }
    }

    if (outcome.ok && m_kind == Kind::Backup) {
        showMessage(
            this, QStringLiteral("Backup efetuado com sucesso em: \r") + QDir::toNativeSeparators(backupFile),
            MsgIcon::Information);
    } else if (outcome.ok) {
        // The restore message names the folder of the local database file, not the folder the copy
        // came from.
        const QString databaseFolder = QFileInfo(tools::localDatabaseFile(settings.database)).absolutePath();
        showMessage(this,
                    QStringLiteral("Restauração efetuada com sucesso em: \r") +
                        QDir::toNativeSeparators(databaseFolder),
                    MsgIcon::Information);
    } else {
        // On failure the reason goes both into the log and into the message box.
        appendLog(outcome.reason);
        showMessage(this, texts.failure + QStringLiteral("\r\r") + outcome.reason, MsgIcon::Error);
    }
    if (!reconnectError.isEmpty())
        showMessage(this, reconnectError, MsgIcon::Error);
}

void BackupWindow::appendLog(const QString& line)
{
    Memo1->appendPlainText(line);
}

void BackupWindow::closeEvent(QCloseEvent* event)
{
    // This refuses the title-bar close during a run; b_confirmaClick clears m_running before
    // calling close() itself.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void BackupWindow::reject()
{
    // Escape and Cancel both come here, and both are ignored during a run.
    if (!m_running)
        QDialog::reject();
}

TF_Backup::TF_Backup(Database& db, const SessionSettings& session, QWidget* parent)
    : BackupWindow(Kind::Backup, db, session, parent)
{
    // Only the backup kind gets a concrete window here, named "F_Backup".
    setObjectName(QStringLiteral("F_Backup"));
}

} // namespace orv
