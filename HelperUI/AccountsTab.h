// The Accounts tab of the settings window: the account list with one
// editable row per listed account, the plus / minus / "Reset Session…"
// bar, and the per-account browser-profile menu. It owns no account data:
// it edits the model's list and reports every user action to the host as
// an account event. Holds the list's selection as its own view state.
// Main thread only.
#pragma once

#include "HelperUI/AccountListModel.h"
#include "Platform/Application.h"
#include "Platform/Desktop/Alert.h"
#include "Platform/UI/HostingView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvora {

class AccountsTab {
public:
    using Profile = std::map<std::string, std::string>;

    // The colour an account takes when there are no starting colours.
    static constexpr const char* kFallbackColor = "#039be5";

    AccountsTab(AccountListModel& model, std::vector<std::string> startingColors, platform::Application& application,
                platform::AlertPresenter& alerts);
    ~AccountsTab();
    AccountsTab(const AccountsTab&) = delete;
    AccountsTab& operator=(const AccountsTab&) = delete;

    // Announces selection changes (the model announces its own).
    platform::ObjectWillChangePublisher objectWillChange;
    AccountListModel& model() { return model_; }

    // The selected account, always one the model lists: selecting an id the
    // model does not list selects nothing, and when the model's list drops
    // the selected account nothing is selected (not another account), also
    // when it comes back later.
    const std::optional<std::string>& selectedAccountId() const { return selected_; }
    void select(std::optional<std::string> id);
    // The tab is shown: without a selection the first listed account is selected.
    void appeared();

    // ---- Lookups
    // The ids of the accounts that have a string "id", in the model's order.
    std::vector<std::string> accountIds() const;
    std::optional<std::string> value(const std::string& id, const std::string& key) const;
    bool boolValue(const std::string& id, const std::string& key) const;
    // The first starting colour, or the fallback when there is none.
    std::string firstColor() const;
    // What a row shows: the account's name (else empty) and colour (else
    // the first starting colour).
    std::pair<std::string, std::string> nameAndColor(const std::string& id) const;

    // ---- The user's actions
    void update(const std::string& id, const std::string& name, const std::string& color,
                const std::optional<std::string>& browserProfile = std::nullopt);
    void signIn(const std::string& id);
    // Refused for an empty id and while the model holds fewer than two
    // accounts (listed or not: the host keeps one whatever is removed); a
    // user's action refused so answers why (ViewActions.h, refuseAction).
    void remove(const std::string& id);
    // Refused, with the reason, while no account is selected.
    void removeSelected();
    bool canRemove() const;
    bool canRemoveSelected() const;
    // List positions (of listed accounts) moved before `destination`; the
    // unlisted entries keep their slots. Out-of-range positions do nothing
    // (false).
    bool move(const std::vector<int>& sourceOffsets, int destination);
    void addAccount();
    // Asks for confirmation first; "Reset" sends the event. A push that
    // drops the account ends the confirmation as cancelled (nothing is
    // sent); one that keeps it, reordered or renamed, leaves it up.
    void resetSession(const std::string& id);
    void sendReset(const std::string& id);

    // ---- The links menu
    std::string linkedBrowser() const;
    bool supportsProfiles() const;
    std::string linkedBrowserName() const;
    std::vector<Profile> profilesForBrowser(const std::string& browserId) const;
    std::string effectiveProfile(const std::string& id) const;
    std::string profileSummary(const std::string& id) const;
    bool isProfileOn(const std::string& profileValue, const std::string& id) const;
    void setProfile(const std::string& profileValue, const std::string& id, bool on);
    platform::ui::ViewNode profileMenu(const std::string& id);

    // ---- The view
    // The list (one row per listed account; it takes the Delete command and
    // rows dragged to a new place) and the button bar; row drafts live in
    // `host` under the account ids.
    platform::ui::ViewNode body(platform::ui::HostingView& host);
    // The platform's Delete command while the list has the focus.
    void deleteCommand() { removeSelected(); }

private:
    // `action(tab, arguments…)` while the tab lives; after, nothing (a
    // value-initialised result): every closure the tab hands out (to its
    // tree, an alert, a menu) goes through it, as some of them outlive the tab.
    template <typename Action>
    auto guarded(Action action) const
    {
        return [tab = std::weak_ptr<AccountsTab*>(self_), action = std::move(action)](auto&&... arguments) {
            using Result = decltype(action(std::declval<AccountsTab&>(),
                                           std::forward<decltype(arguments)>(arguments)...));
            if (auto alive = tab.lock())
                return action(**alive, std::forward<decltype(arguments)>(arguments)...);
            return Result();
        };
    }
    const rpc::JSONDict* account(const std::string& id) const;
    const rpc::JSONDict* browser(const std::string& browserId) const;
    void send(const std::string& method, rpc::JSONDict params) const;
    // After the model's list changed: a selection it no longer lists is
    // cleared, and a confirmation asking about an account it no longer
    // lists ends as cancelled.
    void accountsChanged();

    AccountListModel& model_;
    std::vector<std::string> startingColors_;
    platform::Application& application_;
    platform::AlertPresenter& alerts_;
    std::optional<std::string> selected_;
    // The reset confirmations up, with the account each asks about.
    std::map<platform::AlertPresenter::Ticket, std::string> confirmations_;
    platform::ObjectDidChangePublisher::Subscription accountsSubscription_;
    // The name field that has the focus: its account, and what ends its
    // editing. Forgotten when that field loses the focus by any path.
    struct FocusedName {
        std::string accountId;
        std::function<void()> resign;
    };
    std::optional<FocusedName> focusedName_;
    std::shared_ptr<AccountsTab*> self_ = std::make_shared<AccountsTab*>(this);
};

} // namespace calvora
