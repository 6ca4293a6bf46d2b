/*
 * Turns the host's alert requests into desktop banners, and the user's button presses on them into
 * events for the host. dispatch reads the request parameters, builds the content with makeContent,
 * drops the banner when the Focus filter silences every calendar it names, and posts it under its
 * key. The base then calls notificationEvent for each press, which maps the action identifier to a
 * reported action and echoes the user-info keys that makeContent stored. programCenter picks the
 * notification centre once, inside shared, and authorizationResolved forwards the permission
 * outcome as an event.
 */
#include "CalvoraHelperLib/Notifications/NotificationController.h"

#include "CalvoraHelperLib/Core/FocusFilterController.h"
#include "HelperRPC/HelperLog.h"
#include "HelperRPC/LenientJSON.h"
#include "Platform/DBusNotificationCenter.h"
#include "Platform/Localization.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace calvora {

using platform::NotificationAction;
using platform::NotificationCategory;

namespace {

// When lenient::string finds no text under the key, the result is the empty string, so callers can
// build strings and user-info entries without checking.
std::string textOrEmpty(const rpc::JSONDict& params, std::string_view key)
{
    auto* value = rpc::lenient::string(params, key);
    return value ? *value : std::string();
}

// Action identifier to the action reported to the host.
const std::map<std::string, std::string>& reportedActions()
{
    // Only these six identifiers are reported; notificationEvent drops any other action. The
    // platform's default action is reported as "open".
    static const std::map<std::string, std::string> actions{
        {NotificationController::kJoinAction, "join"},
        {NotificationController::kSnoozeAction, "snooze"},
        {NotificationController::kRsvpYesAction, "rsvp:yes"},
        {NotificationController::kRsvpMaybeAction, "rsvp:maybe"},
        {NotificationController::kRsvpNoAction, "rsvp:no"},
        {platform::kNotificationDefaultActionIdentifier, "open"},
    };
    return actions;
}

// makeContent copies these keys into each banner's user info and notificationEvent reads them
// back, so every reported action carries the same five fields the banner was posted with.
const char* const kUserInfoKeys[] = {"key", "accountId", "eventId", "deepLink", "conferenceUrl"};

} // namespace

std::shared_ptr<platform::UserNotificationCenter> NotificationController::programCenter(
    const platform::Environment& environment, const platform::ProgramIdentity& identity)
{
    // Without a session bus address the centre from current() is returned and no D-Bus connection
    // is attempted.
    auto address = platform::DBusNotificationCenter::sessionBusAddress(environment);
    if (!address) {
        rpc::HelperLog::info("Notifications", "No session bus \u2014 notifications are kept in memory");
        return platform::UserNotificationCenter::current();
    }
    platform::DBusNotificationCenter::Options options;
    // Said once the bus answered, so the line tells what was found, as the
    // status item's does.
    options.connectionChanged = [](const std::optional<std::string>& failure) {
        // A null failure means the connection succeeded; otherwise a warning with the reason is
        // logged, followed by the info line.
        if (!failure) {
            rpc::HelperLog::info("Notifications",
                                 "Notifications go to the desktop's notification service on the session bus");
            return;
        }
        rpc::HelperLog::warn("Notifications", "Cannot connect to the session bus: " + *failure);
        rpc::HelperLog::info("Notifications", "No session bus \u2014 notifications are not shown");
    };
    options.busAddress = *address;
    options.appName = "Calvora";
    // The desktop knows the program by its desktop entry's file name.
    if (identity.bundlePath) {
        // Only a file name ending in ".desktop" sets the entry, with the eight-character suffix
        // cut: "calvora.desktop" gives "calvora". Any other name leaves desktopEntry unset.
        std::string name = std::filesystem::path(*identity.bundlePath).filename().string();
        if (name.ends_with(".desktop"))
            options.desktopEntry = name.substr(0, name.size() - 8);
    }
    return std::make_shared<platform::DBusNotificationCenter>(std::move(options));
}

std::shared_ptr<NotificationController> NotificationController::shared()
{
    // The lambda runs once, on the first call, so the centre is chosen and its choice logged a
    // single time; later calls return the same controller.
    static auto controller = [] {
        Collaborators collaborators;
        collaborators.center = programCenter(platform::Environment::process(), platform::ProgramIdentity::shared());
        return std::make_shared<NotificationController>(std::move(collaborators), FocusFilterController::shared());
    }();
    return controller;
}

NotificationController::NotificationController(Collaborators collaborators, const FocusSilencing& focus)
    : NotificationControllerBase("Calvora", std::move(collaborators)), focus_(focus)
{
}

