/*
 * Builds this application's toolbar items by identifier, gives their default and allowed
 * arrangements, and turns mouse and scroll navigation into actions emitted to the host.
 * Invitations arrive as JSON in `updateInvites`, which stores the decoded list and count and then
 * restyles the live invitations item through `configureInvitesItem`. That call sets the tool tip,
 * tray image and count title, and rebuilds the menu through `buildInvitesMenu` and
 * `buildAnswerMenu`. Every invitation menu entry reports through the shared `InviteActionTarget`,
 * whose generation counter silences entries from any menu built before the latest one.
 */
#include "native/ToolbarManager.h"

#include "HelperRPC/JSON.h"
#include "HelperRPC/LenientJSON.h"
#include "TreskNative/ActionBridge.h"
#include "TreskNative/ItemValidation.h"
#include "TreskNative/NavSegmentedControl.h"
#include "TreskNative/ToolbarBuilder.h"
#include "native/MainQueue.h"
#include "native/SidebarManager.h"

namespace calvora {

namespace {

// The menu items of the latest invitations menu and what each reports:
// a menu item acts only while its menu is the latest one.
struct InviteActionTarget {
    // Heap-allocated once and never deleted, so the `this` that each entry's closure captures
    // stays valid for the rest of the process.
    static InviteActionTarget& shared()
    {
        static auto* target = new InviteActionTarget;
        return *target;
    }
    // Incremented by `clear`; each registered entry remembers the value it was built under.
    std::uint64_t generation = 0;

