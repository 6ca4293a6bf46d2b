/*
 * Checks how TrayEvent, TrayAccount and TrayCalendarItem are decoded from JSON dictionaries, and
 * the values derived from an event. The parameterized event cases decode one plain event and one
 * with extra members, then apply the case's edits to the plain one. Equality therefore shows that
 * each member sets only its own field and that a member of the wrong kind leaves the default.
 * Table-driven loops cover response codes, glyphs, conference names and location links.
 */
#include "CalvoraHelperLib/TrayModel/TrayAccount.h"
#include "CalvoraHelperLib/TrayModel/TrayCalendarItem.h"
#include "CalvoraHelperLib/TrayModel/TrayEvent.h"
#include "tests/support/TransportHarness.h"

#include <cmath>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using calvora::TrayAccount;
using calvora::TrayCalendarItem;
using calvora::TrayEvent;
using calvora::testing::json;

// Passed as the decoding time, so it becomes the start when none is given.
constexpr double kNow = 1767261600; // 2026-01-01T10:00:00Z
// Equals the 1767693600000 milliseconds in decodeWith divided by 1000.
constexpr double kStart = 1767693600; // 2026-01-06T10:00:00Z

rpc::JSONDict object(const std::string& text) { return *json(text).dictValue(); }

// Decodes `members` added to an event that has an id and a start.
TrayEvent decodeWith(const std::string& members)
{
    // The id and start are fixed because an empty object gets a fresh random id and the current
    // time, which would break equality between two decodes.
    std::string text = R"({"id":"e","startTime":1767693600000)" + (members.empty() ? "" : "," + members) + "}";
    return TrayEvent::decode(object(text), kNow);
}

struct EventCase {
    const char* name;
    const char* members;
    std::function<void(TrayEvent&)> expected; // applied to the plain event
};

// Lets gtest label each parameter with the case name instead of raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class TrayEventDecoding : public ::testing::TestWithParam<EventCase> {};

TEST_P(TrayEventDecoding, TakesOnlyTheFieldsOwnKind)
{
    TrayEvent expected = decodeWith("");
    GetParam().expected(expected);
    EXPECT_EQ(decodeWith(GetParam().members), expected);
}

