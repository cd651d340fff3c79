#pragma once

#include "closing/panel/TreasuryPanel.h"
#include "data/Database.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

namespace orv {
class DatabaseEvents;
}

namespace orv::panel {

// The panel kept up to date: it reads on an attachment of its own, in read-only transactions, when a
// station's commit posts the panel's event, and every poll interval whatever the events do (a subscription
// whose connection broke can go silent). The poll also checks the subscription and makes it again after a
// lost connection. A failed read is reported and tried again at the next event or poll.
class PanelFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultPollSeconds = 30;
    static inline const QString eventName = QStringLiteral("ORV_PAINEL");

    // `settings`: the program's own connection, used read-only here.
    explicit PanelFeed(ConnectionSettings settings, QObject* parent = nullptr);
    ~PanelFeed() override;

    void setPollInterval(std::chrono::milliseconds interval);
    // The subscription's attachment by another way than the reads' (before start): a test cuts it alone.
    void setEventSettings(const ConnectionSettings& settings) { m_eventSettings = settings; }
    // Attaches, subscribes and reads the date; DatabaseError when the first read fails (the subscription
    // failing only leaves the poll).
    void start(const QDate& date);
    void setDate(const QDate& date);

    const TreasuryPanel& panel() const { return *m_panel; }
    QDateTime updatedAt() const { return m_updatedAt; }
    bool subscribed() const;

public slots:
    void refresh();

signals:
    // After every read that succeeded, with the moment it was made.
    void updated(const QDateTime& at);
    void failed(const QString& reason);

private:
    void poll();
    void posted();

    ConnectionSettings m_settings;
    ConnectionSettings m_eventSettings;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TreasuryPanel> m_panel;
    std::unique_ptr<DatabaseEvents> m_events;
    QTimer m_poll;
    // Gathers the events of commits close together into one read, at most one a second: a commit still
    // shows within about a second, and eight busy desks do not keep the panel reading.
    QTimer m_soon;
    QElapsedTimer m_lastRead;
    QDate m_date;
    QDateTime m_updatedAt;
};

} // namespace orv::panel
