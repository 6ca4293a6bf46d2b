// The desktop's notification service (org.freedesktop.Notifications on the
// session bus) as the program's notification centre: permission is the
// service answering, requests become notifications with their category's
// buttons, and the user's clicks come back as responses to the delegate.
// A GLib thread of its own runs the bus conversation in its own main
// context; callers on any thread hand it work in order and never wait for
// the bus. That thread does not wait for a new connection either: work
// handed over while one is being made waits for it, in order. Nor does it
// wait for the service: every call goes out without blocking, and the
// service's signals and the answers to our calls are taken in the order the
// bus delivered them, so a click that came before the answer to a replacing
// notification belongs to the notification shown then, and no click waits
// behind a call. Only what needs an answer waits for it: a post or removal
// waits for the answer to the post of the same identifier before it (or for
// that call's timeout), posts wait for the service's capabilities. An answer
// after the timeout is still the answer to its call: its notification is
// recorded, or closed at once when its identifier was withdrawn or posted
// again meanwhile; until it comes, and for good when it is a refusal, the
// identifier keeps the notification it showed before (a withdrawal closes
// it, the next post replaces it, a click on it is its). Calls go to the
// service's owner by its unique name, and only that owner's answers and
// signals count: after a change of owner nothing of the previous one's is
// sent to or matched against the new one, and nothing waits for the
// answers it still owes (capabilities are asked of the new owner).
// Completions and delegate calls come on that thread.
#pragma once

#include "Platform/Clock.h"
#include "Platform/Environment.h"
#include "Platform/UserNotificationCenter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class DBusNotificationCenter final : public UserNotificationCenter {
public:
    struct Options {
        std::string busAddress;
        std::string appName;      // the service's "app_name" of every notification
        std::string desktopEntry; // the program's desktop entry id, or empty
        int callTimeoutMilliseconds = 10000;
        const Clock* clock = &SystemClock::shared();
        // On the bus thread, when an attempt to reach the session bus ends
        // otherwise than the one before (the first one always): none on
        // success, else the reason.
        std::function<void(const std::optional<std::string>& failure)> connectionChanged;
    };

    // The session bus: DBUS_SESSION_BUS_ADDRESS when set and not empty, else
    // the socket "bus" in XDG_RUNTIME_DIR when there is one; none otherwise.
    static std::optional<std::string> sessionBusAddress(const Environment& environment);

    // The arguments of one "Notify" call.
    struct NotifyCall {
        std::string appName;
        std::uint32_t replacesId = 0;
        std::string summary;
        std::string body;
        std::vector<std::string> actions; // identifier, title, identifier, title, ...
        std::string desktopEntry;
        bool suppressSound = false;
        bool operator==(const NotifyCall&) const = default;
    };
    // The service's capabilities that shape a call: "actions" (buttons are
    // shown) and "body-markup" (the body is markup, so text is escaped).
    static NotifyCall makeNotifyCall(const NotificationRequest& request, const NotificationCategorySet& categories,
                                     const std::set<std::string>& capabilities, const Options& options,
                                     std::uint32_t replacesId);
    // The action key a click on the notification's body reports.
    static constexpr const char* kDefaultActionKey = "default";
    // "NotificationClosed" reason: dismissed by the user.
    static constexpr std::uint32_t kClosedByUser = 2;

    explicit DBusNotificationCenter(Options options);
    // Stops the bus thread after the work handed over so far (its
    // completions are no longer called); gives up on a silent service and
    // on a bus that does not answer, within the grace.
    ~DBusNotificationCenter() override;

    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) override;
    void setNotificationCategories(NotificationCategorySet categories) override;
    // Granted when the service answers "GetCapabilities"; refused with its error text otherwise.
    void requestAuthorization(NotificationAuthorizationOptions options, AuthorizationCompletion completion) override;
    void add(NotificationRequest request, AddCompletion completion) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;
    // Requests go to the service at once, so none is ever pending.
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override;
    void removeAllDeliveredNotifications() override;
    void removeAllPendingNotificationRequests() override;

    NotificationCategorySet notificationCategories() const override;
    std::vector<Notification> deliveredNotifications() const override;
    std::vector<NotificationRequest> pendingNotificationRequests() const override;

    struct Bus; // the bus thread's own state

private:
    struct Shown {
        std::uint32_t id;
        Notification notification;
        std::set<std::string> actionKeys; // what the "Notify" that showed it offered
    };

    // Runs `work` on the bus thread, after the work handed over before it.
    void onBusThread(std::function<void()> work);
    // Bus thread.
    void post(NotificationRequest request, AddCompletion completion);
    void close(const std::vector<std::string>& identifiers);
    void handleSignal(const std::string& sender, const std::string& name, std::uint32_t id,
                      const std::string& actionKey, std::uint32_t reason);
    void respond(const Notification& notification, const std::string& actionIdentifier);
    // The request's notification is shown under `id`, by a "Notify" that offered `actionKeys`.
    void shows(const NotificationRequest& request, std::uint32_t id, const std::set<std::string>& actionKeys);
    // All shown notifications are no longer known.
    void forgetShown();
    // Whether a shown notification has the service's id `id`.
    bool holds(std::uint32_t id) const;

    const Options options_;
    std::unique_ptr<Bus> bus_;

    mutable std::mutex mutex_;
    std::weak_ptr<UserNotificationCenterDelegate> delegate_;
    NotificationCategorySet categories_;
    std::map<std::string, Shown> shown_; // by request identifier
    std::optional<std::optional<std::string>> connectionFailure_; // bus thread: the last attempt's outcome

    friend struct BusCallbacks;
};

} // namespace platform
