// The system's user-notification centre: categories with their action
// buttons, the permission question, notification requests, the delivered
// and pending lists, and a delegate that is told how to present a
// notification and what the user answered. On a desktop the program talks to
// the session's notification service (DBusNotificationCenter); without one
// the in-memory centre keeps what it would show. TestUserNotificationCenter
// also records every call and plays the user and the system. Calls may come
// from any thread; completions and delegate calls come on threads of the
// centre's choosing.
#pragma once

#include "Platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct NotificationAction {
    std::string identifier;
    std::string title;
    auto operator<=>(const NotificationAction&) const = default;
};

struct NotificationCategory {
    std::string identifier;
    std::vector<NotificationAction> actions;
    std::vector<std::string> intentIdentifiers;
    // The user's dismissal is reported as kNotificationDismissActionIdentifier.
    bool customDismissAction = false;
    auto operator<=>(const NotificationCategory&) const = default;
};
using NotificationCategorySet = std::set<NotificationCategory>;

enum class NotificationSound { none, defaultSound };
using NotificationUserInfo = std::map<std::string, std::string>;

struct NotificationContent {
    std::string title;
    std::string subtitle;
    std::string body;
    std::string categoryIdentifier;
    std::string threadIdentifier;
    NotificationSound sound = NotificationSound::none;
    NotificationUserInfo userInfo;
    bool operator==(const NotificationContent&) const = default;
};

// Requests carry no trigger: each is for delivery at once.
struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    bool operator==(const NotificationRequest&) const = default;
};

struct Notification {
    NotificationRequest request;
    double date = 0; // seconds since 1970
};

// The action the user chose: one of the category's action identifiers, or
// one of the two below.
inline constexpr const char* kNotificationDefaultActionIdentifier = "platform.notification.default";
inline constexpr const char* kNotificationDismissActionIdentifier = "platform.notification.dismiss";

struct NotificationResponse {
    std::string actionIdentifier;
    Notification notification;
};

// How a notification shows while the program is in front (bits).
using NotificationPresentationOptions = std::uint32_t;
inline constexpr NotificationPresentationOptions kPresentBadge = 1 << 0;
inline constexpr NotificationPresentationOptions kPresentSound = 1 << 1;
inline constexpr NotificationPresentationOptions kPresentAlert = 1 << 2;
inline constexpr NotificationPresentationOptions kPresentList = 1 << 3;
inline constexpr NotificationPresentationOptions kPresentBanner = 1 << 4;

// What the program asks permission for (bits).
using NotificationAuthorizationOptions = std::uint32_t;
inline constexpr NotificationAuthorizationOptions kAuthorizeBadge = 1 << 0;
inline constexpr NotificationAuthorizationOptions kAuthorizeSound = 1 << 1;
inline constexpr NotificationAuthorizationOptions kAuthorizeAlert = 1 << 2;

class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    virtual void willPresent(const Notification& notification,
                             std::function<void(NotificationPresentationOptions)> completionHandler)
        = 0;
    virtual void didReceive(const NotificationResponse& response, std::function<void()> completionHandler) = 0;
};

class UserNotificationCenter {
public:
    // An error is its description; none means success.
    using AuthorizationCompletion = std::function<void(bool granted, std::optional<std::string> error)>;
    using AddCompletion = std::function<void(std::optional<std::string> error)>;

    virtual ~UserNotificationCenter() = default;

    // The centre holds its delegate weakly.
    virtual void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) = 0;
    virtual void setNotificationCategories(NotificationCategorySet categories) = 0;
    virtual void requestAuthorization(NotificationAuthorizationOptions options,
                                      AuthorizationCompletion completion)
        = 0;
    // A request with the identifier of an earlier one replaces it.
    virtual void add(NotificationRequest request, AddCompletion completion) = 0;
    virtual void removeDeliveredNotifications(const std::vector<std::string>& identifiers) = 0;
    virtual void removePendingNotificationRequests(const std::vector<std::string>& identifiers) = 0;
    virtual void removeAllDeliveredNotifications() = 0;
    virtual void removeAllPendingNotificationRequests() = 0;

    virtual NotificationCategorySet notificationCategories() const = 0;
    virtual std::vector<Notification> deliveredNotifications() const = 0;
    virtual std::vector<NotificationRequest> pendingNotificationRequests() const = 0;

    // A centre that keeps what it would show, for programs without a desktop.
    static std::shared_ptr<UserNotificationCenter> current();
};

