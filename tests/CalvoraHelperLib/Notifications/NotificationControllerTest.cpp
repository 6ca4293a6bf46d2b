/*
 * Tests NotificationController against a test notification center and a transport harness. The
 * tests cover building content from dispatch parameters, the action categories, Focus silencing,
 * withdraw and clear, reporting authorization to the host, and forwarding the user's responses as
 * alert.action events. The fixture gives the controller the center, a program identity and the
 * harness loop, plus a scripted Focus. settle must wait for the center's callbacks before running
 * the loop, because those callbacks post work to the loop. The last group goes through
 * installHelperMethods and a MethodDispatcher, the way the host's requests arrive.
 */
#include "CalvoraHelperLib/Notifications/NotificationController.h"

#include "CalvoraHelperLib/Core/HelperMethods.h"
#include "Platform/DateEnvironment.h"
#include "Platform/Localization.h"
#include "tests/support/TransportHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace calvora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::TestUserNotificationCenter;
using testing::json;
using testing::TransportHarness;

// This dereferences the parsed dictionary, so the text must be a JSON object. Every caller in
// these tests passes one.
rpc::JSONDict dict(const std::string& text) { return *json(text).dictValue(); }

// A Focus that silences the listed (calendar, account) pairs and records what it was asked.
class ScriptedFocus final : public FocusSilencing {
public:
    // Each query is recorded before answering, so tests can see which pairs were asked about. An
    // empty account id is just another key.
    bool isSilenced(std::string_view calendarId, std::string_view accountId) const override
    {
        queries.emplace_back(calendarId, accountId);
        return silenced.count({std::string(calendarId), std::string(accountId)}) != 0;
    }
    // The filter counts as active whenever at least one pair is silenced.
    bool isFilterActive() const override { return !silenced.empty(); }

    std::set<std::pair<std::string, std::string>> silenced;
    // This is mutable because isSilenced is const but still logs each query.
    mutable std::vector<std::pair<std::string, std::string>> queries;
};

class NotificationControllerTest : public ::testing::Test {
protected:
    // A bundle identifier is needed for dispatch to post anything. One test resets it to check the
    // warning path.
    NotificationControllerTest() { identity.bundleIdentifier = "com.duzozozizu.calvora"; }

    void settle()
    {
        // The center's callbacks run first, since they hand their results to the loop that
        // runUntilIdle then drains.
        center->waitForCallbacks();
        harness.loop.runUntilIdle();
    }
    void dispatch(const std::string& params)
    {
        controller->dispatch(harness.transport, dict(params));
        settle();
    }
    std::vector<std::string> postedKeys() const
    {
        // Replacing a notification with the same key still adds a request, so a key can appear
        // here more than once.
        std::vector<std::string> keys;
        for (const auto& request : center->addedRequests())
            keys.push_back(request.identifier);
        return keys;
    }
    // Events other than the permission answer that set-up brings.
    std::vector<rpc::AnyCodable> actions() const
    {
        std::vector<rpc::AnyCodable> events;
        // Only the authorization report is filtered out, so any other event the controller sends
        // shows up here.
        for (const auto& line : harness.output())
            if (*line.dictValue()->at("method").stringValue() != "notify.authorization")
                events.push_back(line);
        return events;
    }

    TransportHarness harness;
    platform::ProgramIdentity identity;
    ScriptedFocus focus;
    // The center is shared with the controller, so tests can inspect what it received.
    std::shared_ptr<TestUserNotificationCenter> center = std::make_shared<TestUserNotificationCenter>();
    // The members above are declared first, so the identity, loop and Focus all exist before the
    // controller is built from them.
    std::shared_ptr<NotificationController> controller = std::make_shared<NotificationController>(
        NotificationControllerBase::Collaborators{center, &identity, &harness.loop}, focus);
};

