// The notification centre against a notification service of the test's own
// on a private session bus (a dbus-daemon of its own). The service can hold
// its answers to "Notify", so a test puts the user's press, or the service's
// own close, between a call and its answer, as the bus can deliver them; it
// can hold them past the centre's timeout, and give up its name to a second
// service while it holds them.
#include "Platform/DBusNotificationCenter.h"

#include "Platform/GLibThread.h"
#include "tests/support/PrivateBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr auto kGuard = std::chrono::seconds(30); // a hang guard, not a speed limit

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

// A notification service as the desktop's notification protocol has it: a
// nonzero replaces_id gets that same id back, else the next id. It records the calls
// it gets; while it holds, its answers to "Notify" (and, when asked to, to
// "GetCapabilities") wait for `release()` or `refuse()`. Its signals and
// answers leave in the order the test gives them. It lets another service
// take its name over.
class HeldNotificationService {
public:
    struct Call {
        std::string method;
        std::uint32_t id = 0; // Notify: replaces_id; CloseNotification: the id
        std::string summary;
        std::uint32_t answer = 0; // Notify: the id it answers
        std::size_t buttons = 0;  // Notify: the buttons it offers (its action keys but "default")
    };
    // How it takes the name: when nobody has it, or from the service that has it.
    enum class Claim { free, takeOver };

    explicit HeldNotificationService(const std::string& address, Claim claim = Claim::free)
    {
        std::promise<bool> started;
        thread_.post([&] {
            auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                           | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
            connection_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
            if (!connection_) {
                started.set_value(false);
                return;
            }
            g_dbus_connection_set_exit_on_close(connection_, FALSE);
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
            static const GDBusInterfaceVTable vtable{methodCall, nullptr, nullptr, {}};
            registration_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
            g_dbus_node_info_unref(node);
            // Allow replacement, do not queue; and replace the owner when taking over.
            guint32 nameFlags = claim == Claim::takeOver ? 7u : 5u;
            GVariant* reply = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", nameFlags), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            guint32 result = 0;
            if (reply) {
                g_variant_get(reply, "(u)", &result);
                g_variant_unref(reply);
            }
            started.set_value(result == 1); // the primary owner
        });
        EXPECT_TRUE(started.get_future().get());
    }

    ~HeldNotificationService()
    {
        release();
        leave();
    }

    // Leaves the bus, and the name with it, without answering what it holds.
    void leave()
    {
        std::deque<Held> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        std::promise<void> ended;
        thread_.post([&] {
            for (auto& call : held)
                g_object_unref(call.invocation);
            if (connection_) {
                g_dbus_connection_unregister_object(connection_, registration_);
                g_dbus_connection_close_sync(connection_, nullptr, nullptr);
                g_object_unref(connection_);
                connection_ = nullptr;
            }
            ended.set_value();
        });
        ended.get_future().get();
    }

    bool ready() const { return connection_ != nullptr; }

    // From now on the answers to "Notify", and to "GetCapabilities" too
    // when `capabilities`, wait for `release()` or `refuse()`.
    void hold(bool capabilities = false)
    {
        std::lock_guard lock(mutex_);
        holding_ = true;
        holdingCapabilities_ = capabilities;
    }

    // Answers the held calls, in order, and every later one at once.
    void release() { answerHeld(nullptr); }
    // Refuses the held calls with an error, in order; answers every later one at once.
    void refuse(const char* message) { answerHeld(message); }

