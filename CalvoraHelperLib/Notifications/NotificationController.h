// The calendar's notifications: the invitation, meeting and notice
// categories with their buttons, banners built from "alert.dispatch"
// parameters (suppressed when the current Focus silences every calendar the
// alert is about), "notify.authorization" once permission is settled, and
// the user's button presses reported as "alert.action". The helper only
// reports; the host joins, snoozes and answers. Main thread, except where
// the base says otherwise.
#pragma once

#include "CalvoraHelperLib/TrayModel/FocusSilencing.h"
#include "HelperNotifications/NotificationControllerBase.h"
#include "HelperRPC/AnyCodable.h"

#include <memory>
#include <string>
#include <vector>

namespace calvora {

class NotificationController final : public NotificationControllerBase {
public:
    // Category identifiers.
    static constexpr const char* kInviteCategory = "calvora.invite";
    static constexpr const char* kMeetingCallCategory = "calvora.meeting.call";
    static constexpr const char* kMeetingCategory = "calvora.meeting";
    static constexpr const char* kNoticeCategory = "calvora.notice";
    // Action identifiers.
    static constexpr const char* kJoinAction = "calvora.join";
    static constexpr const char* kSnoozeAction = "calvora.snooze";
    static constexpr const char* kRsvpYesAction = "calvora.rsvp.yes";
    static constexpr const char* kRsvpMaybeAction = "calvora.rsvp.maybe";
    static constexpr const char* kRsvpNoAction = "calvora.rsvp.no";

    // The helper's controller, created on first use with the program's
    // notification centre, identity, main loop and Focus filter.
    static std::shared_ptr<NotificationController> shared();
    // The centre the program uses: the desktop's notification service when
    // the session has a bus, else the in-memory centre; the choice is logged.
    static std::shared_ptr<platform::UserNotificationCenter> programCenter(
        const platform::Environment& environment, const platform::ProgramIdentity& identity);

    // `focus` answers which calendars the current Focus silences; it must
    // outlive the controller.
    explicit NotificationController(Collaborators collaborators,
                                    const FocusSilencing& focus = NothingSilenced::shared());

    // Posts one banner for the "alert.dispatch" parameters, or nothing.
    void dispatch(std::shared_ptr<rpc::StdioTransport> transport, const rpc::JSONDict& params);
    void withdraw(const std::vector<std::string>& keys) { NotificationControllerBase::withdraw(keys); }

    std::vector<platform::NotificationCategory> categories() override;
    void authorizationResolved(bool granted, const std::optional<std::string>& error) override;
    std::optional<Event> notificationEvent(const std::string& actionIdentifier,
                                           const platform::NotificationUserInfo& userInfo) override;

    // The content of a banner, or nothing without a "key" or "title" text.
    static std::optional<platform::NotificationContent> makeContent(const rpc::JSONDict& params);

private:
    const FocusSilencing& focus_;
};

} // namespace calvora
