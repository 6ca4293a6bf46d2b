/*
 * Tests the small formatting helpers the widgets use: lenient hex colour parsing, calendar
 * reference identity and JSON, the local day an all-day date falls on, event kind glyphs, and the
 * countdown and day heading texts. Each date-dependent case pins locale and zone with
 * ScopedDateEnvironment, so results depend only on the listed zone and not on the machine. at()
 * turns an ISO 8601 text with offset into the instant in seconds that the helpers take and return.
 * The localization test removes its table at the end so that later tests see the default texts.
 */
#include "CalvoraHelperLib/Widgets/CalendarDay.h"
#include "CalvoraHelperLib/Widgets/CalendarRef.h"
#include "CalvoraHelperLib/Widgets/EventKindGlyph.h"
#include "CalvoraHelperLib/Widgets/LenientHexColor.h"
#include "CalvoraHelperLib/Widgets/WidgetFormat.h"

#include "HelperRPC/JSON.h"
#include "Platform/Localization.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

using calvora::CalendarRef;
using calvora::EventKindGlyph;
using calvora::testing::at;
using platform::Color;

// The cases pin the parsing rules. Surrounding whitespace and one leading '#' are dropped, and
// three digits are each doubled, so "#f0a" becomes ff 00 aa. A leading '+' or '-' counts as one of
// six characters, so "+12345" reads as 01 23 45 while a bare five-digit text is rejected. Any
// other text falls back to system gray.
TEST(LenientHexColor, AcceptsSpacesShortFormsAndOneHash)
{
    // The fallback colour expected for every rejected text.
    Color gray = Color::systemGray();
    struct Case {
        const char* text;
        Color color;
    } cases[] = {
        {"fff", Color::white()},
        {"#FFF", Color::white()},
        {"  #1a2B3c\n", Color::fromBytes(0x1a, 0x2b, 0x3c)},
        {"\t039be5 ", Color::fromBytes(0x03, 0x9b, 0xe5)},
        {"#f0a", Color::fromBytes(0xff, 0x00, 0xaa)},
        {"+12345", Color::fromBytes(0x01, 0x23, 0x45)},
        {"-00000", Color::black()},
        {"12345", gray},
        {"1234567", gray},
        {"", gray},
        {"#", gray},
        {"##fff", gray}, // four characters remain
        {"red", gray},   // three characters, doubled, are no digits
        {"0x1234", gray},
        {"1a 2b3", gray}, // inner spaces stay
        {"é1f", gray},
        {"\xff\xfe\xfd", gray},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calvora::colorFromLenientHex(c.text), c.color) << c.text;
}

// Four inserts with one duplicate pair leave three entries, and swapping the two fields gives a
// different reference.
TEST(CalendarRef, EqualityHashingAndJSON)
{
    std::unordered_set<CalendarRef> hidden{{"a", "c1"}, {"a", "c1"}, {"a", "c2"}, {"b", "c1"}};
    EXPECT_EQ(hidden.size(), 3u);
    EXPECT_TRUE(hidden.contains({"b", "c1"}));
    EXPECT_FALSE(hidden.contains({"c1", "b"}));

    // A text that isn't valid JSON becomes an empty AnyCodable, so every case still reaches
    // fromJSON.
    auto parse = [](const char* json) { return CalendarRef::fromJSON(rpc::parseJSON(json).value_or(rpc::AnyCodable())); };
    // Unknown keys such as "extra" are ignored.
    EXPECT_EQ(parse(R"({"accountId":"a","calendarId":"c","extra":1})"), (CalendarRef{"a", "c"}));
    // Key names are case-sensitive, both keys are required, null and non-string values fail, and
    // an array or a plain string is never a reference.
    for (const char* bad : {R"({"AccountId":"a","calendarId":"c"})", R"({"accountId":"a"})",
                            R"({"accountId":"a","calendarId":null})", R"({"accountId":1,"calendarId":"c"})", "[]",
                            "\"a|c\""})
        EXPECT_FALSE(parse(bad)) << bad;
    // Output has exactly the two keys, with accountId first.
    EXPECT_EQ(rpc::toJSONText(CalendarRef{"a", "c"}.toJSON()), R"({"accountId":"a","calendarId":"c"})");
}

