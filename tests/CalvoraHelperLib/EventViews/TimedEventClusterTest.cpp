/*
 * Checks TimedEventCluster::cluster and ClusterEventRowView. cluster() sorts timed events by
 * start, placing the longer one first on equal starts and keeping input order on full ties. It
 * then groups chains of overlapping events, comparing each start with the cluster's running latest
 * end. The row view lays a cluster out: two events side by side, the later one pushed down by
 * topOffset, while one or three events stack as agenda cards. shape() prints clusters as text and
 * also checks that each cluster's id is its first event's id.
 */
#include "CalvoraHelperLib/EventViews/ClusterEventRowView.h"
#include "CalvoraHelperLib/EventViews/TimedEventCluster.h"
#include "EventViewTesting.h"
#include "Platform/DateEnvironment.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using namespace calvora::testing;
namespace ui = platform::ui;

TrayEvent timed(std::string id, std::string_view start, std::string_view end)
{
    // The summary is "Event " plus the id, so cards can be found by their title text.
    TrayEvent event = makeEvent(id, "Event " + id);
    event.startTime = at(start);
    event.endTime = at(end);
    return event;
}

// Clusters as "a,b|c": ids in display order, clusters apart.
std::string shape(const std::vector<TimedEventCluster>& clusters)
{
    std::string out;
    for (const auto& cluster : clusters) {
        if (!out.empty())
            out += "|";
        for (size_t i = 0; i < cluster.events.size(); ++i)
            out += (i ? "," : "") + cluster.events[i].id;
        EXPECT_EQ(cluster.id, cluster.events.front().id);
    }
    return out;
}

