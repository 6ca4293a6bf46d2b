/*
 * Builds the Notifications settings tab: the meeting-alert switch and lead-time picker, a
 * scrolling box of per-calendar alert toggles, the browser-join switch, and the Focus status with
 * a button that opens the system Focus settings. makeCalendarAlertBox lays the calendars out flat
 * or grouped by account, using calendarRow for each calendar and accountRow for each account
 * heading; both are bound to the model's isAlertsEnabled and setAlertsEnabled overloads. The lead
 * picker and the whole box are disabled from the meeting-alert value read at build time.
 */
#include "CalvoraHelperLib/Settings/NotificationsTab.h"

#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"
#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "HelperUI/SettingsForm.h"
#include "Platform/Localization.h"

#include <limits>
#include <set>

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;
using settingsform::helpText;
using settingsform::section;

namespace {

// Used as maxWidth so frames stretch across the width they are given.
constexpr double kInfinity = std::numeric_limits<double>::infinity();


ViewNode calendarRow(SettingsModel& model, const TrayCalendarItem& calendar)
{
    SettingsModel* m = &model;
    // The binding's closures copy the calendar item, so each row keeps answering for that calendar
    // after the list it came from is gone.
    ViewNode row = toggle(calendar.name, {[m, calendar] { return m->isAlertsEnabled(calendar); },
                                          [m, calendar](bool on) { m->setAlertsEnabled(on, calendar); }});
    // The id joins "calendarAlerts." with the model's muteEntry for the calendar.
    row.withId("calendarAlerts." + SettingsModel::muteEntry(calendar)).style("checkbox");
    row.add(hstack({AccountDot::view(calendar.colorHex, true), text(calendar.name).lineLimit(1).set("truncation", std::string("tail"))})
                .alignment("center")
                .spacing(6));
    return row;
}

// On while every calendar of the account has its alerts on.
ViewNode accountRow(SettingsModel& model, const TrayAccount& account)
{
    SettingsModel* m = &model;
    std::string id = account.id;
    // The id is copied into both closures, so the heading reads and sets alerts for that account
    // id alone.
    ViewNode row = toggle(account.name, {[m, id] { return m->isAlertsEnabled(id); },
                                         [m, id](bool on) { m->setAlertsEnabled(on, id); }});
    row.withId("accountAlerts." + account.id)
        .style("checkbox")
        .font(settingsform::kCaptionSize, FontWeight::Semibold)
        .foreground(Paint::secondary());
    return row;
}

// The host's accounts with the first of each id only: a repeated id would
// show the same calendars twice.
std::vector<TrayAccount> distinctAccounts(const SettingsModel& model)
{
    // Order is kept and a later duplicate is dropped: ids A, B, A give A, B.
    std::vector<TrayAccount> accounts;
    std::set<std::string> seen;
    for (auto& account : model.accountsList())
        if (seen.insert(account.id).second)
            accounts.push_back(std::move(account));
    return accounts;
}

} // namespace

ViewNode makeCalendarAlertBox(SettingsModel& model)
{
    // The box holds a row per calendar, so it is built in place and moved,
    // never copied.
    ViewNode stack = vstack();
    stack.alignment("leading").spacing(6).padding(8).frame(Frame{.maxWidth = kInfinity, .alignment = "leading"});
    auto calendars = model.availableCalendars();
    auto accounts = distinctAccounts(model);
    // There are three layouts: a centred placeholder when there are no calendars, a flat list when
    // there are fewer than two distinct accounts, and otherwise one group per account followed by
    // an "Other" group.
    if (calendars.empty()) {
        stack.add(settingsform::callout(localized("No calendars available"))
                      .foreground(Paint::secondary())
                      .frame(Frame{.maxWidth = kInfinity, .alignment = "center"})
                      .padding(EdgeInsets::vertical(20)));
    } else if (accounts.size() < 2) {
        // Flat: every calendar once, in list order.
        for (const auto& calendar : calendars)
            stack.add(calendarRow(model, calendar));
    } else {
        // known collects every account id, including accounts skipped below for having no
        // calendars, so only calendars whose account id matches no account reach "Other".
        std::set<std::string> known;
        for (size_t position = 0; position < accounts.size(); ++position) {
            const auto& account = accounts[position];
            known.insert(account.id);
            std::vector<ViewNode> rows;
            for (const auto& calendar : calendars)
                if (calendar.accountId == account.id)
                    rows.push_back(calendarRow(model, calendar).padding(EdgeInsets{0, 16, 0, 0}));
            // An account without calendars gets no heading. With accounts A and B, calendar c1 of
            // A and calendar c2 of an unlisted account X, the box shows heading A with c1 indented
            // 16 points, nothing for B, then "Other" with c2.
            if (rows.empty())
                continue;
            auto heading = accountRow(model, account);
            // The 4-point top gap depends on the position in accounts, not on how many headings
            // are shown, so if the first account was skipped the first visible heading still gets
            // it.
            if (position > 0)
                heading.padding(EdgeInsets{4, 0, 0, 0});
            stack.add(std::move(heading));
            for (auto& row : rows)
                stack.add(std::move(row));
        }
        std::vector<ViewNode> others;
        for (const auto& calendar : calendars)
            if (!known.count(calendar.accountId))
                others.push_back(calendarRow(model, calendar));
        if (!others.empty()) {
            stack.add(settingsform::caption(localized("Other"))
                          .font(settingsform::kCaptionSize, FontWeight::Semibold)
                          .foreground(Paint::secondary())
                          .padding(EdgeInsets{4, 0, 0, 0}));
            for (auto& row : others)
                stack.add(std::move(row));
        }
    }
    // The stack sits in a scroll container fixed at 140 points high, so long calendar lists scroll
    // inside the box.
    ViewNode box = container(kind::scroll, nodeList(std::move(stack)));
    box.withId("calendarAlertBox")
        .set("showsIndicators", true)
        .frame(Frame{.height = 140, .maxWidth = kInfinity})
        .background(Paint::system("controlBackgroundColor"))
        .set("cornerRadius", 6.0)
        .set("stroke", std::string("separatorColor"))
        .disabled(!model.meetingAlertsEnabled());
    return box;
}

