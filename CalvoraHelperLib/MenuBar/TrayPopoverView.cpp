/*
 * Builds the tray popover's whole view tree from the TrayModel each time it is called. The tree is
 * a header row and a divider, then either a no-accounts message or the content column, then
 * another divider and the footer, all in a fixed-width frame whose height depends on whether the
 * mini month is collapsed. The content column stacks the search field, the hero card, the month
 * header, at most one status banner, the mini month grid and the agenda. The agenda is given the
 * height that the estimated rows above it leave. Actions either call the model through a captured
 * raw pointer or forward to a callback after checking that it is set.
 */
#include "CalvoraHelperLib/MenuBar/TrayPopoverView.h"

#include "CalvoraHelperLib/EventViews/HeroNextEventCard.h"
#include "CalvoraHelperLib/EventViews/MiniMonthGridView.h"
#include "CalvoraHelperLib/EventViews/TrayButtonStyles.h"
#include "CalvoraHelperLib/MenuBar/CalendarFilterMenuView.h"
#include "CalvoraHelperLib/MenuBar/ScheduleAgendaView.h"
#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"
#include "CalvoraHelperLib/MenuBar/TraySearchField.h"
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "HelperBrand/BrandMark.h"
#include "HelperUI/HexColor.h"
#include "Platform/Calendar.h"
#include "Platform/Localization.h"
#include "Platform/RelativeTimeFormatter.h"

#include <algorithm>
#include <limits>

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;
using platform::localization::localizedFormat;

