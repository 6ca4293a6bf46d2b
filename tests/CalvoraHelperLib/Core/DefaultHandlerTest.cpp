/*
 * Tests DefaultHandler, which reports and claims the default applications for two targets:
 * calendar files through the text/calendar content type, and calendar feeds through the webcal and
 * ical URL schemes together. A RecordingWorkspace supplies registered applications, display names
 * and known types, records every claim request, and can fail or hold back its answers. The harness
 * supplies the loop and the log. Claims answered by the workspace complete on the main loop, and
 * Calvora is recognized by matching the workspace's application path against the identity's bundle
 * path, with links followed.
 */
#include "CalvoraHelperLib/Core/DefaultHandler.h"
#include "Platform/RecordingWorkspace.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>
#include <thread>

namespace calvora {
namespace {

using Target = DefaultHandler::Target;
using Handler = DefaultHandler::Handler;
using platform::RecordingWorkspace;
using rpc::AnyCodable;

// kCalvora is the identity's bundle path; the other two are foreign entries with their own display
// names.
constexpr const char* kCalvora = "/home/u/.local/share/applications/calvora.desktop";
constexpr const char* kOther = "/usr/share/applications/organizer.desktop";
constexpr const char* kThird = "/usr/share/applications/feeds.desktop";

class DefaultHandlerTest : public ::testing::Test {
protected:
    DefaultHandlerTest()
    {
        identity.bundlePath = kCalvora;
        workspace.addKnownContentType("text/calendar");
        workspace.setDisplayName(kCalvora, "Calvora");
        workspace.setDisplayName(kOther, "Organizer");
        workspace.setDisplayName(kThird, "Feeds");
    }

    // Claims and runs the loop; answers what the completion got (and how often).
    std::vector<std::optional<std::string>> claim(Target target)
    {
        // completions is a fixture member that this helper never resets, so a second claim also
        // returns earlier completions; tests that loop clear it first.
        handler.claim(target, [this](std::optional<std::string> error) {
            EXPECT_TRUE(harness.loop.isMainThread());
            completions.push_back(error);
        });
        harness.loop.runUntilIdle();
        return completions;
    }

