// The Accounts tab over a small account-list model: the account events each
// action sends, the list and its selection, reordering with entries that
// are not listed, the reset confirmation, and the rows' drafts.
#include "HelperUI/AccountsTab.h"
#include "HelperRPC/JSON.h"
#include "Platform/DateEnvironment.h"
#include "Platform/Desktop/Window.h"
#include "Platform/UI/ViewActions.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace calvora {
namespace {

using namespace platform::ui;
using rpc::AnyCodable;
using testing::json;

// An in-memory AccountListModel standing in for the host's pushes. A null `transport` makes the
// tab send no events.
class ListModel final : public AccountListModel {
public:
    platform::ObjectWillChangePublisher publisher;
    platform::ObjectDidChangePublisher listChanged;
    std::vector<rpc::JSONDict> list;
    BrowserProfiles profiles;
    std::vector<rpc::JSONDict> browserList;
    rpc::JSONDict defaultBrowserValue;
    std::string links = "system";
    std::shared_ptr<rpc::StdioTransport> transport;

    platform::ObjectWillChangePublisher& willChange() override { return publisher; }
    const std::vector<rpc::JSONDict>& accounts() const override { return list; }
    void setAccounts(std::vector<rpc::JSONDict> value) override
    {
        // Listeners are told before the list changes and again after it, the same order a host
        // push goes through.
        publisher.send();
        list = std::move(value);
        listChanged.send();
    }
    platform::ObjectDidChangePublisher& accountsDidChange() override { return listChanged; }
    const BrowserProfiles& browserProfiles() const override { return profiles; }
    void setBrowserProfiles(BrowserProfiles value) override { profiles = std::move(value); }
    const std::vector<rpc::JSONDict>& browsers() const override { return browserList; }
    const rpc::JSONDict& defaultBrowser() const override { return defaultBrowserValue; }
    const std::string& openLinksIn() const override { return links; }
    std::shared_ptr<rpc::StdioTransport> eventTransport() const override { return transport; }
};

// The starting colours the tab hands out to new accounts, in this order.
const std::vector<std::string> kColors = {"#a855f7", "#3b82f6", "#22c55e", "#f97316",
                                          "#ec4899", "#14b8a6", "#eab308", "#78716c"};

class AccountsTabTest : public ::testing::Test {
protected:
    // The host observes both the model and the tab, so a change in either one redraws the tree.
    AccountsTabTest()
    {
        model.transport = harness.transport;
        host.observe(model.publisher);
        host.observe(tab.objectWillChange);
    }

    // The host pushes its account list, and the helper takes it in.
    void accounts(const char* list)
    {
        push(list);
        harness.loop.runUntilIdle();
    }
    // The host pushes its account list in the same write as what came
    // before: nothing is drawn between the two.
    void push(const char* list)
    {
        // Every element of the pushed list must be a JSON object, since each one's dictValue is
        // dereferenced without a check.
        std::vector<rpc::JSONDict> dicts;
        auto parsed = json(list);
        for (const auto& value : *parsed.listValue())
            dicts.push_back(*value.dictValue());
        model.setAccounts(std::move(dicts));
    }
    // Returns the events written since the last call and clears them, so each check sees only what
    // the step under test sent.
    std::vector<AnyCodable> sent()
    {
        auto values = harness.output();
        harness.lines.clear();
        return values;
    }
    // The events sent since the last look, as JSON texts (readable when a case fails).
    std::vector<std::string> sentTexts()
    {
        std::vector<std::string> texts;
        for (const auto& value : sent())
            texts.push_back(rpc::toJSONText(value));
        return texts;
    }
    // The one "account.update" of a1 with this name and colour, as sentTexts() gives it.
    static std::vector<std::string> a1Update(const char* name, const char* color)
    {
        // The keys are listed in the order toJSONText writes them, so the text matches what the
        // tab sends.
        rpc::JSONDict params{{"accountId", "a1"}, {"color", color}, {"name", name}};
        return {rpc::toJSONText(rpc::JSONDict{{"method", "account.update"}, {"params", std::move(params)}})};
    }
    static AnyCodable event(const char* method, const char* params)
    {
        return rpc::JSONDict{{"method", method}, {"params", json(params)}};
    }
    // Draining the loop first lets pending redraws reach the tree that is returned.
    const ViewNode& tree()
    {
        harness.loop.runUntilIdle();
        return host.tree();
    }
    std::vector<std::string> listedIds()
    {
        std::vector<std::string> ids;
        // Each row's tag is its account id; a row without a tag shows as "".
        for (const auto& row : find(tree(), {.id = "accountList"})->children)
            ids.push_back(row.tag.value_or(""));
        return ids;
    }

