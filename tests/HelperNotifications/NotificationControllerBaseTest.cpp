/*
 * Tests NotificationControllerBase through a small Product subclass, a TestUserNotificationCenter
 * that records every call made to it, and a TransportHarness that supplies the main loop, the
 * transport output and the log. The fixture wires these together, and postOne prepares dispatch,
 * posts one notification in the product.main category and settles. settle() is needed because the
 * centre answers on its own threads: it waits for those callbacks, then drains the main loop,
 * where the base class delivers results to the hooks and the transport. The tests cover one-time
 * set-up and permission, the path without a bundle identity, turning responses into events,
 * refused adds and clearAll.
 */
#include "HelperNotifications/NotificationControllerBase.h"

#include "tests/support/TransportHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace calvora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::TestUserNotificationCenter;
using testing::json;
using testing::TransportHarness;

// A product that knows one category and reports one action.
class Product : public NotificationControllerBase {
public:
    using NotificationControllerBase::NotificationControllerBase;

    // One category gives set-up something to register; tests compare it with what the centre ends
    // up holding.
    std::vector<platform::NotificationCategory> categories() override
    {
        return {{"product.main", {{"product.ok", "OK"}}, {}}};
    }
    // Records each resolution together with whether it ran on the main loop, so tests can check
    // that the base class calls the hook there and not on the centre's thread.
    void authorizationResolved(bool granted, const std::optional<std::string>& error) override
    {
        resolutions.push_back({granted, error, loop->isMainThread()});
    }
    // Maps only product.ok to an event, copying the userInfo key (empty when absent); any other
    // action returns nullopt, which the base class logs as a dropped response.
    std::optional<Event> notificationEvent(const std::string& action,
                                           const platform::NotificationUserInfo& userInfo) override
    {
        hookOnMainThread = loop->isMainThread();
        if (action != "product.ok")
            return std::nullopt;
        auto key = userInfo.find("key");
        return Event{"product.ok", {{"key", key == userInfo.end() ? "" : key->second}}};
    }

    struct Resolution {
        bool granted;
        std::optional<std::string> error;
        bool onMainThread;
    };
    std::vector<Resolution> resolutions;
    bool hookOnMainThread = false;
    // The fixture assigns this after construction; both hooks dereference it, so it must be set
    // before any callback runs.
    platform::MainLoop* loop = nullptr;
};

class NotificationControllerBaseTest : public ::testing::Test {
protected:
    NotificationControllerBaseTest()
    {
        identity.bundleIdentifier = "com.example.product";
        product->loop = &harness.loop;
    }

    // Lets the centre's threads finish, then runs the main loop.
    void settle()
    {
        center->waitForCallbacks();
        harness.loop.runUntilIdle();
    }
    void postOne(const std::string& key, platform::NotificationUserInfo userInfo = {})
    {
        // An ASSERT inside a helper only returns from postOne, so the calling test carries on
        // after a failure here.
        ASSERT_TRUE(product->prepareForDispatch(harness.transport));
        // emplace keeps an existing entry, so a key already present in userInfo wins over the
        // argument.
        userInfo.emplace("key", key);
        platform::NotificationContent content;
        content.title = "T";
        content.categoryIdentifier = "product.main";
        content.userInfo = userInfo;
        product->post(key, content);
        settle();
    }

    TransportHarness harness;
    platform::ProgramIdentity identity;
    std::shared_ptr<TestUserNotificationCenter> center = std::make_shared<TestUserNotificationCenter>();
    // Declared after harness, identity and center because members are built in declaration order,
    // and the product is handed pointers to all three.
    std::shared_ptr<Product> product = std::make_shared<Product>(
        "Product", NotificationControllerBase::Collaborators{center, &identity, &harness.loop});
};

