#pragma once

#include "data/Database.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace orv {

// Events the database's triggers post (POST_EVENT), on an attachment of their own: `posted` is emitted on
// the thread that made the object once for each delivery in which any of the names was posted, however
// many commits posted it. The engine delivers an event when the transaction that posted it commits.
// A broken connection can leave a subscription silent without a word: `check()` asks the server and, when
// the attachment is gone, attaches and subscribes again.
class DatabaseEvents : public QObject
{
    Q_OBJECT
public:
    DatabaseEvents(ConnectionSettings settings, QStringList names, QObject* parent = nullptr);
    ~DatabaseEvents() override;

    // Attaches and subscribes; DatabaseError when it cannot.
    void subscribe();
    bool isSubscribed() const;
    // True when the subscription stands (asked of the server), or could be made again now.
    bool check();
    // Ends the subscription and the attachment (a later check() makes them again).
    void unsubscribe();
    // Off (the default), the subscription is renewed as soon as a delivery comes. On, it waits for
    // rearm(): a reader that reads everything at once renews it after its read, so that a busy database
    // costs one delivery per read and not one per commit. What was posted meanwhile is delivered at once.
    void setRearmedByCaller(bool on) { m_rearmedByCaller = on; }
    void rearm();

signals:
    void posted();
    // The subscription was made again after its attachment was found gone.
    void resubscribed();

private:
    struct State;
    void delivered(const QByteArray& counts);
    void queue();

    ConnectionSettings m_settings;
    QStringList m_names;
    bool m_rearmedByCaller = false;
    bool m_due = false; // a delivery came and the subscription waits for rearm()
    std::shared_ptr<State> m_state;
};

} // namespace orv
