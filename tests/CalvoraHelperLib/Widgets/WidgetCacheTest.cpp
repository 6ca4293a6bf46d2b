/*
 * Tests WidgetCache's decoding of the widget snapshot JSON, its encoding back to JSON, and its
 * loading from a file through a WidgetsLogger. A table of decode cases edits one member of a full,
 * valid snapshot through a JSON pointer, then checks either success or the beginning of the error
 * text, which names the kind of failure and the path to the member. Further tests read every
 * member back, check that absent and null optionals read as none, check that encoding round-trips,
 * and check that decoding many events peaks below what a whole parsed tree would hold. The loading
 * fixture swaps the unified log's sink for a recording one, points a logger at a scratch
 * container, and reads back the single line that load() writes.
 */
#include "CalvoraHelperLib/Widgets/WidgetCache.h"

#include "HelperRPC/JSON.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/UnifiedLog.h"
#include "Platform/UserDirectories.h"
#include "tests/CalvoraHelperLib/HeapUsage.h"
#include "tests/support/ScratchDirectory.h"

#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

using calvora::CachedEvent;
using calvora::WidgetCache;
using calvora::WidgetsLogger;
using calvora::testing::HeapUsage;
using calvora::testing::ScratchDirectory;
using ::testing::HasSubstr;

// A snapshot with every member, each of the right kind.
const char* kValidSnapshot = R"({
  "updatedAt": 1797141287123,
  "events": [
    {"id": "e1", "accountId": "a", "calendarIds": ["c1", "c2"], "title": "Standup",
     "start": 1797150000000, "end": 1797151800000.5, "isAllDay": false, "eventType": 0,
     "isCompleted": false, "colorHex": "#FF0000", "joinUrl": "https://meet/x",
     "conferenceService": "Meet", "openUrl": "https://cal/e1"},
    {"id": "e2", "accountId": "a", "calendarIds": [], "title": "Holiday",
     "start": 1797120000000, "end": 1797206400000, "isAllDay": true}
  ],
  "densityDots": {"2026-12-13": [{"accountId": "a", "calendarId": "c1", "colorHex": "#FF0000"}],
                  "2026-12-14": []},
  "calendars": [{"accountId": "a", "calendarId": "c1", "accountName": "Work", "name": "Team",
                 "colorHex": "#FF0000"}],
  "hiddenCalendars": [{"accountId": "a", "calendarId": "c2"}],
  "activeAccountId": "a",
  "isFocusActive": true,
  "silencedCalendars": [{"accountId": "a", "calendarId": "c1"}]
})";

// kValidSnapshot with the member at `pointer` replaced by the JSON `value`,
// or removed when `value` is empty.
std::string edited(const std::string& pointer, const std::string& value)
{
    // Each call parses the snapshot afresh, so no case sees another case's edit.
    auto document = nlohmann::json::parse(kValidSnapshot);
    nlohmann::json::json_pointer at(pointer);
    // An empty value means removal: the pointer's last token is erased from its parent, so
    // "/events/1/start" drops "start" from the second event.
    if (value.empty())
        document[at.parent_pointer()].erase(at.back());
    else
        document[at] = nlohmann::json::parse(value);
    // nlohmann::json keeps object members sorted by key, so every edited document lists its
    // members in a different order from kValidSnapshot.
    return document.dump();
}

// One row of the decode table; name becomes the test's name and is all that PrintTo shows.
struct DecodeCase {
    std::string name;
    std::string text;
    std::string error; // "" when the document decodes
};

// Without this, gtest would print the whole document of a failing case.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class WidgetCacheDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WidgetCacheDecoding, AcceptsOnlyTheRightKindsEverywhere)
{
    // error is only filled in when decoding fails; on success it is printed as context if the
    // expectation breaks.
    std::string error;
    auto cache = WidgetCache::decode(GetParam().text, &error);
    if (GetParam().error.empty()) {
        EXPECT_TRUE(cache.has_value()) << error;
    } else {
        EXPECT_FALSE(cache.has_value());
        // Only a prefix is compared, so a case may give just the kind and path (for example
        // "typeMismatch at events[0].eventType") or the full sentence.
        EXPECT_EQ(error.substr(0, GetParam().error.size()), GetParam().error);
    }
}