TEST_F(NotificationControllerBaseTest, SetUpRunsOnceAndAsksPermissionOnce)
{
    // Even with prepare called twice and then prepareForDispatch, the centre must see one delegate
    // change, one authorization request and one category change.
    product->prepare(harness.transport);
    product->prepare(harness.transport);
    ASSERT_TRUE(product->prepareForDispatch(harness.transport));
    settle();
    EXPECT_EQ(center->delegateChanges(), 1);
    EXPECT_THAT(center->authorizationRequests(),
                ElementsAre(platform::kAuthorizeAlert | platform::kAuthorizeSound | platform::kAuthorizeBadge));
    ASSERT_EQ(center->categoryChanges().size(), 1u);
    EXPECT_EQ(center->notificationCategories(), product->registeredCategories());
    EXPECT_EQ(product->registeredCategories().begin()->identifier, "product.main");
    ASSERT_EQ(product->resolutions.size(), 1u);
    EXPECT_TRUE(product->resolutions[0].granted);
    EXPECT_TRUE(product->resolutions[0].onMainThread);
}

TEST_F(NotificationControllerBaseTest, WithoutBundleIdentityNothingReachesTheCentre)
{
    // Without a bundle identifier, registration and banner dispatch each log one line; withdraw,
    // applyCategories and clearAll log nothing and reach the centre not at all.
    identity.bundleIdentifier.reset();
    product->prepare(harness.transport);
    EXPECT_FALSE(product->prepareForDispatch(harness.transport));
    product->withdraw({"a"});
    product->applyCategories({{"x", {}, {}}});
    product->clearAll();
    settle();
    EXPECT_THAT(harness.logMessages("Notifications"),
                ElementsAre("No bundle identity \u2014 not registering (running outside Product.app)",
                            "No bundle identity \u2014 skipping banner (running outside Product.app)"));
    EXPECT_EQ(center->delegateChanges(), 0);
    EXPECT_THAT(center->authorizationRequests(), IsEmpty());
    EXPECT_THAT(center->categoryChanges(), IsEmpty());
    EXPECT_THAT(center->removals(), IsEmpty());
    EXPECT_THAT(product->registeredCategories(), IsEmpty()) << "clearAll still empties the record";

    // The dispatch kept its transport: events still reach the host.
    product->sendEvent("product.ping", {});
    EXPECT_EQ(harness.output().back(), json(R"({"method":"product.ping","params":{}})"));
}

TEST_F(NotificationControllerBaseTest, RefusedOrFailedPermissionIsLoggedAndStillResolved)
{
    struct Case {
        bool granted;
        std::optional<std::string> error;
        std::string log;
    };
    // The expected log is a type label plus the message; the loop below prefixes "I " only for
    // Info records, and substr(2) drops the label, so only the message text is compared.
    for (const Case& c : {Case{false, std::nullopt, "W Permission denied"},
                          Case{false, "no service", "E Auth error: no service"},
                          Case{true, std::nullopt, ""}}) {
        // Each case gets its own harness, centre and product so that the answer set by
        // answerAuthorization is in place before prepare asks for permission.
        TransportHarness local;
        auto localCenter = std::make_shared<TestUserNotificationCenter>();
        localCenter->answerAuthorization(c.granted, c.error);
        auto localProduct = std::make_shared<Product>(
            "Product", NotificationControllerBase::Collaborators{localCenter, &identity, &local.loop});
        localProduct->loop = &local.loop;
        localProduct->prepare(local.transport);
        localCenter->waitForCallbacks();
        local.loop.runUntilIdle();
        std::vector<std::string> logged;
        for (const auto& record : local.log->records())
            logged.push_back(std::string(record.type == platform::LogType::Info ? "I " : "") + record.message);
        if (c.log.empty())
            EXPECT_THAT(logged, IsEmpty());
        else
            EXPECT_THAT(logged, ElementsAre(c.log.substr(2)));
        ASSERT_EQ(localProduct->resolutions.size(), 1u);
        EXPECT_EQ(localProduct->resolutions[0].granted, c.granted);
        EXPECT_EQ(localProduct->resolutions[0].error, c.error);
    }
}

