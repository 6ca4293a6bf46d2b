/*
 * Drives the widgets command-line program through runWidgetsProgram with injected services, a
 * manual clock and a pinned locale and time zone, then checks the exit status, the JSON written to
 * `out`, the message written to `err` and the log records. Each test fills the fixture's `cache`
 * before calling `run`, because the injected loader hands back that snapshot as it stands at each
 * call.
 */
#include "widgets/WidgetsProgram.h"

#include "HelperRPC/JSON.h"
#include "tests/support/DateTesting.h"
#include "tests/support/ScopedLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using calvora::CachedCalendar;
using calvora::CachedEvent;
using calvora::WidgetCache;
using calvora::WidgetsLogger;
using calvora::testing::at;
using ::testing::HasSubstr;

class WidgetsProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Captures `this`, so the loader returns the fixture's cache as it is when the program
        // runs, not as it was at SetUp, and tests may change `cache` between runs.
        services.load = [this] { return cache; };
        services.logger = &logger;
        // With this clock, a run without --now takes 08:00 Berlin time, which is 06:00Z, as its
        // present moment.
        services.clock = &clock;
    }

    int run(std::vector<std::string> arguments)
    {
        // Both streams are cleared first, so each assertion sees only the output of the latest
        // run.
        out.clear();
        err.clear();
        return calvora::runWidgetsProgram(arguments, services, out, err);
    }
    rpc::AnyCodable outJSON() const
    {
        auto value = rpc::parseJSON(out);
        // A parse failure is reported with the raw output, and an empty value is returned so that
        // the comparison fails instead of dereferencing nothing.
        EXPECT_TRUE(value) << out;
        if (value)
            return std::move(*value);
        return rpc::AnyCodable();
    }

    // Fixes the locale and zone for the whole test, so the dates the program formats do not depend
    // on the machine.
    platform::ScopedDateEnvironment pinned{"en_US", "Europe/Berlin"};
    WidgetCache cache;
    platform::ManualClock clock{at("2026-06-10T08:00:00+02:00")};
    WidgetsLogger logger{[] {
        WidgetsLogger::Options options;
        // The logger is given a container callback that yields no path.
        options.container = [] { return std::optional<std::filesystem::path>(); };
        return options;
    }()};
    calvora::WidgetsProgramServices services;
    calvora::testing::ScopedLogSink log;
    std::string out, err;
};

TEST_F(WidgetsProgramTest, RefusedCommandLinesExitWithTwoAndSayWhy)
{
    const std::string upNext = "com.duzozozizu.calvora.widget.upnext";
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"render"}, "unknown command \"render\""},
        {{"describe", "--kind", upNext}, "\"--kind\" is not an option of describe"},
        {{"timeline", "--family", "small"}, "timeline needs --kind"},
        {{"timeline", "--kind", upNext}, "timeline needs --family"},
        {{"timeline", "--kind", "upnext", "--family", "small"}, "unknown widget kind \"upnext\""},
        {{"timeline", "--kind", upNext, "--family", "huge"}, "unknown family \"huge\""},
        {{"timeline", "--kind", upNext, "--family", "large"}, "has no large family"},
        {{"timeline", "--kind", upNext, "--family", "small", "--now"}, "--now needs a value"},
        {{"timeline", "--kind", upNext, "--family", "small", "--now", "tomorrow"}, "--now must be an ISO 8601"},
        {{"timeline", "--kind", upNext, "--family", "small", "--now", "2026-13-01T00:00:00Z"}, "--now must be"},
        {{"snapshot", "--kind", upNext, "--family", "small", "--selection", "a|b"}, "--selection must be a JSON array of texts"},
        {{"snapshot", "--kind", upNext, "--family", "small", "--selection", "{\"a\":1}"}, "--selection must be"},
        {{"snapshot", "--kind", upNext, "--family", "small", "--selection", "[\"a|b\", 3]"}, "--selection must be"},
        {{"entities", "--ids", "[null]"}, "--ids must be a JSON array of texts"},
    };
    // Every refused line must exit with the usage status, name its reason together with the usage
    // text on err, and print nothing on out.
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.arguments), calvora::WidgetsProgramStatus::usage) << c.message;
        EXPECT_THAT(err, HasSubstr(c.message));
        EXPECT_THAT(err, HasSubstr("usage: CalvoraWidgets"));
        EXPECT_EQ(out, "");
    }
    // Checked after all cases: refusing a command line writes no log record.
    EXPECT_TRUE(log.records().empty()) << "a refused request is not a request";
}