    // Another service may take the name now; this one goes on answering.
    void releaseName()
    {
        std::promise<void> released;
        thread_.post([&] {
            GVariant* reply = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                g_variant_new("(s)", "org.freedesktop.Notifications"), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                -1, nullptr, nullptr);
            EXPECT_TRUE(reply);
            if (reply)
                g_variant_unref(reply);
            released.set_value();
        });
        released.get_future().get();
    }

    // The user pressed the button `actionKey` of the notification `id`.
    void press(std::uint32_t id, const char* actionKey) { emit("ActionInvoked", g_variant_new("(us)", id, actionKey)); }
    // The notification `id` closed for `reason` (2: the user dismissed it).
    void closed(std::uint32_t id, std::uint32_t reason)
    {
        emit("NotificationClosed", g_variant_new("(uu)", id, reason));
    }

    // The calls so far, once `count` of them were of `method`.
    std::vector<Call> callsOnce(const std::string& method, std::size_t count)
    {
        std::unique_lock lock(mutex_);
        bool came = changed_.wait_for(lock, kGuard, [&] {
            return std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.method == method; })
                   >= static_cast<std::ptrdiff_t>(count);
        });
        EXPECT_TRUE(came) << count << " " << method << " call(s) expected";
        return calls_;
    }
    // The calls of `method` so far, once there are `count`.
    std::vector<Call> callsOf(const std::string& method, std::size_t count)
    {
        std::vector<Call> of;
        for (auto& call : callsOnce(method, count))
            if (call.method == method)
                of.push_back(call);
        return of;
    }

private:
    void emit(const char* signal, GVariant* parameters)
    {
        g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", signal, parameters, nullptr);
    }

    static void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto& service = *static_cast<HeldNotificationService*>(data);
        std::string method = name;
        std::unique_lock lock(service.mutex_);
        if (method == "GetCapabilities") {
            service.calls_.push_back({method});
            service.changed_.notify_all();
            if (service.holdingCapabilities_) {
                service.held_.push_back({invocation, method, 0});
                return;
            }
            lock.unlock();
            answer(invocation, method, 0);
            return;
        }
        if (method == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(parameters, "(u)", &id);
            service.calls_.push_back({method, id});
            service.changed_.notify_all();
            lock.unlock();
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        guint32 replacesId = 0;
        const gchar* summary = nullptr;
        g_variant_get_child(parameters, 1, "u", &replacesId);
        g_variant_get_child(parameters, 3, "&s", &summary);
        GVariant* actions = g_variant_get_child_value(parameters, 5);
        std::size_t buttons = g_variant_n_children(actions) / 2;
        g_variant_unref(actions);
        std::uint32_t id = replacesId ? replacesId : service.nextId_++;
        service.calls_.push_back({method, replacesId, summary, id, buttons ? buttons - 1 : 0});
        if (service.holding_) {
            service.held_.push_back({invocation, method, id});
            service.changed_.notify_all();
            return;
        }
        service.changed_.notify_all();
        lock.unlock();
        answer(invocation, method, id);
    }

    struct Held {
        GDBusMethodInvocation* invocation;
        std::string method;
        std::uint32_t id; // Notify: the id it answers
    };

    static void answer(GDBusMethodInvocation* invocation, const std::string& method, std::uint32_t id)
    {
        if (method == "GetCapabilities") {
            const gchar* capabilities[] = {"actions", "body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
        } else {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        }
    }

    // Answers the held calls, or refuses them with `refusal`; stops holding.
    void answerHeld(const char* refusal)
    {
        std::deque<Held> held;
        {
            std::lock_guard lock(mutex_);
            holding_ = holdingCapabilities_ = false;
            held.swap(held_);
        }
        for (auto& call : held) {
            if (refusal)
                g_dbus_method_invocation_return_dbus_error(call.invocation, "org.freedesktop.DBus.Error.Failed",
                                                           refusal);
            else
                answer(call.invocation, call.method, call.id);
        }
    }

    GLibThread thread_;
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    bool holding_ = false;
    bool holdingCapabilities_ = false;
    std::deque<Held> held_;
    std::uint32_t nextId_ = 1;
};

// What the user answered, as the centre reported it.
struct Answer {
    std::string action;
    std::string identifier;
    std::string eventId;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& answer)
{
    return out << "{" << answer.action << ", " << answer.identifier << ", " << answer.eventId << "}";
}

class RecordingDelegate : public UserNotificationCenterDelegate {
public:
    void willPresent(const Notification&, std::function<void(NotificationPresentationOptions)> done) override
    {
        done(kPresentBanner);
    }
    void didReceive(const NotificationResponse& response, std::function<void()> done) override
    {
        const auto& request = response.notification.request;
        auto eventId = request.content.userInfo.find("eventId");
        std::lock_guard lock(mutex_);
        answers_.push_back({response.actionIdentifier, request.identifier,
                            eventId == request.content.userInfo.end() ? "" : eventId->second});
        changed_.notify_all();
        done();
    }
    // The answers so far, once there are `count`.
    std::vector<Answer> answers(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, kGuard, [&] { return answers_.size() >= count; }))
            << count << " answer(s) expected";
        return answers_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Answer> answers_;
};