ViewNode makeNotificationsTab(SettingsModel& model, platform::Workspace& workspace)
{
    SettingsModel* m = &model;
    platform::Workspace* w = &workspace;
    // Each lead's tag is its minute count as decimal text.
    const std::pair<const char*, std::int64_t> leads[] = {
        {"1 minute before", 1}, {"5 minutes before", 5}, {"10 minutes before", 10},
        {"15 minutes before", 15}, {"30 minutes before", 30},
    };
    std::vector<ViewNode> options;
    for (const auto& [label, minutes] : leads)
        options.push_back(option(localized(label), std::to_string(minutes)));
    auto lead = picker(localized("Alert me:"), std::to_string(model.meetingAlertLeadMinutes()), std::move(options),
                       [m](const std::string& tag) {
                           // Only a tag equal to one of the five listed counts is applied; any
                           // other text, such as "7", leaves the lead time unchanged.
                           for (std::int64_t minutes : {1, 5, 10, 15, 30})
                               if (tag == std::to_string(minutes))
                                   m->setMeetingAlertLeadMinutes(minutes);
                       })
                    .withId("meetingAlertLeadMinutes")
                    .disabled(!model.meetingAlertsEnabled());

    // The Focus status text is read once, when the tab is built. The button opens
    // kFocusSettingsURL through the captured workspace pointer, so the workspace must outlive the
    // view.
    return settingsform::form(nodeList(
        section(localized("Meeting alerts"),
                {toggle(localized("Alert me before meetings start"),
                        Binding<bool>::to(m, &SettingsModel::meetingAlertsEnabled,
                                          &SettingsModel::setMeetingAlertsEnabled))
                     .withId("meetingAlertsEnabled"),
                 std::move(lead),
                 helpText(localized("Used for meetings that have no notification time of their own. A meeting that "
                                    "sets one in Google Calendar is alerted at that time instead."))}),
        section(localized("Alerts by calendar"),
                nodeList(makeCalendarAlertBox(model),
                         helpText(localized("Muted calendars do not raise upcoming meeting alerts or dock badge "
                                            "invitation counts.")))),
        section(localized("Joining calls"),
                {toggle(localized("Always open calls in the browser"),
                        Binding<bool>::to(m, &SettingsModel::alwaysJoinInBrowser,
                                          &SettingsModel::setAlwaysJoinInBrowser))
                     .withId("alwaysJoinInBrowser"),
                 helpText(localized("Zoom and Teams calls open in their desktop apps by default. Turn this on if you "
                                    "are signed in to the meeting's account in a browser rather than in the desktop "
                                    "app."))}),
        section(localized("Focus Filters"),
                {hstack({text(localized("Focus Status:")), spacer(),
                         text(model.focusFilterStatus()).foreground(Paint::secondary()).withId("focusFilterStatus")}),
                 helpText(localized("Configure Focus Filters in macOS System Settings to select which accounts and "
                                    "calendars stay active, and whether to prevent access to silenced accounts.")),
                 button(localized("Open Focus Settings…"), [w] { w->open(kFocusSettingsURL); })
                     .withId("openFocusSettings")})));
}

} // namespace calvora