TEST_F(WidgetsProgramTest, DescribeListsTheWidgetsInGalleryOrder)
{
    ASSERT_EQ(run({"describe"}), 0);
    auto expected = rpc::parseJSON(R"([
      {"kind":"com.duzozozizu.calvora.widget.upnext","name":"Up Next",
       "description":"Your next event and a button to join it.","families":["small","medium"]},
      {"kind":"com.duzozozizu.calvora.widget.agenda","name":"Agenda",
       "description":"Your next few days of events.","families":["medium","large"]},
      {"kind":"com.duzozozizu.calvora.widget.month","name":"Month",
       "description":"A month grid with today's events.","families":["medium","large"]}])");
    // The whole array is compared, so the order of the widgets and of their families both matter.
    EXPECT_EQ(outJSON(), *expected);
}

TEST_F(WidgetsProgramTest, EntitiesAreTheSnapshotsCalendarsOrTheAskedOnes)
{
    cache.calendars = {CachedCalendar{"a", "work", "Ada", "Work", "#112233"},
                       CachedCalendar{"b", "home", "Bo", "Home", "#445566"}};
    // Two accounts are present, so each name is prefixed with its account name, and each id joins
    // account and calendar with a bar.
    ASSERT_EQ(run({"entities"}), 0);
    EXPECT_EQ(outJSON(), *rpc::parseJSON(R"([
      {"id":"a|work","name":"Ada · Work","detail":"Ada","colorHex":"#112233"},
      {"id":"b|home","name":"Bo · Home","detail":"Bo","colorHex":"#445566"}])"));
    // Unknown ids such as "x|y" are dropped without error.
    ASSERT_EQ(run({"entities", "--ids", R"(["b|home","x|y"])"}), 0);
    EXPECT_EQ(outJSON(), *rpc::parseJSON(R"([{"id":"b|home","name":"Bo · Home","detail":"Bo","colorHex":"#445566"}])"));
}

TEST_F(WidgetsProgramTest, TimelineDatesAndReloadDateAreUTCTextsAndTheClockIsTheDefaultNow)
{
    CachedEvent e;
    e.id = "e";
    e.accountId = "a";
    e.calendarIds = {"work"};
    // Event times are stored as the instant multiplied by 1000.
    e.start = at("2026-06-10T09:00:00+02:00") * 1000;
    e.end = at("2026-06-10T09:30:00+02:00") * 1000;
    cache.events = {e};
    const std::string upNext = "com.duzozozizu.calvora.widget.upnext";

    ASSERT_EQ(run({"timeline", "--kind", upNext, "--family", "small"}), 0) << err;
    auto json = outJSON();
    const auto& entries = *json.dictValue()->at("entries").listValue();
    // Three entries come from now at 06:00Z, the event's start at 07:00Z and its end at 07:30Z;
    // reloadAfter is now plus 15 minutes, 06:15Z.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(*entries[0].dictValue()->at("date").stringValue(), "2026-06-10T06:00:00Z");
    EXPECT_EQ(*entries[2].dictValue()->at("date").stringValue(), "2026-06-10T07:30:00Z");
    EXPECT_EQ(*json.dictValue()->at("reloadAfter").stringValue(), "2026-06-10T06:15:00Z");

    ASSERT_EQ(run({"timeline", "--kind", upNext, "--family", "small", "--now", "2026-06-10T09:10:00+02:00",
                   "--selection", "[\"a|home\"]"}),
              0);
    json = outJSON();
    // At 09:10 the start has passed, leaving only now and the 09:30 end.
    EXPECT_EQ(json.dictValue()->at("entries").listValue()->size(), 2u); // no calendar list: nothing hidden

    // Placeholder and snapshot each give a single entry and no reload date.
    for (const char* verb : {"placeholder", "snapshot"}) {
        ASSERT_EQ(run({verb, "--kind", upNext, "--family", "medium", "--now", "2026-06-10T09:10:00+02:00"}), 0);
        json = outJSON();
        EXPECT_EQ(json.dictValue()->at("entries").listValue()->size(), 1u) << verb;
        EXPECT_TRUE(json.dictValue()->at("reloadAfter").isNull()) << verb;
    }
}

} // namespace