const NotificationCategorySet kCategories{
    {"calvora.invite", {{"calvora.rsvp.yes", "Yes"}, {"calvora.rsvp.maybe", "Maybe"}, {"calvora.rsvp.no", "No"}}, {}},
    {"calvora.meeting.call", {{"calvora.join", "Join Call"}, {"calvora.snooze", "Snooze 5m"}}, {}},
    {"calvora.meeting", {{"calvora.snooze", "Snooze 5m"}}, {}},
    {"calvora.notice", {}, {}},
};

NotificationRequest banner(const std::string& key, const std::string& eventId,
                           const std::string& category = "calvora.meeting.call")
{
    NotificationRequest request;
    request.identifier = key;
    request.content.title = eventId;
    request.content.categoryIdentifier = category;
    request.content.userInfo = {{"key", key}, {"eventId", eventId}};
    return request;
}

// A private bus, the service on it, and a centre with a recording delegate.
class DBusNotificationCenterOnTheBus : public ::testing::Test {
protected:
    DBusNotificationCenterOnTheBus() : address_(bus_.address())
    {
        service_ = std::make_unique<HeldNotificationService>(address_);
        // Far above the guard: a call that waits for its timeout is the fault.
        startCenter(120000);
    }
    // A new centre, which gives up on a call after `callTimeoutMilliseconds`.
    void startCenter(int callTimeoutMilliseconds)
    {
        DBusNotificationCenter::Options options;
        options.busAddress = address_;
        options.appName = "Calvora";
        options.callTimeoutMilliseconds = callTimeoutMilliseconds;
        center_ = std::make_unique<DBusNotificationCenter>(options);
        center_->setDelegate(delegate_);
        center_->setNotificationCategories(kCategories);
    }
    ~DBusNotificationCenterOnTheBus() override
    {
        service_->release();
        center_.reset();
        service_.reset();
    }

    // Posts without waiting; the future has the outcome.
    std::future<std::optional<std::string>> postLater(NotificationRequest request)
    {
        auto outcome = std::make_shared<std::promise<std::optional<std::string>>>();
        auto future = outcome->get_future();
        center_->add(std::move(request), [outcome](std::optional<std::string> error) { outcome->set_value(error); });
        return future;
    }
    // Asks for permission without waiting; the future has the answer.
    std::future<std::pair<bool, std::optional<std::string>>> authorizeLater()
    {
        auto authorized = std::make_shared<std::promise<std::pair<bool, std::optional<std::string>>>>();
        auto future = authorized->get_future();
        center_->requestAuthorization(kAuthorizeAlert, [authorized](bool granted, std::optional<std::string> error) {
            authorized->set_value({granted, error});
        });
        return future;
    }
    // Posts and waits for the answer.
    void post(NotificationRequest request)
    {
        auto outcome = postLater(std::move(request));
        ASSERT_EQ(outcome.wait_for(kGuard), std::future_status::ready);
        EXPECT_EQ(outcome.get(), std::nullopt);
    }
    // Waits until what the centre did before, and what it does on the
    // answers that came before, has reached the service: two round trips
    // through the centre's thread and the service.
    void settle()
    {
        for (int trip = 0; trip < 2; ++trip) {
            auto answered = std::make_shared<std::promise<void>>();
            auto future = answered->get_future();
            center_->requestAuthorization(kAuthorizeAlert,
                                          [answered](bool, std::optional<std::string>) { answered->set_value(); });
            ASSERT_EQ(future.wait_for(kGuard), std::future_status::ready);
        }
    }
    std::vector<std::string> delivered() const
    {
        std::vector<std::string> titles;
        for (const auto& notification : center_->deliveredNotifications())
            titles.push_back(notification.request.identifier + "=" + notification.request.content.title);
        return titles;
    }

