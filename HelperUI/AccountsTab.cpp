/*
 * Backs the settings window's account list. It reads accounts, browsers and profiles out of the
 * shared model's JSON, and turns each user action into an account event sent over the model's
 * event transport. For renames, colours, profiles and reordering, it first edits the model's list.
 * A subscription to the model's change announcements keeps the selection and any open reset
 * confirmations pointed at accounts the model still lists. body rebuilds the view tree on each
 * call, and every closure it hands out goes through guarded, so one that runs after the tab is
 * destroyed does nothing.
 */
#include "HelperUI/AccountsTab.h"

#include "HelperRPC/LenientJSON.h"
#include "HelperUI/AccountRow.h"
#include "HelperUI/SettingsForm.h"
#include "Platform/Desktop/Window.h"
#include "Platform/Localization.h"
#include "Platform/Text.h"
#include "Platform/UI/ViewActions.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;
namespace lenient = rpc::lenient;

namespace {

// The string under `key`, or `fallback` when lenient::string finds no string there.
std::string textOr(const rpc::JSONDict& object, std::string_view key, std::string fallback)
{
    auto* value = lenient::string(object, key);
    return value ? *value : std::move(fallback);
}

// An absent key and an explicitly empty value both give empty text, so callers that must tell them
// apart check count() themselves, as profileMenu does.
std::string profileText(const AccountsTab::Profile& profile, const std::string& key)
{
    auto found = profile.find(key);
    return found == profile.end() ? std::string() : found->second;
}

// A profile item's part of its id: its directory, with a leading "_"
// written "%5F" so that it differs from the items named by the tab itself
// ("_none", and "_<position>" for a profile without a directory).
std::string profileItemPart(const std::string& directory)
{
    // Example: if idPart yields "_x", the result is "%5Fx", which cannot equal "_none" or "_3".
    std::string part = idPart(directory);
    if (!part.empty() && part.front() == '_')
        part.replace(0, 1, "%5F");
    return part;
}

} // namespace

// The subscription captures a raw `this`, which is why the destructor must unsubscribe before the
// tab goes away.
AccountsTab::AccountsTab(AccountListModel& model, std::vector<std::string> startingColors,
                         platform::Application& application, platform::AlertPresenter& alerts)
    : model_(model), startingColors_(std::move(startingColors)), application_(application), alerts_(alerts),
      accountsSubscription_(model_.accountsDidChange().subscribe([this] { accountsChanged(); }))
{
}

AccountsTab::~AccountsTab()
{
    // Stops the model calling accountsChanged on a destroyed tab; closures handed to views and
    // alerts are covered by guarded instead.
    model_.accountsDidChange().unsubscribe(accountsSubscription_);
}

void AccountsTab::select(std::optional<std::string> id)
{
    // Unlisted ids collapse to nullopt before the comparison, so selecting an unlisted id while
    // nothing is selected publishes nothing.
    if (id && !account(*id))
        id.reset();
    if (id == selected_)
        return;
    // Observers hear of the change before the value changes, and only when it actually differs.
    objectWillChange.send();
    selected_ = std::move(id);
}

void AccountsTab::accountsChanged()
{
    if (selected_ && !account(*selected_))
        select(std::nullopt);
    // Ending one runs its completion, which takes it out of `confirmations_`.
    std::vector<platform::AlertPresenter::Ticket> gone;
    // Tickets are collected first because ending an alert erases its entry from confirmations_
    // through the completion, which would break iteration over the map.
    for (const auto& [ticket, id] : confirmations_)
        if (!account(id))
            gone.push_back(ticket);
    for (auto ticket : gone)
        alerts_.end(ticket);
}

void AccountsTab::appeared()
{
    // An existing selection is kept, even across the tab being hidden and shown again.
    if (selected_)
        return;
    auto ids = accountIds();
    if (!ids.empty())
        select(ids.front());
}

std::vector<std::string> AccountsTab::accountIds() const
{
    std::vector<std::string> ids;
    // Entries without a string id are skipped and never become rows; move() uses the same test to
    // find listed positions.
    for (const auto& account : model_.accounts())
        if (auto* id = lenient::string(account, "id"))
            ids.push_back(*id);
    return ids;
}

const rpc::JSONDict* AccountsTab::account(const std::string& id) const
{
    // Linear scan returning the first entry whose id matches, so with duplicate ids the later
    // entries cannot be reached by id.
    for (const auto& account : model_.accounts())
        if (auto* accountId = lenient::string(account, "id"); accountId && *accountId == id)
            return &account;
    return nullptr;
}

