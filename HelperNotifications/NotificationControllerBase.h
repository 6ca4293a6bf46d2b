// The product-neutral half of the helper's notifications: registers with the
// notification centre, registers the product's categories, asks permission
// once, posts, withdraws and clears notifications, and turns the user's
// answers into RPC events for the host. A product derives from it, supplies
// its categories and maps its action identifiers to events.
//
// Threads: the operations run on the main thread. The centre calls the
// delegate methods and completions on threads of its own; those paths only
// log there and move everything else (hooks, events) to the main loop.
// Create instances with std::make_shared: the centre holds them weakly.
#pragma once

#include "HelperRPC/StdioTransport.h"
#include "Platform/MainLoop.h"
#include "Platform/UserNotificationCenter.h"
#include "Platform/ProgramIdentity.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvora {

class NotificationControllerBase : public platform::UserNotificationCenterDelegate,
                                   public std::enable_shared_from_this<NotificationControllerBase> {
public:
    struct Collaborators {
        std::shared_ptr<platform::UserNotificationCenter> center = platform::UserNotificationCenter::current();
        platform::ProgramIdentity* identity = &platform::ProgramIdentity::shared();
        platform::MainLoop* loop = &platform::MainLoop::shared();
    };
    using Event = std::pair<std::string, rpc::JSONDict>;

    NotificationControllerBase(std::string appName, Collaborators collaborators);
    ~NotificationControllerBase() override = default;

    // The product name used in the warnings ("... outside <appName>.app)").
    const std::string appName;

    // Whether the program has a bundle identifier, read afresh each time;
    // without one the centre is not used.
    bool hasBundleIdentity() const;
    // The categories last handed to the centre.
    const platform::NotificationCategorySet& registeredCategories() const { return registeredCategories_; }

    // Hooks for the product.
    virtual std::vector<platform::NotificationCategory> categories() { return {}; }
    virtual void authorizationResolved(bool granted, const std::optional<std::string>& error);
    // Called on the centre's thread. Banner and sound by default.
    virtual platform::NotificationPresentationOptions foregroundOptions(const platform::Notification& notification);
    virtual std::optional<Event> notificationEvent(const std::string& actionIdentifier,
                                                   const platform::NotificationUserInfo& userInfo);

    // For "notify.setup": set-up with this transport, when there is a bundle identity.
    void prepare(std::shared_ptr<rpc::StdioTransport> transport);
    // Called first by every dispatch: stores the transport, ensures set-up,
    // and answers whether a notification may be posted.
    bool prepareForDispatch(std::shared_ptr<rpc::StdioTransport> transport);
    void applyCategories(platform::NotificationCategorySet categories);
    // For "notify.clearAll": no categories (for the rest of the process), and
    // no delivered or pending notifications.
    void clearAll();
    // Delivers the content now; a later post with the same identifier replaces it.
    void post(const std::string& identifier, platform::NotificationContent content);
    // For "alert.withdraw": removes delivered and pending notifications.
    void withdraw(const std::vector<std::string>& identifiers);
    // Sends an event through the stored transport; nothing without one.
    void sendEvent(const std::string& method, rpc::JSONDict params);

    // The centre's delegate; not for overriding.
    void willPresent(const platform::Notification& notification,
                     std::function<void(platform::NotificationPresentationOptions)> completionHandler) final;
    void didReceive(const platform::NotificationResponse& response, std::function<void()> completionHandler) final;

private:
    void ensureSetup(std::shared_ptr<rpc::StdioTransport> transport);

    Collaborators collaborators_;
    std::shared_ptr<rpc::StdioTransport> transport_;
    bool didSetup_ = false;
    platform::NotificationCategorySet registeredCategories_;
};

} // namespace calvora