    calvora::testing::PrivateBus bus_;
    std::string address_;
    std::unique_ptr<HeldNotificationService> service_;
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
    std::unique_ptr<DBusNotificationCenter> center_;
};

TEST_F(DBusNotificationCenterOnTheBus, APressOrCloseBeforeTheAnswerToAReplacementBelongsToTheBannerShownThen)
{
    struct Case {
        const char* name;
        bool press; // else the user dismisses it
        std::vector<Answer> early;
    };
    const Case cases[] = {
        {"Join pressed on A while the service replaces it", true, {{"calvora.join", "k", "A"}}},
        {"A dismissed while the service replaces it", false, {}},
    };
    std::uint32_t nextId = 1;
    std::size_t answered = 0;
    std::size_t notified = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string key = c.press ? "press" : "close";
        auto withKey = [&](std::vector<Answer> answers) {
            for (auto& answer : answers)
                answer.identifier = key;
            return answers;
        };
        std::uint32_t id = nextId++;
        post(banner(key, "A"));
        service_->hold();
        auto replaced = postLater(banner(key, "B"));
        notified += 2;
        ASSERT_EQ(service_->callsOf("Notify", notified).back().id, id);
        if (c.press)
            service_->press(id, "calvora.join");
        else
            service_->closed(id, DBusNotificationCenter::kClosedByUser);
        service_->release();
        ASSERT_EQ(replaced.wait_for(kGuard), std::future_status::ready);
        EXPECT_EQ(replaced.get(), std::nullopt);

        // What came first was A's; the answer shows B under the id, and the
        // next post of the key replaces it.
        auto early = withKey(c.early);
        auto answers = delegate_->answers(answered + early.size());
        EXPECT_EQ(std::vector<Answer>(answers.begin() + static_cast<std::ptrdiff_t>(answered), answers.end()), early);
        answered += early.size();
        EXPECT_EQ(delivered(), std::vector<std::string>{key + "=B"});
        post(banner(key, "C"));
        EXPECT_EQ(service_->callsOf("Notify", ++notified).back().id, id);
        service_->press(id, "calvora.join");
        answers = delegate_->answers(answered + 1);
        EXPECT_EQ(answers.back(), (Answer{"calvora.join", key, "C"}));
        answered = answers.size();
        EXPECT_EQ(delivered(), std::vector<std::string>{});
    }
}

TEST_F(DBusNotificationCenterOnTheBus, WhileTheServiceHoldsAnAnswerPressesAndOtherKeysGoOn)
{
    post(banner("a", "A"));
    service_->hold();
    auto held = postLater(banner("c", "C"));
    service_->callsOf("Notify", 2);
    // The press is handled at once, not after the call the service holds.
    service_->press(1, "calvora.join");
    EXPECT_EQ(delegate_->answers(1), (std::vector<Answer>{{"calvora.join", "a", "A"}}));
    // Another key goes to the service at once; the same key waits for the
    // answer it needs (the id to replace), and so does a withdrawal.
    auto other = postLater(banner("d", "D"));
    auto again = postLater(banner("c", "C2"));
    center_->removeDeliveredNotifications({"c"});
    auto notify = service_->callsOf("Notify", 3);
    EXPECT_EQ(notify.back().summary, "D");
    auto later = postLater(banner("e", "E")); // after the work on "c": a round trip
    auto calls = service_->callsOnce("Notify", 4);
    EXPECT_EQ(calls.back().summary, "E");
    auto waited = [](const auto& call) { return call.summary == "C2" || call.method == "CloseNotification"; };
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), waited), 0);
    EXPECT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    service_->release();
    for (auto* outcome : {&held, &other, &again, &later}) {
        ASSERT_EQ(outcome->wait_for(kGuard), std::future_status::ready);
        EXPECT_EQ(outcome->get(), std::nullopt);
    }
    auto closes = service_->callsOf("CloseNotification", 1);
    notify = service_->callsOf("Notify", 5);
    EXPECT_EQ(notify.back().summary, "C2");
    EXPECT_EQ(notify.back().id, 2u); // C's id, from the answer it waited for
    EXPECT_EQ(closes.back().id, 2u);
}