    // Members are built in declaration order: the tab needs the model, application and alerts, and
    // the host's body closure needs the tab, so the host comes last.
    testing::TransportHarness harness;
    ListModel model;
    platform::Application application{harness.loop};
    platform::AlertPresenter alerts;
    AccountsTab tab{model, kColors, application, alerts};
    HostingView host{harness.loop, [this](HostingView& view) { return tab.body(view); }};
};

// With nothing listed there is nothing to remove or reset, so both controls are disabled. Adding
// still works, using the first starting colour and the name "New Account".
TEST_F(AccountsTabTest, AnEmptyListSelectsNothingAndAddsTheFirstColour)
{
    host.appear();
    EXPECT_TRUE(listedIds().empty());
    EXPECT_FALSE(tab.selectedAccountId());
    EXPECT_EQ(click(tree(), {.id = "removeAccount"}).error, kNodeDisabled);
    EXPECT_EQ(click(tree(), {.id = "resetSession"}).error, kNodeDisabled);
    ASSERT_TRUE(click(tree(), {.id = "addAccount"}));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.add", R"({"color":"#a855f7","name":"New Account"})")});
}

// A colour counts as taken only on an exact string match: an account with "#A855F7" leaves
// "#a855f7" free. An entry without an id still takes its colour. When all eight colours are in
// use, the first one is reused.
TEST_F(AccountsTabTest, AddTakesTheFirstFreeStartingColourExactly)
{
    struct Case {
        const char* accounts;
        const char* color;
    };
    const std::vector<Case> cases = {
        {R"([{"id":"a","color":"#a855f7"}])", "#3b82f6"},
        {R"([{"id":"a","color":"#A855F7"}])", "#a855f7"},
        {R"([{"color":"#a855f7"},{"id":"b","color":"#3b82f6"}])", "#22c55e"},
        {R"([{"id":"1","color":"#a855f7"},{"id":"2","color":"#3b82f6"},{"id":"3","color":"#22c55e"},
             {"id":"4","color":"#f97316"},{"id":"5","color":"#ec4899"},{"id":"6","color":"#14b8a6"},
             {"id":"7","color":"#eab308"},{"id":"8","color":"#78716c"}])",
         "#a855f7"},
    };
    for (const auto& c : cases) {
        accounts(c.accounts);
        tab.addAccount();
        auto events = sent();
        ASSERT_EQ(events.size(), 1u) << c.accounts;
        EXPECT_EQ(events[0].dictValue()->at("params").dictValue()->at("color"), AnyCodable(c.color)) << c.accounts;
    }
    // addAccount only sends the event; the model keeps the last pushed list, which had eight
    // entries.
    EXPECT_EQ(model.list.size(), 8u) << "adding leaves the list to the host";
}

// With no starting colours, both a new account and a row without a colour fall back to "#039be5".
TEST_F(AccountsTabTest, NoStartingColoursStillAddsAndDrawsRows)
{
    AccountsTab bare(model, {}, application, alerts);
    accounts(R"([{"id":"a1","name":"Work"}])");
    bare.addAccount();
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.add", R"({"color":"#039be5","name":"New Account"})")});
    HostingView view(harness.loop, [&](HostingView& v) { return bare.body(v); });
    EXPECT_EQ(find(view.tree(), {.id = "accountColor.a1"})->text, "#039be5");
}

// Entries without a text id are not listed, and when the tab appears the first listed account is
// selected.
TEST_F(AccountsTabTest, TheFirstListedAccountIsSelectedWhenShown)
{
    accounts(R"([{"name":"no id"},{"id":"a1","name":"Work"},{"id":"a2","name":"Home"}])");
    host.appear();
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(tab.selectedAccountId(), "a1");
    EXPECT_EQ(find(tree(), {.id = "accountList"})->selection, "a1");
    ASSERT_TRUE(click(tree(), {.id = "account.a2"}));
    EXPECT_EQ(find(tree(), {.id = "accountList"})->selection, "a2");
}

// Minus, Delete and "Remove Account" count the accounts the model holds,
// listed or not: removing the one listed account still leaves the host one.
// With one account each is refused: minus and the menu item are disabled,
// and the Delete key answers why.
TEST_F(AccountsTabTest, RemovingCountsTheAccountsTheModelHolds)
{
    // Removal is allowed when the model holds more than one entry, counting entries the list does
    // not show, whether they have no id or a numeric one. Only a lone entry is refused.
    struct Case {
        const char* accounts;
        bool removable;
    };
    const Case cases[] = {
        {R"([{"id":"a1","name":"Work"}])", false},
        {R"([{"name":"no id"},{"id":"a1","name":"Work"}])", true},
        {R"([{"id":7,"name":"Numbered"},{"id":"a1","name":"Work"}])", true},
        {R"([{"id":"a1","name":"Work"},{"id":"a2","name":"Home"}])", true},
    };
    const auto removed = event("account.remove", R"({"accountId":"a1"})");
    for (const auto& c : cases) {
        accounts(c.accounts);
        // Each removal clears the selection, so a1 is selected again before every way of removing
        // it is tried.
        tab.select("a1");
        EXPECT_EQ(find(tree(), {.id = "removeAccount"})->disabledValue, !c.removable) << c.accounts;
        EXPECT_EQ(pressKey(tree(), {.id = "accountList"}, "delete").error,
                  c.removable ? "" : "The last account cannot be removed")
            << c.accounts;
        tab.select("a1");
        auto menu = secondaryClick(tree(), {.id = "account.a1"}).menu;
        ASSERT_TRUE(menu);
        EXPECT_EQ(click(*menu, {.kind = kind::menuItem, .text = "Remove Account"}).error,
                  c.removable ? "" : kNodeDisabled)
            << c.accounts;
        tab.select("a1");
        tab.removeSelected();
        // When removal is allowed, the Delete key, the menu item and removeSelected each send one
        // removal, so three in all; when it is refused, none are sent.
        EXPECT_EQ(sent(), c.removable ? std::vector<AnyCodable>(3, removed) : std::vector<AnyCodable>{}) << c.accounts;
    }
}

// remove("") sends nothing. Minus removes the selection and clears it, but the entry stays in the
// model until the host pushes a new list. Delete pressed on row a2 removes the selected a1, not
// a2, while the context menu removes the row it was opened on.
TEST_F(AccountsTabTest, RemovingClearsTheSelection)
{
    accounts(R"([{"id":"a1","name":"Work"},{"id":"a2","name":"Home"}])");
    host.appear();
    tab.remove("");
    EXPECT_TRUE(sent().empty());
    ASSERT_TRUE(click(tree(), {.id = "removeAccount"}));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.remove", R"({"accountId":"a1"})")});
    EXPECT_FALSE(tab.selectedAccountId());
    EXPECT_EQ(pressKey(tree(), {.id = "accountList"}, "delete").error, "No account is selected")
        << "Delete refuses what minus refuses";
    EXPECT_EQ(model.list.size(), 2u) << "the host removes it";
    ASSERT_TRUE(click(tree(), {.id = "account.a1"}));
    ASSERT_TRUE(pressKey(tree(), {.id = "account.a2"}, "delete")) << "the list takes Delete for its rows";
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.remove", R"({"accountId":"a1"})")});
    auto menu = secondaryClick(tree(), {.id = "account.a2"}).menu;
    ASSERT_TRUE(menu);
    ASSERT_TRUE(click(*menu, {.kind = kind::menuItem, .text = "Remove Account"}));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.remove", R"({"accountId":"a2"})")});
}

// The selection names an account the list shows. When a push drops the
// selected account nothing is selected, not another account, and it stays
// so if the account comes back: minus is disabled, Delete and "Reset
// Session…" are refused as with no selection, and nothing is sent. A push
// that keeps the account, reordered or renamed, keeps the selection.
TEST_F(AccountsTabTest, ASelectionWhoseAccountIsGoneSelectsNothing)
{
    // The full list each case starts from, with a2 as the selection under test.
    const char* all = R"([{"id":"a1","name":"Work"},{"id":"a2","name":"Home"},{"id":"a3","name":"Club"}])";
    struct Case {
        const char* name;
        std::vector<const char*> pushes;
        std::optional<std::string> selected;
    };
    const Case cases[] = {
        {"the same list again", {all}, "a2"},
        {"reordered and renamed",
         {R"([{"id":"a3","name":"Club"},{"id":"a2","name":"House"},{"id":"a1","name":"Work"}])"}, "a2"},
        {"another account gone", {R"([{"id":"a2","name":"Home"},{"id":"a3","name":"Club"}])"}, "a2"},
        {"its account gone", {R"([{"id":"a1","name":"Work"},{"id":"a3","name":"Club"}])"}, std::nullopt},
        {"its account gone and back", {R"([{"id":"a1","name":"Work"},{"id":"a3","name":"Club"}])", all},
         std::nullopt},
        {"its entry left without a text id", {R"([{"id":"a1","name":"Work"},{"id":2},{"id":"a3","name":"Club"}])"},
         std::nullopt},
        {"every account gone", {"[]"}, std::nullopt},
    };
    // Each case starts from the full list with a2 clicked, and at the end the tab is hidden and
    // the selection cleared, so cases do not affect one another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accounts(all);
        host.appear();
        ASSERT_TRUE(click(tree(), {.id = "account.a2"}));
        for (const char* push : c.pushes)
            accounts(push);
        EXPECT_EQ(tab.selectedAccountId(), c.selected);
        EXPECT_EQ(find(tree(), {.id = "accountList"})->selection, c.selected);
        if (c.selected) {
            EXPECT_FALSE(find(tree(), {.id = "removeAccount"})->disabledValue);
            EXPECT_FALSE(find(tree(), {.id = "resetSession"})->disabledValue);
            ASSERT_TRUE(click(tree(), {.id = "resetSession"}));
            // The alert quotes the account's current name, so the reordered-and-renamed case asks
            // about "House".
            EXPECT_EQ(alerts.front()->messageText, "Reset the session for “" +
                                                       *tab.value("a2", "name") + "”?");
            ASSERT_TRUE(alerts.answer(std::string("Cancel")));
            ASSERT_TRUE(click(tree(), {.id = "removeAccount"}));
            EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.remove", R"({"accountId":"a2"})")});
        } else {
            EXPECT_EQ(click(tree(), {.id = "removeAccount"}).error, kNodeDisabled);
            EXPECT_EQ(pressKey(tree(), {.id = "accountList"}, "delete").error, "No account is selected");
            EXPECT_EQ(click(tree(), {.id = "resetSession"}).error, kNodeDisabled);
            tab.removeSelected();
            EXPECT_EQ(alerts.front(), nullptr);
            EXPECT_TRUE(sent().empty());
        }
        host.disappear();
        // Clearing the selection here lets the next case's appear and click start from nothing
        // selected.
        tab.select(std::nullopt);
    }
}

// The Delete key goes to the control that has the focus: the name field
// takes away a character, a colour well or a profile menu takes no Delete,
// and only the list (its own node or a row of it) removes the selection.
TEST_F(AccountsTabTest, TheDeleteKeyGoesToTheFocusedControl)
{
    // The field value is the text of a2's name field after the key, which shows whether one
    // character was taken away.
    struct Case {
        const char* focus;
        std::string error;
        std::vector<AnyCodable> sent;
        const char* field; // the second row's name field afterwards
    };
    const auto removeFirst = std::vector<AnyCodable>{event("account.remove", R"({"accountId":"a1"})")};
    const Case cases[] = {
        {"accountName.a2", "", {}, "Ho"},
        {"accountColor.a2", "Node takes no Delete", {}, "Hom"},
        {"profileMenu.a2", "Node takes no Delete", {}, "Hom"},
        {"accountList", "", removeFirst, "Hom"},
        {"account.a2", "", removeFirst, "Hom"},
    };
    // Links open in a browser marked isChromium, so each row has a profile menu that can take the
    // focus.
    model.links = "chromium";
    model.browserList = {rpc::JSONDict{{"id", "chromium"}, {"name", "Chromium"}, {"isChromium", true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        accounts(R"([{"id":"a1","name":"Work"},{"id":"a2","name":"Home"},{"id":"a3","name":"Club"}])");
        tab.select("a1");
        // Typing "Hom" gives the name field something to lose: Delete there leaves "Ho", while
        // every other target leaves it alone.
        ASSERT_TRUE(type(tree(), {.id = "accountName.a2"}, "Hom"));
        EXPECT_EQ(pressKey(tree(), {.id = c.focus}, "delete").error, c.error);
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(find(tree(), {.id = "accountName.a2"})->text, c.field);
        harness.loop.runUntilIdle();
        // Submitting ends the edit so the next case starts clean; the update it sends is thrown
        // away.
        ASSERT_TRUE(submit(tree(), {.id = "accountName.a2"})); // ends the case's edit
        sent();
    }
    // A character is a user-perceived one; an empty field stays empty.
    ASSERT_TRUE(type(tree(), {.id = "accountName.a2"}, "Cafe\xCC\x81"));
    // "Cafe" followed by a combining mark is one perceived character at the end, so Delete removes
    // both code points together.
    ASSERT_TRUE(pressKey(tree(), {.id = "accountName.a2"}, "delete"));
    EXPECT_EQ(find(tree(), {.id = "accountName.a2"})->text, "Caf");
    ASSERT_TRUE(type(tree(), {.id = "accountName.a2"}, ""));
    ASSERT_TRUE(pressKey(tree(), {.id = "accountName.a2"}, "delete"));
    EXPECT_EQ(find(tree(), {.id = "accountName.a2"})->text, "");
    EXPECT_TRUE(sent().empty());
}

// The model holds entries the list does not show, at positions 0 and 3. The list's positions 0 to
// 2 map to a, b, c, and after a move the listed ids refill the listed slots while the unlisted
// entries stay where they were. For example, moving position 0 to 3 gives b, c, a, stored as -, b,
// c, -, a. A move onto itself still sends a reorder; any offset outside the list sends nothing and
// changes nothing.
TEST_F(AccountsTabTest, ReorderingMapsListPositionsOntoTheModel)
{
    struct Case {
        const char* name;
        std::vector<int> from;
        int to;
        std::vector<std::string> model; // ids, "-" for an entry without one
        const char* sent;                // the reorder's ids, or null for nothing
    };
    const std::vector<Case> cases = {
        {"second of three to the top", {1}, 0, {"-", "b", "a", "-", "c"}, R"(["b","a","c"])"},
        {"first to the end", {0}, 3, {"-", "b", "c", "-", "a"}, R"(["b","c","a"])"},
        {"two at once", {0, 2}, 2, {"-", "b", "a", "-", "c"}, R"(["b","a","c"])"},
        {"onto itself", {1}, 1, {"-", "a", "b", "-", "c"}, R"(["a","b","c"])"},
        {"a source past the list", {3}, 0, {"-", "a", "b", "-", "c"}, nullptr},
        {"a destination past the list", {0}, 4, {"-", "a", "b", "-", "c"}, nullptr},
        {"a negative offset", {-1}, 0, {"-", "a", "b", "-", "c"}, nullptr},
    };
    for (const auto& c : cases) {
        accounts(R"([{"name":"x"},{"id":"a"},{"id":"b"},{"id":7},{"id":"c"}])");
        tab.move(c.from, c.to);
        std::vector<std::string> ids;
        for (const auto& account : model.list) {
            // An entry without an id is looked up by name only so that `at` does not throw; it and
            // an entry with a numeric id both record "-".
            auto* id = account.at(account.count("id") ? "id" : "name").stringValue();
            ids.push_back(account.count("id") && id ? *id : "-");
        }
        EXPECT_EQ(ids, c.model) << c.name;
        if (c.sent)
            EXPECT_EQ(sent(), (std::vector<AnyCodable>{rpc::JSONDict{
                                  {"method", "account.reorder"}, {"params", rpc::JSONDict{{"accountIds", json(c.sent)}}}}}))
                << c.name;
        else
            EXPECT_TRUE(sent().empty()) << c.name;
    }
    accounts(R"([{"id":"a"},{"id":"b"},{"id":"c"}])");
    // A move made through the view shows its new order at once, before any push from the host
    // confirms it.
    ASSERT_TRUE(move(tree(), {.id = "accountList"}, 2, 0));
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"c", "a", "b"})) << "shown before the host answers";
    sent();
}