// A mixed calendarIds list is dropped whole. Empty strings are kept as present. An end before the
// start is kept. A non-boolean isAllDay or isCompleted counts as false. A non-integer eventType is
// 0. colorHex falls back to color, and then to the default when neither is a string.
INSTANTIATE_TEST_SUITE_P(Fields, TrayEventDecoding, ::testing::Values(
    EventCase{"AccountAndSummary", R"("accountId":"a","summary":"Standup")",
              [](TrayEvent& e) { e.accountId = "a"; e.summary = "Standup"; }},
    EventCase{"SummaryOfWrongKind", R"("summary":5)", [](TrayEvent&) {}},
    EventCase{"CalendarIds", R"("calendarIds":["c1","c2"])",
              [](TrayEvent& e) { e.calendarIds = {"c1", "c2"}; }},
    EventCase{"CalendarIdsMixedFallBackWhole", R"("calendarIds":["c1",2])", [](TrayEvent&) {}},
    EventCase{"CalendarIdsNotAList", R"("calendarIds":"c1")", [](TrayEvent&) {}},
    EventCase{"OptionalTextsKeepEmptyStrings",
              R"("calendarName":"","conferenceUrl":"","location":"","organizerEmail":"o@x","webUrl":"w")",
              [](TrayEvent& e) {
                  e.calendarName = ""; e.conferenceUrl = ""; e.location = "";
                  e.organizerEmail = "o@x"; e.webUrl = "w";
              }},
    EventCase{"OptionalTextsOfWrongKindAreAbsent", R"("calendarName":null,"location":["x"],"webUrl":{})",
              [](TrayEvent&) {}},
    EventCase{"EndTimeGiven", R"("endTime":1767697200000)", [](TrayEvent& e) { e.endTime = kStart + 3600; }},
    EventCase{"EndTimeBeforeStartIsKept", R"("endTime":0)", [](TrayEvent& e) { e.endTime = 0; }},
    EventCase{"EndTimeOfWrongKindIsOneHour", R"("endTime":true)", [](TrayEvent&) {}},
    EventCase{"AllDayFlag", R"("isAllDay":true)", [](TrayEvent& e) { e.isAllDay = true; }},
    EventCase{"AllDayAsNumberIsFalse", R"("isAllDay":1)", [](TrayEvent&) {}},
    EventCase{"EventType", R"("eventType":9)", [](TrayEvent& e) { e.eventType = 9; }},
    EventCase{"EventTypeFractionalIsZero", R"("eventType":9.5)", [](TrayEvent&) {}},
    EventCase{"EventTypeAsTextIsZero", R"("eventType":"9")", [](TrayEvent&) {}},
    EventCase{"EventTypeHugeIsKept", R"("eventType":-9223372036854775808)",
              [](TrayEvent& e) { e.eventType = INT64_MIN; }},
    EventCase{"ColorHex", R"("colorHex":"#123456","color":"#abcdef")", [](TrayEvent& e) { e.colorHex = "#123456"; }},
    EventCase{"ColorFallsBackToColor", R"("colorHex":7,"color":"#abcdef")",
              [](TrayEvent& e) { e.colorHex = "#abcdef"; }},
    EventCase{"ColorNeitherIsDefault", R"("colorHex":7,"color":8)", [](TrayEvent&) {}},
    EventCase{"ResponseStatus", R"("myResponseStatus":0)", [](TrayEvent& e) { e.myResponseStatus = 0; }},
    EventCase{"ResponseStatusOfWrongKind", R"("myResponseStatus":"0")", [](TrayEvent&) {}},
    EventCase{"Completed", R"("isCompleted":true)", [](TrayEvent& e) { e.isCompleted = true; }},
    EventCase{"CompletedAsTextIsFalse", R"("isCompleted":"true")", [](TrayEvent&) {}}));

// The generated id is an uppercase version-4 UUID. The start falls back to the decode time, the
// end to one hour later and the response status to -1.
TEST(TrayEventDecoding, DefaultsOfAnEmptyObject)
{
    auto event = TrayEvent::decode({}, kNow);
    EXPECT_THAT(event.id,
                ::testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    // A second decode gives a different id, so ids are generated per call, not fixed.
    EXPECT_NE(TrayEvent::decode({}, kNow).id, event.id);
    EXPECT_EQ(event.accountId, "");
    EXPECT_TRUE(event.calendarIds.empty());
    EXPECT_EQ(event.calendarName, std::nullopt);
    EXPECT_EQ(event.summary, "Untitled Event");
    EXPECT_EQ(event.startTime, kNow);
    EXPECT_EQ(event.endTime, kNow + 3600);
    EXPECT_FALSE(event.isAllDay);
    EXPECT_EQ(event.eventType, 0);
    EXPECT_EQ(event.colorHex, "#039be5");
    EXPECT_EQ(event.conferenceUrl, std::nullopt);
    EXPECT_EQ(event.location, std::nullopt);
    EXPECT_EQ(event.myResponseStatus, -1);
    EXPECT_EQ(event.organizerEmail, std::nullopt);
    EXPECT_EQ(event.webUrl, std::nullopt);
    EXPECT_FALSE(event.isCompleted);
}

// Both integer and fractional milliseconds are divided by 1000: 1767693600500.5 becomes kStart +
// 0.5005, and -1000 becomes -1. A start of the wrong kind gives now, and a null end gives one hour
// after that.
TEST(TrayEventDecoding, TimestampsInMillisecondsWholeOrFractional)
{
    EXPECT_EQ(TrayEvent::decode(object(R"({"startTime":1767693600000})"), kNow).startTime, kStart);
    EXPECT_EQ(TrayEvent::decode(object(R"({"startTime":1767693600000.0})"), kNow).startTime, kStart);
    EXPECT_EQ(TrayEvent::decode(object(R"({"startTime":1767693600500.5})"), kNow).startTime, kStart + 0.5005);
    EXPECT_EQ(TrayEvent::decode(object(R"({"startTime":-1000})"), kNow).startTime, -1);
    // Start missing: now, and the end one hour later.
    auto event = TrayEvent::decode(object(R"({"startTime":"soon","endTime":null})"), kNow);
    EXPECT_EQ(event.startTime, kNow);
    EXPECT_EQ(event.endTime, kNow + 3600);
}

// NaN and the infinities fall back to now and now + 3600. Large finite values are kept: INT64_MAX
// is divided by 1000 as a double, and 1e300 becomes 1e297.
TEST(TrayEventDecoding, TimestampsThatGiveNoFiniteInstantFallBack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        rpc::JSONDict members{{"startTime", bad}, {"endTime", bad}};
        auto event = TrayEvent::decode(members, kNow);
        EXPECT_EQ(event.startTime, kNow) << bad;
        EXPECT_EQ(event.endTime, kNow + 3600) << bad;
    }
    rpc::JSONDict huge{{"startTime", std::int64_t{INT64_MAX}}, {"endTime", 1e300}};
    auto event = TrayEvent::decode(huge, kNow);
    EXPECT_EQ(event.startTime, static_cast<double>(INT64_MAX) / 1000);
    EXPECT_EQ(event.endTime, 1e297);
}

// The bytes are kept as they are. Trimming removes only the surrounding spaces. The conference
// name falls back to the generic label, and the maps query percent-encodes each byte as an
// uppercase hex pair.
TEST(TrayEventDecoding, NonUTF8TextsAreKeptAsBytes)
{
    std::string bad = "\xff\xfe<\xc3";
    rpc::JSONDict members{{"summary", bad}, {"location", "  " + bad + " "}, {"conferenceUrl", bad}};
    auto event = TrayEvent::decode(members, kNow);
    EXPECT_EQ(event.summary, bad);
    EXPECT_EQ(event.trimmedLocation(), bad);
    EXPECT_EQ(event.conferenceServiceName(), "Video call");
    ASSERT_TRUE(event.locationMapsUrl());
    EXPECT_EQ(event.locationMapsUrl()->string(),
              "https://www.google.com/maps/search/?api=1&query=%FF%FE%3C%C3");
}

TEST(TrayEventDerived, IdentityAndResponseCodes)
{
    auto event = decodeWith(R"("accountId":"a")");
    event.id = "b";
    // The identity is the account id, then the separator byte shown, then the event id.
    EXPECT_EQ(event.identity(), std::string("a\x1F" "b"));
    struct Case {
        std::int64_t code;
        bool invitation, needsRsvp, tentative;
    };
    // Only -1 is not an invitation, so 42 also counts. Code 0 alone needs an RSVP, and code 2
    // alone is tentative.
    for (auto c : {Case{-1, false, false, false}, Case{0, true, true, false}, Case{1, true, false, false},
                   Case{2, true, false, true}, Case{3, true, false, false}, Case{42, true, false, false}}) {
        event.myResponseStatus = c.code;
        EXPECT_EQ(event.isInvitation(), c.invitation) << c.code;
        EXPECT_EQ(event.needsRsvp(), c.needsRsvp) << c.code;
        EXPECT_EQ(event.isTentative(), c.tentative) << c.code;
    }
    event.eventType = 9;
    // Event type 9 is what isTask tests for.
    EXPECT_TRUE(event.isTask());
}

TEST(TrayEventDerived, KindGlyphFromKindCompletionAndTitle)
{
    struct Case {
        std::int64_t kind;
        bool completed;
        const char* summary;
        std::optional<std::string> symbol;
    };
    // For kind 9, completion switches the symbol. Kinds 0 and 12 give no glyph even with the
    // summary "Home", and kind 10 still matches a summary with surrounding spaces.
    for (auto c : {Case{7, false, "Deep work", "headphones"}, Case{9, false, "Buy milk", "circle"},
                   Case{9, true, "Buy milk", "checkmark.circle"}, Case{10, false, " Home ", "house"},
                   Case{11, false, "Berlin (Office)", "building.2"}, Case{13, false, "Ada", "birthday.cake"},
                   Case{0, true, "Home", std::nullopt}, Case{12, false, "Home", std::nullopt}}) {
        TrayEvent event = decodeWith("");
        event.eventType = c.kind;
        event.isCompleted = c.completed;
        event.summary = c.summary;
        auto glyph = event.kindGlyph();
        EXPECT_EQ(glyph ? std::optional(glyph->symbol) : std::nullopt, c.symbol) << c.kind << " " << c.summary;
    }
}

TEST(TrayEventDerived, ConferenceServiceName)
{
    struct Case {
        std::optional<std::string> url;
        std::optional<std::string> name;
    };
    // No URL gives no name, and an empty URL gives the generic label. The host matches regardless
    // of case, a service named only in the query still matches, and in the mixed case the meeting
    // host's service is reported. An unrecognized host is generic.
    for (const auto& c : std::vector<Case>{
             {std::nullopt, std::nullopt},
             {"", "Video call"},
             {"https://MEET.google.com/abc-defg-hij", "Google Meet"},
             {"https://us02web.zoom.us/j/123", "Zoom"},
             {"https://example.com/redirect?to=zoom.us/j/1", "Zoom"},
             {"https://meet.google.com/x?fallback=zoom.us", "Google Meet"},
             {"https://teams.microsoft.com/l/meetup-join/1", "Microsoft Teams"},
             {"https://teams.live.com/meet/1", "Microsoft Teams"},
             {"https://whereby.com/room", "Video call"}}) {
        TrayEvent event = decodeWith("");
        event.conferenceUrl = c.url;
        EXPECT_EQ(event.conferenceServiceName(), c.name) << c.url.value_or("(none)");
    }
}

TEST(TrayEventDerived, LocationAndMapsLink)
{
    struct Case {
        std::optional<std::string> location;
        std::optional<std::string> trimmed;
        std::optional<std::string> link;
    };
    const std::string search = "https://www.google.com/maps/search/?api=1&query=";
    // Whitespace-only text counts as absent, and Unicode spaces at either end are trimmed too. An
    // http or https URL with a host becomes a link with its scheme lowercased and its host case
    // kept. Other schemes, a missing host or an embedded space fall back to a maps search,
    // percent-encoding spaces, slashes, colons, ampersands and equals signs.
    for (const auto& c : std::vector<Case>{
             {std::nullopt, std::nullopt, std::nullopt},
             {" \t\n ", std::nullopt, std::nullopt},
             {"\xC2\xA0Room 4\xE2\x80\xA8", "Room 4", search + "Room%204"},
             {"  HTTPS://Example.com/Room?x=1 \n", "HTTPS://Example.com/Room?x=1", "https://Example.com/Room?x=1"},
             {"Http://host:8080/a", "Http://host:8080/a", "http://host:8080/a"},
             {"example.com/room", "example.com/room", search + "example.com%2Froom"},
             {"ftp://example.com", "ftp://example.com", search + "ftp%3A%2F%2Fexample.com"},
             {"https:///nohost", "https:///nohost", search + "https%3A%2F%2F%2Fnohost"},
             {"https://x.com/a b", "https://x.com/a b", search + "https%3A%2F%2Fx.com%2Fa%20b"},
             {"Caf\xC3\xA9 & Bar=1", "Caf\xC3\xA9 & Bar=1", search + "Caf%C3%A9%20%26%20Bar%3D1"}}) {
        TrayEvent event = decodeWith("");
        event.location = c.location;
        EXPECT_EQ(event.trimmedLocation(), c.trimmed) << c.location.value_or("(none)");
        auto link = event.locationMapsUrl();
        EXPECT_EQ(link ? std::optional(link->string()) : std::nullopt, c.link) << c.location.value_or("(none)");
    }
}

struct AccountCase {
    const char* name;
    const char* json;
    // The fields are in order id, name, color, unread count, email and needs-auth, as the Full
    // case shows.
    TrayAccount expected;
};

void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.name; }