namespace {

// Used as the search field's maxWidth so it stretches across the column.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Days asked for beyond the agenda's last row when it comes into view.
constexpr double kLoadMoreSeconds = 7776000; // 90 days

ViewNode iconLabel(const std::string& name, double size, FontWeight weight = FontWeight::Regular)
{
    ViewNode icon = symbol(name);
    icon.font(size, weight);
    return icon;
}

// ---- The header rows

ViewNode brand()
{
    // The mark is drawn once to learn whether it can be; the view names it.
    static const bool hasImage = BrandMark{BrandMarkKind::calvora}.image(18).has_value();
    ViewNode name = text(localized("Calvora"));
    name.font(13.5, FontWeight::Semibold);
    // Without a drawable mark, the brand is just the name text.
    if (!hasImage)
        return name;
    ViewNode mark = image("brandMark");
    mark.set("brand", std::string("calvora")).set("template", false).frame(Frame{.width = 18});
    ViewNode row = hstack({std::move(mark), std::move(name)});
    row.alignment("center").spacing(8);
    return row;
}

ViewNode header(TrayModel& model, const TrayPopoverCallbacks& callbacks)
{
    // Closures capture this raw pointer, so the model must outlive every action of the built view.
    TrayModel* m = &model;
    const auto& accounts = model.accounts();
    // Quick add targets the first account, or no account when there are none. The tooltip below
    // follows the same choice.
    const std::optional<std::string> quickAddAccount =
        accounts.empty() ? std::nullopt : std::optional<std::string>(accounts.front().id);

    ViewNode quickAdd = button("", [onQuickAdd = callbacks.onQuickAdd, quickAddAccount] {
        if (onQuickAdd)
            onQuickAdd(quickAddAccount);
    }, {iconLabel("calendar.badge.plus", 14)});
    quickAdd.withId("quickAdd").help(accounts.empty() ? localized("New Event")
                                                       : localizedFormat("New Event in %@", {accounts.front().name}));
    TrayAccessoryButton(quickAdd);

    ViewNode refresh = button(localized("Refresh Calendars"), [m, onRefresh = callbacks.onRefresh] {
        // The refreshing flag is set before the callback runs, so the next build disables this
        // item (see `disabled` below) until the model clears the flag.
        m->setIsRefreshing(true);
        if (onRefresh)
            onRefresh();
    });
    refresh.withId("refreshCalendars").set("keyEquivalent", std::string("cmd+r")).disabled(model.isRefreshing());
    ViewNode preferences = button(localized("Preferences\u2026"), [onOpen = callbacks.onOpenSettings] {
        if (onOpen)
            onOpen();
    });
    ViewNode quit = button(localized("Quit Calvora"), [onQuit = callbacks.onQuit] {
        if (onQuit)
            onQuit();
    });
    ViewNode settings = menu("", {toggle(localized("Show Completed Tasks"),
                                         Binding<bool>::to(m, &TrayModel::showCompletedTasks,
                                                           &TrayModel::setShowCompletedTasks)),
                                  divider(), std::move(refresh), divider(), std::move(preferences), divider(),
                                  std::move(quit)});
    settings.withId("traySettings").font(14).help(localized("Settings"));
    settings.symbol = "gearshape";
    TrayIconMenu(settings);

    // Order from leading to trailing: brand, a flexible spacer, the calendar filter menu, quick
    // add and the settings menu.
    ViewNode row = hstack({brand(), spacer(), CalendarFilterMenuView{model}.body(), std::move(quickAdd),
                           std::move(settings)});
    row.alignment("center").spacing(2).padding(EdgeInsets{8, 14, 8, 10});
    return row;
}

ViewNode monthHeader(TrayModel& model)
{
    TrayModel* m = &model;
    ViewNode titleText = text(TrayFormatters::current()->monthYearFormatter.format(model.displayedMonthDate()));
    titleText.font(13.5, FontWeight::Bold).foreground(Paint::primary());
    // Tapping the month title asks the model to scroll the agenda to the clock's current instant.
    ViewNode title = button("", [m] { m->requestScrollTo(m->clock().now()); }, {std::move(titleText)});
    title.withId("monthTitle").style("plain").help(localized("Jump to Now"));

    const bool collapsed = model.isCalendarCollapsed();
    ViewNode chevronIcon = iconLabel(collapsed ? "chevron.right" : "chevron.down", 10, FontWeight::Bold);
    chevronIcon.foreground(Paint::secondary());
    ViewNode chevron = button("", [m] { m->toggleCalendarCollapse(); }, {std::move(chevronIcon)});
    chevron.withId("collapseCalendar")
        .style("plain")
        .help(localized(collapsed ? "Expand Calendar" : "Collapse Calendar"))
        .set("animation", std::string("spring(0.3,0.85)"));

    // Builds one month-paging button; both pagers share its icon size, animation and accessory
    // style.
    auto pager = [](std::string id, const char* symbolName, const char* help, std::function<void()> action) {
        ViewNode icon = iconLabel(symbolName, 11, FontWeight::Semibold);
        icon.foreground(Paint::secondary());
        ViewNode node = button("", std::move(action), {std::move(icon)});
        node.withId(std::move(id)).help(localized(help)).set("animation", std::string("easeInOut(0.2)"));
        TrayAccessoryButton(node);
        return node;
    };
    ViewNode left = hstack({std::move(title), std::move(chevron)});
    left.alignment("center").spacing(5);
    ViewNode right = hstack({pager("previousMonth", "chevron.left", "Previous Month", [m] { m->previousMonth(); }),
                             pager("nextMonth", "chevron.right", "Next Month", [m] { m->nextMonth(); })});
    right.alignment("center").spacing(4);
    ViewNode row = hstack({std::move(left), spacer(), std::move(right)});
    row.alignment("center");
    return row;
}

// ---- The status banners

std::vector<TrayAccount> accountsNeedingAuth(const TrayModel& model)
{
    std::vector<TrayAccount> result;
    // With an account selected, only that account can count. With none selected, every account
    // that needs sign-in counts.
    const auto& selected = model.selectedAccountId();
    for (const auto& account : model.accounts())
        if (account.needsAuth && (!selected || *selected == account.id))
            result.push_back(account);
    return result;
}

bool isDegraded(const TrayModel& model)
{
    // Checks the same four conditions that statusBanner turns into a banner. It is true exactly
    // when a banner is shown, so the agenda is told the state is explained elsewhere only then.
    return model.isOffline() || !accountsNeedingAuth(model).empty() || model.isRestricted() ||
           model.lastSyncedAt().has_value();
}

std::shared_ptr<const platform::RelativeTimeFormatter> staleFormatter()
{
    static const platform::PerDateEnvironment<platform::RelativeTimeFormatter> formatter(
        [] { return platform::RelativeTimeFormatter(platform::currentLocale(), platform::currentTimeZone()); });
    return formatter.get();
}

ViewNode bannerBox(ViewNode icon, const std::string& title, const std::string& detail, Paint fill,
                   std::optional<ViewNode> action = std::nullopt)
{
    ViewNode titleText = text(title);
    titleText.font(12, FontWeight::Semibold);
    ViewNode detailText = text(detail);
    detailText.font(11).foreground(Paint::secondary());
    ViewNode texts = vstack({std::move(titleText), std::move(detailText)});
    texts.alignment("leading").spacing(1);
    // The zero-minimum spacer pushes an optional action button to the trailing edge.
    ViewNode row = hstack({std::move(icon), std::move(texts), spacer(0)});
    if (action)
        row.add(std::move(*action));
    ViewNode background = shape("roundedRectangle", 8);
    background.set("continuousCorners", true).foreground(fill);
    row.withId("statusBanner").alignment("center").spacing(9).padding(EdgeInsets{6, 10, 6, 10}).background(
        std::move(background));
    return row;
}

ViewNode plainBanner(const char* symbolName, const std::string& title, const std::string& detail)
{
    ViewNode icon = iconLabel(symbolName, 14);
    icon.foreground(Paint::secondary());
    return bannerBox(std::move(icon), title, detail, Paint::primary(0.05));
}

std::optional<ViewNode> statusBanner(const TrayModel& model, const TrayPopoverCallbacks& callbacks)
{
    // One banner at most, by priority: offline, then sign-in, then restricted, then stale sync.
    if (model.isOffline())
        return plainBanner("wifi.slash", localized("Offline"), localized("Waiting for network connection\u2026"));
    const auto needingAuth = accountsNeedingAuth(model);
    if (!needingAuth.empty()) {
        // Only the first account needing sign-in is named, and its id is what the Sign In button
        // passes to onShowAccount.
        const TrayAccount& account = needingAuth.front();
        ViewNode icon = iconLabel("exclamationmark.triangle.fill", 14);
        icon.foreground(Paint::system("orange"));
        ViewNode signIn = button(localized("Sign In"), [onShow = callbacks.onShowAccount, id = account.id] {
            if (onShow)
                onShow(id);
        });
        signIn.withId("signIn").set("controlSize", std::string("small"));
        TrayProminentButton(signIn);
        return bannerBox(std::move(icon), localized("Sign in required"),
                         localizedFormat("%@ session has expired", {account.name}), Paint::system("orange", 0.1),
                         std::move(signIn));
    }
    if (model.isRestricted())
        return plainBanner("lock.slash", localized("Calendar access blocked"),
                           localized("An account's organization has blocked Google Calendar."));
    if (auto synced = model.lastSyncedAt())
        return plainBanner("clock.arrow.circlepath", localized("Not up to date"),
                           localizedFormat("Last synced %@",
                                           {staleFormatter()->format(*synced, model.clock().now())}));
    return std::nullopt;
}

// ---- The content column

// `height`: what the popover leaves the column, header and footer taken.
ViewNode content(HostingView& host, TrayModel& model, const TrayPopoverCallbacks& callbacks, double height)
{
    TrayModel* m = &model;
    const platform::Instant now = model.clock().now();
    EventViewContext context;
    context.hover = host.hoverSource();

    // The search field and the account it searches in.
    const auto& accounts = model.accounts();
    const TrayAccount* searchAccount = nullptr;
    // A selected id that matches no account leaves searchAccount null. There is no fallback to the
    // first account in that case, so the placeholder is generic and the search carries no account.
    if (const auto& selected = model.selectedAccountId()) {
        for (const auto& account : accounts)
            if (account.id == *selected) {
                searchAccount = &account;
                break;
            }
    } else if (!accounts.empty()) {
        searchAccount = &accounts.front();
    }
    // The id is copied out because the closures below outlive this call, while `searchAccount`
    // points into the model's account list.
    const std::optional<std::string> searchAccountId =
        searchAccount ? std::optional<std::string>(searchAccount->id) : std::nullopt;
    TraySearchField search{
        .text = Binding<std::string>::of(host.state<std::string>("searchQuery", "")),
        .placeholder = searchAccount ? localizedFormat("Search %@ \u2014 opens in app", {searchAccount->name})
                                     : localized("Search \u2014 opens in app"),
        .accounts = accounts,
        .selectedAccountId = {[searchAccountId] { return searchAccountId; },
                              [m](std::optional<std::string> id) { m->setSelectedAccountId(std::move(id)); }},
        .onSubmit =
            [onSearch = callbacks.onSearch, searchAccountId](const std::string& query,
                                                             const std::optional<std::string>& accountId) {
                if (onSearch)
                    onSearch(query, accountId ? accountId : searchAccountId);
            },
    };
    ViewNode searchField = search.body();
    searchField.frame(Frame{.maxWidth = kInfinity}).padding(EdgeInsets{4, 12, 0, 12});

    ViewNode column = vstack({std::move(searchField)});
    column.withId("trayContent").alignment("center").spacing(8).padding(EdgeInsets{0, 0, 4, 0});

    const auto hero = model.heroNextEvent();
    if (hero) {
        HeroNextEventCard card{
            .event = hero->event,
            .minutesUntil = hero->minutesUntil,
            .calendarColor = colorFromStrictHex(hero->event.colorHex),
            .onJoinCall = callbacks.onJoinCall,
            .onOpenUrl = callbacks.onOpenUrl,
            .onSelectEvent = callbacks.onSelectEvent,
            .onRsvp = [onRsvp = callbacks.onRsvp, event = hero->event](const std::string& reply) {
                if (onRsvp)
                    onRsvp(event, reply);
            },
            .onDeleteEvent = callbacks.onDeleteEvent,
            .onCompleteTask = callbacks.onCompleteTask,
        };
        ViewNode block = vstack({divider(), card.body(context), divider()});
        block.withId("heroBlock").spacing(0);
        column.add(std::move(block));
    }
    ViewNode month = monthHeader(model);
    // The month header gets 4 points of top padding only when it directly follows the search
    // field; after the hero block's divider it gets none.
    month.padding(EdgeInsets{hero ? 0.0 : 4.0, 12, 0, 12});
    column.add(std::move(month));

    const bool degraded = isDegraded(model);
    // The banner's box sits 12 inside the column, once (its own padding is
    // inside the box).
    if (auto banner = statusBanner(model, callbacks))
        column.add(std::move(*banner).padding(EdgeInsets::horizontal(12)));
    if (!model.isCalendarCollapsed()) {
        MiniMonthGridView grid{
            .displayedMonth = model.displayedMonthDate(),
            .selectedDate = model.highlightedDate(),
            .densityDots = model.densityDotsByDay(),
            .firstWeekday = platform::Calendar::current().firstWeekday(),
            .onSelectDate = [m](platform::Instant date) { m->requestScrollTo(date); },
            .selectAnimation = "easeInOut(0.2)",
        };
        ViewNode gridNode = grid.body(now);
        gridNode.padding(EdgeInsets::horizontal(12)).set("transition", std::string("opacity+move(top)"));
        column.add(std::move(gridNode));
        column.add(divider().padding(EdgeInsets::horizontal(12)));
    }

    ScheduleAgendaView agenda{
        .feedItems = model.scheduleFeed(),
        .selectedDate = model.selectedDate(),
        .requestedScrollDate = model.requestedScrollDate(),
        .onSelectEvent = callbacks.onSelectEvent,
        .onJoinCall = callbacks.onJoinCall,
        .onOpenUrl = callbacks.onOpenUrl,
        .onRsvp = callbacks.onRsvp,
        .onDeleteEvent = callbacks.onDeleteEvent,
        .onCompleteTask = callbacks.onCompleteTask,
        .onDayScrolledIntoView = [m](platform::Instant date) { m->selectDate(date); },
        .onHoverDate = [m](std::optional<platform::Instant> date) { m->hoverScheduleDate(date); },
        .onScrolledNearEnd = [m](platform::Instant date) { m->requestMoreEvents(date + kLoadMoreSeconds); },
        .isExplainedElsewhere = degraded,
    };
    // The agenda fills what the rows above it leave: the column's estimated
    // height, with the spacing before the agenda and before the filler.
    const double columnSpacing = column.spacingValue.value_or(0);
    // The estimated column height covers every row added so far. Two spacings are subtracted: the
    // one before the agenda and the one before the final filler. For example, a height of 418, an
    // estimate of 250 and spacing 8 give 418 − 250 − 16 = 152. A negative result clamps to 0.
    const double viewport = std::max(height - estimatedHeight(column) - 2 * columnSpacing, 0.0);
    ViewNode agendaNode = agenda.body(ScheduleAgendaView::scrolling(host), context, now, viewport);
    agendaNode.padding(EdgeInsets{0, 12, 0, 2}).set("clipped", true);
    column.add(std::move(agendaNode));
    // A zero-minimum spacer takes any height the estimate left over, keeping the agenda pinned
    // under the rows above it.
    column.add(spacer(0));
    return column;
}

ViewNode footer(const TrayPopoverCallbacks& callbacks)
{
    ViewNode label = hstack({iconLabel("arrow.up.forward.square", 12), text(localized("Open Calendar")).font(11.5)});
    label.alignment("center").spacing(5);
    ViewNode open = button(localized("Open Calendar"), [onOpen = callbacks.onOpenApp] {
        if (onOpen)
            onOpen();
    }, {std::move(label)});
    open.withId("openCalendar").foreground(Paint::secondary());
    TrayAccessoryButton(open);
    // Spacers on both sides centre the Open Calendar button.
    ViewNode row = hstack({spacer(), std::move(open), spacer()});
    row.padding(EdgeInsets::vertical(8));
    return row;
}

} // namespace