// A drag the list cannot make is refused with the reason, as a picker
// refuses a value that is not one of its options.
TEST_F(AccountsTabTest, TheListRefusesAMoveOutOfRange)
{
    // Only three rows are listed, since the entry with the numeric id is not. Sources must lie in
    // 0 to 2, while a destination may also be 3, meaning the end. Only the last case moves: a goes
    // to the end, giving b, c, a.
    accounts(R"([{"id":"a"},{"id":"b"},{"id":7},{"id":"c"}])");
    struct Case {
        int from, to;
        const char* error;
    };
    const Case cases[] = {
        {-1, 0, "No move from row -1 to 0: the list has 3 rows"},
        {0, 4, "No move from row 0 to 4: the list has 3 rows"},
        {3, 0, "No move from row 3 to 0: the list has 3 rows"},
        {0, -1, "No move from row 0 to -1: the list has 3 rows"},
        {0, 3, ""}, // to the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(move(tree(), {.id = "accountList"}, c.from, c.to).error, c.error) << c.from << " to " << c.to;
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(sent().size(), 1u) << "only the move that was made";
}

// Reset asks first, quoting the account's name, and sends nothing until it is answered; only
// "Reset" sends. An account without a name gets no alert, while sendReset sends without asking.
TEST_F(AccountsTabTest, ResetSessionAsksFirst)
{
    accounts(R"([{"id":"a1","name":"Work"},{"id":"a2"}])");
    struct Case {
        const char* answer;
        bool sends;
    };
    for (const auto& c : {Case{"Cancel", false}, Case{"Reset", true}}) {
        tab.resetSession("a1");
        ASSERT_NE(alerts.front(), nullptr);
        EXPECT_EQ(alerts.front()->messageText, "Reset the session for “Work”?");
        EXPECT_EQ(alerts.front()->buttons,
                  (std::vector<platform::AlertButton>{{"Reset", true}, {"Cancel", false}}));
        EXPECT_TRUE(sent().empty()) << "nothing before the answer";
        ASSERT_TRUE(alerts.answer(std::string(c.answer)));
        EXPECT_EQ(sent().size(), c.sends ? 1u : 0u) << c.answer;
    }
    tab.resetSession("a2");
    EXPECT_EQ(alerts.front(), nullptr) << "an account without a name cannot be reset";
    tab.sendReset("a1");
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.resetSession", R"({"accountId":"a1"})")});
}

// The tab is destroyed while its alert is up and a context menu it built is still held. Answering
// the alert and clicking the menu must both do nothing.
TEST_F(AccountsTabTest, AnAnswerThatComesAfterTheTabIsGoneDoesNothing)
{
    // Two accounts, so that "Remove Account" is enabled and its closure runs.
    accounts(R"([{"id":"a1","name":"Work"},{"id":"a2","name":"Home"}])");
    auto gone = std::make_unique<AccountsTab>(model, kColors, application, alerts);
    gone->resetSession("a1");
    auto menu = [&] {
        HostingView view(harness.loop, [&](HostingView& v) { return gone->body(v); });
        return secondaryClick(view.tree(), {.id = "account.a1"}).menu;
    }();
    ASSERT_TRUE(menu);
    gone.reset();
    ASSERT_TRUE(alerts.answer(std::string("Reset")));
    EXPECT_TRUE(click(*menu, {.text = "Remove Account"}));
    EXPECT_TRUE(sent().empty());
}

// With no window the alert is application-modal. With a key window it is a sheet on that window,
// and after the application deactivates it is still a sheet on the main window that remains.
TEST_F(AccountsTabTest, TheResetAlertIsASheetOnTheKeyOrMainWindowElseApplicationModal)
{
    accounts(R"([{"id":"a1","name":"Work"}])");
    tab.resetSession("a1");
    EXPECT_EQ(alerts.frontSheetWindow(), nullptr);
    ASSERT_TRUE(alerts.answer(std::string("Cancel")));

    platform::Window window(application);
    window.makeKeyAndOrderFront();
    tab.resetSession("a1");
    EXPECT_EQ(alerts.frontSheetWindow(), &window);
    ASSERT_TRUE(alerts.answer(std::string("Cancel")));

    application.deactivate(); // no key window; the main window stays
    tab.resetSession("a1");
    EXPECT_EQ(alerts.frontSheetWindow(), &window);
    EXPECT_EQ(alerts.view()->string("presentation"), "sheet");
    ASSERT_TRUE(alerts.answer(std::string("Reset")));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.resetSession", R"({"accountId":"a1"})")});
}

// A push while the reset confirmation is up: one that drops the account it
// asks about ends it as cancelled (its window takes actions again) and
// nothing is sent, also when the account comes back; one that keeps the
// account, reordered or renamed, leaves it up and "Reset" resets that
// account. The same for a sheet and for an application-modal alert.
TEST_F(AccountsTabTest, APushWhileTheResetConfirmationIsUpEndsItOnlyWhenItsAccountIsGone)
{
    // The same push cases as the selection test, this time judged by whether the reset
    // confirmation stays up.
    const char* all = R"([{"id":"a1","name":"Work"},{"id":"a2","name":"Home"},{"id":"a3","name":"Club"}])";
    struct Case {
        const char* name;
        std::vector<const char*> pushes;
        bool stays;
    };
    const Case cases[] = {
        {"the same list again", {all}, true},
        {"reordered and renamed",
         {R"([{"id":"a3","name":"Club"},{"id":"a2","name":"House"},{"id":"a1","name":"Work"}])"}, true},
        {"another account gone", {R"([{"id":"a2","name":"Home"},{"id":"a3","name":"Club"}])"}, true},
        {"its account gone", {R"([{"id":"a1","name":"Work"},{"id":"a3","name":"Club"}])"}, false},
        {"its account gone and back", {R"([{"id":"a1","name":"Work"},{"id":"a3","name":"Club"}])", all}, false},
        {"its entry left without a text id", {R"([{"id":"a1","name":"Work"},{"id":2},{"id":"a3","name":"Club"}])"},
         false},
        {"every account gone", {"[]"}, false},
    };
    // Each case runs twice: once with no window, giving an application-modal alert, and once with
    // a key window, giving a sheet.
    for (bool asSheet : {false, true}) {
        std::optional<platform::Window> window;
        if (asSheet) {
            window.emplace(application);
            window->makeKeyAndOrderFront();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (asSheet ? ", sheet" : ", application-modal"));
            accounts(all);
            tab.select("a2");
            ASSERT_TRUE(click(tree(), {.id = "resetSession"}));
            // Checks that the alert took the form this round is meant to exercise before any push
            // arrives.
            ASSERT_EQ(alerts.frontSheetWindow(), asSheet ? &*window : nullptr);
            for (const char* push : c.pushes)
                accounts(push);
            if (c.stays) {
                ASSERT_NE(alerts.front(), nullptr);
                EXPECT_EQ(alerts.front()->messageText, "Reset the session for “Home”?");
                ASSERT_TRUE(alerts.answer(std::string("Reset")));
                EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.resetSession", R"({"accountId":"a2"})")});
            } else {
                EXPECT_EQ(alerts.front(), nullptr);
                // A sheet ended by a push must also be detached, so its window takes actions
                // again.
                EXPECT_FALSE(window && window->hasAttachedSheet());
                // Once a push has ended the alert, a late "Reset" finds nothing to answer.
                EXPECT_FALSE(alerts.answer(std::string("Reset")));
                EXPECT_TRUE(sent().empty());
            }
        }
    }
}