// A missing account, missing key or non-string value all give nullopt.
std::optional<std::string> AccountsTab::value(const std::string& id, const std::string& key) const
{
    if (auto* found = account(id))
        if (auto* text = lenient::string(*found, key))
            return *text;
    return std::nullopt;
}

bool AccountsTab::boolValue(const std::string& id, const std::string& key) const
{
    auto* found = account(id);
    // A missing account or a non-boolean value reads as false.
    return found && lenient::boolean(*found, key).value_or(false);
}

std::string AccountsTab::firstColor() const
{
    return startingColors_.empty() ? kFallbackColor : startingColors_.front();
}

std::pair<std::string, std::string> AccountsTab::nameAndColor(const std::string& id) const
{
    return {value(id, "name").value_or(""), value(id, "color").value_or(firstColor())};
}

void AccountsTab::send(const std::string& method, rpc::JSONDict params) const
{
    // Without an event transport the event is dropped silently; model edits already made stay in
    // place.
    if (auto transport = model_.eventTransport())
        transport->sendEvent(method, std::move(params));
}

void AccountsTab::update(const std::string& id, const std::string& name, const std::string& color,
                         const std::optional<std::string>& browserProfile)
{
    if (id.empty())
        return;
    // Edits a copy of the model's list and installs it back whole with setAccounts.
    auto accounts = model_.accounts();
    auto position = std::find_if(accounts.begin(), accounts.end(), [&](const rpc::JSONDict& account) {
        auto* accountId = lenient::string(account, "id");
        return accountId && *accountId == id;
    });
    // An id the model no longer lists means no edit and no event.
    if (position == accounts.end())
        return;
    (*position)["name"] = name;
    (*position)["color"] = color;
    rpc::JSONDict params{{"accountId", id}, {"name", name}, {"color", color}};
    // The profile key is written only when given, so a rename from a row leaves browserProfile as
    // it was; setProfile passes "_auto" to clear a choice.
    if (browserProfile) {
        (*position)["browserProfile"] = *browserProfile;
        params["browserProfile"] = *browserProfile;
    }
    // The model is updated before the event goes out, so the row shows the edit at once.
    model_.setAccounts(std::move(accounts));
    send("account.update", std::move(params));
}

void AccountsTab::signIn(const std::string& id)
{
    send("account.signIn", {{"accountId", id}});
}

void AccountsTab::remove(const std::string& id)
{
    if (id.empty())
        return;
    if (!canRemove())
        return refuseAction("The last account cannot be removed");
    // Removal only asks the host and leaves the model's list untouched here; the selection,
    // though, is dropped at once.
    send("account.remove", {{"accountId", id}});
    if (selected_ == id)
        select(std::nullopt);
}

void AccountsTab::removeSelected()
{
    if (!selected_)
        return refuseAction("No account is selected");
    remove(*selected_);
}

bool AccountsTab::canRemove() const
{
    return model_.accounts().size() >= 2;
}

bool AccountsTab::canRemoveSelected() const
{
    return selected_.has_value() && canRemove();
}

bool AccountsTab::move(const std::vector<int>& sourceOffsets, int destination)
{
    auto accounts = model_.accounts();
    // The model index of each listed position.
    std::vector<size_t> listed;
    // Offsets address this list of model indices, not the model itself.
    for (size_t index = 0; index < accounts.size(); ++index)
        if (lenient::string(accounts[index], "id"))
            listed.push_back(index);
    const int count = static_cast<int>(listed.size());
    // A destination equal to count means after the last row.
    if (sourceOffsets.empty() || destination < 0 || destination > count)
        return false;
    // The set removes duplicate offsets, so {1, 1} moves one row.
    std::set<int> moving;
    for (int offset : sourceOffsets) {
        if (offset < 0 || offset >= count)
            return false;
        moving.insert(offset);
    }
    // The listed entries in their new order: those before the destination,
    // the moved ones, then the rest.
    std::vector<rpc::JSONDict> before, moved, after;
    // Example: rows A B C D, offsets {0, 2}, destination 3. A and C are moved, B goes before (1 <
    // 3), D goes after, giving B A C D.
    for (int position = 0; position < count; ++position) {
        auto& entry = accounts[listed[static_cast<size_t>(position)]];
        if (moving.count(position))
            moved.push_back(entry);
        else if (position < destination)
            before.push_back(entry);
        else
            after.push_back(entry);
    }
    before.insert(before.end(), moved.begin(), moved.end());
    before.insert(before.end(), after.begin(), after.end());
    // The reordered rows go back into the same model slots, so entries without an id keep their
    // places.
    for (size_t position = 0; position < listed.size(); ++position)
        accounts[listed[position]] = std::move(before[position]);
    model_.setAccounts(std::move(accounts));

    // The event carries the full new order of listed ids, not the move itself.
    rpc::JSONList ids;
    for (const auto& id : accountIds())
        ids.emplace_back(id);
    send("account.reorder", {{"accountIds", std::move(ids)}});
    return true;
}