// A case whose edited snapshot must still decode.
DecodeCase ok(std::string name, std::string pointer, std::string value)
{
    return {name, edited(pointer, value), ""};
}
// A case whose edited snapshot must fail with an error beginning with error.
DecodeCase bad(std::string name, std::string pointer, std::string value, std::string error)
{
    return {name, edited(pointer, value), error};
}

INSTANTIATE_TEST_SUITE_P(Members, WidgetCacheDecoding, ::testing::Values(
    DecodeCase{"valid", kValidSnapshot, ""},
    DecodeCase{"emptyFile", "", "dataCorrupted at the top level"},
    DecodeCase{"notJSON", "widget cache", "dataCorrupted at the top level"},
    DecodeCase{"truncated", std::string(kValidSnapshot).substr(0, 200), "dataCorrupted at the top level"},
    DecodeCase{"array", "[]", "typeMismatch at the top level: Expected an object but found an array."},
    DecodeCase{"emptyObject", "{}", "keyNotFound at the top level: No value associated with key \"updatedAt\"."},
    // Members are checked in declaration order, whatever the document's order.
    DecodeCase{"firstMissingMemberIsReported", R"({"events": [{"id": 1}], "densityDots": {}})",
               "keyNotFound at the top level: No value associated with key \"updatedAt\"."},
    DecodeCase{"badEventBeforeMalformedText", R"({"updatedAt": 0, "events": [{"id": 1}], )",
               "dataCorrupted at the top level"},
    DecodeCase{"firstBadEventIsReported", R"({"updatedAt": 0, "events": [{"id": "e"}, {"id": 2}], "densityDots": {},
               "calendars": [], "hiddenCalendars": []})", "keyNotFound at events[0]: No value associated with key \"accountId\"."},
    // Never the events of both lists.
    DecodeCase{"eventsListTwice", R"({"updatedAt": 0, "events": [{"id": "e", "accountId": "a", "calendarIds": [],
               "title": "t", "start": 0, "end": 1}], "events": [], "densityDots": {}, "calendars": [],
               "hiddenCalendars": []})", "dataCorrupted at the top level"},
    DecodeCase{"nestedEventsKeyIsNotTheEventsList", R"({"updatedAt": 0, "events": [], "densityDots": {},
               "calendars": [], "hiddenCalendars": [], "extra": {"events": [1]}})", ""},
    bad("updatedAtString", "/updatedAt", "\"1\"", "typeMismatch at updatedAt: Expected a number but found a string."),
    bad("updatedAtNull", "/updatedAt", "null", "valueNotFound at updatedAt"),
    bad("hiddenMissing", "/hiddenCalendars", "", "keyNotFound at the top level: No value associated with key \"hiddenCalendars\"."),
    bad("hiddenNull", "/hiddenCalendars", "null", "valueNotFound at hiddenCalendars"),
    bad("eventsObject", "/events", "{}", "typeMismatch at events: Expected an array but found an object."),
    bad("eventTypeString", "/events/0/eventType", "\"7\"", "typeMismatch at events[0].eventType: Expected an integer but found a string."),
    bad("eventTypeFraction", "/events/0/eventType", "7.5", "typeMismatch at events[0].eventType"),
    bad("eventTypeHuge", "/events/0/eventType", "1e30", "typeMismatch at events[0].eventType"),
    ok("eventTypeWholeDouble", "/events/0/eventType", "7.0"),
    bad("isAllDayNumber", "/events/0/isAllDay", "1", "typeMismatch at events[0].isAllDay: Expected a boolean but found an integer."),
    bad("isCompletedString", "/events/0/isCompleted", "\"true\"", "typeMismatch at events[0].isCompleted"),
    bad("startString", "/events/0/start", "\"1797150000000\"", "typeMismatch at events[0].start"),
    ok("startFraction", "/events/0/start", "1.5"),
    ok("startFarOut", "/events/0/start", "1e300"),
    bad("startMissing", "/events/1/start", "", "keyNotFound at events[1]: No value associated with key \"start\"."),
    bad("idMissing", "/events/1/id", "", "keyNotFound at events[1]"),
    bad("titleNull", "/events/1/title", "null", "valueNotFound at events[1].title"),
    bad("calendarIdNumber", "/events/0/calendarIds/1", "3", "typeMismatch at events[0].calendarIds[1]"),
    bad("calendarIdNull", "/events/0/calendarIds/0", "null", "valueNotFound at events[0].calendarIds[0]"),
    bad("calendarIdsNull", "/events/0/calendarIds", "null", "valueNotFound at events[0].calendarIds"),
    bad("eventNull", "/events/1", "null", "valueNotFound at events[1]"),
    bad("eventString", "/events/1", "\"e2\"", "typeMismatch at events[1]"),
    ok("colorNull", "/events/0/colorHex", "null"),
    bad("colorNumber", "/events/0/colorHex", "255", "typeMismatch at events[0].colorHex"),
    bad("joinUrlBool", "/events/0/joinUrl", "true", "typeMismatch at events[0].joinUrl"),
    ok("activeAccountNull", "/activeAccountId", "null"),
    bad("activeAccountNumber", "/activeAccountId", "5", "typeMismatch at activeAccountId"),
    ok("focusActiveAbsent", "/isFocusActive", ""),
    bad("focusActiveString", "/isFocusActive", "\"yes\"", "typeMismatch at isFocusActive"),
    ok("silencedAbsent", "/silencedCalendars", ""),
    bad("silencedObject", "/silencedCalendars", "{}", "typeMismatch at silencedCalendars"),
    bad("refKeyCase", "/silencedCalendars/0", R"({"AccountId": "a", "calendarId": "c1"})", "keyNotFound at silencedCalendars[0]"),
    bad("hiddenRefNumber", "/hiddenCalendars/0/calendarId", "2", "typeMismatch at hiddenCalendars[0].calendarId"),
    bad("calendarNameNull", "/calendars/0/name", "null", "valueNotFound at calendars[0].name"),
    bad("calendarAccountNameMissing", "/calendars/0/accountName", "", "keyNotFound at calendars[0]"),
    bad("dotColorMissing", "/densityDots/2026-12-13/0/colorHex", "", "keyNotFound at densityDots.2026-12-13[0]"),
    bad("dotDayNull", "/densityDots/2026-12-14", "null", "valueNotFound at densityDots.2026-12-14"),
    bad("dotsArray", "/densityDots", "[]", "typeMismatch at densityDots"),
    ok("dotDayAnyName", "/densityDots/not a day", "[]"),
    ok("unknownTopMember", "/extra", "{\"x\": [1]}"),
    ok("unknownEventMember", "/events/0/extra", "null"),
    ok("silencedByFocusInFile", "/isSilencedByFocus", "true")),
    [](const auto& info) { return info.param.name; });

