#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>

namespace orv {

// Shows an error that reached a slot: once, in an error box titled "Orvalis" with the error's own text, over
// `parent`, and on standard error.
void reportSlotError(QWidget* parent, const std::exception& error);
void reportUnknownSlotError(QWidget* parent);

// Runs `body`; an error it throws is reported (reportSlotError) instead of reaching Qt's event loop, which
// must never see one.
template <typename Body> void runGuarded(const QPointer<QWidget>& parent, Body&& body)
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& error) {
        reportSlotError(parent, error);
    } catch (...) {
        reportUnknownSlotError(parent);
    }
}

namespace guardeddetail {

template <typename T> struct CallArguments : CallArguments<decltype(&std::decay_t<T>::operator())>
{
};
template <typename C, typename R, typename... A> struct CallArguments<R (C::*)(A...)>
{
    using Types = std::tuple<A...>;
};
template <typename C, typename R, typename... A> struct CallArguments<R (C::*)(A...) const>
{
    using Types = std::tuple<A...>;
};

// The wrapper takes exactly the arguments the slot takes, so connect() drops the extra ones of a signal
// as it does for the slot itself.
template <typename F, typename... A> auto wrap(QWidget* parent, F slot, std::tuple<A...>*)
{
    return [parent = QPointer<QWidget>(parent), slot = std::move(slot)](A... args) mutable {
        runGuarded(parent, [&] { slot(std::forward<A>(args)...); });
    };
}

} // namespace guardeddetail

// The form of every connection to the program's own code:
//   connect(button, &QPushButton::clicked, this, guarded(this, &TfrmX::BtnSalvarClick));
//   connect(edit, &QLineEdit::textEdited, this, guarded(this, [this](const QString& text) { ... }));
// An error the slot throws is shown (reportSlotError) over `parent` and the program goes on; what the slot
// committed before it stays committed. The window that handles an error itself keeps doing so.
template <typename Slot> auto guarded(QWidget* parent, Slot slot)
{
    using Arguments = typename guardeddetail::CallArguments<Slot>::Types;
    return guardeddetail::wrap(parent, std::move(slot), static_cast<Arguments*>(nullptr));
}

template <typename Object, typename Class, typename R, typename... A>
auto guarded(Object* object, R (Class::*slot)(A...))
{
    static_assert(std::is_base_of_v<Class, Object> && std::is_base_of_v<QWidget, Object>);
    return [object, slot](A... args) {
        runGuarded(QPointer<QWidget>(object), [&] { (object->*slot)(std::forward<A>(args)...); });
    };
}

template <typename Object, typename Class, typename R, typename... A>
auto guarded(Object* object, R (Class::*slot)(A...) const)
{
    static_assert(std::is_base_of_v<Class, Object> && std::is_base_of_v<QWidget, Object>);
    return [object, slot](A... args) {
        runGuarded(QPointer<QWidget>(object), [&] { (object->*slot)(std::forward<A>(args)...); });
    };
}

} // namespace orv
