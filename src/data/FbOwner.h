#pragma once

// Internal to src/data: the only folder that sees Firebird's own headers.

#include <firebird/Interface.h>

#include <utility>
#include <vector>

namespace orv {

// The client library's one entry point.
inline Firebird::IMaster* fbMaster()
{
    static Firebird::IMaster* instance = Firebird::fb_get_master_interface();
    return instance;
}

// How a Firebird interface is let go when its owner gives up on it: the orderly end first (a statement
// freed, a cursor closed, a transaction rolled back, an attachment or service detached), and where that
// fails, the bare release that drops our reference whatever state the object is in.
template <typename T> struct FbDisposal
{
    static void dispose(T* object) { object->release(); }
};

// Firebird's status object must be disposed of by its user; the wrapper throws FbException on failure.
class FbStatus
{
public:
    FbStatus() : m_wrapper(fbMaster()->getStatus()) {}
    ~FbStatus() { m_wrapper.dispose(); }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &m_wrapper; }

private:
    Firebird::ThrowStatusWrapper m_wrapper;
};

namespace fbdetail {

// Writes "`what` failed" and the engine's reason on standard error: a disposal has no caller to tell.
void warnFailed(const char* what, const Firebird::FbException& e);

// `end` releases the interface when it succeeds; when it throws, the reference is dropped by hand, and
// where `what` names the end, the failure is written on standard error.
template <typename T, typename End> void endOrRelease(T* object, End end, const char* what = nullptr)
{
    try {
        FbStatus st;
        end(object, &st);
    } catch (const Firebird::FbException& e) {
        if (what)
            warnFailed(what, e);
        object->release();
    }
}

inline constexpr auto detach = [](auto* o, auto* st) { o->detach(st); };

} // namespace fbdetail

template <> struct FbDisposal<Firebird::IStatement>
{
    static void dispose(Firebird::IStatement* s)
    {
        fbdetail::endOrRelease(s, [](auto* o, auto* st) { o->free(st); });
    }
};

template <> struct FbDisposal<Firebird::IResultSet>
{
    static void dispose(Firebird::IResultSet* r)
    {
        fbdetail::endOrRelease(r, [](auto* o, auto* st) { o->close(st); });
    }
};

template <> struct FbDisposal<Firebird::ITransaction>
{
    static void dispose(Firebird::ITransaction* t)
    {
        fbdetail::endOrRelease(t, [](auto* o, auto* st) { o->rollback(st); });
    }
};

template <> struct FbDisposal<Firebird::IAttachment>
{
    static void dispose(Firebird::IAttachment* a) { fbdetail::endOrRelease(a, fbdetail::detach, "detach"); }
};

template <> struct FbDisposal<Firebird::IService>
{
    static void dispose(Firebird::IService* s)
    {
        fbdetail::endOrRelease(s, fbdetail::detach, "service detach");
    }
};

// Parameter-block builders are disposed of, not released.
template <> struct FbDisposal<Firebird::IXpbBuilder>
{
    static void dispose(Firebird::IXpbBuilder* b) { b->dispose(); }
};

// Holds one Firebird interface and lets it go (FbDisposal) on every path that leaves it held. A call that
// ends the object and releases the interface on success (commit, rollback, close, free, detach, drop) goes
// through finish(), which lets go of the pointer only when the call did not throw.
template <typename T> class FbOwner
{
public:
    FbOwner() = default;
    explicit FbOwner(T* object) : m_object(object) {}
    ~FbOwner() { reset(); }
    FbOwner(FbOwner&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    FbOwner& operator=(FbOwner&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    FbOwner(const FbOwner&) = delete;
    FbOwner& operator=(const FbOwner&) = delete;

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void reset(T* object = nullptr)
    {
        T* old = std::exchange(m_object, object);
        if (old)
            FbDisposal<T>::dispose(old);
    }

    template <typename End> void finish(End end)
    {
        end(m_object);
        m_object = nullptr;
    }

private:
    T* m_object = nullptr;
};

// A parameter block of the kind given (IXpbBuilder::DPB, SPB_ATTACH, ...), filled by `fill(builder, status)`.
template <typename Fill> std::vector<unsigned char> parameterBlock(unsigned kind, Fill fill)
{
    FbStatus st;
    FbOwner<Firebird::IXpbBuilder> builder(
        fbMaster()->getUtilInterface()->getXpbBuilder(&st, kind, nullptr, 0));
    fill(builder.get(), &st);
    const unsigned char* buffer = builder->getBuffer(&st);
    return std::vector<unsigned char>(buffer, buffer + builder->getBufferLength(&st));
}

} // namespace orv