TEST(WidgetCacheDecoding, ReadsEveryMember)
{
    auto cache = WidgetCache::decode(kValidSnapshot);
    ASSERT_TRUE(cache);
    // updatedAt is read as a double, so the millisecond count compares exactly.
    EXPECT_EQ(cache->updatedAt, 1797141287123.0);
    ASSERT_EQ(cache->events.size(), 2u);
    const CachedEvent& first = cache->events[0];
    // The braced values follow CachedEvent's members in order, from id through openUrl, and end
    // keeps its fraction of .5.
    EXPECT_EQ(first, (CachedEvent{"e1", "a", {"c1", "c2"}, "Standup", 1797150000000.0, 1797151800000.5,
                                  false, 0, false, "#FF0000", "https://meet/x", "Meet", "https://cal/e1"}));
    // The second event lacks eventType, isCompleted and the four texts, so each of those is an
    // empty optional.
    EXPECT_EQ(cache->events[1], (CachedEvent{"e2", "a", {}, "Holiday", 1797120000000.0, 1797206400000.0,
                                             true, {}, {}, {}, {}, {}, {}}));
    ASSERT_EQ(cache->densityDots.size(), 2u);
    EXPECT_EQ(cache->densityDots.at("2026-12-13").at(0).colorHex, "#FF0000");
    EXPECT_TRUE(cache->densityDots.at("2026-12-14").empty());
    ASSERT_EQ(cache->calendars.size(), 1u);
    EXPECT_EQ(cache->calendars[0].accountName, "Work");
    EXPECT_EQ(cache->hiddenCalendars, (std::vector<calvora::CalendarRef>{{"a", "c2"}}));
    EXPECT_EQ(cache->activeAccountId, "a");
    EXPECT_EQ(cache->isFocusActive, true);
    EXPECT_EQ(cache->silencedCalendars, (std::vector<calvora::CalendarRef>{{"a", "c1"}}));
    // kValidSnapshot has no isSilencedByFocus member, and the flag reads as false.
    EXPECT_FALSE(cache->isSilencedByFocus);
}