    testing::TransportHarness harness; // loop and log records
    RecordingWorkspace workspace;
    platform::ProgramIdentity identity;
    DefaultHandler handler{workspace, harness.loop, identity};
    std::vector<std::optional<std::string>> completions;
};

TEST_F(DefaultHandlerTest, TargetsByExactRawValue)
{
    EXPECT_EQ(DefaultHandler::target("ics"), Target::ics);
    EXPECT_EQ(DefaultHandler::target("webcal"), Target::webcal);
    // Only the exact lower-case raw values map to a target; changed case, other scheme names,
    // empty text and surrounding spaces give nullopt.
    for (const char* other : {"ICS", "Webcal", "ical", "", " ics", "ics "})
        EXPECT_EQ(DefaultHandler::target(other), std::nullopt) << other;
}

TEST_F(DefaultHandlerTest, OutsideAnApplicationBundleNothingCanBeClaimed)
{
    // Neither the missing path nor these two paths counts as an application bundle. The report
    // cannot claim and marks no entry as Calvora, even though the workspace names kCalvora
    // everywhere, and claim fails with the bundle message without asking the workspace.
    for (std::optional<std::string> bundle : {std::optional<std::string>(), std::optional<std::string>("/opt/Calvora.app"),
                                              std::optional<std::string>("/usr/bin/CalvoraHelper")}) {
        identity.bundlePath = bundle;
        workspace.setApplications("text/calendar", {kCalvora});
        workspace.setSchemeApplication("webcal", kCalvora);
        workspace.setSchemeApplication("ical", kCalvora);
        auto report = handler.report();
        EXPECT_EQ(report.at("canClaim"), AnyCodable(false));
        for (const auto& entry : *report.at("handlers").listValue())
            EXPECT_EQ(entry.dictValue()->at("isCalvora"), AnyCodable(false));
        completions.clear();
        EXPECT_EQ(claim(Target::webcal), (std::vector<std::optional<std::string>>{
                                             "Calvora is not running from an app bundle"}));
    }
    EXPECT_TRUE(workspace.requests().empty());
}

TEST_F(DefaultHandlerTest, ReportListsCalendarFilesThenFeeds)
{
    workspace.setApplications("text/calendar", {kCalvora, kOther});
    workspace.setSchemeApplication("webcal", kOther);
    // Targets appear in a fixed order, ics then webcal; handler is the display name, and isCalvora
    // comes from comparing the entry with the bundle path.
    EXPECT_EQ(AnyCodable(handler.report()), testing::json(R"j({"canClaim": true, "handlers": [
        {"target": "ics", "label": "Calendar files (.ics)", "handler": "Calvora", "isCalvora": true},
        {"target": "webcal", "label": "Calendar feeds (webcal://, ical://)", "handler": "Organizer", "isCalvora": false}]})j"));
}

TEST_F(DefaultHandlerTest, CalendarFileHandlerIsTheFirstApplicationOfAKnownType)
{
    // The workspace starts with no application for text/calendar, so there is no handler.
    EXPECT_EQ(handler.current(Target::ics), std::nullopt) << "no application registered";
    workspace.setApplications("text/calendar", {kOther, kCalvora});
    EXPECT_EQ(handler.current(Target::ics), (Handler{"Organizer", false}));

    RecordingWorkspace unknownType;
    unknownType.setApplications("text/calendar", {kCalvora});
    DefaultHandler withoutType(unknownType, harness.loop, identity);
    // unknownType never had addKnownContentType called, so even a registered application is not
    // reported.
    EXPECT_EQ(withoutType.current(Target::ics), std::nullopt) << "a type the system does not know has no handler";
}

TEST_F(DefaultHandlerTest, FeedHandlerCombinesBothSchemes)
{
    struct Case {
        const char* webcal;
        const char* ical;
        std::optional<Handler> expected;
    };
    // Calvora counts only when both schemes name it. With Calvora on one scheme and Organizer on
    // the other, in either order, the result is Organizer. With two foreign apps it is webcal's
    // Organizer. Calvora on one scheme with the other unset gives an empty name, while a foreign
    // app alone on ical is named, as Feeds.
    const Case cases[] = {
        {nullptr, nullptr, std::nullopt},
        {kCalvora, kCalvora, Handler{"Calvora", true}},
        {kCalvora, kOther, Handler{"Organizer", false}},
        {kOther, kCalvora, Handler{"Organizer", false}},
        {kCalvora, nullptr, Handler{"", false}},
        {nullptr, kCalvora, Handler{"", false}},
        {kOther, kThird, Handler{"Organizer", false}},
        {nullptr, kThird, Handler{"Feeds", false}},
    };
    for (const auto& c : cases) {
        workspace.setSchemeApplication("webcal", c.webcal ? std::optional<std::string>(c.webcal) : std::nullopt);
        workspace.setSchemeApplication("ical", c.ical ? std::optional<std::string>(c.ical) : std::nullopt);
        EXPECT_EQ(handler.current(Target::webcal), c.expected)
            << (c.webcal ? c.webcal : "-") << " / " << (c.ical ? c.ical : "-");
    }
}

// The desktop may know Calvora's entry only through a link: the handler the
// workspace names is then that link, and it is Calvora all the same. Another
// file with the same contents is not.
TEST_F(DefaultHandlerTest, AHandlerThatIsALinkToCalvorasEntryIsCalvora)
{
    testing::ScratchDirectory root;
    auto entry = root.write("opt/calvora/calvora.desktop", "[Desktop Entry]\n");
    auto copy = root.write("applications/copy.desktop", "[Desktop Entry]\n");
    std::filesystem::create_symlink(entry, root / "applications/calvora.desktop");
    // The directory link is a second route to the same file. The copy has the same contents but is
    // a different file, and the missing path cannot be resolved, so both give false.
    std::filesystem::create_directory_symlink(entry.parent_path(), root / "applications/pkg");
    identity.bundlePath = entry.string();
    const std::pair<std::filesystem::path, bool> cases[] = {
        {root / "applications/calvora.desktop", true},
        {root / "applications/pkg/calvora.desktop", true},
        {copy, false},
        {root / "applications/missing.desktop", false},
    };
    for (const auto& [application, isCalvora] : cases) {
        workspace.setApplications("text/calendar", {application.string()});
        workspace.setDisplayName(application.string(), "Calvora");
        EXPECT_EQ(handler.current(Target::ics), (Handler{"Calvora", isCalvora})) << application;
    }
}

TEST_F(DefaultHandlerTest, ClaimingCalendarFilesAsksForTheTypeAndCompletesOnTheMainLoop)
{
    bool called = false;
    // The workspace answers at once here, yet the completion is queued for the loop and is not
    // called inside claim.
    handler.claim(Target::ics, [&](std::optional<std::string> error) {
        called = true;
        EXPECT_EQ(error, std::nullopt);
    });
    EXPECT_FALSE(called) << "the completion waits for the main loop";
    harness.loop.runUntilIdle();
    EXPECT_TRUE(called);
    EXPECT_EQ(workspace.requests(), (std::vector<RecordingWorkspace::Request>{
                                        {RecordingWorkspace::Request::Kind::ContentType, kCalvora, "text/calendar"}}));
    // The log names the bundle by the last component of its path.
    EXPECT_EQ(harness.logMessages("Defaults"), std::vector<std::string>{"Claiming ics for calvora.desktop"});
    EXPECT_EQ(handler.current(Target::ics), (Handler{"Calvora", true})) << "the workspace now answers Calvora";
}

TEST_F(DefaultHandlerTest, RefusedCalendarFileClaimWarnsAndPassesTheDescription)
{
    workspace.failRequestsFor("text/calendar", "Permission denied");
    // The workspace's failure text goes to the completion and is also logged after the claim line.
    EXPECT_EQ(claim(Target::ics), (std::vector<std::optional<std::string>>{"Permission denied"}));
    EXPECT_EQ(harness.logMessages("Defaults"),
              (std::vector<std::string>{"Claiming ics for calvora.desktop", "Claim failed: Permission denied"}));
}

TEST_F(DefaultHandlerTest, UnknownCalendarTypeFailsAtOnceWithoutClaiming)
{
    RecordingWorkspace unknownType;
    DefaultHandler withoutType(unknownType, harness.loop, identity);
    std::optional<std::string> received;
    // With an unknown content type, claim completes synchronously with an error and neither asks
    // the workspace nor logs.
    withoutType.claim(Target::ics, [&](std::optional<std::string> error) { received = error; });
    EXPECT_EQ(received, "The system does not recognize that type") << "called before claim returns";
    EXPECT_TRUE(unknownType.requests().empty());
    EXPECT_TRUE(harness.logMessages("Defaults").empty());
}

TEST_F(DefaultHandlerTest, ClaimingFeedsAsksForBothSchemes)
{
    EXPECT_EQ(claim(Target::webcal), (std::vector<std::optional<std::string>>{std::nullopt}));
    using Kind = RecordingWorkspace::Request::Kind;
    // Feeds are claimed with two requests, webcal then ical, both for the bundle path.
    EXPECT_EQ(workspace.requests(), (std::vector<RecordingWorkspace::Request>{{Kind::URLScheme, kCalvora, "webcal"},
                                                                              {Kind::URLScheme, kCalvora, "ical"}}));
    EXPECT_EQ(harness.logMessages("Defaults"),
              std::vector<std::string>{"Claiming schemes webcal, ical for calvora.desktop"});
    EXPECT_EQ(handler.current(Target::webcal), (Handler{"Calvora", true}));
}

TEST_F(DefaultHandlerTest, BothSchemesRefusedKeepsOnlyTheFirstAnswerToArrive)
{
    workspace.failRequestsFor("webcal", "webcal refused");
    workspace.failRequestsFor("ical", "ical refused");
    // Held answers let the test choose their order; answer(1) releases the ical request before the
    // webcal one.
    workspace.answerWhenTold();
    claim(Target::webcal);
    ASSERT_EQ(workspace.pendingAnswers(), 2u);
    workspace.answer(1); // ical answers first
    workspace.answer(0);
    harness.loop.runUntilIdle();
    // Only the first failure to arrive reaches the completion and the log; the later webcal
    // refusal is dropped, and the completion runs once.
    EXPECT_EQ(completions, (std::vector<std::optional<std::string>>{"ical refused"}));
    EXPECT_EQ(harness.logMessages("Defaults"),
              (std::vector<std::string>{"Claiming schemes webcal, ical for calvora.desktop",
                                        "Claim for ical failed: ical refused"}));
}

TEST_F(DefaultHandlerTest, PartialSuccessReportsTheFailureAndKeepsTheOtherScheme)
{
    workspace.failRequestsFor("ical", "ical refused");
    EXPECT_EQ(claim(Target::webcal), (std::vector<std::optional<std::string>>{"ical refused"}));
    // webcal now names Calvora while ical does not, so the feed handler falls into the one-sided
    // case: an empty name, not Calvora.
    EXPECT_EQ(workspace.applicationToOpenURL("webcal:"), kCalvora);
    EXPECT_EQ(handler.current(Target::webcal), (Handler{"", false}));
}

TEST_F(DefaultHandlerTest, AnswersFromOtherThreadsCompleteOnceOnTheMainThread)
{
    workspace.answerWhenTold();
    claim(Target::webcal);
    // Answers come from two threads, and neither may run the completion; the loop runs it exactly
    // once after both have arrived.
    std::thread first([this] { workspace.answerNext(); });
    std::thread second([this] { workspace.answerNext(); });
    first.join();
    second.join();
    EXPECT_TRUE(completions.empty()) << "nothing runs until the main loop does";
    harness.loop.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(DefaultHandlerTest, SlowAnswersArriveAfterTheirDelay)
{
    // Answers are scheduled 2.0 seconds ahead on the loop's clock, so 1.9 seconds is not enough
    // and 2.1 in total is.
    workspace.answerAfter(harness.loop, 2.0);
    claim(Target::ics);
    EXPECT_TRUE(completions.empty());
    harness.loop.advance(1.9);
    EXPECT_TRUE(completions.empty());
    harness.loop.advance(0.2);
    EXPECT_EQ(completions, (std::vector<std::optional<std::string>>{std::nullopt}));
}

} // namespace
} // namespace calvora