    // Makes the item report (action, key) while this menu is the latest.
    void registerItem(platform::MenuItem& item, std::string action, std::string key)
    {
        // Captured by value: an entry built at generation 3 does nothing once `clear` has raised
        // the counter to 4.
        auto built = generation;
        item.action = [this, built, action = std::move(action), key = std::move(key)] {
            if (built == generation)
                ActionBridge::emit(action, key);
        };
    }
    // Invalidates every entry registered so far; entries registered afterwards act until the next
    // call.
    void clear() { ++generation; }
};

// A null `symbol` leaves the item's symbol name untouched.
platform::MenuItem entry(std::string title, const char* symbol = nullptr)
{
    platform::MenuItem item;
    item.title = std::move(title);
    if (symbol)
        item.symbolName = symbol;
    return item;
}

} // namespace

ToolbarManager::ToolbarManager(platform::MainLoop& loop, std::function<bool(const platform::Event&)> cardOwnsGesture,
                               platform::EventMonitors& monitors)
    : ToolbarManagerBase(loop, monitors), cardOwnsGesture_(std::move(cardOwnsGesture))
{
}

ToolbarManager::~ToolbarManager() { detach(); }

// Heap-allocated and never deleted; uses the default event monitors, and asks the sidebar's
// manager whether the card owns a gesture.
ToolbarManager& ToolbarManager::shared()
{
    static auto* manager = new ToolbarManager(native::mainLoop(), [](const platform::Event& event) {
        return SidebarManager::shared().ownsGesture(event);
    });
    return *manager;
}

bool ToolbarManager::shouldIgnoreMouseNavigation(const platform::Event& event)
{
    // Only scroll-wheel events can be ignored, and only while a card test was given and it claims
    // the event; every other event type is always handled.
    return event.type == platform::EventType::scrollWheel && cardOwnsGesture_ && cardOwnsGesture_(event);
}

void ToolbarManager::handleMouseNavigation(MouseNavigationMonitor::Direction direction,
                                           MouseNavigationMonitor::Sources source)
{
    // Side buttons map to page history (goBack/goForward); any other source pages the calendar
    // (navPrev/navNext). Both send an empty payload.
    bool back = direction == MouseNavigationMonitor::Direction::back;
    if (source.contains(MouseNavigationMonitor::Sources::sideButtons))
        ActionBridge::emit(back ? "goBack" : "goForward", "");
    else
        ActionBridge::emit(back ? "navPrev" : "navNext", "");
}

std::shared_ptr<platform::ToolbarItem> ToolbarManager::itemForIdentifier(platform::Toolbar& toolbar,
                                                                         const std::string& identifier,
                                                                         bool willBeInserted)
{
    if (identifier == "accounts")
        return ToolbarManagerBase::itemForIdentifier(toolbar, identifier, willBeInserted);
    if (identifier == "navGroup") {
        auto item = std::make_shared<ControlToolbarItem>(identifier);
        item->label = labels["toolbar.navigation"];
        item->view = std::make_shared<NavSegmentedControl>(labels);
        return item;
    }
    if (identifier == "addTask")
        return ToolbarBuilder::makeButton(identifier, "circle.badge.plus", labels["toolbar.newTask"], "quickAddTask",
                                          false);
    if (identifier == "addEvent") {
        auto item = ToolbarBuilder::makeButton(identifier, "calendar.badge.plus", labels["toolbar.newEvent"],
                                               "quickAdd", false);
        // When the calendar symbol cannot be made, a plain plus symbol stands in; if that fails
        // too, the button has no image.
        if (!item->image) {
            platform::ControlImage plus;
            if (platform::makeSymbolImage("plus", labels["toolbar.newEvent"], plus))
                item->image = plus;
        }
        return item;
    }
    if (identifier == "invites")
        return makeInvitesItem(identifier);
    if (identifier == "toggleSidebar")
        return ToolbarBuilder::makeButton(identifier, "sidebar.right", labels["toolbar.toggleSidebar"],
                                          "toggleSidebar", false);
    if (identifier == "search")
        return ToolbarBuilder::makeSearchItem(identifier, labels[ToolbarLabelKey::search]);
    // Any identifier not matched above gets no item.
    return nullptr;
}

std::vector<std::string> ToolbarManager::defaultItemIdentifiers(platform::Toolbar&)
{
    using platform::Toolbar;
    // The default set leaves out the fixed space and the search field, which the allowed set
    // offers.
    return {"accounts", Toolbar::kFlexibleSpace, "navGroup", Toolbar::kFlexibleSpace, "invites",
            "addTask",  "addEvent",              "toggleSidebar"};
}

std::vector<std::string> ToolbarManager::allowedItemIdentifiers(platform::Toolbar&)
{
    using platform::Toolbar;
    return {"accounts", Toolbar::kFlexibleSpace, Toolbar::kSpace, "navGroup", "invites",
            "addTask",  "addEvent",              "toggleSidebar", "search"};
}

// ---- Invitations

void ToolbarManager::updateInvites(std::string_view json)
{
    // A document that does not parse, is not an object, or has no "invites" list leaves the
    // current invitations and count unchanged.
    auto document = rpc::parseJSON(json);
    const auto* object = document ? document->dictValue() : nullptr;
    if (!object)
        return;
    const auto* list = rpc::lenient::objectList(*object, "invites");
    if (!list)
        return;
    std::vector<PendingInviteItem> decoded;
    for (const auto& element : *list) {
        const auto& fields = *element.dictValue();
        PendingInviteItem invite;
        // Missing fields stay empty and a missing isNew counts as false, so a partial entry is
        // still listed.
        if (const auto* key = rpc::lenient::string(fields, "key"))
            invite.key = *key;
        if (const auto* summary = rpc::lenient::string(fields, "summary"))
            invite.summary = *summary;
        if (const auto* detail = rpc::lenient::string(fields, "detail"))
            invite.detail = *detail;
        invite.isNew = rpc::lenient::boolean(fields, "isNew").value_or(false);
        decoded.push_back(std::move(invite));
    }
    invites = std::move(decoded);
    // Replaced on every update: an absent count clears it, and the item then shows the list's
    // size.
    badgeCount = rpc::lenient::integer(*object, "count");
    // Only an item currently in the toolbar is restyled; one made later picks up this state in
    // `makeInvitesItem`.
    if (auto item = topLevelItem("invites"))
        configureInvitesItem(*item);
}

std::shared_ptr<platform::ToolbarItem> ToolbarManager::makeInvitesItem(const std::string& identifier)
{
    auto item = std::make_shared<ValidatedMenuToolbarItem>(identifier);
    item->label = labels["toolbar.invitations"];
    platform::ControlImage tray;
    if (platform::makeSymbolImage("tray", labels["toolbar.invitations"], tray))
        item->image = tray;
    item->showsIndicator = true;
    item->isBordered = true;
    configureInvitesItem(*item);
    return item;
}

void ToolbarManager::configureInvitesItem(platform::ToolbarItem& item)
{
    // The explicit count wins over the list: with count 3 and two invites listed, the tool tip is
    // the "many" text with 3 and the title is "3".
    std::int64_t n = badgeCount ? *badgeCount : static_cast<std::int64_t>(invites.size());
    bool listed = !invites.empty();
    std::string toolTip;
    const char* symbol;
    if (n == 1) {
        toolTip = labels["toolbar.invitations.tooltip.one"];
        symbol = "tray.full";
    } else if (n == 0) {
        // A zero count with invites still listed keeps the full tray and the "none unread" tip;
        // with an empty list the tray is empty.
        toolTip = labels[listed ? "toolbar.invitations.tooltip.noneUnread" : "toolbar.invitations.tooltip.none"];
        symbol = listed ? "tray.full" : "tray";
    } else {
        toolTip = labels.format("toolbar.invitations.tooltip.many", {{"count", std::to_string(n)}});
        // This branch sees n of 2 or more, or a negative count; a negative count with nothing
        // listed keeps the empty tray.
        symbol = n >= 2 || listed ? "tray.full" : "tray";
    }
    item.toolTip = toolTip;
    platform::ControlImage image;
    // Cleared first, so a symbol that fails to load leaves no image rather than the previous one.
    item.image.reset();
    if (platform::makeSymbolImage(symbol, labels["toolbar.invitations"], image))
        item.image = image;
    // Only a menu item takes the count title and menu; the title stays empty for a count of zero
    // or below.
    if (auto* menuItem = dynamic_cast<platform::MenuToolbarItem*>(&item)) {
        menuItem->title = n >= 1 ? std::to_string(n) : "";
        menuItem->menu = buildInvitesMenu();
    }
}

std::shared_ptr<platform::Menu> ToolbarManager::buildInvitesMenu()
{
    auto& target = InviteActionTarget::shared();
    // Run before any entry is registered, so the previous menu's entries go silent and this menu's
    // entries carry the new generation.
    target.clear();
    auto menu = std::make_shared<platform::Menu>();
    // Enabling is left to each entry, so the empty-list placeholder stays disabled.
    menu->autoenablesItems = false;
    if (invites.empty()) {
        auto empty = entry(labels["toolbar.invitations.empty"]);
        empty.isEnabled = false;
        menu->addItem(std::move(empty));
        return menu;
    }
    bool anyNew = false;
    for (const auto& invite : invites) {
        auto item = entry(invite.summary.empty() ? labels["toolbar.invite.noTitle"] : invite.summary);
        // The stand-in's menus have no subtitles: the detail follows the title.
        if (!invite.detail.empty())
            item.title += " \xC2\xB7 " + invite.detail;
        // Invitations already read are drawn in the secondary label colour.
        if (!invite.isNew) {
            platform::AttributedString dimmed;
            dimmed.appendText(item.title, platform::Font::system(platform::Font::systemFontSize),
                              "secondaryLabelColor");
            item.attributedTitle = dimmed;
        }
        item.submenu = buildAnswerMenu(invite);
        menu->addItem(std::move(item));
        anyNew = anyNew || invite.isNew;
    }
    // "Mark all read" appears only when at least one listed invitation is new.
    if (anyNew) {
        menu->addItem(platform::MenuItem::separator());
        auto readAll = entry(labels["toolbar.invitations.markAllRead"]);
        target.registerItem(readAll, "invitesReadAll", "");
        menu->addItem(std::move(readAll));
    }
    return menu;
}

std::shared_ptr<platform::Menu> ToolbarManager::buildAnswerMenu(const PendingInviteItem& invite)
{
    auto& target = InviteActionTarget::shared();
    auto menu = std::make_shared<platform::Menu>();
    menu->autoenablesItems = false;
    // Each answer entry reports its action with the invitation's key as payload.
    auto add = [&](const char* key, const char* symbol, const char* action) {
        auto item = entry(labels[key], symbol);
        target.registerItem(item, action, invite.key);
        menu->addItem(std::move(item));
    };
    add("toolbar.invite.accept", "checkmark.circle", "invite:yes");
    add("toolbar.invite.maybe", "questionmark.circle", "invite:maybe");
    add("toolbar.invite.decline", "xmark.circle", "invite:no");
    menu->addItem(platform::MenuItem::separator());
    // The order is accept, maybe, decline, a separator, "mark read" (only for a new invitation),
    // then open in calendar.
    if (invite.isNew)
        add("toolbar.invite.markRead", "envelope.open", "invite:read");
    add("toolbar.invite.openInCalendar", "calendar", "invite:open");
    return menu;
}

} // namespace calvora
