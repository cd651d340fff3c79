#include "data/DatabaseEvents.h"

#include "data/FbError.h"
#include "data/FbOwner.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>

using namespace Firebird;

namespace orv {

// Database.cpp's: the attachment's parameters, as every attachment of the program gives them.
std::vector<unsigned char> connectionBlock(const ConnectionSettings& s, bool forCreate);

namespace {

// The event parameter block: a version byte, then each name with its length before it and the count last
// seen after it (four bytes, least significant first). The engine answers in the same form.
QByteArray eventBlock(const QStringList& names)
{
    QByteArray block(1, char(1));
    for (const QString& name : names) {
        const QByteArray bytes = name.toUtf8().left(255);
        block.append(char(bytes.size())).append(bytes).append(4, '\0');
    }
    return block;
}

QList<quint32> countsOf(const QByteArray& block)
{
    QList<quint32> counts;
    for (qsizetype at = 1; at < block.size();) {
        at += 1 + quint8(block[at]);
        if (at + 4 > block.size())
            break;
        quint32 count = 0;
        for (int i = 3; i >= 0; --i)
            count = (count << 8) | quint8(block[at + i]);
        counts.append(count);
        at += 4;
    }
    return counts;
}

} // namespace

// Shared with the engine's thread, which delivers into it; the object it tells is cleared under the lock
// before the object goes.
struct DatabaseEvents::State
{
    std::mutex mutex;
    DatabaseEvents* target = nullptr;
    FbOwner<IAttachment> attachment;
    IEvents* pending = nullptr;
    QByteArray seen; // the block with the counts last delivered
    class Callback;
    Callback* callback = nullptr;
};

class DatabaseEvents::State::Callback final : public IEventCallbackImpl<Callback, ThrowStatusWrapper>
{
public:
    explicit Callback(std::weak_ptr<State> state) : m_state(std::move(state)) {}
    void addRef() override { ++m_references; }
    int release() override
    {
        if (--m_references == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    // On the engine's thread: the answer is copied and handed to the object's own thread. The client also
    // calls with nothing when it lets a delivered or cancelled request go: that says nothing of the
    // connection, which only check() can tell.
    void eventCallbackFunction(unsigned length, const ISC_UCHAR* events) override
    {
        const std::shared_ptr<State> state = m_state.lock();
        if (!state || length == 0 || !events)
            return;
        const QByteArray answer(reinterpret_cast<const char*>(events), length);
        const std::lock_guard lock(state->mutex);
        if (DatabaseEvents* target = state->target)
            QMetaObject::invokeMethod(target, [target, answer] { target->delivered(answer); },
                                      Qt::QueuedConnection);
    }

private:
    std::weak_ptr<State> m_state;
    std::atomic<int> m_references{1};
};

DatabaseEvents::DatabaseEvents(ConnectionSettings settings, QStringList names, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_names(std::move(names)),
      m_state(std::make_shared<State>())
{
    m_state->target = this;
    m_state->callback = new State::Callback(m_state);
}

DatabaseEvents::~DatabaseEvents()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->target = nullptr;
    }
    unsubscribe();
    m_state->callback->release();
}

void DatabaseEvents::unsubscribe()
{
    if (IEvents* pending = std::exchange(m_state->pending, nullptr))
        fbdetail::endOrRelease(pending, [](auto* o, auto* st) { o->cancel(st); });
    m_state->attachment.reset();
}

void DatabaseEvents::subscribe()
{
    unsubscribe();
    prepareFirebirdEnvironment();
    try {
        FbStatus st;
        const auto dpb = connectionBlock(m_settings, false);
        FbOwner<IProvider> provider(fbMaster()->getDispatcher());
        m_state->attachment.reset(provider->attachDatabase(&st, m_settings.database.toUtf8().constData(),
                                                           unsigned(dpb.size()), dpb.data()));
        m_state->seen = eventBlock(m_names);
        m_due = false;
        queue();
    } catch (const FbException& e) {
        unsubscribe();
        throw toDatabaseError(e, m_settings.database);
    }
}

void DatabaseEvents::queue()
{
    FbStatus st;
    const QByteArray& block = m_state->seen;
    m_state->pending = m_state->attachment->queEvents(&st, m_state->callback, unsigned(block.size()),
                                                      reinterpret_cast<const unsigned char*>(block.constData()));
}

bool DatabaseEvents::isSubscribed() const
{
    return m_state->attachment && (m_state->pending || m_due);
}

void DatabaseEvents::delivered(const QByteArray& answer)
{
    if (IEvents* fired = std::exchange(m_state->pending, nullptr))
        fired->release();
    if (!m_state->attachment)
        return;
    const QList<quint32> before = countsOf(m_state->seen);
    const QList<quint32> now = countsOf(answer);
    m_state->seen = answer;
    bool any = false;
    for (qsizetype i = 0; i < now.size(); ++i)
        any = any || i >= before.size() || now[i] != before[i];
    m_due = true;
    if (!m_rearmedByCaller || !any)
        rearm();
    if (any)
        emit posted();
}

void DatabaseEvents::rearm()
{
    if (!m_due || !m_state->attachment)
        return;
    m_due = false;
    try {
        queue();
    } catch (const FbException&) {
        // The connection is gone: check() subscribes again.
        m_state->attachment.reset();
    }
}

bool DatabaseEvents::check()
{
    if (m_state->attachment) {
        try {
            FbStatus st;
            m_state->attachment->ping(&st);
            if (m_state->pending || m_due)
                return true;
        } catch (const FbException&) {
        }
    }
    try {
        subscribe();
    } catch (const DatabaseError&) {
        return false;
    }
    emit resubscribed();
    return true;
}

} // namespace orv