TEST_F(NotificationControllerTest, CategoriesAndActions)
{
    using platform::NotificationAction;
    using platform::NotificationCategory;
    NotificationAction join{"calvora.join", "Join Call"}, snooze{"calvora.snooze", "Snooze 5m"},
        yes{"calvora.rsvp.yes", "Yes"}, maybe{"calvora.rsvp.maybe", "Maybe"}, no{"calvora.rsvp.no", "No"};
    // The order is invite, call, meeting, notice. Only the call category offers Join, and notice
    // has no actions.
    EXPECT_THAT(controller->categories(),
                ElementsAre(NotificationCategory{"calvora.invite", {yes, maybe, no}, {}},
                            NotificationCategory{"calvora.meeting.call", {join, snooze}, {}},
                            NotificationCategory{"calvora.meeting", {snooze}, {}},
                            NotificationCategory{"calvora.notice", {}, {}}));
    // prepare registers the same categories on the center.
    controller->prepare(harness.transport);
    settle();
    EXPECT_EQ(center->notificationCategories().size(), 4u);
    EXPECT_EQ(controller->registeredCategories(), center->notificationCategories());

    // categories() looks up titles each time it is called, so a table installed now changes the
    // next call's result.
    platform::ScopedDateEnvironment german("de_DE", "Europe/Berlin");
    platform::localization::setTable("de", {{"Join Call", "Beitreten"}});
    EXPECT_EQ(controller->categories()[1].actions[0].title, "Beitreten") << "titles are localizable";
    // The tables are removed so later tests see the untranslated titles.
    platform::localization::removeAllTables();
}

