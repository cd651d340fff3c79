/*
 * Manages the server's own users through its service manager. add, setPassword and remove each
 * hand run() an action and any extra items for it. run() attaches to the service manager that
 * serves the owner's database, as the owner. It then starts the action for the named user and
 * polls the output until the service has nothing left to give. Any engine failure, whether in
 * attaching, starting or querying, leaves as a DatabaseError tagged "service_mgr".
 */
#include "data/ServerUsers.h"

#include "data/FbError.h"
#include "data/FbOwner.h"
#include "data/Services.h"

#include <chrono>
#include <functional>
#include <thread>

using namespace Firebird;

namespace orv::serverusers {

namespace {

// One user action of the service manager, run to its end: the service reports a failure when asked for
// its output.
void run(const ConnectionSettings& owner, unsigned char action, const QString& user,
         const std::function<void(IXpbBuilder*, ThrowStatusWrapper*)>& more)
{
    const QString where = QStringLiteral("service_mgr");
    try {
        const auto attach =
            parameterBlock(IXpbBuilder::SPB_ATTACH, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
                // Password and role go into the attach block only when set, so an empty one is
                // left out rather than sent as an empty string.
                b->insertString(st, isc_spb_user_name, owner.user.toUtf8().constData());
                if (!owner.password.isEmpty())
                    b->insertString(st, isc_spb_password, owner.password.toUtf8().constData());
                if (!owner.role.isEmpty())
                    b->insertString(st, isc_spb_sql_role_name, owner.role.toUtf8().constData());
            });
        FbStatus st;
        // FbOwner holds the provider and the service, so both are released on every way out, a
        // throw included.
        FbOwner<IProvider> provider(fbMaster()->getDispatcher());
        FbOwner<IService> service(
            provider->attachServiceManager(&st, serviceManagerOf(owner.database).toUtf8().constData(),
                                           unsigned(attach.size()), attach.data()));
        const auto start = parameterBlock(IXpbBuilder::SPB_START, [&](IXpbBuilder* b, ThrowStatusWrapper* s) {
            b->insertTag(s, action);
            b->insertString(s, isc_spb_sec_username, user.toUtf8().constData());
            // The action's own items follow the user name; remove passes none, and the empty
            // function is skipped here.
            if (more)
                more(b, s);
        });
        service->start(&st, unsigned(start.size()), start.data());
        static const unsigned char wanted[] = {isc_info_svc_line};
        unsigned char buffer[1024];
        for (;;) {
            // A failed action makes this query throw through the status wrapper; the catch below
            // turns that into DatabaseError.
            service->query(&st, 0, nullptr, sizeof wanted, wanted, sizeof buffer, buffer);
            // Done when the service has no line left to give.
            if (buffer[0] == isc_info_svc_line && isc_portable_integer(buffer + 1, 2) == 0) {
                // An empty line followed by isc_info_data_not_ready means the service is still
                // working, so the loop pauses 10 ms and asks again. Any other empty line ends the
                // work. Non-empty lines are dropped, and the loop asks again at once.
                if (buffer[3] != isc_info_data_not_ready)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    } catch (const FbException& e) {
        throw toDatabaseError(e, where);
    }
}

} // namespace

void add(const ConnectionSettings& owner, const QString& user, const QString& password)
{
    run(owner, isc_action_svc_add_user, user, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
        b->insertString(st, isc_spb_sec_password, password.toUtf8().constData());
    });
}

void setPassword(const ConnectionSettings& owner, const QString& user, const QString& password)
{
    run(owner, isc_action_svc_modify_user, user, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
        b->insertString(st, isc_spb_sec_password, password.toUtf8().constData());
    });
}

void remove(const ConnectionSettings& owner, const QString& user)
{
    run(owner, isc_action_svc_delete_user, user, {});
}

} // namespace orv::serverusers