TEST(WidgetCacheDecoding, AbsentAndNullOptionalsReadAsNone)
{
    // The file sets isSilencedByFocus to true, yet the flag still reads false below: decoding
    // never takes that flag from the file.
    auto cache = WidgetCache::decode(R"({"updatedAt": 0, "events": [], "densityDots": {},
        "calendars": [], "hiddenCalendars": [], "activeAccountId": null, "isSilencedByFocus": true})");
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->activeAccountId);
    // isFocusActive and silencedCalendars are optional, and here they are absent, so they have no
    // value.
    EXPECT_FALSE(cache->isFocusActive);
    EXPECT_FALSE(cache->silencedCalendars);
    EXPECT_FALSE(cache->isSilencedByFocus);
}

TEST(WidgetCacheDecoding, EncodedFormReadsBackTheSameAndOmitsAbsentMembers)
{
    auto cache = WidgetCache::decode(kValidSnapshot);
    ASSERT_TRUE(cache);
    // Encoding and decoding again must give an equal cache.
    auto again = WidgetCache::decode(rpc::toJSONText(cache->encoded()));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *cache);

    // The empty snapshot encodes with its keys sorted, updatedAt written as the double 0.0, and
    // only the five members it has values for.
    auto encodedEmpty = WidgetCache::empty().encoded();
    EXPECT_EQ(rpc::toJSONText(encodedEmpty),
              R"({"calendars":[],"densityDots":{},"events":[],"hiddenCalendars":[],"updatedAt":0.0})");
    // Only the second event lacks eventType and colorHex, so its encoded form shows that absent
    // optionals are left out, not written as null.
    auto second = rpc::toJSONText(cache->encoded().dictValue()->at("events").listValue()->at(1));
    EXPECT_EQ(second.find("eventType"), std::string::npos);
    EXPECT_EQ(second.find("colorHex"), std::string::npos);
}