// Keeps what would be shown; grants permission; delivers each request at
// once (its completions run on the calling thread).
class InMemoryUserNotificationCenter : public UserNotificationCenter {
public:
    explicit InMemoryUserNotificationCenter(const Clock& clock = SystemClock::shared()) : clock_(clock) {}

    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) override;
    void setNotificationCategories(NotificationCategorySet categories) override;
    void requestAuthorization(NotificationAuthorizationOptions options, AuthorizationCompletion completion) override;
    void add(NotificationRequest request, AddCompletion completion) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override;
    void removeAllDeliveredNotifications() override;
    void removeAllPendingNotificationRequests() override;

    NotificationCategorySet notificationCategories() const override;
    std::vector<Notification> deliveredNotifications() const override;
    std::vector<NotificationRequest> pendingNotificationRequests() const override;

    std::shared_ptr<UserNotificationCenterDelegate> delegate() const;

protected:
    // Delivery of a request; the double may keep it pending instead.
    virtual bool deliversAtOnce() const { return true; }
    // Adds or replaces the request in the delivered or pending list.
    void store(NotificationRequest request, bool delivered);

    mutable std::mutex mutex_;

private:
    const Clock& clock_;
    std::weak_ptr<UserNotificationCenterDelegate> delegate_;
    NotificationCategorySet categories_;
    std::vector<Notification> delivered_;
    std::vector<NotificationRequest> pending_;
};

// The test double. Completions of permission requests and user responses
// arrive on threads of its own, which it joins in `waitForCallbacks()` and
// when it goes away.
class TestUserNotificationCenter final : public InMemoryUserNotificationCenter {
public:
    using InMemoryUserNotificationCenter::InMemoryUserNotificationCenter;
    ~TestUserNotificationCenter() override;

    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) override;
    void setNotificationCategories(NotificationCategorySet categories) override;
    void requestAuthorization(NotificationAuthorizationOptions options, AuthorizationCompletion completion) override;
    void add(NotificationRequest request, AddCompletion completion) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override;
    void removeAllDeliveredNotifications() override;
    void removeAllPendingNotificationRequests() override;

    // Scripts: the answer to the permission question, a refusal of every
    // request, and whether requests stay pending instead of being delivered.
    void answerAuthorization(bool granted, std::optional<std::string> error = std::nullopt);
    void failAdds(std::optional<std::string> error);
    void keepRequestsPending(bool pending);

    // The user answers the notification `identifier` (delivered or pending)
    // with an action, on a thread of the centre's; answers false when there
    // is no such notification or no delegate.
    bool respond(const std::string& identifier, const std::string& actionIdentifier);
    // The system asks the delegate how to show the notification while the
    // program is in front, on the calling thread.
    std::optional<NotificationPresentationOptions> presentInForeground(const std::string& identifier);
    // Joins the centre's threads: every completion and response so far has run.
    void waitForCallbacks();

    // What was asked, in order.
    std::vector<NotificationRequest> addedRequests() const;
    std::vector<NotificationCategorySet> categoryChanges() const;
    std::vector<NotificationAuthorizationOptions> authorizationRequests() const;
    int delegateChanges() const;
    // "removeDelivered:<ids>", "removePending:<ids>", "removeAllDelivered", "removeAllPending".
    std::vector<std::string> removals() const;
    // How many response completion handlers have been called.
    int responseCompletions() const { return responseCompletions_.load(); }

private:
    bool deliversAtOnce() const override { return !keepPending_; }
    void spawn(std::function<void()> work);

    bool granted_ = true;
    std::optional<std::string> authorizationError_;
    std::optional<std::string> addError_;
    bool keepPending_ = false;
    std::vector<NotificationRequest> added_;
    std::vector<NotificationCategorySet> categoryChanges_;
    std::vector<NotificationAuthorizationOptions> authorizationRequests_;
    int delegateChanges_ = 0;
    std::vector<std::string> removals_;
    std::atomic<int> responseCompletions_{0};
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

} // namespace platform