TEST_F(DBusNotificationCenterOnTheBus, AButtonTheBannerDidNotOfferIsDropped)
{
    struct Case {
        const char* category;
        const char* pressed;
    };
    const Case cases[] = {
        {"calvora.meeting", "calvora.rsvp.yes"},
        {"calvora.invite", "calvora.join"},
        {"calvora.notice", "calvora.rsvp.no"},
    };
    std::uint32_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        post(banner(c.category, c.category, c.category));
        ++id;
        service_->press(id, c.pressed);
        // The banner stays: a click on it still counts, and is the only
        // answer (the signals are handled in the order they came).
        service_->press(id, "default");
        auto answers = delegate_->answers(id);
        EXPECT_EQ(answers.back(), (Answer{kNotificationDefaultActionIdentifier, c.category, c.category}));
        EXPECT_EQ(answers.size(), id);
    }
}

// A centre that gives up on a call soon: the service holds an answer past that.
class DBusNotificationCenterPastTheTimeout : public DBusNotificationCenterOnTheBus {
protected:
    static constexpr int kTimeoutMilliseconds = 200;

    DBusNotificationCenterPastTheTimeout() { startCenter(kTimeoutMilliseconds); }

    // Waits until the centre gave up on the post `outcome` is of.
    static void timedOut(std::future<std::optional<std::string>>& outcome)
    {
        ASSERT_EQ(outcome.wait_for(kGuard), std::future_status::ready);
        EXPECT_EQ(outcome.get(), std::optional<std::string>("Timeout was reached"));
    }
    // The id the service gave the notification titled `summary` (the last one so titled).
    std::uint32_t idOf(const std::string& summary)
    {
        auto calls = service_->callsOnce("Notify", 0);
        auto found = std::find_if(calls.rbegin(), calls.rend(), [&](const auto& call) {
            return call.method == "Notify" && call.summary == summary;
        });
        EXPECT_NE(found, calls.rend()) << summary;
        return found == calls.rend() ? 0 : found->answer;
    }
    std::vector<std::uint32_t> closed(HeldNotificationService& service)
    {
        std::vector<std::uint32_t> ids;
        for (const auto& call : service.callsOnce("CloseNotification", 0))
            if (call.method == "CloseNotification")
                ids.push_back(call.id);
        return ids;
    }
};