// The events are decoded one by one as the document is read: at its peak,
// decoding holds what it keeps (the events, in a vector that grows) and one
// event's tree, never the document's whole tree. Measured as bytes held, so
// the point shows at a size every build affords (with these 20,000 events
// the peak is about kept + 0.4 tree; a decoder keeping the tree, above
// kept + tree).
TEST(WidgetCacheDecoding, DecodesManyEventsWithoutKeepingTheWholeTree)
{
    // The events list comes last, after every other member, and each event holds only the required
    // members.
    constexpr int kCount = 20'000;
    std::string text = R"({"updatedAt": 0, "densityDots": {}, "calendars": [], "hiddenCalendars": [], "events": [)";
    for (int i = 0; i < kCount; ++i) {
        text += i ? "," : "";
        // Event i has id "e" followed by i, start i and end i + 1, so the last id is "e19999".
        text += R"({"id":"e)" + std::to_string(i) + R"(","accountId":"a","calendarIds":["c"],"title":"t","start":)" +
                std::to_string(i) + R"(,"end":)" + std::to_string(i + 1) + "}";
    }
    text += "]}";
    // The tree is parsed in its own scope, so it is freed before decode is measured.
    std::size_t treeBytes = 0; // what the document's whole tree holds
    {
        std::size_t before = HeapUsage::live();
        auto tree = rpc::parseJSON(text);
        ASSERT_TRUE(tree);
        // treeBytes is how much the live heap grew while the whole tree was alive.
        treeBytes = HeapUsage::live() - before;
    }
    std::size_t before = HeapUsage::live();
    // Resetting the peak makes peak() measure decode alone.
    HeapUsage::resetPeak();
    auto cache = WidgetCache::decode(text);
    // keptBytes is what the returned cache still holds once decode has returned.
    std::size_t keptBytes = HeapUsage::live() - before;
    std::size_t peakBytes = HeapUsage::peak() - before;
    ASSERT_TRUE(cache);
    ASSERT_EQ(cache->events.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(cache->events.back().id, "e" + std::to_string(kCount - 1));
    // RecordProperty adds the three figures to the test report for inspection.
    RecordProperty("peakBytes", std::to_string(peakBytes));
    RecordProperty("keptBytes", std::to_string(keptBytes));
    RecordProperty("treeBytes", std::to_string(treeBytes));
    // Holding the whole tree would take at least what is kept and the tree.
    EXPECT_LT(peakBytes, keptBytes + treeBytes)
        << "kept " << keptBytes << " bytes, the whole tree " << treeBytes << " bytes";

    // One bad event near the end discards them all.
    text.replace(text.rfind("\"t\""), 3, "7");
    // rfind above finds the last event's "t" title, and the 7 written in its place turns that
    // title into an integer at events[19999].
    std::string error;
    EXPECT_FALSE(WidgetCache::decode(text, &error));
    // This compares the whole message, so the text after the path is fixed too.
    EXPECT_EQ(error, "typeMismatch at events[" + std::to_string(kCount - 1) +
                         "].title: Expected a string but found an integer.");
}

// load(): each outcome and its one log line.
class WidgetCacheLoading : public ::testing::Test {
protected:
    // The sink is swapped so that records() holds only this test's unified log entries; TearDown
    // puts the earlier sink back.
    void SetUp() override
    {
        previousSink = platform::unifiedlog::sink();
        platform::unifiedlog::setSink(sink);
    }
    void TearDown() override { platform::unifiedlog::setSink(previousSink); }

    // What one load() gave, together with the level and message parsed from its file line.
    struct Outcome {
        WidgetCache cache;
        std::string level;   // the file line's level word
        std::string message; // the file line's message
    };

    // Loads with a logger writing into the container (whose path is the home
    // directory, so it is written "~") and answers the one line it wrote.
    Outcome load(const std::optional<std::filesystem::path>& file)
    {
        // realHomeDir is the container, so paths inside it are written "~"; processHomeDir is
        // empty, so it adds no second home to shorten.
        WidgetsLogger::Options options;
        options.container = [this] { return std::optional(container.path()); };
        options.realHomeDir = container.path().string();
        options.processHomeDir = [] { return std::string(); };
        WidgetsLogger logger(std::move(options));
        // load() runs before drain(), which waits until the queued line is in the file.
        Outcome outcome{WidgetCache::load(file, logger), "", ""};
        logger.drain();
        std::string text = ScratchDirectory::read(container.path() / "logs" / "widgets-extension.log");
        // Each load() outcome writes exactly one line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        // For a line "[S] [warn] (Widgets) m\n", the level sits between "] [" and the next "]",
        // and the message runs from after ") " up to the final newline.
        auto levelStart = text.find("] [") + 3;
        auto levelEnd = text.find(']', levelStart);
        auto messageStart = text.find(") ", levelEnd) + 2;
        // When the line lacks these marks, level and message stay empty, so the caller's
        // expectations fail rather than substr throwing.
        if (levelEnd != std::string::npos && messageStart < text.size()) {
            outcome.level = text.substr(levelStart, levelEnd - levelStart);
            outcome.message = text.substr(messageStart, text.size() - messageStart - 1);
        }
        return outcome;
    }
    // The cache file's place inside the container.
    std::filesystem::path file() const { return container.path() / "widget-cache.json"; }

    ScratchDirectory container;
    std::shared_ptr<platform::RecordingLogSink> sink = std::make_shared<platform::RecordingLogSink>();
    std::shared_ptr<platform::UnifiedLogSink> previousSink;
};

// With no file path, load() answers the empty snapshot and logs an error naming no group.
TEST_F(WidgetCacheLoading, WithoutAContainerGivesTheEmptySnapshotAndAnError)
{
    Outcome outcome = load(std::nullopt);
    EXPECT_EQ(outcome.cache, WidgetCache::empty());
    EXPECT_EQ(outcome.level, "error");
    EXPECT_EQ(outcome.message, "No App Group container; this build is not entitled for any group");
    ASSERT_EQ(sink->records().size(), 1u);
    // The error reaches the unified log as an Error entry as well.
    EXPECT_EQ(sink->records()[0].type, platform::LogType::Error);
}

TEST_F(WidgetCacheLoading, MissingFileIsNamedWithTheHomeShortenedInTheUnifiedLogToo)
{
    load(file());
    ASSERT_EQ(sink->records().size(), 1u);
    // load() shortens the home in the message itself, unlike the logger's redaction, which leaves
    // the unified log's text unchanged.
    EXPECT_EQ(sink->records()[0].message, "widget-cache.json not found at ~/widget-cache.json");
    EXPECT_EQ(sink->records()[0].type, platform::LogType::Error); // a warning goes out as an error
}

// Only a non-empty text value is returned, unchanged; a missing key, an empty text or a number
// gives none.
TEST(WidgetAppGroup, IdentifierIsTheInfoKeyWhenItIsANonEmptyText)
{
    platform::ProgramIdentity identity;
    EXPECT_FALSE(calvora::widgetAppGroupId(identity));
    identity.info["AppGroupIdentifier"] = "";
    EXPECT_FALSE(calvora::widgetAppGroupId(identity));
    identity.info["AppGroupIdentifier"] = 7;
    EXPECT_FALSE(calvora::widgetAppGroupId(identity));
    identity.info["AppGroupIdentifier"] = "7QX2R5TLW8.group.com.duzozozizu.calvora";
    EXPECT_EQ(calvora::widgetAppGroupId(identity), "7QX2R5TLW8.group.com.duzozozizu.calvora");
}

TEST(WidgetAppGroup, ContainerIsTheGroupsFolderUnderTheUsersDataDirectoryMadeOnFirstUse)
{
    // The home is a scratch directory, and the directories come from a fixed environment rather
    // than the process's own.
    ScratchDirectory home;
    platform::ProgramIdentity identity;
    identity.info["AppGroupIdentifier"] = "team.group.calvora";
    auto directories = platform::UserDirectories::forHome(home.path().string(), platform::FixedEnvironment{});
    // The container is "group-containers/<identifier>" under the home's ".local/share".
    const auto expected = home / ".local/share/group-containers/team.group.calvora";
    EXPECT_EQ(calvora::widgetAppGroupContainer(identity, directories), expected);
    // Asking for the container also creates its folder.
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // An identifier containing ".." gets no container, and neither does an identity without the
    // key.
    identity.info["AppGroupIdentifier"] = "../escape";
    EXPECT_FALSE(calvora::widgetAppGroupContainer(identity, directories));
    EXPECT_FALSE(calvora::widgetAppGroupContainer(platform::ProgramIdentity{}, directories));
}

TEST_F(WidgetCacheLoading, AGroupWithoutAContainerIsNamedInTheError)
{
    // The shared identity is process-wide, so its info is saved and then restored after load.
    auto& shared = platform::ProgramIdentity::shared();
    auto saved = shared.info;
    // With a slash in it, "a/b" cannot name one folder, so fileURL() gives none.
    shared.info["AppGroupIdentifier"] = "a/b"; // no container can hold it
    EXPECT_FALSE(WidgetCache::fileURL());
    Outcome outcome = load(WidgetCache::fileURL());
    shared.info = saved;
    EXPECT_EQ(outcome.cache, WidgetCache::empty());
    // The error names the group that has no container.
    EXPECT_EQ(outcome.message, "No App Group container; this build is not entitled for a/b");
}

// One load failure: prepare puts the cache file into some state, and message is the beginning of
// the expected line.
struct FailureCase {
    std::string name;
    std::function<void(const std::filesystem::path& file)> prepare;
    std::string level;
    std::string message; // its beginning
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Combines the loading fixture with a parameter, so each row gets a fresh container and sink.
class WidgetCacheLoadFailures : public WidgetCacheLoading, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WidgetCacheLoadFailures, GiveTheEmptySnapshotAndOneLine)
{
    // prepare runs before load(), on the same path that load() reads.
    GetParam().prepare(file());
    Outcome outcome = load(file());
    EXPECT_EQ(outcome.cache, WidgetCache::empty());
    EXPECT_EQ(outcome.level, GetParam().level);
    EXPECT_EQ(outcome.message.substr(0, GetParam().message.size()), GetParam().message) << outcome.message;
}

// Written in binary so the text's bytes reach the file unchanged; the temporary stream closes at
// the end of the statement.
void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// A missing file is only a warning; a folder or a pipe in the file's place fails at reading; an
// empty, truncated or wrongly typed file fails at decoding, followed by decode's own error text.
INSTANTIATE_TEST_SUITE_P(Outcomes, WidgetCacheLoadFailures, ::testing::Values(
    FailureCase{"missing", [](const auto&) {}, "warn", "widget-cache.json not found at ~/widget-cache.json"},
    FailureCase{"folderInItsPlace", [](const auto& f) { std::filesystem::create_directory(f); }, "error",
                "Failed to read widget-cache.json: "},
    FailureCase{"pipeInItsPlace", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "error",
                "Failed to read widget-cache.json: "},
    FailureCase{"empty", [](const auto& f) { writeFile(f, ""); }, "error",
                "Failed to decode widget-cache.json: dataCorrupted at the top level"},
    FailureCase{"truncated", [](const auto& f) { writeFile(f, std::string(kValidSnapshot).substr(0, 100)); },
                "error", "Failed to decode widget-cache.json: dataCorrupted at the top level"},
    FailureCase{"wrongKind", [](const auto& f) { writeFile(f, edited("/events/0/eventType", "\"7\"")); }, "error",
                "Failed to decode widget-cache.json: typeMismatch at events[0].eventType: Expected an integer "
                "but found a string."}),
    [](const auto& info) { return info.param.name; });

TEST_F(WidgetCacheLoading, SuccessLogsTheCountsAndClearsTheFocusFlag)
{
    // The file carries isSilencedByFocus true, on top of everything kValidSnapshot holds.
    container.write("widget-cache.json", edited("/isSilencedByFocus", "true"));
    Outcome outcome = load(file());
    // The loaded cache equals the plain decode, so load() changes nothing but the flag.
    EXPECT_EQ(outcome.cache, *WidgetCache::decode(kValidSnapshot));
    EXPECT_FALSE(outcome.cache.isSilencedByFocus);
    EXPECT_EQ(outcome.level, "info");
    // The day count includes a day whose dot list is empty: both densityDots keys count.
    EXPECT_EQ(outcome.message, "Loaded widget cache: 2 event(s), 2 day(s) with dots");
    EXPECT_EQ(sink->records().at(0).type, platform::LogType::Info);
}

} // namespace