// Typing commits nothing. Return trims the name, sends it with the row's current colour, and
// updates the model at once, while the field keeps the untrimmed text. A colour pick commits
// immediately and is sent in lower case.
TEST_F(AccountsTabTest, RenameAndRecolourThroughTheRow)
{
    accounts(R"([{"id":"a1","name":"Work","color":"#112233"},{"id":"a2","name":"Home","color":"#445566"}])");
    host.appear();
    ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "  Office  "));
    EXPECT_TRUE(sent().empty()) << "typing commits nothing";
    ASSERT_TRUE(submit(tree(), {.id = "accountName.a1"}));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{
                          event("account.update", R"({"accountId":"a1","color":"#112233","name":"Office"})")});
    EXPECT_EQ(model.list[0].at("name"), AnyCodable("Office")) << "the model changes at once";
    EXPECT_EQ(find(tree(), {.id = "accountName.a1"})->text, "  Office  ") << "the field keeps the typing";
    // Moving on to the other row's field ends the first one's editing: no
    // difference left, so nothing is sent.
    ASSERT_TRUE(type(tree(), {.id = "accountName.a2"}, "Home"));
    EXPECT_TRUE(sent().empty());
    // A colour pick commits at once, in lower case.
    ASSERT_TRUE(type(tree(), {.id = "accountColor.a2"}, "#ABCDEF"));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{
                          event("account.update", R"({"accountId":"a2","color":"#abcdef","name":"Home"})")});
}

// A colour well takes only a colour: anything else is refused with the
// reason and changes nothing.
TEST_F(AccountsTabTest, AColourWellRefusesWhatIsNotAColour)
{
    // Only "#" followed by exactly six hex digits is accepted, so a short form, a seventh digit, a
    // missing "#" or a non-hex digit are all refused. The error quotes the value with invalid
    // bytes replaced by U+FFFD.
    accounts(R"([{"id":"a1","name":"Work","color":"#112233"}])");
    host.appear();
    struct Case {
        const char* value;
        const char* error;
    };
    const Case cases[] = {
        {"red", R"(Not a colour "red")"},
        {"#12345G", R"(Not a colour "#12345G")"},
        {"#1234567", R"(Not a colour "#1234567")"},
        {"123456", R"(Not a colour "123456")"},
        {"#123", R"(Not a colour "#123")"},
        {"", R"(Not a colour "")"},
        {"#12345\xff", "Not a colour \"#12345\xEF\xBF\xBD\""}, // a byte that is not UTF-8, replaced
    };
    for (const auto& c : cases) {
        EXPECT_EQ(type(tree(), {.id = "accountColor.a1"}, c.value).error, c.error) << c.value;
        EXPECT_EQ(find(tree(), {.id = "accountColor.a1"})->text, "#112233") << c.value;
    }
    EXPECT_TRUE(sent().empty());
}

// A committed name is the model's at once: the field losing the focus
// before the row is drawn again finds nothing left to report.
TEST_F(AccountsTabTest, ARowComparesWithTheModelAsItIsWhenItCommits)
{
    // The commit already changed the model, so the field losing the focus when the tab is hidden
    // finds no difference and sends no second update.
    accounts(R"([{"id":"a1","name":"Work","color":"#112233"},{"id":"a2","name":"Home","color":"#445566"}])");
    host.appear();
    ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "Office"));
    ASSERT_TRUE(submit(tree(), {.id = "accountName.a1"}));
    host.disappear(); // the tab switched before the redraw
    harness.loop.runUntilIdle();
    EXPECT_EQ(sent(), std::vector<AnyCodable>{
                          event("account.update", R"({"accountId":"a1","color":"#112233","name":"Office"})")});
}

// A name of only spaces is not committed: the old name comes back, and the colour pick made
// meanwhile is not sent either.
TEST_F(AccountsTabTest, AnEmptyNameRestoresTheOldOneAndReportsNothing)
{
    accounts(R"([{"id":"a1","name":"Work","color":"#112233"}])");
    host.appear();
    ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "   "));
    ASSERT_TRUE(type(tree(), {.id = "accountColor.a1"}, "#000000"));
    EXPECT_TRUE(sent().empty()) << "not even the colour";
    EXPECT_EQ(find(tree(), {.id = "accountName.a1"})->text, "Work");
}

// Return on a blank name puts the model's name back in the field at once and sends nothing.
TEST_F(AccountsTabTest, ReturnOnABlankNameShowsTheOldNameAtOnce)
{
    accounts(R"([{"id":"a1","name":"Work","color":"#112233"}])");
    host.appear();
    ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "  "));
    EXPECT_EQ(find(tree(), {.id = "accountName.a1"})->text, "  ");
    ASSERT_TRUE(submit(tree(), {.id = "accountName.a1"}));
    EXPECT_EQ(find(tree(), {.id = "accountName.a1"})->text, "Work");
    EXPECT_TRUE(sent().empty());
}

// "teal" is not a colour the well accepts, yet it is neither rewritten when a name edit ends with
// nothing changed nor replaced in a later update, which carries it exactly as the host gave it.
TEST_F(AccountsTabTest, AHostColourTheUserDidNotTouchIsPassedThrough)
{
    accounts(R"([{"id":"a1","name":"Work","color":"teal"}])");
    host.appear();
    ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "Work"));
    host.disappear(); // the field loses the focus
    EXPECT_TRUE(sent().empty()) << "no rewrite to #808080";
    host.appear();
    ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "Job"));
    ASSERT_TRUE(submit(tree(), {.id = "accountName.a1"}));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.update", R"({"accountId":"a1","color":"teal","name":"Job"})")});
}

// A field without an edit follows each push for both name and colour, but a push arriving while
// the user is typing leaves the typed text alone.
TEST_F(AccountsTabTest, RowsFollowTheHostsNameAndColour)
{
    accounts(R"([{"id":"a1","name":"Work","color":"#112233"}])");
    host.appear();
    ASSERT_TRUE(type(tree(), {.id = "accountColor.a1"}, "#aaaaaa"));
    sent();
    accounts(R"([{"id":"a1","name":"Renamed","color":"#445566"}])");
    EXPECT_EQ(find(tree(), {.id = "accountName.a1"})->text, "Renamed");
    EXPECT_EQ(find(tree(), {.id = "accountColor.a1"})->text, "#445566");
    ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "Typing"));
    accounts(R"([{"id":"a1","name":"Pushed","color":"#445566"}])");
    EXPECT_EQ(find(tree(), {.id = "accountName.a1"})->text, "Typing") << "a push does not overwrite typing";
    EXPECT_TRUE(sent().empty()) << "following commits nothing";
}

// An edit of a name field is one edit whatever the field went through
// before (it lost the focus leaving the screen, its row was drawn anew,
// another field had the focus): the first key begins it, typing sends
// nothing, a host rename leaves the typing alone, and Return sends one
// update; moving on to another row's field ends it with one more. Each case
// starts after a rename the user made and the host took.
TEST_F(AccountsTabTest, AnEditSendsOneUpdateWhateverTheFieldWentThroughBefore)
{
    const char* initial =
        R"([{"id":"a1","name":"Work","color":"#112233"},{"id":"a2","name":"Home","color":"#445566"}])";
    const char* taken =
        R"([{"id":"a1","name":"First","color":"#112233"},{"id":"a2","name":"Home","color":"#445566"}])";
    const char* withoutA1 = R"([{"id":"a2","name":"Home","color":"#445566"}])";
    const char* renamed =
        R"([{"id":"a1","name":"Other","color":"#112233"},{"id":"a2","name":"Home","color":"#445566"}])";
    // A failed type() stops only this helper, since ASSERT returns from the lambda, not from the
    // test.
    auto typeName = [this](const char* id, const char* text) {
        ASSERT_TRUE(type(tree(), {.id = std::string("accountName.") + id}, text));
    };
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"nothing else", [] {}},
        {"the tab switched away and back", [&] {
             host.disappear();
             host.appear();
         }},
        {"the window closed while typing and shown again", [&] {
             typeName("a1", "Draft");
             host.disappear(); // commits "Draft"
             host.appear();
         }},
        {"the same list pushed again", [&] { accounts(taken); }},
        {"the same list pushed again while the tab was away", [&] {
             host.disappear();
             accounts(taken);
             host.appear();
         }},
        {"the account dropped and brought back", [&] {
             accounts(withoutA1);
             accounts(taken);
         }},
        {"the account dropped and brought back while the tab was away", [&] {
             host.disappear();
             accounts(withoutA1);
             accounts(taken);
             host.appear();
         }},
        {"the other row edited in between", [&] {
             typeName("a2", "House");
             ASSERT_TRUE(submit(tree(), {.id = "accountName.a2"}));
         }},
        {"the other row edited, then the tab switched", [&] {
             typeName("a2", "House");
             host.disappear(); // commits "House"
             host.appear();
         }},
    };
    // Every expected update keeps a1's colour; only the name changes.
    const auto update = [](const char* name) { return a1Update(name, "#112233"); };
    const std::vector<std::string> nothing;
    // Each case first renames a1 to "First" and has the host take it. It then runs the case's own
    // history, drains the loop and discards what was sent, before the common edit sequence starts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accounts(initial);
        host.appear();
        typeName("a1", "First");
        ASSERT_TRUE(submit(tree(), {.id = "accountName.a1"}));
        accounts(taken);
        c.before();
        harness.loop.runUntilIdle();
        sent();

        typeName("a1", "Sec");
        EXPECT_EQ(sentTexts(), nothing) << "typing sends nothing";
        // A push that renames a1 while the user is typing must leave the field showing the typing.
        accounts(renamed);
        EXPECT_EQ(find(tree(), {.id = "accountName.a1"})->text, "Sec")
            << "a host rename leaves the typing alone";
        typeName("a1", "Second");
        accounts(renamed);
        EXPECT_EQ(sentTexts(), nothing) << "typing and pushes send nothing";
        ASSERT_TRUE(submit(tree(), {.id = "accountName.a1"}));
        EXPECT_EQ(sentTexts(), update("Second"));

        typeName("a1", "Third");
        // Typing into a2 moves the focus, which ends a1's edit and sends its update even without
        // Return.
        typeName("a2", "Home"); // takes the focus: a1's edit ends
        EXPECT_EQ(sentTexts(), update("Third"));
        // a2's edit made no change, so it ends without sending anything.
        host.disappear(); // a2's edit ends with nothing to report
        EXPECT_EQ(sentTexts(), nothing);
    }
}

// Once the name field is not focused, the row shows the account as the
// model holds it now: a name or colour the host puts back after the user's
// commit shows, whatever the row missed while it was off screen or between
// two redraws, and the next commit sends it.
TEST_F(AccountsTabTest, AFieldNotFocusedShowsWhatTheHostPutBackAfterACommit)
{
    const char* initial =
        R"([{"id":"a1","name":"Work","color":"#112233"},{"id":"a2","name":"Home","color":"#445566"}])";
    const char* echoed =
        R"([{"id":"a1","name":"Mine","color":"#112233"},{"id":"a2","name":"Home","color":"#445566"}])";
    const char* echoedColour =
        R"([{"id":"a1","name":"Work","color":"#123456"},{"id":"a2","name":"Home","color":"#445566"}])";
    struct Case {
        const char* name;
        // Runs the user's committed edit together with the host's answer to it, which puts the old
        // value back.
        std::function<void()> edit; // the user's committed edit and the host's answer
        bool renamed;               // the edit was a rename (else a colour pick)
    };
    const Case cases[] = {
        {"renamed, the tab away while the host names it back", [&] {
             ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "Mine"));
             host.disappear(); // commits "Mine"
             accounts(initial);
             host.appear();
         }, true},
        {"renamed, the host echoes and then names it back while the tab is away", [&] {
             ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "Mine"));
             host.disappear();
             accounts(echoed);
             accounts(initial);
             host.appear();
         }, true},
        {"renamed, the focus moves to another name field as the host names it back", [&] {
             ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "Mine"));
             ASSERT_TRUE(type(tree(), {.id = "accountName.a2"}, "Home")); // commits "Mine"
             // push, not accounts: the host's answer arrives in the same write, before anything is
             // redrawn.
             push(initial);
         }, true},
        {"recoloured, the host puts the old colour back in the same write", [&] {
             ASSERT_TRUE(type(tree(), {.id = "accountColor.a1"}, "#123456"));
             push(initial);
         }, false},
        {"recoloured, the host echoes and then puts the old colour back while the tab is away", [&] {
             ASSERT_TRUE(type(tree(), {.id = "accountColor.a1"}, "#123456"));
             host.disappear();
             accounts(echoedColour);
             accounts(initial);
             host.appear();
         }, false},
    };
    // The committed edit is sent, but afterwards both fields show what the model holds, "Work" and
    // "#112233", whatever the user chose. The next commit of the other field then sends those
    // restored values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accounts(initial);
        host.appear();
        c.edit();
        EXPECT_EQ(sentTexts(), c.renamed ? a1Update("Mine", "#112233") : a1Update("Work", "#123456"));
        EXPECT_EQ(find(tree(), {.id = "accountName.a1"})->text, "Work");
        EXPECT_EQ(find(tree(), {.id = "accountColor.a1"})->text, "#112233");
        // The next commit of the other half sends the host's value.
        if (c.renamed)
            ASSERT_TRUE(type(tree(), {.id = "accountColor.a1"}, "#abcdef"));
        else {
            ASSERT_TRUE(type(tree(), {.id = "accountName.a1"}, "Job"));
            ASSERT_TRUE(submit(tree(), {.id = "accountName.a1"}));
        }
        EXPECT_EQ(sentTexts(), c.renamed ? a1Update("Work", "#abcdef") : a1Update("Job", "#112233"));
        host.disappear();
        sent();
    }
}

