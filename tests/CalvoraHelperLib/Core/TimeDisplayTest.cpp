/*
 * Checks locale-dependent time texts. TimeDisplay decides 12- or 24-hour display from the locale's
 * hour pattern and builds hour and time formatters, while TrayCountdown turns a minute count into
 * a tray label and a compact form looked up through localization tables. ScopedDateEnvironment
 * pins locale and zone for the shared formatters, which are built once and then reused.
 */
#include "CalvoraHelperLib/Core/TimeDisplay.h"
#include "CalvoraHelperLib/Core/TrayCountdown.h"

#include "Platform/Localization.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

using calvora::testing::at;
using platform::Locale;
using platform::TimeZone;
namespace TimeDisplay = calvora::TimeDisplay;
namespace TrayCountdown = calvora::TrayCountdown;

TEST(TimeDisplay, TwentyFourHourDetectionAcrossLocales)
{
    // A locale uses 24-hour time when its hour pattern has an H outside quoted text; an @hours=
    // keyword overrides the locale default.
    struct Case {
        const char* locale;
        bool uses24Hour;
        const char* hourPattern;
    } cases[] = {
        {"en_US", false, "ha"},
        {"en_GB", true, "HH"},
        {"de_DE", true, "HH"},  // "HH 'Uhr'"
        {"ja_JP", true, "HH"},  // "H時"
        {"fr_CA", true, "HH"},  // "HH 'h'": the quoted h is text, not a field
        {"ko_KR", false, "ha"}, // "a h시"
        {"en_US@hours=h23", true, "HH"},
        {"de_DE@hours=h12", false, "ha"}, // "h 'Uhr' a": no H outside the quotes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeDisplay::uses24Hour(Locale(c.locale)), c.uses24Hour) << c.locale;
        EXPECT_EQ(TimeDisplay::hourFormatter(Locale(c.locale), TimeZone::utc()).pattern(), c.hourPattern) << c.locale;
    }
}

TEST(TimeDisplay, HourLabelsInTheFormattersZone)
{
    // 13:00Z is 6 AM in Los Angeles (UTC-7 after the spring change), 15:00 in Berlin, whose summer
    // time starts that day, and 22:00 in Tokyo (UTC+9).
    double instant = at("2026-03-29T13:00:00Z");
    EXPECT_EQ(TimeDisplay::hourFormatter(Locale("en_US"), *TimeZone::named("America/Los_Angeles")).format(instant),
              "6AM");
    EXPECT_EQ(TimeDisplay::hourFormatter(Locale("de_DE"), *TimeZone::named("Europe/Berlin")).format(instant), "15");
    EXPECT_EQ(TimeDisplay::hourFormatter(Locale("ja_JP"), *TimeZone::named("Asia/Tokyo")).format(instant), "22");
}

TEST(TimeDisplay, SharedFormattersFollowThePinnedLocaleAndZone)
{
    double instant = at("2026-02-01T13:05:00Z");
    {
        platform::ScopedDateEnvironment pin("en_US", "America/Los_Angeles");
        // 13:05Z is 5:05 in Los Angeles under UTC-8, with a narrow no-break space before AM.
        EXPECT_EQ(TimeDisplay::time()->format(instant), "5:05\u202FAM");
        EXPECT_EQ(TimeDisplay::hour()->format(instant), "5AM");
    }
    {
        platform::ScopedDateEnvironment pin("de_DE", "Asia/Tokyo");
        EXPECT_EQ(TimeDisplay::time()->format(instant), "22:05");
        EXPECT_EQ(TimeDisplay::hour()->format(instant), "22");
        EXPECT_EQ(TimeDisplay::time(), TimeDisplay::time()); // built once, then shared
    }
}

TEST(TrayCountdown, LabelAndCompactTexts)
{
    // Zero or fewer minutes is NOW; a count of 1 is singular and others plural; a zero minute part
    // is dropped. 100000 = 1666×60 + 40, and INT64_MAX = 153722867280912930×60 + 7, so even the
    // largest value splits exactly.
    struct Case {
        std::int64_t minutes;
        const char* label;
        const char* compact;
    } cases[] = {
        {-5, "NOW", "Now"},
        {0, "NOW", "Now"},
        {1, "IN 1 MIN", "1m"},
        {2, "IN 2 MINS", "2m"},
        {5, "IN 5 MINS", "5m"},
        {59, "IN 59 MINS", "59m"},
        {60, "IN 1 HR", "1h"},
        {61, "IN 1 HR 1 MIN", "1h 1m"},
        {62, "IN 1 HR 2 MINS", "1h 2m"},
        {75, "IN 1 HR 15 MINS", "1h 15m"},
        {90, "IN 1 HR 30 MINS", "1h 30m"},
        {119, "IN 1 HR 59 MINS", "1h 59m"},
        {120, "IN 2 HRS", "2h"},
        {121, "IN 2 HRS 1 MIN", "2h 1m"},
        {150, "IN 2 HRS 30 MINS", "2h 30m"},
        {1440, "IN 24 HRS", "24h"},
        {100000, "IN 1666 HRS 40 MINS", "1666h 40m"}, // no digit grouping
        {INT64_MIN, "NOW", "Now"},
        {INT64_MAX, "IN 153722867280912930 HRS 7 MINS", "153722867280912930h 7m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayCountdown::label(c.minutes), c.label) << c.minutes;
        EXPECT_EQ(TrayCountdown::compact(c.minutes), c.compact) << c.minutes;
    }
}

TEST(TrayCountdown, TextsAreLookedUpByTheirKeys)
{
    platform::ScopedDateEnvironment pin("de_DE", "Europe/Berlin");
    // The keys are the English format strings; the German table maps three of them.
    platform::localization::setTable("de", {{"IN %lld HRS %lld MINS", "IN %lld STD. %lld MIN."},
                                            {"IN 1 HR", "IN 1 STD."},
                                            {"%lldh %lldm", "%lld Std. %lld Min."}});
    EXPECT_EQ(TrayCountdown::label(150), "IN 2 STD. 30 MIN.");
    EXPECT_EQ(TrayCountdown::label(60), "IN 1 STD.");
    EXPECT_EQ(TrayCountdown::compact(75), "1 Std. 15 Min.");
    EXPECT_EQ(TrayCountdown::label(5), "IN 5 MINS"); // no entry: the English text
    // Clearing the tables keeps later tests on the English texts.
    platform::localization::removeAllTables();
}
