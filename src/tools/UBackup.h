#pragma once

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

namespace orv {

class Database;
struct SessionSettings;

// What the backup and the restore windows share: a folder (typed in `unidade` or picked in the tree
// `pasta`), "OK" running the service while the main connection is closed, the service's lines in `Memo1`
// as they come. The window closes once its action ends, whatever the outcome.
class BackupWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Kind
    {
        Backup,
        Restore
    };

    QString folder() const;
    void setFolder(const QString& folder);

protected:
    BackupWindow(Kind kind, Database& db, const SessionSettings& session, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void createLayout();
    bool unidadeExit();
    void b_confirmaClick();
    void runService();
    void appendLog(const QString& line);

    QLineEdit* unidade = nullptr;
    QTreeView* pasta = nullptr;
    QPushButton* b_confirma = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    const Kind m_kind;
    Database& m_db;
    const SessionSettings& m_session;
    QFileSystemModel* m_folders = nullptr;
    bool m_running = false;
    bool m_exitRefused = false;
};

// "ORV - Efetuar Cópia de Segurança"
class TF_Backup : public BackupWindow
{
    Q_OBJECT

public:
    TF_Backup(Database& db, const SessionSettings& session, QWidget* parent = nullptr);
};

} // namespace orv
