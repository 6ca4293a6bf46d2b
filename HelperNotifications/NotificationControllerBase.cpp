/*
 * Holds the notification plumbing that concrete controllers build on: one-time setup with the
 * notification center, category registration, posting and withdrawing requests, and forwarding
 * user responses to the RPC transport as events. Subclasses supply the categories, foreground
 * options and the mapping from a response to an event through hooks whose defaults here do
 * nothing, ask for banner plus sound, or give no event. prepare or prepareForDispatch must run
 * first, since they install the delegate and the transport. Callbacks from the center reach the
 * controller through a weak pointer posted to the main loop, so once the controller is gone they
 * are dropped.
 */
#include "HelperNotifications/NotificationControllerBase.h"

#include "HelperRPC/HelperLog.h"

namespace calvora {

using rpc::HelperLog;

namespace {
constexpr const char* kCategory = "Notifications";
}

NotificationControllerBase::NotificationControllerBase(std::string appName, Collaborators collaborators)
    : appName(std::move(appName)), collaborators_(std::move(collaborators))
{
}

bool NotificationControllerBase::hasBundleIdentity() const
{
    // Without a bundle identifier, registering categories, clearing and withdrawing are skipped.
    return collaborators_.identity->bundleIdentifier.has_value();
}

void NotificationControllerBase::authorizationResolved(bool, const std::optional<std::string>&) {}

platform::NotificationPresentationOptions NotificationControllerBase::foregroundOptions(
    const platform::Notification&)
{
    return platform::kPresentBanner | platform::kPresentSound;
}

std::optional<NotificationControllerBase::Event> NotificationControllerBase::notificationEvent(
    const std::string&, const platform::NotificationUserInfo&)
{
    return std::nullopt;
}

void NotificationControllerBase::prepare(std::shared_ptr<rpc::StdioTransport> transport)
{
    if (!hasBundleIdentity()) {
        HelperLog::warn(kCategory, "No bundle identity \u2014 not registering (running outside " + appName + ".app)");
        return;
    }
    ensureSetup(std::move(transport));
}

bool NotificationControllerBase::prepareForDispatch(std::shared_ptr<rpc::StdioTransport> transport)
{
    // The transport is stored even when there is no bundle identity, so sendEvent can still reach
    // it later.
    transport_ = transport;
    if (!hasBundleIdentity()) {
        HelperLog::warn(kCategory, "No bundle identity \u2014 skipping banner (running outside " + appName + ".app)");
        return false;
    }
    ensureSetup(std::move(transport));
    return true;
}

void NotificationControllerBase::ensureSetup(std::shared_ptr<rpc::StdioTransport> transport)
{
    transport_ = std::move(transport);
    // Setup runs once; later calls only swap in the newer transport.
    if (didSetup_)
        return;
    didSetup_ = true;
    auto& center = *collaborators_.center;
    // weak_from_this needs the controller to be owned by a shared_ptr; otherwise the weak pointer
    // is empty and no callback reaches it.
    center.setDelegate(weak_from_this());

    auto list = categories();
    registeredCategories_ = platform::NotificationCategorySet(list.begin(), list.end());
    if (hasBundleIdentity())
        center.setNotificationCategories(registeredCategories_);

    std::weak_ptr<NotificationControllerBase> weak = weak_from_this();
    platform::MainLoop* loop = collaborators_.loop;
    center.requestAuthorization(
        platform::kAuthorizeAlert | platform::kAuthorizeSound | platform::kAuthorizeBadge,
        [weak, loop](bool granted, std::optional<std::string> error) {
            if (error)
                HelperLog::error(kCategory, "Auth error: " + *error);
            else if (!granted)
                HelperLog::warn(kCategory, "Permission denied");
            // The logging happens where the center calls back, but authorizationResolved runs on
            // the main loop, and only if the controller still exists by then.
            loop->post([weak, granted, error] {
                if (auto self = weak.lock())
                    self->authorizationResolved(granted, error);
            });
        });
}

void NotificationControllerBase::applyCategories(platform::NotificationCategorySet categories)
{
    registeredCategories_ = std::move(categories);
    if (hasBundleIdentity())
        collaborators_.center->setNotificationCategories(registeredCategories_);
}

void NotificationControllerBase::clearAll()
{
    // Emptying the registered set also clears the center's categories when there is a bundle
    // identity.
    applyCategories({});
    if (hasBundleIdentity()) {
        collaborators_.center->removeAllDeliveredNotifications();
        collaborators_.center->removeAllPendingNotificationRequests();
    }
}

void NotificationControllerBase::post(const std::string& identifier, platform::NotificationContent content)
{
    // Unlike withdraw, posting does not check the bundle identity; a failure is only logged.
    collaborators_.center->add({identifier, std::move(content)}, [](std::optional<std::string> error) {
        if (error)
            HelperLog::error(kCategory, "Failed to dispatch: " + *error);
    });
}

void NotificationControllerBase::withdraw(const std::vector<std::string>& identifiers)
{
    if (!hasBundleIdentity())
        return;
    collaborators_.center->removeDeliveredNotifications(identifiers);
    collaborators_.center->removePendingNotificationRequests(identifiers);
}

void NotificationControllerBase::sendEvent(const std::string& method, rpc::JSONDict params)
{
    if (transport_)
        transport_->sendEvent(method, std::move(params));
}

void NotificationControllerBase::willPresent(
    const platform::Notification& notification,
    std::function<void(platform::NotificationPresentationOptions)> completionHandler)
{
    completionHandler(foregroundOptions(notification));
}

void NotificationControllerBase::didReceive(const platform::NotificationResponse& response,
                                            std::function<void()> completionHandler)
{
    const std::string& action = response.actionIdentifier;
    const auto& userInfo = response.notification.request.content.userInfo;
    std::string id;
    // messageId wins over key; with neither, the id is logged empty. For example, userInfo with
    // only key "k1" logs id=k1.
    if (auto found = userInfo.find("messageId"); found != userInfo.end())
        id = found->second;
    else if (auto key = userInfo.find("key"); key != userInfo.end())
        id = key->second;
    HelperLog::info(kCategory, "Response received: action=" + action + " id=" + id);

    std::weak_ptr<NotificationControllerBase> weak = weak_from_this();
    // The action, userInfo and id are copied into the task, and the completion handler is called
    // right away without waiting for the event to be sent.
    collaborators_.loop->post([weak, action, userInfo, id] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto event = self->notificationEvent(action, userInfo))
            self->sendEvent(event->first, std::move(event->second));
        else
            HelperLog::warn(kCategory, "No event for action=" + action + " id=" + id + "; response dropped");
    });
    completionHandler();
}

} // namespace calvora