// The sign-in badge appears only when needsAuth is boolean true, so the string "yes" shows none.
// With the transport gone, clicks still work but send nothing.
TEST_F(AccountsTabTest, SignInBadgeOnlyWhileNeeded)
{
    accounts(R"([{"id":"a1","name":"Work","needsAuth":true},{"id":"a2","name":"Home","needsAuth":"yes"}])");
    EXPECT_EQ(find(tree(), {.id = "signIn.a2"}), nullptr);
    ASSERT_TRUE(click(tree(), {.id = "signIn.a1"}));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{event("account.signIn", R"({"accountId":"a1"})")});
    model.transport.reset();
    ASSERT_TRUE(click(tree(), {.id = "signIn.a1"}));
    ASSERT_TRUE(click(tree(), {.id = "addAccount"}));
    EXPECT_TRUE(sent().empty()) << "no transport, no events";
}

// A profile is picked by matching the account's e-mail, ignoring case. With no match the menu
// shows "None", and a pinned profile without a name shows its directory. Choosing a directory
// sends it, choosing "Me" on a1, which its e-mail already picks, sends "_auto", and "None" sends
// "_none".
TEST_F(AccountsTabTest, ProfileMenu)
{
    model.browserList = {rpc::JSONDict{{"id", "chromium"}, {"name", "Chromium"}, {"isChromium", true}},
                         rpc::JSONDict{{"id", "plain"}, {"name", "Plain"}}};
    model.profiles = {{"chromium", {{{"directory", "Default"}, {"name", "Me"}, {"email", "me@example.com"}},
                                    {{"directory", "Profile 2"}, {"email", "ki@example.com"}}}}};
    model.links = "chromium";
    accounts(R"([{"id":"a1","name":"Work","color":"#112233","email":"ME@Example.COM"},
                 {"id":"a2","name":"Home","color":"#445566","email":"nobody@example.com"},
                 {"id":"a3","name":"Pinned","color":"#778899","browserProfile":"Profile 2"}])");
    EXPECT_EQ(tab.profileSummary("a1"), "Me") << "chosen by e-mail, case ignored";
    EXPECT_EQ(tab.profileSummary("a2"), "None");
    EXPECT_EQ(tab.profileSummary("a3"), "Profile 2") << "a profile without a name shows its directory";
    auto menuNode = *find(tree(), {.id = "profileMenu.a2"});
    EXPECT_EQ(menuNode.helpValue, "The Chromium profile this account’s links open in.");
    EXPECT_EQ(find(menuNode, {.kind = kind::toggle, .text = "None"})->isOn, true);

    ASSERT_TRUE(toggle(menuNode, {.kind = kind::toggle, .text = "Me"}));
    ASSERT_TRUE(toggle(*find(tree(), {.id = "profileMenu.a1"}), {.kind = kind::toggle, .text = "Me"}));
    ASSERT_TRUE(toggle(*find(tree(), {.id = "profileMenu.a3"}), {.kind = kind::toggle, .text = "None"}));
    EXPECT_EQ(sent(), (std::vector<AnyCodable>{
                          event("account.update", R"({"accountId":"a2","browserProfile":"Default","color":"#445566","name":"Home"})"),
                          event("account.update", R"({"accountId":"a1","browserProfile":"_auto","color":"#112233","name":"Work"})"),
                          event("account.update", R"({"accountId":"a3","browserProfile":"_none","color":"#778899","name":"Pinned"})"),
                      }));

    model.links = "plain";
    // The model's link setting is not published, so the host is told to redraw by hand.
    host.invalidate();
    auto plain = *find(tree(), {.id = "profileMenu.a1"});
    // A browser not marked isChromium has no profiles, so the menu is disabled and says why.
    EXPECT_EQ(plain.text, "No profiles");
    EXPECT_TRUE(plain.disabledValue);
    EXPECT_EQ(plain.helpValue, "Plain has no profiles to choose between.");
}

// Items are "None" first, then one per profile, each id joining the account id with the directory.
// A profile without a directory gets "_" and its index in the profile list. Toggling the chosen
// item off again sends "_auto".
TEST_F(AccountsTabTest, EachProfileItemNamesItsAccount)
{
    model.browserList = {rpc::JSONDict{{"id", "chromium"}, {"isChromium", true}}};
    model.profiles = {{"chromium", {{{"directory", "Default"}, {"name", "Me"}}, {{"name", "No directory"}}}}};
    model.links = "chromium";
    accounts(R"([{"id":"a1","name":"Work","color":"#112233"},{"id":"a2","name":"Home","color":"#445566"}])");
    std::vector<std::string> ids;
    for (const auto* item : findAll(*find(tree(), {.id = "profileMenu.a2"}), {.kind = kind::toggle}))
        ids.push_back(item->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"profile.a2._none", "profile.a2.Default", "profile.a2._1"}));
    ASSERT_TRUE(toggle(tree(), {.id = "profile.a2.Default"}));
    ASSERT_TRUE(toggle(tree(), {.id = "profile.a2.Default"})); // on, so off again
    EXPECT_EQ(sent(), (std::vector<AnyCodable>{
                          event("account.update", R"({"accountId":"a2","browserProfile":"Default","color":"#445566","name":"Home"})"),
                          event("account.update", R"({"accountId":"a2","browserProfile":"_auto","color":"#445566","name":"Home"})"),
                      }));
}

// Profile ids join an account and an item so that no two items share one,
// whatever dots, percent signs or underscores the host's ids and
// directories hold, and profiles without a directory have one each.
TEST_F(AccountsTabTest, ProfileIdsNeverCollide)
{
    // In ids, "." becomes %2E and "%" becomes %25, and a leading "_" in a directory becomes %5F,
    // so a directory like "_2" cannot collide with a generated "_2". The two profiles without a
    // directory, at indexes 2 and 3, become "_2" and "_3". The account id "a.b" is written
    // "a%2Eb", so its "c" item differs from account a's "b.c".
    model.browserList = {rpc::JSONDict{{"id", "chromium"}, {"isChromium", true}}};
    model.profiles = {{"chromium",
                       {{{"directory", "b.c"}}, {{"directory", "c"}}, {{"name", "Loose"}}, {{"name", "Also loose"}},
                        {{"directory", "_none"}}, {{"directory", "_2"}}, {{"directory", "%2E"}}, {{"directory", "."}}}}};
    model.links = "chromium";
    accounts(R"([{"id":"a","name":"A","color":"#112233"},{"id":"a.b","name":"AB","color":"#445566"}])");
    std::vector<std::string> ids;
    for (const auto* item : findAll(tree(), {.kind = kind::toggle}))
        ids.push_back(item->id);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 9),
              (std::vector<std::string>{"profile.a._none", "profile.a.b%2Ec", "profile.a.c", "profile.a._2",
                                        "profile.a._3", "profile.a.%5Fnone", "profile.a.%5F2", "profile.a.%252E",
                                        "profile.a.%2E"}));
    // Account a has nine items, "None" plus eight profiles, so the second account's items start at
    // index 9 and its "c" item sits at 11.
    EXPECT_EQ(ids[11], "profile.a%2Eb.c") << "not the first account's b.c";
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "every id once";
    ASSERT_TRUE(toggle(tree(), {.id = "profile.a.b%2Ec"}));
    ASSERT_TRUE(toggle(tree(), {.id = "profile.a%2Eb.c"}));
    EXPECT_EQ(sent(), (std::vector<AnyCodable>{
                          event("account.update", R"({"accountId":"a","browserProfile":"b.c","color":"#112233","name":"A"})"),
                          event("account.update", R"({"accountId":"a.b","browserProfile":"c","color":"#445566","name":"AB"})"),
                      }));
}

TEST_F(AccountsTabTest, EmailsMatchUnderATurkishLocale)
{
    // Under a Turkish locale, locale-aware lowercasing turns "I" into a dotless i, and the e-mail
    // match must still succeed.
    platform::ScopedDateEnvironment turkish("tr_TR", "Europe/Istanbul");
    model.browserList = {rpc::JSONDict{{"id", "chromium"}, {"isChromium", true}}};
    model.profiles = {{"chromium", {{{"directory", "Profile 2"}, {"name", "Kit"}, {"email", "kit@example.com"}}}}};
    model.links = "chromium";
    accounts(R"([{"id":"a1","name":"Work","email":"KIT@EXAMPLE.COM"}])");
    EXPECT_EQ(tab.effectiveProfile("a1"), "Profile 2");
}

// The link setting stays "system", which matches no listed browser, so the default browser
// decides. Its isChromium flag sets profile support, and when it has no name "This browser" is
// shown.
TEST_F(AccountsTabTest, TheSystemDefaultDecidesWhenItIsNotListed)
{
    model.defaultBrowserValue = {{"id", "edge"}, {"name", "Edge"}, {"isChromium", true}};
    EXPECT_TRUE(tab.supportsProfiles());
    EXPECT_EQ(tab.linkedBrowserName(), "Edge");
    model.defaultBrowserValue = {{"id", "safe"}};
    EXPECT_FALSE(tab.supportsProfiles());
    EXPECT_EQ(tab.linkedBrowserName(), "This browser");
}

} // namespace
} // namespace calvora