TEST(TimedEventCluster, GroupsChainedOverlapsInDisplayOrder)
{
    struct Case {
        const char* name;
        std::vector<TrayEvent> events;
        std::string clusters;
    };
    // Starts are compared strictly with the running end. An event ending at 10:00 and one starting
    // at 10:00 stay apart, while a zero-length event at 09:00 joins an hour starting at 09:00.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"one", {timed("a", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z")}, "a"},
        {"touching is not overlapping",
         {timed("a", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z"),
          timed("b", "2026-01-05T10:00:00Z", "2026-01-05T11:00:00Z")},
         "a|b"},
        {"overlap is chained",
         {timed("c", "2026-01-05T10:00:00Z", "2026-01-05T11:00:00Z"),
          timed("a", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z"),
          timed("b", "2026-01-05T09:30:00Z", "2026-01-05T10:30:00Z")},
         "a,b,c"},
        {"equal starts put the longer first",
         {timed("short", "2026-01-05T09:00:00Z", "2026-01-05T09:30:00Z"),
          timed("long", "2026-01-05T09:00:00Z", "2026-01-05T11:00:00Z")},
         "long,short"},
        {"equal starts and ends keep their input order",
         {timed("x", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z"),
          timed("w", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z")},
         "x,w"},
        {"a zero-length event joins the one it starts with",
         {timed("zero", "2026-01-05T09:00:00Z", "2026-01-05T09:00:00Z"),
          timed("hour", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z")},
         "hour,zero"},
        {"the running end, not the last event's, decides",
         {timed("a", "2026-01-05T09:00:00Z", "2026-01-05T12:00:00Z"),
          timed("b", "2026-01-05T09:30:00Z", "2026-01-05T10:00:00Z"),
          timed("c", "2026-01-05T11:00:00Z", "2026-01-05T11:30:00Z"),
          timed("d", "2026-01-05T12:00:00Z", "2026-01-05T13:00:00Z")},
         "a,b,c|d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(TimedEventCluster::cluster(c.events)), c.clusters) << c.name;
}

TEST(TimedEventCluster, TimesAndOffsets)
{
    auto clusters = TimedEventCluster::cluster({timed("a", "2026-01-05T09:00:00Z", "2026-01-05T11:00:00Z"),
                                                timed("b", "2026-01-05T09:20:00Z", "2026-01-05T10:30:00Z"),
                                                timed("c", "2026-01-05T10:00:00Z", "2026-01-05T10:15:00Z")});
    ASSERT_EQ(clusters.size(), 1u);
    const auto& cluster = clusters[0];
    // The argument is the fallback for an empty cluster; a non-empty cluster ignores it.
    EXPECT_EQ(cluster.startTime(0), at("2026-01-05T09:00:00Z"));
    EXPECT_EQ(cluster.endTime(0), at("2026-01-05T11:00:00Z")) << "the latest end, not the last event's";
    EXPECT_TRUE(cluster.isConcurrent());
    struct Case {
        long index;
        double offset;
    };
    // b starts 20 minutes after the cluster and c starts 60 minutes after it, giving 15 and 36. An
    // index past the end, or negative, gives 0.
    for (auto [index, offset] : {Case{0, 0}, Case{1, 15}, Case{2, 36}, Case{3, 0}, Case{-1, 0}})
        EXPECT_EQ(cluster.topOffset(index), offset) << index;

    // An empty cluster returns the fallback for both times and is not concurrent.
    TimedEventCluster empty;
    EXPECT_EQ(empty.startTime(42), 42);
    EXPECT_EQ(empty.endTime(42), 42);
    EXPECT_FALSE(empty.isConcurrent());
}

TEST(TimedEventCluster, OffsetsCountRealMinutesAcrossADaylightSavingChange)
{
    platform::ScopedDateEnvironment pin("de_DE", "Europe/Berlin");
    // On 29 March 2026 clocks jump from 02:00 to 03:00 in Berlin: 01:40 and
    // 03:00 local are 20 minutes apart.
    auto clusters = TimedEventCluster::cluster({timed("a", "2026-03-29T01:40:00+01:00", "2026-03-29T03:30:00+02:00"),
                                                timed("b", "2026-03-29T03:00:00+02:00", "2026-03-29T04:00:00+02:00")});
    ASSERT_EQ(clusters.size(), 1u);
    // Across the clock change only 20 real minutes pass, the same gap as b in the test above, so
    // the offset is again 15 rather than the value for an 80-minute wall-clock difference.
    EXPECT_EQ(clusters[0].topOffset(1), 15);
}

struct ClusterRowTest : ::testing::Test {
    EventViewHarness harness;
    std::vector<std::string> rsvps;

    ClusterEventRowView row(std::vector<TrayEvent> events, bool withRsvp = true)
    {
        // Only the first cluster is shown, so the callers pass events that chain into one cluster.
        auto clusters = TimedEventCluster::cluster(events);
        EventMenuHandlers h = harness.handlers();
        ClusterEventRowView view{clusters.at(0),
                                 [this](const TrayEvent& e) { harness.log.push_back("select:" + e.id); },
                                 h.onJoinCall,
                                 h.onOpenUrl,
                                 nullptr,
                                 h.onDelete,
                                 h.onComplete};
        // onRsvp is set after construction and takes the card's event, so leaving it unset tests
        // the menu without an RSVP handler.
        if (withRsvp)
            view.onRsvp = [this](const TrayEvent& e, const std::string& reply) { rsvps.push_back(e.id + ":" + reply); };
        return view;
    }
};

TEST_F(ClusterRowTest, APairSitsSideBySideTheLaterPushedDown)
{
    ui::ViewNode tree = row({timed("a", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z"),
                             timed("b", "2026-01-05T09:20:00Z", "2026-01-05T10:30:00Z")})
                            .body(harness.context());
    // Exactly two events give a horizontal row with spacing 6. The second one's top padding equals
    // topOffset(1), which is 15 for a 20-minute later start.
    EXPECT_EQ(tree.kind, ui::kind::hstack);
    EXPECT_EQ(tree.spacingValue, 6);
    ASSERT_EQ(tree.children.size(), 2u);
    EXPECT_EQ(tree.children[0].paddingValue->top, 0);
    EXPECT_EQ(tree.children[1].paddingValue->top, 15);
    // Compact cards: the title allows two lines.
    EXPECT_EQ(ui::find(tree, {.text = "Event b"})->lineLimitValue, 2);
    EXPECT_TRUE(ui::click(tree, {.text = "Event b"}));
    EXPECT_EQ(harness.log, std::vector<std::string>{"select:b"});
}

TEST_F(ClusterRowTest, OneOrThreeEventsStackAsAgendaCards)
{
    // a, b and c chain through b, so three events still form one cluster and stack vertically like
    // a single event.
    for (size_t count : {1u, 3u}) {
        std::vector<TrayEvent> events = {timed("a", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z"),
                                         timed("b", "2026-01-05T09:30:00Z", "2026-01-05T10:30:00Z"),
                                         timed("c", "2026-01-05T10:00:00Z", "2026-01-05T11:00:00Z")};
        events.resize(count);
        ui::ViewNode tree = row(events).body(harness.context());
        EXPECT_EQ(tree.kind, ui::kind::vstack);
        EXPECT_EQ(tree.children.size(), count);
        EXPECT_EQ(ui::find(tree, {.text = "Event a"})->lineLimitValue, 1) << "agenda titles are one line";
    }
}

TEST_F(ClusterRowTest, RepliesCarryTheCardsEventAndNeedTheOwnersHandler)
{
    TrayEvent invite = timed("a", "2026-01-05T09:00:00Z", "2026-01-05T10:00:00Z");
    invite.myResponseStatus = TrayResponseCode::awaiting;
    ui::ViewNode tree = row({invite}).body(harness.context());
    // The reply reaches onRsvp together with the card's own event, so it is logged as "a:no".
    auto opened = ui::secondaryClick(tree, {.text = "Event a"});
    ASSERT_TRUE(opened.menu);
    EXPECT_TRUE(ui::click(*opened.menu, {.text = "No"}));
    EXPECT_EQ(rsvps, std::vector<std::string>{"a:no"});

    // Without the owner's handler there is no RSVP submenu to lose answers in.
    ui::ViewNode without = row({invite}, false).body(harness.context());
    auto menu = ui::secondaryClick(without, {.text = "Event a"});
    ASSERT_TRUE(menu.menu);
    // With no owner handler, the menu has no RSVP submenu at all.
    EXPECT_FALSE(ui::find(*menu.menu, {.text = "RSVP"}));
}

} // namespace
} // namespace calvora
