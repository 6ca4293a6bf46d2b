/*
 * Installs one window's native toolbar, removes it again and answers the toolbar's delegate calls.
 * attach first detaches from any other window. It then installs the mouse-navigation monitor and a
 * new toolbar whose delegate is this object, and registers a will-close observer that calls
 * detach; detach undoes each of these steps. Callbacks from the monitor and from the window hold
 * only a weak copy of alive_, so they do nothing once the destructor has reset it. The accounts
 * item is rebuilt from model and labels when the accounts document changes and when the toolbar
 * asks for the item.
 */
#include "TreskNative/ToolbarManagerBase.h"

#include "TreskNative/AccountSegmentedControl.h"
#include "TreskNative/ActionBridge.h"
#include "TreskNative/ItemValidation.h"

namespace calvora {

ToolbarManagerBase::ToolbarManagerBase(platform::MainLoop& loop, platform::EventMonitors& monitors)
{
    // Only a weak copy goes into the callbacks, so they can test whether this object is still
    // alive without keeping it alive.
    std::weak_ptr<bool> alive = alive_;
    mouseNavigation = std::make_unique<MouseNavigationMonitor>(
        loop,
        [this, alive](MouseNavigationMonitor::Direction direction, MouseNavigationMonitor::Sources source) {
            if (alive.lock())
                handleMouseNavigation(direction, source);
        },
        monitors);
    mouseNavigation->shouldIgnore = [this, alive](const platform::Event& event) {
        return alive.lock() && shouldIgnoreMouseNavigation(event);
    };
}

ToolbarManagerBase::~ToolbarManagerBase()
{
    detach(); // the window's toolbar must not keep a delegate that is gone
    // alive_ is reset before the monitor is destroyed, so a callback that still arrives during
    // teardown finds it expired and is ignored.
    alive_.reset();
    mouseNavigation.reset();
}

void ToolbarManagerBase::handleMouseNavigation(MouseNavigationMonitor::Direction direction,
                                               MouseNavigationMonitor::Sources)
{
    ActionBridge::emit(direction == MouseNavigationMonitor::Direction::back ? "goBack" : "goForward", "");
}

void ToolbarManagerBase::attach(const std::shared_ptr<platform::HostWindow>& target)
{
    // Attaching again to the window already held keeps the existing toolbar and returns early. Any
    // other target, or a held window that has gone, first clears the old observer, monitor and
    // toolbar.
    auto held = window.lock();
    if (!held || held != target)
        detach();
    if (toolbar)
        return;
    // A null target leaves the manager detached.
    if (!target)
        return;
    window = target;
    std::weak_ptr<bool> alive = alive_;
    closeObserver_ = target->addWillCloseObserver([this, alive] {
        if (alive.lock())
            detach();
    });
    if (mouseNavigation) {
        // The sources are read again on each attach, so a derived class's override takes effect
        // there.
        mouseNavigation->sources = mouseNavigationSources();
        mouseNavigation->install(target);
    }
    auto installed = std::make_shared<platform::Toolbar>(toolbarIdentifier());
    installed->delegate = this;
    installed->displayMode = "iconOnly";
    installed->allowsUserCustomization = true;
    installed->autosavesConfiguration = true;
    target->setToolbar(installed);
    target->titleVisibility = "hidden";
    target->titlebarSeparatorStyle = "none";
    target->toolbarStyle = "unified";
    toolbar = installed;
}

void ToolbarManagerBase::detach()
{
    if (mouseNavigation)
        mouseNavigation->remove();
    if (auto held = window.lock()) {
        held->removeObserver(closeObserver_);
        held->setToolbar(nullptr);
    }
    // Zero marks that no observer is registered, so a second detach has no token to remove.
    closeObserver_ = 0;
    toolbar.reset();
    window.reset();
}

void ToolbarManagerBase::runCustomization()
{
    if (toolbar)
        toolbar->runCustomizationPalette();
}

std::vector<std::shared_ptr<platform::ToolbarItem>> ToolbarManagerBase::items(const platform::Toolbar* toolbar)
{
    std::vector<std::shared_ptr<platform::ToolbarItem>> flat;
    // Only one level is flattened: a group's subitems are added, but not the subitems of those
    // subitems.
    if (!toolbar)
        return flat;
    for (const auto& item : toolbar->items()) {
        flat.push_back(item);
        if (item->isGroup)
            flat.insert(flat.end(), item->subitems.begin(), item->subitems.end());
    }
    return flat;
}

std::shared_ptr<platform::ToolbarItem> ToolbarManagerBase::topLevelItem(const std::string& identifier) const
{
    if (!toolbar)
        return nullptr;
    for (const auto& item : toolbar->items())
        if (item->itemIdentifier() == identifier)
            return item;
    return nullptr;
}

void ToolbarManagerBase::setItemEnabled(const std::string& identifier, bool enabled)
{
    // The flag is recorded even when no toolbar is installed or no item matches. When several
    // items share the identifier, only the first one in the flattened order is changed.
    ItemValidation::shared().set(identifier, enabled);
    for (const auto& item : items(toolbar.get()))
        if (item->itemIdentifier() == identifier) {
            item->isEnabled = enabled;
            break;
        }
    if (toolbar)
        toolbar->validateVisibleItems();
}

void ToolbarManagerBase::updateAccounts(std::string_view json)
{
    // A rejected document changes nothing. The item is reconfigured only when it is installed at
    // the top level.
    if (!model.apply(json))
        return;
    if (auto item = topLevelItem(accountsItemIdentifier()))
        configureAccountsItem(*item);
}

void ToolbarManagerBase::updateLabels(std::string_view json)
{
    // The new texts reach the switcher on the next configureAccountsItem call, for example after
    // the next accounts update.
    if (auto table = ToolbarLabels::fromDocument(json))
        labels = std::move(*table);
}

void ToolbarManagerBase::configureAccountsItem(platform::ToolbarItem& item)
{
    // With zero or one account, the item shows a plain empty view and no switcher.
    if (model.accounts.size() < 2) {
        item.view = std::make_shared<platform::View>();
        return;
    }
    // An existing control is kept and reconfigured. A new one is made only when the view is not a
    // control yet, for example when a second account first appears.
    auto control = std::dynamic_pointer_cast<AccountSegmentedControl>(item.view);
    if (!control)
        control = std::make_shared<AccountSegmentedControl>(showUnreadCountsInSwitcher());
    control->labels = labels;
    control->configure(model.accounts, model.activeAccountId);
    item.view = control;
}

std::shared_ptr<platform::ToolbarItem> ToolbarManagerBase::itemForIdentifier(platform::Toolbar&,
                                                                             const std::string& identifier, bool)
{
    // Other identifiers get no item here; a derived manager adds its own items.
    if (identifier != accountsItemIdentifier())
        return nullptr;
    auto item = std::make_shared<platform::ToolbarItem>(identifier);
    configureAccountsItem(*item);
    return item;
}

std::vector<std::string> ToolbarManagerBase::defaultItemIdentifiers(platform::Toolbar&)
{
    return {accountsItemIdentifier()};
}

std::vector<std::string> ToolbarManagerBase::allowedItemIdentifiers(platform::Toolbar&)
{
    // Users may also place spaces, but the default set has only the accounts item, and that item
    // cannot be moved.
    return {accountsItemIdentifier(), platform::Toolbar::kSpace, platform::Toolbar::kFlexibleSpace};
}

std::vector<std::string> ToolbarManagerBase::immovableItemIdentifiers(platform::Toolbar&)
{
    return {accountsItemIdentifier()};
}

} // namespace calvora