// An all-day date travels as midnight UTC and maps to local midnight of that same date. A timed
// instant maps to the local day it falls in. For example, 13 Dec 00:00Z is 19:00 on the 12th in
// New York, so the timed case gives the 12th and the all-day case the 13th.
TEST(AllDayCalendarDay, AllDayDatesKeepTheirDateInEveryZone)
{
    double midnightUTC = at("2026-12-13T00:00:00Z");
    struct Case {
        const char* zone;
        bool isAllDay;
        const char* day;
    } cases[] = {
        {"America/New_York", true, "2026-12-13T00:00:00-05:00"},
        {"America/New_York", false, "2026-12-12T00:00:00-05:00"}, // 19:00 on the 12th locally
        {"Asia/Tokyo", true, "2026-12-13T00:00:00+09:00"},
        {"Asia/Tokyo", false, "2026-12-13T00:00:00+09:00"},
        {"America/Los_Angeles", true, "2026-12-13T00:00:00-08:00"},
    };
    for (const auto& c : cases) {
        // The pin lives for one loop pass only, so each case runs in its own zone.
        platform::ScopedDateEnvironment pin("en_US", c.zone);
        EXPECT_EQ(calvora::allDayCalendarDay(midnightUTC, c.isAllDay), at(c.day)) << c.zone << " " << c.isAllDay;
    }
}

TEST(AllDayCalendarDay, HoldsOnDaylightSavingDaysAndInOtherCalendars)
{
    {
        platform::ScopedDateEnvironment pin("de_DE", "Europe/Berlin");
        EXPECT_EQ(calvora::allDayCalendarDay(at("2026-03-29T00:00:00Z"), true), at("2026-03-29T00:00:00+01:00"));
        // 21:30Z is 23:30 local after the spring change (+02:00), yet the day still begins at
        // 00:00+01:00.
        EXPECT_EQ(calvora::allDayCalendarDay(at("2026-03-29T21:30:00Z"), false), at("2026-03-29T00:00:00+01:00"));
    }
    {
        // Midnight was skipped: the day began at 01:00.
        platform::ScopedDateEnvironment pin("pt_BR", "America/Sao_Paulo");
        // The date is kept, and the day starts at its first existing moment.
        EXPECT_EQ(calvora::allDayCalendarDay(at("2018-11-04T00:00:00Z"), true), at("2018-11-04T01:00:00-02:00"));
    }
    {
        // A Buddhist-calendar user still sees the event on its Gregorian date.
        platform::ScopedDateEnvironment pin("th_TH", "Asia/Bangkok");
        EXPECT_EQ(calvora::allDayCalendarDay(at("2026-05-10T00:00:00Z"), true), at("2026-05-10T00:00:00+07:00"));
    }
    platform::ScopedDateEnvironment pin("en_US", "UTC");
    // NaN passes through as NaN rather than becoming a date.
    EXPECT_TRUE(std::isnan(calvora::allDayCalendarDay(std::nan(""), true)));
}

