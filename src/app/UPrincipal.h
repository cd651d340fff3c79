#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace orv {

class Database;
class StationConfig;
struct SessionSettings;
namespace access {
class UserStore;
}

// The main window: owns the database connection for the life of the program, logs the user in, and opens
// every other window from its menu.
class TfrmPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    TfrmPrincipal(StationConfig& station, SessionSettings& session, access::UserStore& users,
                  QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // Reads the station file, connects and checks the organization row. False: the program ends (the
    // reason was shown).
    bool initialise();
    // First administrator (when there is no user file), the login dialog, rights and organization rules.
    // False: the program ends.
    bool login();

    Database& database() { return *m_db; }
    // Opens the system parameters; until that window exists the organization check has nothing to open.
    void setParametersWindow(std::function<void(QWidget*)> open) { m_openParameters = std::move(open); }
    // What a menu item opens, by the item's objectName; an item without one does nothing yet.
    void setWindowOpener(const QString& actionName, std::function<void()> open);

    // After the system parameters were saved: the caption names the organization, and the menu follows its
    // rules again (within the user's rights).
    void refreshOrganization(const QString& companyName);

    // Records the exit (ACESSOS "SAIDA"), removes the ATIVOS row and disconnects.
    void leaveSystem();

    // A signal asked the program to end: every window open over this one is closed through its own close
    // path, innermost first (the entry screen gives its batch back), boxes answered as Esc would, then this
    // window leaves the system without asking and the program ends.
    void endOnSignal();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildLogo();
    void buildStatusBar();
    void applyOrganizationRules();
    void checkLdamFolder();
    // A server's database attached with the owner's account: said once per start, in a box and in the
    // status bar.
    void warnOfOwnerAccount();
    void Timer1Timer();
    void open(const QString& actionName);
    QAction* action(const QString& name) const;

    QToolBar* ToolBar1;
    QToolButton* RDSpBtnLancamentos;
    QToolButton* RDSpBtnSair;
    QFrame* logotipo;
    QLabel* statusPanels[4];
    QTimer* Timer1;

    StationConfig& m_station;
    SessionSettings& m_session;
    access::UserStore& m_users;
    std::unique_ptr<Database> m_db;
    std::function<void(QWidget*)> m_openParameters;
    std::map<QString, std::function<void()>> m_openers;
    QString m_group;
    bool m_administrator = false;
    bool m_loggedIn = false;
    bool m_leaving = false;
    bool m_ending = false;
};

} // namespace orv