TEST_F(NotificationControllerTest, ContentFromDispatchParams)
{
    struct Case {
        std::string what, params, category, subtitle, body, thread, conferenceUrl;
    };
    // The rules shown by these cases are as follows. "kind" matches exactly and wins over a
    // conference link. A string conferenceUrl, even an empty one, makes a call. Anything else
    // falls back to meeting. The thread is "calvora.account." followed by the account id, or just
    // the prefix when the id is missing or not a string.
    const std::vector<Case> cases{
        {"kind wins over a call", R"({"key":"k","title":"T","kind":"invite","conferenceUrl":"https://c"})",
         "calvora.invite", "", "", "calvora.account.", "https://c"},
        {"kind compared exactly", R"({"key":"k","title":"T","kind":"Invite"})", "calvora.meeting", "", "",
         "calvora.account.", ""},
        {"notice", R"({"key":"k","title":"T","kind":"notice","conferenceUrl":"x"})", "calvora.notice", "", "",
         "calvora.account.", "x"},
        {"empty conference link still a call", R"({"key":"k","title":"T","conferenceUrl":""})",
         "calvora.meeting.call", "", "", "calvora.account.", ""},
        {"conference link of another kind", R"({"key":"k","title":"T","conferenceUrl":7})", "calvora.meeting", "",
         "", "calvora.account.", ""},
        {"texts and account", R"({"key":"k","title":"T","subtitle":"S","body":"B","accountId":"a@x"})",
         "calvora.meeting", "S", "B", "calvora.account.a@x", ""},
        {"empty and mistyped texts", R"({"key":"k","title":"T","subtitle":"","body":false,"accountId":3})",
         "calvora.meeting", "", "", "calvora.account.", ""},
    };
    for (const Case& c : cases) {
        auto content = NotificationController::makeContent(dict(c.params));
        ASSERT_TRUE(content) << c.what;
        EXPECT_EQ(content->title, "T");
        EXPECT_EQ(content->categoryIdentifier, c.category) << c.what;
        EXPECT_EQ(content->subtitle, c.subtitle) << c.what;
        EXPECT_EQ(content->body, c.body) << c.what;
        EXPECT_EQ(content->threadIdentifier, c.thread) << c.what;
        EXPECT_EQ(content->sound, platform::NotificationSound::defaultSound);
        EXPECT_EQ(content->userInfo.at("conferenceUrl"), c.conferenceUrl) << c.what;
        // For each of these cases userInfo has exactly five keys, and missing values are empty
        // strings.
        EXPECT_EQ(content->userInfo.size(), 5u);
    }
    auto full = NotificationController::makeContent(
        dict(R"({"key":"k1","title":"T","accountId":"a","eventId":"e","deepLink":"calvora://x","extra":1})"));
    EXPECT_EQ(full->userInfo, (platform::NotificationUserInfo{{"key", "k1"},
                                                              {"accountId", "a"},
                                                              {"eventId", "e"},
                                                              {"deepLink", "calvora://x"},
                                                              {"conferenceUrl", ""}}));
}

TEST_F(NotificationControllerTest, DispatchWithoutKeyOrTitlePostsNothingQuietly)
{
    // Both key and title must be strings. A missing value, null, number, array or object posts
    // nothing and sends nothing to the host.
    for (const char* params : {R"({})", R"({"title":"T"})", R"({"key":"k"})", R"({"key":5,"title":"T"})",
                               R"({"key":"k","title":null})", R"({"key":["k"],"title":{"a":1}})"})
        dispatch(params);
    EXPECT_THAT(center->addedRequests(), IsEmpty());
    EXPECT_THAT(harness.logMessages("Focus"), IsEmpty());
    EXPECT_THAT(actions(), IsEmpty());
    // All six dispatches run set-up first, but authorization is asked only once.
    EXPECT_EQ(center->authorizationRequests().size(), 1u) << "every dispatch ensures set-up first";
}

TEST_F(NotificationControllerTest, DispatchPostsAndSameKeyReplaces)
{
    dispatch(R"({"key":"m1","title":"Standup","accountId":"a"})");
    dispatch(R"({"key":"m1","title":"Standup, moved","accountId":"a"})");
    // Both posts use the key as the request identifier, so the center keeps one delivered
    // notification.
    EXPECT_THAT(postedKeys(), ElementsAre("m1", "m1"));
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_EQ(center->deliveredNotifications()[0].request.content.title, "Standup, moved");
}

TEST_F(NotificationControllerTest, WithoutBundleIdentityDispatchOnlyWarns)
{
    // With no bundle identifier, dispatch logs one warning under "Notifications" and posts
    // nothing.
    identity.bundleIdentifier.reset();
    dispatch(R"({"key":"m1","title":"T"})");
    EXPECT_THAT(center->addedRequests(), IsEmpty());
    EXPECT_THAT(harness.logMessages("Notifications"),
                ElementsAre("No bundle identity \u2014 skipping banner (running outside Calvora.app)"));
}

TEST_F(NotificationControllerTest, FocusSilencing)
{
    // The ("c1", "") pair lets the case without an account be silenced through the empty account
    // id.
    focus.silenced = {{"c1", "a"}, {"c2", "a"}, {"c1", ""}};
    struct Case {
        std::string what, calendarIds, account;
        bool posted;
    };
    // A banner is suppressed only when calendarIds is a non-empty array of strings and every entry
    // is silenced for the account. An empty list, a non-string entry, or a value that is not an
    // array all post the banner.
    const std::vector<Case> cases{
        {"every calendar silenced", R"(["c1","c2"])", R"("a")", false},
        {"one calendar still on", R"(["c1","c3"])", R"("a")", true},
        {"no calendars named", R"([])", R"("a")", true},
        {"calendar list with a number", R"(["c1",2])", R"("a")", true},
        {"calendar list of another kind", R"("c1")", R"("a")", true},
        {"same calendar, other account", R"(["c1"])", R"("b")", true},
        {"missing account asks with the empty id", R"(["c1"])", "null", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh key per case lets the log line below be tied to this case.
        std::string key = "k" + std::to_string(n++);
        size_t before = center->addedRequests().size();
        dispatch(R"({"key":")" + key + R"(","title":"T","calendarIds":)" + c.calendarIds + R"(,"accountId":)"
                 + c.account + "}");
        EXPECT_EQ(center->addedRequests().size() - before, c.posted ? 1u : 0u) << c.what;
        std::string suppressed = "Banner suppressed for " + key + "; its calendar is silenced by a Focus";
        auto focusLog = harness.logMessages("Focus");
        // The last Focus log line is the suppression message exactly when this case posted
        // nothing.
        EXPECT_EQ(!focusLog.empty() && focusLog.back() == suppressed, !c.posted) << c.what;
    }
    EXPECT_THAT(actions(), IsEmpty()) << "a suppressed banner tells the host nothing";
}

TEST_F(NotificationControllerTest, NothingIsSilencedWithoutAFocusFilter)
{
    // Built without a Focus argument, the controller posts even for calendars the scripted Focus
    // would silence.
    auto plain = std::make_shared<NotificationController>(
        NotificationControllerBase::Collaborators{center, &identity, &harness.loop});
    plain->dispatch(harness.transport, dict(R"({"key":"k","title":"T","calendarIds":["c1"]})"));
    settle();
    EXPECT_THAT(postedKeys(), ElementsAre("k"));
}

TEST_F(NotificationControllerTest, WithdrawByKeysRemovesDeliveredAndPending)
{
    dispatch(R"({"key":"delivered","title":"T"})");
    dispatch(R"({"key":"kept","title":"T"})");
    // From here on the center holds new requests as pending, so "pending" never becomes delivered.
    center->keepRequestsPending(true);
    dispatch(R"({"key":"pending","title":"T"})");
    // An unknown key is ignored, and the delivered and pending requests are both removed by key.
    controller->withdraw({"delivered", "pending", "unknown"});
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_EQ(center->deliveredNotifications()[0].request.identifier, "kept");
    EXPECT_THAT(center->pendingNotificationRequests(), IsEmpty());
}

TEST_F(NotificationControllerTest, ClearAllRemovesEverythingAndTheCategories)
{
    dispatch(R"({"key":"a","title":"T","kind":"invite"})");
    controller->clearAll();
    EXPECT_THAT(center->deliveredNotifications(), IsEmpty());
    EXPECT_THAT(center->notificationCategories(), IsEmpty());
    // After clearAll, dispatching still posts with the invite category id but does not register
    // the categories again.
    dispatch(R"({"key":"b","title":"T","kind":"invite"})");
    EXPECT_EQ(center->deliveredNotifications().at(0).request.content.categoryIdentifier, "calvora.invite");
    EXPECT_THAT(center->notificationCategories(), IsEmpty());
}

TEST_F(NotificationControllerTest, AuthorizationIsReportedToTheHost)
{
    // prepare reports the answer as an event, with an empty error string when access is granted.
    controller->prepare(harness.transport);
    settle();
    EXPECT_THAT(harness.output(),
                ElementsAre(json(R"({"method":"notify.authorization","params":{"granted":true,"error":""}})")));

    TransportHarness other;
    auto refusing = std::make_shared<TestUserNotificationCenter>();
    // This center refuses with a message, which is passed through to the host unchanged.
    refusing->answerAuthorization(false, "Notifications are not allowed");
    auto refused = std::make_shared<NotificationController>(
        NotificationControllerBase::Collaborators{refusing, &identity, &other.loop});
    // Dispatch alone triggers set-up on a fresh controller, so the refusal is reported without
    // calling prepare.
    refused->dispatch(other.transport, dict(R"({"key":"k","title":"T"})"));
    refusing->waitForCallbacks();
    other.loop.runUntilIdle();
    EXPECT_THAT(other.output(), ElementsAre(json(R"({"method":"notify.authorization",
        "params":{"granted":false,"error":"Notifications are not allowed"}})")));
}

TEST_F(NotificationControllerTest, UserResponsesFromAnotherThreadReachTheHostAsAlertAction)
{
    // The meeting carries every userInfo field, while the invite carries none, so its response
    // params are empty strings.
    dispatch(R"({"key":"m1","title":"Standup","kind":"meeting","accountId":"a","eventId":"e1",
                 "deepLink":"calvora://event/e1","conferenceUrl":"https://meet/x"})");
    dispatch(R"({"key":"i1","title":"Invite","kind":"invite"})");
    struct Case {
        std::string key, actionIdentifier, action;
    };
    // Join and snooze map to plain words, the default action to "open", and each RSVP answer to
    // "rsvp:" plus the answer.
    const std::vector<Case> cases{
        {"m1", "calvora.join", "join"},         {"m1", "calvora.snooze", "snooze"},
        {"m1", platform::kNotificationDefaultActionIdentifier, "open"},
        {"i1", "calvora.rsvp.yes", "rsvp:yes"}, {"i1", "calvora.rsvp.maybe", "rsvp:maybe"},
        {"i1", "calvora.rsvp.no", "rsvp:no"},
    };
    for (const Case& c : cases) {
        harness.lines.clear();
        // The response is handed to the controller and reaches the host only after settle runs the
        // loop.
        ASSERT_TRUE(center->respond(c.key, c.actionIdentifier));
        settle();
        auto expected = c.key == "m1"
            ? json(R"({"key":"m1","accountId":"a","eventId":"e1","deepLink":"calvora://event/e1",
                       "conferenceUrl":"https://meet/x"})")
            : json(R"({"key":"i1","accountId":"","eventId":"","deepLink":"","conferenceUrl":""})");
        auto params = *expected.dictValue();
        // The action word is added to the notification's stored userInfo to form the event's
        // params.
        params["action"] = c.action;
        EXPECT_THAT(harness.output(), ElementsAre(rpc::AnyCodable(rpc::JSONDict{
                                          {"method", "alert.action"}, {"params", params}})))
            << c.actionIdentifier;
    }
    // Snoozing only tells the host. The two requests are still just the original dispatches.
    EXPECT_EQ(center->addedRequests().size(), 2u) << "snoozing schedules nothing in the helper";

    harness.lines.clear();
    // The dismiss action has no mapping, so nothing is sent and the drop is logged with the key.
    ASSERT_TRUE(center->respond("m1", platform::kNotificationDismissActionIdentifier));
    settle();
    EXPECT_TRUE(harness.lines.empty());
    EXPECT_EQ(harness.logMessages("Notifications").back(),
              std::string("No event for action=") + platform::kNotificationDismissActionIdentifier
                  + " id=m1; response dropped");
}

// The four methods through the dispatcher, as the host sends them.
class NotificationMethodsTest : public NotificationControllerTest {
protected:
    NotificationMethodsTest()
    {
        // The service has to be set before installation, because installHelperMethods skips these
        // methods when it is absent.
        services.notifications = controller.get();
        installHelperMethods(dispatcher, services);
        // Every request the harness receives is routed through the dispatcher.
        harness.transport->onMessage([this](const rpc::RPCRequest& request) { dispatcher.dispatch(request); });
    }
    void send(const std::string& line)
    {
        harness.send(line);
        settle();
    }

    HelperServices services;
    // This is declared after harness, so the transport exists when the dispatcher is built.
    MethodDispatcher dispatcher{harness.transport};
};

TEST_F(NotificationMethodsTest, AnswersOkAndCallsTheController)
{
    send(R"({"id":1,"method":"notify.setup"})");
    send(R"({"id":2,"method":"alert.dispatch","params":{"key":"k1","title":"T"}})");
    // An array instead of an object is still answered "ok" but posts nothing, so only k1 and k2
    // are posted.
    send(R"({"id":3,"method":"alert.dispatch","params":["k1"]})");
    send(R"({"id":4,"method":"alert.withdraw","params":{"keys":"k1"}})");
    send(R"({"id":5,"method":"alert.withdraw"})");
    EXPECT_EQ(center->deliveredNotifications().size(), 1u) << "mistyped keys withdraw nothing";
    send(R"({"id":6,"method":"alert.withdraw","params":{"keys":["k1"]}})");
    EXPECT_THAT(center->deliveredNotifications(), IsEmpty());
    send(R"({"id":7,"method":"notify.clearAll"})");
    EXPECT_THAT(center->notificationCategories(), IsEmpty());
    // A request without an id is still carried out but gets no reply in the output below.
    send(R"({"method":"alert.dispatch","params":{"key":"k2","title":"T"}})");
    EXPECT_THAT(postedKeys(), ElementsAre("k1", "k2"));

    // The authorization event comes after the set-up reply, because it is sent only once the
    // center's callback reaches the loop.
    EXPECT_THAT(harness.output(),
                ElementsAre(json(R"({"id":1,"result":"ok"})"),
                            json(R"({"method":"notify.authorization","params":{"granted":true,"error":""}})"),
                            json(R"({"id":2,"result":"ok"})"), json(R"({"id":3,"result":"ok"})"),
                            json(R"({"id":4,"result":"ok"})"), json(R"({"id":5,"result":"ok"})"),
                            json(R"({"id":6,"result":"ok"})"), json(R"({"id":7,"result":"ok"})")));
}

TEST_F(NotificationMethodsTest, MethodsAreMissingWithoutTheService)
{
    HelperServices none;
    MethodDispatcher bare(harness.transport);
    // With an empty service set, none of the four notification methods are registered.
    installHelperMethods(bare, none);
    for (const char* method : {"notify.setup", "notify.clearAll", "alert.dispatch", "alert.withdraw"}) {
        EXPECT_TRUE(dispatcher.has(method)) << method;
        EXPECT_FALSE(bare.has(method)) << method;
    }
}

} // namespace
} // namespace calvora