TEST_F(DBusNotificationCenterPastTheTimeout, AnAnswerAfterTheTimeoutIsStillTheAnswerToItsPost)
{
    enum class Meanwhile { nothing, pressTheEarlierBanner, withdraw, postAgain };
    struct Case {
        const char* key;
        bool replacing; // the key showed A when B was posted
        Meanwhile meanwhile; // between the timeout and the answer
        bool lateClosed; // B's banner is closed as its answer comes
        const char* shows; // what the key shows then (its banner's title), or none
    };
    const Case cases[] = { // in the order of their keys
        {"again", false, Meanwhile::postAgain, true, "again.C"},
        {"first", false, Meanwhile::nothing, false, "first.B"},
        // The press came before the answer: it is A's, which the key held.
        {"replacing", true, Meanwhile::pressTheEarlierBanner, false, "replacing.B"},
        // C replaces the banner B's late answer names: that one stays.
        {"replacingAgain", true, Meanwhile::postAgain, false, "replacingAgain.C"},
        {"withdrawn", false, Meanwhile::withdraw, true, nullptr},
    };
    auto title = [](const Case& c, const char* event) { return std::string(c.key) + "." + event; };
    std::size_t notified = 0;
    for (const auto& c : cases)
        if (c.replacing) {
            post(banner(c.key, title(c, "A")));
            ++notified;
        }
    service_->hold();
    std::vector<std::future<std::optional<std::string>>> late;
    for (const auto& c : cases)
        late.push_back(postLater(banner(c.key, title(c, "B"))));
    for (auto& outcome : late)
        timedOut(outcome);

    std::vector<std::future<std::optional<std::string>>> again;
    std::vector<Answer> pressed;
    for (const auto& c : cases) {
        if (c.meanwhile == Meanwhile::pressTheEarlierBanner) {
            service_->press(idOf(title(c, "A")), "calvora.join");
            pressed.push_back({"calvora.join", c.key, title(c, "A")});
        }
        else if (c.meanwhile == Meanwhile::withdraw)
            center_->removeDeliveredNotifications({c.key});
        else if (c.meanwhile == Meanwhile::postAgain)
            again.push_back(postLater(banner(c.key, title(c, "C"))));
    }
    service_->callsOf("Notify", notified + late.size() + again.size());
    service_->release();
    for (auto& outcome : again) {
        ASSERT_EQ(outcome.wait_for(kGuard), std::future_status::ready);
        EXPECT_EQ(outcome.get(), std::nullopt);
    }
    settle();

    // Each key shows its last post, and a press on that banner reports it;
    // a press on a banner closed for being late reports nothing.
    std::vector<std::uint32_t> lateClosed;
    std::vector<std::string> shown;
    for (const auto& c : cases) {
        if (c.lateClosed)
            lateClosed.push_back(idOf(title(c, "B")));
        if (c.shows) {
            shown.push_back(std::string(c.key) + "=" + c.shows);
            pressed.push_back({"calvora.join", c.key, c.shows});
        }
    }
    for (const auto& c : cases) {
        if (c.replacing && c.meanwhile == Meanwhile::postAgain) {
            EXPECT_EQ(idOf(c.shows), idOf(title(c, "A"))) << c.key; // replaced in place
        }
    }
    EXPECT_EQ(closed(*service_), lateClosed);
    EXPECT_EQ(delivered(), shown);
    for (const auto& c : cases)
        service_->press(idOf(c.shows ? c.shows : title(c, "B")), "calvora.join");
    EXPECT_EQ(delegate_->answers(pressed.size()), pressed);
}

TEST_F(DBusNotificationCenterPastTheTimeout, ClearingAllWhileAnAnswerIsLateClosesItsBannerWhenItComes)
{
    service_->hold();
    auto late = postLater(banner("k", "B"));
    timedOut(late);
    center_->removeAllDeliveredNotifications();
    service_->release();
    settle();
    EXPECT_EQ(closed(*service_), std::vector<std::uint32_t>{idOf("B")});
    EXPECT_EQ(delivered(), std::vector<std::string>{});
}

TEST_F(DBusNotificationCenterPastTheTimeout, NothingOfThePreviousOwnerIsSentToOrMatchedAgainstTheNewOne)
{
    // The first owner holds three posts, gives the name to a second one and
    // answers them then, with the ids the second one gives its own banners.
    service_->hold();
    std::vector<std::future<std::optional<std::string>>> held;
    for (const char* key : {"late1", "late2", "late3"})
        held.push_back(postLater(banner(key, key)));
    service_->callsOf("Notify", 3);
    service_->releaseName();
    auto previous = std::move(service_);
    service_ = std::make_unique<HeldNotificationService>(address_);
    previous->release();
    for (const char* key : {"new1", "new2", "new3"})
        post(banner(key, key));
    ASSERT_EQ(idOf("new1"), previous->callsOf("Notify", 3)[0].answer);

    // A press on the new owner's banner is that banner's; withdrawing or
    // posting again a key the previous owner answered sends none of its ids.
    service_->press(idOf("new1"), "calvora.join");
    center_->removeDeliveredNotifications({"late2"});
    auto again = postLater(banner("late3", "late3 again"));
    for (auto& outcome : held)
        ASSERT_EQ(outcome.wait_for(kGuard), std::future_status::ready);
    ASSERT_EQ(again.wait_for(kGuard), std::future_status::ready);
    EXPECT_EQ(again.get(), std::nullopt);
    settle();
    EXPECT_EQ(delegate_->answers(1), (std::vector<Answer>{{"calvora.join", "new1", "new1"}}));
    EXPECT_EQ(closed(*service_), std::vector<std::uint32_t>{});
    auto notify = service_->callsOf("Notify", 4);
    EXPECT_EQ(notify.back().summary, "late3 again");
    EXPECT_EQ(notify.back().id, 0u);
    EXPECT_EQ(delivered(), (std::vector<std::string>{"late3=late3 again", "new2=new2", "new3=new3"}));
}