class TrayAccountDecoding : public ::testing::TestWithParam<AccountCase> {};

TEST_P(TrayAccountDecoding, Decodes) { EXPECT_EQ(TrayAccount::decode(object(GetParam().json)), GetParam().expected); }

// An unreadCount of the wrong kind falls through to pendingRsvpCount. Any integer unreadCount,
// even negative, wins. Members of the wrong kind, including 1.5 as a count, keep the defaults.
INSTANTIATE_TEST_SUITE_P(Cases, TrayAccountDecoding, ::testing::Values(
    AccountCase{"Empty", "{}", {"", "Unknown", "#039be5", 0, "", false}},
    AccountCase{"Full", R"({"id":"a","name":"Work","color":"#ff0000","unreadCount":3,"email":"w@x","needsAuth":true})",
                {"a", "Work", "#ff0000", 3, "w@x", true}},
    AccountCase{"UnreadFallsThroughToPending", R"({"unreadCount":"3","pendingRsvpCount":2})",
                {"", "Unknown", "#039be5", 2, "", false}},
    AccountCase{"UnreadWinsOverPending", R"({"unreadCount":-4,"pendingRsvpCount":2})",
                {"", "Unknown", "#039be5", -4, "", false}},
    AccountCase{"WrongKinds", R"({"id":1,"name":null,"color":255,"unreadCount":1.5,"email":[],"needsAuth":"yes"})",
                {"", "Unknown", "#039be5", 0, "", false}}));

TEST(TrayCalendarItemDecoding, TakesStringsOnly)
{
    // Only string members are taken. Otherwise the id and account are empty, the name is
    // "Calendar" and the color is "#039be5".
    EXPECT_EQ(TrayCalendarItem::decode({}), (TrayCalendarItem{"", "", "Calendar", "#039be5"}));
    EXPECT_EQ(TrayCalendarItem::decode(object(R"({"id":"c","accountId":"a","name":"Home","colorHex":"#00ff00"})")),
              (TrayCalendarItem{"c", "a", "Home", "#00ff00"}));
    EXPECT_EQ(TrayCalendarItem::decode(object(R"({"id":7,"accountId":false,"name":{},"colorHex":[1]})")),
              (TrayCalendarItem{"", "", "Calendar", "#039be5"}));
}

} // namespace