std::vector<NotificationCategory> NotificationController::categories()
{
    using platform::localization::localized;
    NotificationAction join{kJoinAction, localized("Join Call")};
    NotificationAction snooze{kSnoozeAction, localized("Snooze 5m")};
    NotificationAction yes{kRsvpYesAction, localized("Yes")};
    NotificationAction maybe{kRsvpMaybeAction, localized("Maybe")};
    NotificationAction no{kRsvpNoAction, localized("No")};
    // Invitations carry the three RSVP buttons, meetings with a call carry Join and Snooze, other
    // meetings carry Snooze alone, and notices carry no buttons. makeContent chooses among these
    // four identifiers.
    return {
        {kInviteCategory, {yes, maybe, no}, {}},
        {kMeetingCallCategory, {join, snooze}, {}},
        {kMeetingCategory, {snooze}, {}},
        {kNoticeCategory, {}, {}},
    };
}

std::optional<platform::NotificationContent> NotificationController::makeContent(const rpc::JSONDict& params)
{
    auto* key = rpc::lenient::string(params, "key");
    auto* title = rpc::lenient::string(params, "title");
    if (!key || !title)
        return std::nullopt;
    platform::NotificationContent content;
    content.title = *title;
    content.subtitle = textOrEmpty(params, "subtitle");
    content.body = textOrEmpty(params, "body");
    std::string kind = textOrEmpty(params, "kind");
    // The kind is checked first: "invite" or "notice" picks that category whatever else is
    // present. Any other kind, or none, is a meeting, and it gets Join only when a conferenceUrl
    // text is present; for example, kind "notice" with a conferenceUrl is still a notice.
    if (kind == "invite")
        content.categoryIdentifier = kInviteCategory;
    else if (kind == "notice")
        content.categoryIdentifier = kNoticeCategory;
    else if (rpc::lenient::string(params, "conferenceUrl"))
        content.categoryIdentifier = kMeetingCallCategory;
    else
        content.categoryIdentifier = kMeetingCategory;
    content.sound = platform::NotificationSound::defaultSound;
    // Banners are grouped by account; without an accountId, every such banner shares the thread
    // "calvora.account.".
    content.threadIdentifier = "calvora.account." + textOrEmpty(params, "accountId");
    // Every key is written, missing ones as empty text, so the user info always holds all five
    // entries.
    for (const char* name : kUserInfoKeys)
        content.userInfo[name] = textOrEmpty(params, name);
    return content;
}

void NotificationController::dispatch(std::shared_ptr<rpc::StdioTransport> transport, const rpc::JSONDict& params)
{
    // Nothing is posted when prepareForDispatch returns false for this transport.
    if (!prepareForDispatch(std::move(transport)))
        return;
    auto* key = rpc::lenient::string(params, "key");
    if (params.empty() || !key)
        return;
    auto content = makeContent(params);
    if (!content)
        return;
    std::string accountId = textOrEmpty(params, "accountId");
    auto ids = rpc::lenient::stringList(params, "calendarIds").value_or(std::vector<std::string>{});
    // An empty list never suppresses, because all_of over no calendars would be true. Otherwise
    // every listed calendar must be silenced for this account: with ids {a, b} and only a
    // silenced, the banner is still posted.
    if (!ids.empty() && std::all_of(ids.begin(), ids.end(), [&](const std::string& calendarId) {
            return focus_.isSilenced(calendarId, accountId);
        })) {
        rpc::HelperLog::info("Focus", "Banner suppressed for " + *key + "; its calendar is silenced by a Focus");
        return;
    }
    // The banner is posted under the request's key, the same kind of key that withdraw takes.
    post(*key, std::move(*content));
}

void NotificationController::authorizationResolved(bool granted, const std::optional<std::string>& error)
{
    // A missing error is sent as the empty string, so the event always carries both fields.
    sendEvent("notify.authorization", {{"granted", granted}, {"error", error.value_or("")}});
}

std::optional<NotificationControllerBase::Event> NotificationController::notificationEvent(
    const std::string& actionIdentifier, const platform::NotificationUserInfo& userInfo)
{
    auto action = reportedActions().find(actionIdentifier);
    if (action == reportedActions().end())
        return std::nullopt;
    rpc::JSONDict payload;
    // Keys absent from the banner's user info are sent as empty text, so the payload always has
    // the five user-info fields plus "action".
    for (const char* name : kUserInfoKeys) {
        auto found = userInfo.find(name);
        payload[name] = found == userInfo.end() ? std::string() : found->second;
    }
    payload["action"] = action->second;
    return Event{"alert.action", std::move(payload)};
}

} // namespace calvora