TEST_F(DBusNotificationCenterPastTheTimeout, ARefusalAfterTheTimeoutLeavesTheEarlierBannerItsKeys)
{
    // A is on screen; the service refuses to replace it with B, after the
    // centre gave up waiting. Whatever the user or the host does then acts
    // on A.
    enum class Then { withdraw, clearAll, postAgain, press };
    struct Case {
        const char* key;
        Then then;
    };
    const Case cases[] = {{"withdrawn", Then::withdraw}, {"cleared", Then::clearAll}, {"again", Then::postAgain},
                          {"pressed", Then::press}};
    std::size_t answered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::string key = c.key;
        auto shows = [&](std::vector<std::string> expected) {
            auto all = delivered();
            std::vector<std::string> ofKey;
            std::copy_if(all.begin(), all.end(), std::back_inserter(ofKey),
                         [&](const std::string& entry) { return entry.rfind(key + "=", 0) == 0; });
            EXPECT_EQ(ofKey, expected);
        };
        post(banner(key, key + ".A"));
        std::uint32_t shown = idOf(key + ".A");
        service_->hold();
        auto late = postLater(banner(key, key + ".B"));
        timedOut(late);
        service_->refuse("Not now");
        settle();
        shows({key + "=" + key + ".A"});
        switch (c.then) {
        case Then::withdraw:
            center_->removeDeliveredNotifications({key});
            break;
        case Then::clearAll:
            center_->removeAllDeliveredNotifications();
            break;
        case Then::postAgain:
            post(banner(key, key + ".C"));
            break;
        case Then::press:
            service_->press(shown, "calvora.join");
            break;
        }
        settle();
        if (c.then == Then::postAgain) {
            auto notify = service_->callsOf("Notify", 0);
            EXPECT_EQ(notify.back().summary, key + ".C");
            EXPECT_EQ(notify.back().id, shown); // replaces A: one banner of the key
            shows({key + "=" + key + ".C"});
        } else if (c.then == Then::press) {
            auto answers = delegate_->answers(++answered);
            EXPECT_EQ(answers.back(), (Answer{"calvora.join", key, key + ".A"}));
            shows({});
        } else {
            auto closes = closed(*service_);
            ASSERT_FALSE(closes.empty());
            EXPECT_EQ(closes.back(), shown);
            shows({});
        }
    }
}

TEST_F(DBusNotificationCenterOnTheBus, CapabilitiesComeFromTheOwnerThereWhenTheOneAskedLeftWithoutAnswering)
{
    struct Case {
        const char* name;
        bool successor;       // another service takes the name over
        bool previousLeaves;  // the one asked leaves the bus (else it stays, silent)
        bool granted;
    };
    const Case cases[] = {
        {"taken over; the one asked stays", true, false, true},
        {"taken over; the one asked leaves", true, true, true},
        {"left with nobody after it", false, true, false},
    };
    std::size_t answered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t notifiedBefore = service_->callsOf("Notify", 0).size();
        service_->hold(true);
        startCenter(120000); // a centre that has not asked yet
        auto authorization = authorizeLater();
        auto posted = postLater(banner("k", c.name));
        service_->callsOf("GetCapabilities", 1);

        std::unique_ptr<HeldNotificationService> previous = std::move(service_);
        if (c.successor)
            service_ = std::make_unique<HeldNotificationService>(address_, HeldNotificationService::Claim::takeOver);
        if (c.previousLeaves)
            previous->leave();

        ASSERT_EQ(authorization.wait_for(kGuard), std::future_status::ready);
        auto [granted, error] = authorization.get();
        EXPECT_EQ(granted, c.granted) << error.value_or("");
        EXPECT_EQ(error.has_value(), !c.granted);
        if (!c.granted) { // what the bus says when there is no service, not the hand-over
            EXPECT_NE(error.value_or("").find("not provided by any .service files"), std::string::npos) << *error;
        }
        ASSERT_EQ(posted.wait_for(kGuard), std::future_status::ready);
        EXPECT_EQ(posted.get().has_value(), !c.successor);
        if (!c.successor) {
            service_ = std::make_unique<HeldNotificationService>(address_);
            continue;
        }
        // The post reached the new owner with its buttons, and a press on
        // one is reported.
        auto notify = service_->callsOf("Notify", 1);
        EXPECT_EQ(notify.back().summary, c.name);
        EXPECT_EQ(notify.back().buttons, 2u);
        service_->press(notify.back().answer, "calvora.join");
        EXPECT_EQ(delegate_->answers(++answered).back(), (Answer{"calvora.join", "k", c.name}));
        previous->release(); // too late, and no longer the service's
        settle();
        EXPECT_EQ(previous->callsOf("Notify", 0).size(), notifiedBefore); // it was only asked
    }
}

