/*
 * Builds the calendar filter menu afresh from the model at each evaluation. It makes one section
 * per account that has available calendars, then an "Other" section for calendars whose account is
 * not listed, then the tasks toggle and the show-all button, each behind a divider. Every toggle
 * reads and writes the model through a captured pointer, so the menu keeps no state of its own.
 * The button's symbol, tint and tooltip follow `isFilteringCalendars`.
 */
#include "CalvoraHelperLib/MenuBar/CalendarFilterMenuView.h"

#include "CalvoraHelperLib/EventViews/TrayButtonStyles.h"
#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"
#include "Platform/Localization.h"

#include <algorithm>

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;

std::string CalendarFilterMenuView::filterHelp() const
{
    // Focus silencing is checked first, so it takes precedence over the user's own filter in the
    // tooltip.
    if (model.isFocusFilterActive())
        return localized("Filter Calendars (a Focus is silencing some)");
    if (model.isFilteringCalendars())
        return localized("Filter Calendars (Active)");
    return localized("Filter Calendars");
}

ViewNode CalendarFilterMenuView::body() const
{
    const auto calendars = model.availableCalendars();
    const bool hasTasks = model.hasTasks();
    // Example: one calendar with no tasks gives no button, while one calendar with tasks still
    // gets the menu.
    if (calendars.size() < 2 && !hasTasks)
        return empty();

    // The closures capture a raw pointer, so they rely on the model outliving the built nodes.
    TrayModel* m = &model;
    auto calendarToggle = [m](const TrayCalendarItem& item) {
        const bool silenced = m->isSilencedByFocus(item);
        // Setting the opposite of what the model shows is the model's own flip.
        ViewNode row = toggle(item.name, {[m, item] { return m->isCalendarVisible(item); },
                                          [m, item](bool) { m->toggleCalendar(item); }});
        // The id joins the account and calendar parts with a bar. A silenced calendar's row stays
        // visible but cannot be toggled.
        row.withId("calendar:" + idPart(item.accountId) + "|" + idPart(item.id)).disabled(silenced);
        row.add(AccountDot::view(item.colorHex, true));
        return row;
    };

    std::vector<ViewNode> items;
    const auto& accounts = model.accounts();
    for (const auto& account : accounts) {
        ViewNode section = container(kind::section);
        section.text = account.name;
        for (const auto& calendar : calendars)
            if (calendar.accountId == account.id)
                section.add(calendarToggle(calendar));
        // An account with no calendar among the available ones gets no section.
        if (!section.children.empty())
            items.push_back(std::move(section));
    }
    ViewNode other = container(kind::section);
    other.text = localized("Other");
    for (const auto& calendar : calendars) {
        bool listed = std::any_of(accounts.begin(), accounts.end(),
                                  [&](const TrayAccount& account) { return account.id == calendar.accountId; });
        if (!listed)
            other.add(calendarToggle(calendar));
    }
    if (!other.children.empty())
        items.push_back(std::move(other));
    if (hasTasks) {
        items.push_back(divider());
        items.push_back(toggle(localized("Show Completed Tasks"),
                               Binding<bool>::to(m, &TrayModel::showCompletedTasks, &TrayModel::setShowCompletedTasks)));
    }
    // This button appears only while the model lists disabled calendars.
    if (!model.disabledCalendars().empty()) {
        items.push_back(divider());
        items.push_back(button(localized("Show All Calendars"), [m] { m->showAllCalendars(); }));
    }

    const bool filtering = model.isFilteringCalendars();
    ViewNode node = menu("", std::move(items));
    node.withId("calendarFilter");
    // The filled symbol and the accent tint mark an active filter.
    node.symbol = filtering ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease.circle";
    node.font(12).foreground(filtering ? Paint::accent() : Paint::primary());
    TrayAccessoryButton(node);
    node.help(filterHelp());
    return node;
}

} // namespace calvora