void AccountsTab::addAccount()
{
    // Picks the first starting colour no account uses yet, falling back to firstColor() when all
    // are taken or there are none. Example: red, green and blue with red in use gives green. Only
    // the event is sent; the model is not edited here.
    std::set<std::string> taken;
    for (const auto& account : model_.accounts())
        if (auto* color = lenient::string(account, "color"))
            taken.insert(*color);
    std::string chosen = firstColor();
    for (const auto& color : startingColors_)
        if (!taken.count(color)) {
            chosen = color;
            break;
        }
    send("account.add", {{"name", localized("New Account")}, {"color", chosen}});
}

void AccountsTab::resetSession(const std::string& id)
{
    auto name = value(id, "name");
    // An unlisted account, or one without a string name, gets no alert.
    if (!name)
        return;
    platform::Alert alert;
    alert.style = platform::Alert::Style::Warning;
    alert.messageText = platform::localization::localizedFormat("Reset the session for “%@”?", {*name});
    alert.informativeText =
        localized("Signs this account out of Google and clears its cookies. Other accounts are untouched.");
    // Reset must stay first: the completion treats button 0 as the confirmation.
    alert.buttons = {{localized("Reset"), true}, {localized("Cancel"), false}};
    // The ticket is known once the alert is shown; the answer comes later.
    auto ticket = std::make_shared<platform::AlertPresenter::Ticket>();
    auto completion = guarded([id, ticket](AccountsTab& tab, int button) {
        // Erased on every answer, including when accountsChanged ends the alert as cancelled.
        tab.confirmations_.erase(*ticket);
        if (button == 0)
            tab.sendReset(id);
    });
    // A sheet on the key window, else on the main window, else a free-standing modal alert.
    platform::Window* window = application_.keyWindow();
    if (!window)
        window = application_.mainWindow();
    *ticket = window ? alerts_.beginSheetModal(std::move(alert), *window, std::move(completion))
                     : alerts_.runModal(std::move(alert), std::move(completion));
    // Recorded so accountsChanged can end this alert if its account disappears.
    confirmations_.emplace(*ticket, id);
}

void AccountsTab::sendReset(const std::string& id)
{
    send("account.resetSession", {{"accountId", id}});
}

std::string AccountsTab::linkedBrowser() const
{
    // An explicit choice wins; "system" resolves to the default browser's id, or stays "system"
    // when the default has no string id.
    if (model_.openLinksIn() != "system")
        return model_.openLinksIn();
    return textOr(model_.defaultBrowser(), "id", "system");
}

const rpc::JSONDict* AccountsTab::browser(const std::string& browserId) const
{
    for (const auto& browser : model_.browsers())
        if (auto* id = lenient::string(browser, "id"); id && *id == browserId)
            return &browser;
    return nullptr;
}

bool AccountsTab::supportsProfiles() const
{
    // A listed linked browser decides by its isChromium flag; otherwise only a system-default
    // setting counts, read off defaultBrowser.
    if (auto* linked = browser(linkedBrowser()))
        return lenient::boolean(*linked, "isChromium").value_or(false);
    if (model_.openLinksIn() == "system")
        return lenient::boolean(model_.defaultBrowser(), "isChromium").value_or(false);
    return false;
}

std::string AccountsTab::linkedBrowserName() const
{
    if (auto* linked = browser(linkedBrowser()))
        if (auto* name = lenient::string(*linked, "name"))
            return *name;
    // When the linked browser is unlisted or nameless, the default browser's name is used, then a
    // generic label.
    return textOr(model_.defaultBrowser(), "name", localized("This browser"));
}