TEST_F(DBusNotificationCenterOnTheBus, AServiceThatIsSilentOrRefusesIsAskedItsCapabilitiesOnce)
{
    // The question goes out with the centre's first work, before the centre
    // learnt who owns the name; the owner it reaches is the one there all
    // along, so its silence or refusal is the answer.
    struct Case {
        const char* name;
        int timeoutMilliseconds;
        const char* refusal; // none: it never answers
    };
    const Case cases[] = {
        {"silent", 200, nullptr},
        {"refuses", 120000, "Not now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t askedBefore = service_->callsOf("GetCapabilities", 0).size();
        service_->hold(true);
        startCenter(c.timeoutMilliseconds);
        auto authorization = authorizeLater();
        auto posted = postLater(banner("k", c.name));
        service_->callsOf("GetCapabilities", askedBefore + 1);
        if (c.refusal)
            service_->refuse(c.refusal);

        ASSERT_EQ(authorization.wait_for(kGuard), std::future_status::ready);
        auto [granted, error] = authorization.get();
        EXPECT_FALSE(granted);
        EXPECT_EQ(error, std::optional<std::string>(c.refusal ? c.refusal : "Timeout was reached"));
        ASSERT_EQ(posted.wait_for(kGuard), std::future_status::ready);
        posted.get();
        // The post went out on that one answer.
        EXPECT_EQ(service_->callsOf("Notify", 1).back().summary, c.name);
        EXPECT_EQ(service_->callsOf("GetCapabilities", 0).size(), askedBefore + 1);
        service_->release();
    }
}

TEST_F(DBusNotificationCenterOnTheBus, WorkHeldBehindThePreviousOwnersCallsGoesToTheNewOwnerAtOnce)
{
    // The first owner holds the answer to k1's post when a second service
    // takes the name over; the centre's timeout is far away.
    post(banner("k0", "A0"));
    service_->hold();
    auto first = postLater(banner("k1", "A1"));
    service_->callsOf("Notify", 2);
    auto previous = std::move(service_);
    service_ = std::make_unique<HeldNotificationService>(address_, HeldNotificationService::Claim::takeOver);
    settle(); // the centre knows the new owner

    auto again = postLater(banner("k1", "B1"));
    auto other = postLater(banner("k2", "B2"));
    ASSERT_EQ(first.wait_for(kGuard), std::future_status::ready);
    EXPECT_EQ(first.get(), std::optional<std::string>("The notification service changed hands before answering"));
    for (auto* outcome : {&again, &other}) {
        ASSERT_EQ(outcome->wait_for(kGuard), std::future_status::ready);
        EXPECT_EQ(outcome->get(), std::nullopt);
    }
    auto notify = service_->callsOf("Notify", 2);
    EXPECT_EQ(notify[0].summary, "B1");
    EXPECT_EQ(notify[0].id, 0u); // nothing of the previous owner's ids
    EXPECT_EQ(notify[0].buttons, 2u); // the new owner's capabilities were asked

    previous->release();
    service_->press(notify[0].answer, "calvora.join");
    EXPECT_EQ(delegate_->answers(1), (std::vector<Answer>{{"calvora.join", "k1", "B1"}}));
    settle();
    EXPECT_EQ(delivered(), (std::vector<std::string>{"k2=B2"}));
}

} // namespace
} // namespace platform