platform::ui::ViewNode makeTrayPopoverView(platform::ui::HostingView& host, TrayModel& model,
                                          const TrayPopoverCallbacks& callbacks)
{
    // The popover is 492 points high with the mini month collapsed and 672 with it shown.
    const double height = TrayPopoverMetrics::height(model.isCalendarCollapsed());
    ViewNode top = header(model, callbacks);
    ViewNode bottom = footer(callbacks);
    const double dividers = 2;
    // Subtracts the header, the footer and two 1-point dividers. For example, 492 − 40 − 32 − 2 =
    // 418 for the content column.
    const double contentHeight = height - estimatedHeight(top) - estimatedHeight(bottom) - dividers;
    ViewNode root = vstack({std::move(top), divider()});
    // With no accounts, the content column is never built, so no search state or agenda scrolling
    // is requested from the host. Spacers centre the message instead.
    if (model.accounts().empty()) {
        ViewNode message = text(localized("No accounts configured"));
        message.font(12).foreground(Paint::tertiary());
        root.add(spacer());
        root.add(std::move(message));
        root.add(spacer());
    } else {
        root.add(content(host, model, callbacks, contentHeight));
    }
    root.add(divider());
    root.add(std::move(bottom));
    root.withId("trayPopover").alignment("center").spacing(0).frame(Frame{
        .width = TrayPopoverMetrics::defaultWidth, .height = height});
    return root;
}

} // namespace calvora
