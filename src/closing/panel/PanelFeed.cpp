/*
 * Keeps one TreasuryPanel current for a chosen date. start attaches a read-only database, builds
 * the panel, subscribes to the panel's event and reads once; after that every read goes through
 * refresh, reached from the single-shot m_soon after posted events, from the poll timer, from a
 * resubscription and from setDate. Before start, refresh returns at once, so setDate only stores
 * the date.
 */
#include "closing/panel/PanelFeed.h"

#include "common/Clock.h"
#include "data/DatabaseEvents.h"

namespace orv::panel {

namespace {

// Set on a copy; m_eventSettings starts as this copy, so the subscription is read-only as well
// unless setEventSettings replaces it.
ConnectionSettings readOnly(ConnectionSettings settings)
{
    settings.readOnly = true;
    return settings;
}

} // namespace

PanelFeed::PanelFeed(ConnectionSettings settings, QObject* parent)
    : QObject(parent), m_settings(readOnly(std::move(settings))), m_eventSettings(m_settings)
{
    m_poll.setInterval(std::chrono::seconds(defaultPollSeconds));
    connect(&m_poll, &QTimer::timeout, this, &PanelFeed::poll);
    m_soon.setSingleShot(true);
    connect(&m_soon, &QTimer::timeout, this, &PanelFeed::refresh);
}

PanelFeed::~PanelFeed() = default;

void PanelFeed::setPollInterval(std::chrono::milliseconds interval)
{
    m_poll.setInterval(interval);
}

bool PanelFeed::subscribed() const
{
    return m_events && m_events->isSubscribed();
}

void PanelFeed::start(const QDate& date)
{
    m_date = date;
    m_db = Database::attach(m_settings);
    m_panel = std::make_unique<TreasuryPanel>(*m_db);
    m_events = std::make_unique<DatabaseEvents>(m_eventSettings, QStringList{eventName});
    m_events->setRearmedByCaller(true);
    connect(m_events.get(), &DatabaseEvents::posted, this, &PanelFeed::posted);
    // Whatever was committed while no subscription stood is read at once.
    connect(m_events.get(), &DatabaseEvents::resubscribed, this, &PanelFeed::refresh);
    // A failed subscription is only reported: start goes on, and the poll keeps the panel read.
    try {
        m_events->subscribe();
    } catch (const DatabaseError& e) {
        emit failed(e.serverText());
    }
    m_poll.start();
    // Outside the try, so a failing first read leaves start with DatabaseError while the poll is
    // already running.
    m_panel->refresh(m_date);
    m_updatedAt = Clock::now();
    emit updated(m_updatedAt);
}

void PanelFeed::setDate(const QDate& date)
{
    m_date = date;
    refresh();
}

void PanelFeed::posted()
{
    // A read already scheduled takes in every further event.
    if (m_soon.isActive())
        return;
    constexpr qint64 gatherMs = 100;
    constexpr qint64 gapMs = 1000;
    const qint64 since = m_lastRead.isValid() ? m_lastRead.elapsed() : gapMs;
    // The delay is what remains of a second since the last read, but at least 100 ms. A read 300
    // ms ago gives max(100, 700) = 700 ms. A read 2 s ago, or none yet (since = 1000), gives 100
    // ms.
    m_soon.start(std::chrono::milliseconds(std::max(gatherMs, gapMs - since)));
}

void PanelFeed::refresh()
{
    if (!m_panel)
        return;
    m_lastRead.start();
    // Renewed before the read: a commit before this moment is in what is read, one after it is delivered.
    if (m_events)
        m_events->rearm();
    try {
        m_panel->refresh(m_date);
    } catch (const DatabaseError& e) {
        // A lost connection is attached again by the next read.
        emit failed(e.serverText());
        return;
    }
    m_updatedAt = Clock::now();
    emit updated(m_updatedAt);
}

void PanelFeed::poll()
{
    if (m_events)
        m_events->check();
    refresh();
}

} // namespace orv::panel