TEST_F(NotificationControllerBaseTest, ResponseFromAnotherThreadBecomesAnEventOnTheMainLoop)
{
    postOne("k1", {{"messageId", "m-7"}});
    // Clearing the output after posting leaves only what the response itself produces.
    harness.lines.clear();
    ASSERT_TRUE(center->respond("k1", "product.ok"));
    center->waitForCallbacks();
    EXPECT_EQ(center->responseCompletions(), 1) << "the centre's handler is called before the event";
    // The centre's callbacks have finished but the main loop has not run yet, so the event has not
    // been written.
    EXPECT_TRUE(harness.lines.empty());
    harness.loop.runUntilIdle();
    EXPECT_TRUE(product->hookOnMainThread);
    EXPECT_THAT(harness.output(), ElementsAre(json(R"({"method":"product.ok","params":{"key":"k1"}})")));
    // The logged id takes the messageId entry from userInfo (m-7) in preference to the key (k1).
    EXPECT_EQ(harness.logMessages("Notifications").back(), "Response received: action=product.ok id=m-7");
}

TEST_F(NotificationControllerBaseTest, ResponseWithoutEventIsDropped)
{
    postOne("k2");
    harness.lines.clear();
    // The dismiss action is not product.ok, so notificationEvent returns nullopt and nothing goes
    // out on the transport.
    ASSERT_TRUE(center->respond("k2", platform::kNotificationDismissActionIdentifier));
    settle();
    EXPECT_TRUE(harness.lines.empty());
    std::string action = platform::kNotificationDismissActionIdentifier;
    EXPECT_THAT(harness.logMessages("Notifications"),
                ElementsAre("Response received: action=" + action + " id=k2",
                            "No event for action=" + action + " id=k2; response dropped"));
}

TEST_F(NotificationControllerBaseTest, ResponseIdIsEmptyWithoutMessageIdOrKey)
{
    ASSERT_TRUE(product->prepareForDispatch(harness.transport));
    // Posting directly with empty content leaves userInfo without a messageId or a key.
    product->post("bare", platform::NotificationContent{});
    settle();
    ASSERT_TRUE(center->respond("bare", "other"));
    settle();
    // With neither messageId nor key, the id after "id=" is empty.
    EXPECT_EQ(harness.logMessages("Notifications").front(), "Response received: action=other id=");
}

TEST_F(NotificationControllerBaseTest, WithoutTransportEventsAreDroppedSilently)
{
    // Before any prepare the controller has no transport, so sendEvent writes nothing and raises
    // no failure.
    product->sendEvent("product.ping", {});
    EXPECT_TRUE(harness.lines.empty());
    // prepare() without bundle identity does not store the transport.
    identity.bundleIdentifier.reset();
    product->prepare(harness.transport);
    product->sendEvent("product.ping", {});
    EXPECT_TRUE(harness.lines.empty());
}

TEST_F(NotificationControllerBaseTest, ForegroundPresentationIsBannerAndSound)
{
    postOne("k3");
    EXPECT_EQ(center->presentInForeground("k3"), platform::NotificationPresentationOptions{18});
}

TEST_F(NotificationControllerBaseTest, RefusedRequestIsLogged)
{
    // Each add is refused with this reason, so the post in postOne fails after set-up has already
    // succeeded.
    center->failAdds("quota exceeded");
    postOne("k4");
    EXPECT_EQ(harness.logMessages("Notifications").back(), "Failed to dispatch: quota exceeded");
    EXPECT_THAT(center->deliveredNotifications(), IsEmpty());
}

TEST_F(NotificationControllerBaseTest, ClearAllLeavesTheCentreWithoutCategories)
{
    postOne("k5");
    // k5 is delivered and k6 stays pending, so clearAll must empty both lists.
    center->keepRequestsPending(true);
    postOne("k6");
    product->clearAll();
    EXPECT_THAT(center->removals(), ElementsAre("removeAllDelivered", "removeAllPending"));
    EXPECT_THAT(center->deliveredNotifications(), IsEmpty());
    EXPECT_THAT(center->pendingNotificationRequests(), IsEmpty());
    EXPECT_THAT(center->notificationCategories(), IsEmpty());
    EXPECT_THAT(product->registeredCategories(), IsEmpty());

    // Set-up does not run again: later posts keep their category identifier.
    postOne("k7");
    EXPECT_EQ(center->addedRequests().back().content.categoryIdentifier, "product.main");
    EXPECT_THAT(center->notificationCategories(), IsEmpty());
    EXPECT_EQ(center->authorizationRequests().size(), 1u);
}

} // namespace
} // namespace calvora