// Spaces and tabs are trimmed, and the title is compared without regard to case. A title like
// "Berlin (Office)" still counts as the office. Any other title gets the pin glyph and "Working
// from " followed by the untrimmed title, so an empty title leaves a trailing space.
TEST(EventKindGlyph, WorkingLocations)
{
    struct Case {
        const char* title;
        EventKindGlyph glyph;
    } cases[] = {
        {"  Home\t", {"house", "Working from home"}},
        {"HOME", {"house", "Working from home"}},
        {"Office", {"building.2", "Working from the office"}},
        {"Berlin (Office)", {"building.2", "Working from the office"}},
        {"Office 2", {"mappin.and.ellipse", "Working from Office 2"}},
        {"\nHome", {"mappin.and.ellipse", "Working from \nHome"}}, // line breaks are not trimmed
        {"", {"mappin.and.ellipse", "Working from "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calvora::workingLocationGlyph(c.title), c.glyph) << c.title;
}

// Code 7 is focus time. Code 9 is a task, and only a completion of true gives the checkmark. Codes
// 10 and 11 read the title as a working location here, and 13 is a birthday. Codes 12 and 0, or no
// code at all, give nothing even with the title "Home".
TEST(EventKindGlyph, KindTable)
{
    using calvora::kindGlyph;
    EXPECT_EQ(kindGlyph(7, std::nullopt, ""), (EventKindGlyph{"headphones", "Focus time"}));
    EXPECT_EQ(kindGlyph(9, true, ""), (EventKindGlyph{"checkmark.circle", "Completed task"}));
    EXPECT_EQ(kindGlyph(9, false, ""), (EventKindGlyph{"circle", "Task"}));
    EXPECT_EQ(kindGlyph(9, std::nullopt, ""), (EventKindGlyph{"circle", "Task"}));
    EXPECT_EQ(kindGlyph(10, std::nullopt, "Home"), (EventKindGlyph{"house", "Working from home"}));
    EXPECT_EQ(kindGlyph(11, std::nullopt, "Office"), (EventKindGlyph{"building.2", "Working from the office"}));
    EXPECT_EQ(kindGlyph(13, std::nullopt, ""), (EventKindGlyph{"birthday.cake", "Birthday"}));
    EXPECT_EQ(kindGlyph(12, std::nullopt, "Home"), std::nullopt);
    EXPECT_EQ(kindGlyph(0, std::nullopt, "Home"), std::nullopt);
    EXPECT_EQ(kindGlyph(std::nullopt, true, "Home"), std::nullopt);
}

// A start in the past or up to 30 s ahead reads "NOW". Whole minutes are rounded down, so 61 s
// gives 1 and 3599 s gives 59. An hour or more ahead, +infinity and NaN give no text, while
// -infinity reads "NOW".
TEST(WidgetFormat, CountdownWithinTheHour)
{
    double now = at("2026-01-03T10:00:00Z");
    struct Case {
        double offset;
        std::optional<std::string> text;
    } cases[] = {
        {30, "NOW"},
        {-600, "NOW"},
        {0, "NOW"},
        {61, "IN 1 MINS"}, // no singular form
        {59 * 60 + 59, "IN 59 MINS"},
        {60 * 60, std::nullopt},
        {-std::numeric_limits<double>::infinity(), "NOW"},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calvora::WidgetFormat::countdown(now + c.offset, now), c.text) << c.offset;
}

// Headings compare local calendar days in the pinned zone, not 24-hour spans. Tokyo 00:30 to 12:00
// the next day is 35.5 hours yet "TOMORROW". In Berlin, Saturday 23:30 to Sunday 23:30 is only 23
// hours and still "TOMORROW". Other days show the upper-cased weekday and day in the locale's
// order.
TEST(WidgetFormat, DayHeadingsInZonesEastAndWestAndOverDaylightSaving)
{
    struct Case {
        const char* locale;
        const char* zone;
        const char* now;
        const char* day;
        const char* heading;
    } cases[] = {
        {"en_GB", "America/Los_Angeles", "2026-01-31T23:59:00-08:00", "2026-01-31T00:00:00-08:00", "TODAY"},
        {"en_GB", "America/Los_Angeles", "2026-01-31T23:59:00-08:00", "2026-02-01T00:00:00-08:00", "TOMORROW"},
        {"en_GB", "America/Los_Angeles", "2026-01-31T23:59:00-08:00", "2026-02-02T00:00:00-08:00", "MONDAY 2"},
        {"en_GB", "Asia/Tokyo", "2026-02-01T00:30:00+09:00", "2026-02-02T12:00:00+09:00", "TOMORROW"},
        {"de_DE", "Asia/Tokyo", "2026-02-01T00:30:00+09:00", "2026-02-03T00:00:00+09:00", "DIENSTAG, 3."},
        // Saturday 23:30 before the spring change: Sunday has only 23 hours.
        {"en_GB", "Europe/Berlin", "2026-03-28T23:30:00+01:00", "2026-03-29T23:30:00+02:00", "TOMORROW"},
        {"en_GB", "Europe/Berlin", "2026-03-28T23:30:00+01:00", "2026-03-30T00:00:00+02:00", "MONDAY 30"},
    };
    for (const auto& c : cases) {
        platform::ScopedDateEnvironment pin(c.locale, c.zone);
        EXPECT_EQ(calvora::WidgetFormat::dayHeading(at(c.day), at(c.now)), c.heading) << c.zone << " " << c.day;
    }
}

TEST(WidgetFormat, HeadingsAreLocalizableTexts)
{
    platform::ScopedDateEnvironment pin("de_DE", "Europe/Berlin");
    // Both texts are looked up by their English key, and countdown uses a %lld format, so 300 s
    // shows as "5".
    platform::localization::setTable("de", {{"TODAY", "HEUTE"}, {"IN %lld MINS", "IN %lld MIN."}});
    double now = at("2026-01-03T10:00:00+01:00");
    EXPECT_EQ(calvora::WidgetFormat::dayHeading(now, now), "HEUTE");
    EXPECT_EQ(calvora::WidgetFormat::countdown(now + 300, now), "IN 5 MIN.");
    // Resets the tables so that later tests see the default texts.
    platform::localization::removeAllTables();
}

// The formatters are fetched after each pin and follow the zone current at that call. 20:00Z on 31
// Jan is 1 Feb 05:00 in Tokyo and 12:00 on 31 Jan in Los Angeles. Under ar_EG the day key is still
// yyyy-MM-dd in Western digits.
TEST(WidgetFormat, DayKeysFollowTheCurrentZone)
{
    double instant = at("2026-01-31T20:00:00Z");
    {
        platform::ScopedDateEnvironment pin("ar_EG", "Asia/Tokyo");
        EXPECT_EQ(calvora::WidgetFormat::dayKeyFormatter()->format(instant), "2026-02-01");
    }
    platform::ScopedDateEnvironment pin("en_US", "America/Los_Angeles");
    EXPECT_EQ(calvora::WidgetFormat::dayKeyFormatter()->format(instant), "2026-01-31");
    // The en_US time has a narrow no-break space before PM.
    EXPECT_EQ(calvora::WidgetFormat::timeFormatter()->format(instant), "12:00\u202FPM");
}