std::vector<AccountsTab::Profile> AccountsTab::profilesForBrowser(const std::string& browserId) const
{
    auto found = model_.browserProfiles().find(browserId);
    // An unknown browser id gives an empty list.
    return found == model_.browserProfiles().end() ? std::vector<Profile>{} : found->second;
}

std::string AccountsTab::effectiveProfile(const std::string& id) const
{
    // A stored choice other than "_auto" is returned as is, even a directory no longer among the
    // profiles.
    auto chosen = value(id, "browserProfile").value_or("_auto");
    if (chosen != "_auto")
        return chosen;
    // With "_auto", the account's email is compared case-insensitively with each profile's email.
    // The first match decides, and a match without a directory ends the search with "_none" rather
    // than trying later profiles.
    auto email = platform::text::lowercased(value(id, "email").value_or(""));
    if (!email.empty())
        for (const auto& profile : profilesForBrowser(linkedBrowser()))
            if (platform::text::lowercased(profileText(profile, "email")) == email) {
                if (profile.count("directory"))
                    return profile.at("directory");
                break;
            }
    return "_none";
}

std::string AccountsTab::profileSummary(const std::string& id) const
{
    // Browsers without profiles summarise as "No profiles", whatever the account stored.
    if (!supportsProfiles())
        return localized("No profiles");
    auto effective = effectiveProfile(id);
    if (effective == "_none")
        return localized("None");
    // The effective directory is shown by its profile's name; without a matching profile or name,
    // the raw directory text is shown.
    for (const auto& profile : profilesForBrowser(linkedBrowser()))
        if (profile.count("directory") && profile.at("directory") == effective) {
            if (profile.count("name"))
                return profile.at("name");
            break;
        }
    return effective;
}

bool AccountsTab::isProfileOn(const std::string& profileValue, const std::string& id) const
{
    // "_none" is on whenever no profile applies, including "_auto" with no email match.
    return effectiveProfile(id) == profileValue;
}

void AccountsTab::setProfile(const std::string& profileValue, const std::string& id, bool on)
{
    auto name = value(id, "name");
    auto color = value(id, "color");
    // update needs both a name and a colour, so an account missing either cannot change its
    // profile.
    if (!name || !color)
        return;
    // Turning an item off returns the account to "_auto"; turning "None" on stores "_none"
    // explicitly.
    update(id, *name, *color, on ? profileValue : std::string("_auto"));
}

ViewNode AccountsTab::profileMenu(const std::string& id)
{
    std::vector<ViewNode> items;
    // Ids name the account and the item, as every row has the same titles.
    const std::string idPrefix = "profile." + idPart(id) + ".";
    // Each toggle looks up its state and action by account id and value when used, through guarded
    // closures, not from this build.
    auto profileToggle = [this, &id, &idPrefix](std::string title, const std::string& value, const std::string& item) {
        return toggle(std::move(title),
                      {guarded([id, value](const AccountsTab& tab) { return tab.isProfileOn(value, id); }),
                       guarded([id, value](AccountsTab& tab, bool on) { tab.setProfile(value, id, on); })})
            .withId(idPrefix + item);
    };
    items.push_back(profileToggle(localized("None"), "_none", "_none"));
    auto profiles = profilesForBrowser(linkedBrowser());
    // The divider appears only when there are profiles to list.
    if (!profiles.empty())
        items.push_back(divider());
    for (size_t position = 0; position < profiles.size(); ++position) {
        const auto& profile = profiles[position];
        std::string title = profileText(profile, "name");
        // The title falls back from the name to the directory to a generic label; the toggle's
        // value is the directory, or empty without one.
        if (!profile.count("name"))
            title = profile.count("directory") ? profile.at("directory") : localized("Profile");
        std::string value = profileText(profile, "directory");
        // Profiles without a directory take "_" and their position as item id.
        std::string item = profile.count("directory") ? profileItemPart(value) : "_" + std::to_string(position);
        items.push_back(profileToggle(std::move(title), value, item));
    }
    // Without profiles the menu stays visible but disabled, and its help text names the browser.
    bool supported = supportsProfiles();
    return menu(profileSummary(id), std::move(items))
        .withId("profileMenu." + id)
        .style("borderlessButton")
        .set("fixedSize", std::string("both"))
        .disabled(!supported)
        .help(supported ? localized("The Chromium profile this account’s links open in.")
                        : platform::localization::localizedFormat("%@ has no profiles to choose between.",
                                                                  {linkedBrowserName()}));
}

ViewNode AccountsTab::body(HostingView& host)
{
    auto list = container(kind::list).withId("accountList").style("bordered").frame(Frame{.minHeight = 160});
    list.set("alternatesRowBackgrounds", false);
    // The list's selection mirrors selected_; row clicks come back through select.
    if (selected_)
        list.selection = *selected_;
    for (const auto& id : accountIds()) {
        AccountRow row;
        row.id = id;
        std::tie(row.name, row.color) = nameAndColor(id);
        // current reads name and colour when called, unlike name and color, which are this build's
        // snapshot.
        row.current = guarded([id](const AccountsTab& tab) { return tab.nameAndColor(id); });
        row.needsAuth = boolValue(id, "needsAuth");
        row.linksMenu = profileMenu(id);
        row.onCommit = guarded([id](AccountsTab& tab, const std::string& name, const std::string& color) {
            tab.update(id, name, color);
        });
        row.onSignIn = guarded([id](AccountsTab& tab) { tab.signIn(id); });
        row.onRemove = guarded([id](AccountsTab& tab) { tab.remove(id); });
        row.canRemove = canRemove();
        // The field that had the focus loses it before this one holds it.
        row.onFocus = guarded([id](AccountsTab& tab, std::function<void()> resign) {
            // std::exchange clears focusedName_ before resign runs, so a blur fired by resign
            // finds nothing to reset and cannot clear the new field's entry.
            if (auto previous = std::exchange(tab.focusedName_, std::nullopt); previous && previous->resign)
                previous->resign();
            tab.focusedName_ = FocusedName{id, std::move(resign)};
        });
        row.onBlur = guarded([id](AccountsTab& tab) {
            // Only the field holding the focus clears it; a late blur from another field is
            // ignored.
            if (tab.focusedName_ && tab.focusedName_->accountId == id)
                tab.focusedName_.reset();
        });
        // The draft is created once per account id and reused on later rebuilds; row edits publish
        // through its objectWillChange.
        auto draftState = host.state<std::shared_ptr<AccountRowDraft>>("accountRow." + id,
                                                                        std::make_shared<AccountRowDraft>());
        auto node = row.body(draftState->get(), [draftState] { draftState->objectWillChange.send(); });
        node.onClick(guarded([id](AccountsTab& tab) { tab.select(id); }));
        list.add(std::move(node));
    }
    // One dragged row per call; a refused move reports the offsets and the row count.
    list.onMove(guarded([](AccountsTab& tab, int from, int to) {
        if (!tab.move({from}, to))
            refuseAction("No move from row " + std::to_string(from) + " to " + std::to_string(to) + ": the list has " +
                         std::to_string(tab.accountIds().size()) + " rows");
    }));
    list.onDeleteCommand(guarded([](AccountsTab& tab) { tab.deleteCommand(); }));

    bool hasSelection = selected_.has_value();
    auto bar = hstack({
                          button("", guarded([](AccountsTab& tab) { tab.addAccount(); }))
                              .withId("addAccount")
                              .help(localized("Add an account")),
                          button("", guarded([](AccountsTab& tab) { tab.removeSelected(); }))
                              .withId("removeAccount")
                              .help(localized("Remove the selected account"))
                              .disabled(!canRemoveSelected()),
                          button(localized("Reset Session…"),
                                 guarded([](AccountsTab& tab) {
                                     if (tab.selected_)
                                         tab.resetSession(*tab.selected_);
                                 }))
                              .withId("resetSession")
                              .help(localized("Sign the selected account out of Google"))
                              .disabled(!hasSelection),
                          spacer(),
                          settingsform::caption(localized("Drag to reorder")).foreground(Paint::tertiary()),
                      })
                   .alignment("center")
                   .spacing(6)
                   .padding(EdgeInsets{6, 0, 0, 0});
    // Children 0 and 1 are the plus and minus buttons, given symbols instead of titles; the loop
    // styles only the three buttons, not the spacer or caption.
    bar.children[0].symbol = "plus";
    bar.children[1].symbol = "minus";
    for (int i = 0; i < 3; ++i)
        bar.children[static_cast<size_t>(i)].style("bordered").set("controlSize", std::string("small"));

    // appeared runs on each appearance but selects the first account only when nothing is
    // selected.
    return vstack({std::move(list), std::move(bar)})
        .alignment("leading")
        .spacing(0)
        .onAppear(guarded([](AccountsTab& tab) { tab.appeared(); }));
}

} // namespace calvora
