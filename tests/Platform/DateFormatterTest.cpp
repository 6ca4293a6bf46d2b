/*
 * Checks the exact text that DateFormatter writes from templates, styles and fixed patterns across
 * locales and zones, along with its strict parsing and its use from several threads. It also
 * checks DayKeyFormatter's locale-independent day keys and the iso8601 parser and UTC formatter.
 * Each test builds formatters straight from a Locale and a zone taken from the shared cache, and
 * formats instants in seconds made from text by at. Values that are not numbers or are out of
 * range are expected to format as an empty string, and bad input is expected to parse to an empty
 * result.
 */
#include "Platform/DateFormatter.h"

#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

using calvora::testing::at;
using platform::DateFormatter;
using platform::DayKeyFormatter;
using platform::Locale;
using platform::TimeZone;

namespace {

// Keeps one TimeZone per name in a function-local static map, so the references handed to
// formatters stay valid for the whole run. emplace leaves an existing entry untouched, so a
// repeated name reuses the first object. The result of named is dereferenced directly, so only
// names that exist may be passed.
const TimeZone& zone(const char* name)
{
    static std::map<std::string, TimeZone> zones;
    return zones.emplace(name, *TimeZone::named(name)).first->second;
}

// ICU writes a narrow no-break space between the time and AM/PM in English.
const std::string nnbsp = "\u202F";

} // namespace

TEST(DateFormatter, PreferredHourPatternOfTemplateJ)
{
    struct Case {
        const char* locale;
        std::string pattern;
    } cases[] = {
        {"en_US", "h" + nnbsp + "a"},
        {"en_GB", "HH"},
        {"de_DE", "HH 'Uhr'"},
        {"ja_JP", "H時"},
        {"fr_CA", "HH 'h'"},
        {"en_US@hours=h23", "HH"}, // the user's own hour-cycle choice wins
    };
    // Template "j" asks for the locale's preferred hour field. A 12-hour locale gets h with a
    // day-period marker, while 24-hour locales get HH or H with their own literal text. An @hours
    // keyword on the locale is expected to override the locale's default.
    for (const auto& c : cases)
        EXPECT_EQ(DateFormatter::patternForTemplate("j", Locale(c.locale)), c.pattern) << c.locale;
}

TEST(DateFormatter, TemplatesTakeTheLocalesOrderAndPunctuation)
{
    // Worked offsets: 13:05 UTC on the Sunday is 05:05 the same day in Los Angeles (UTC-8) and
    // 22:05 in Tokyo (UTC+9). In Kiritimati (UTC+14) it is 03:05 on Monday, so only that case
    // shows Monday 2.
    double sunday = at("2026-02-01T13:05:00Z");
    struct Case {
        const char* skeleton;
        const char* locale;
        const char* zone;
        std::string text;
    } cases[] = {
        {"yMMMM", "en_US", "America/Los_Angeles", "February 2026"},
        {"yMMMM", "de_DE", "Europe/Berlin", "Februar 2026"},
        {"yMMMM", "ja_JP", "Asia/Tokyo", "2026年2月"},
        {"EEEE d", "en_GB", "Europe/London", "Sunday 1"},
        {"EEEE d", "de_DE", "Europe/Berlin", "Sonntag, 1."},
        {"E d MMM", "en_GB", "Europe/London", "Sun, 1 Feb"},
        {"E d MMM", "en_US", "America/Los_Angeles", "Sun, Feb 1"},
        // The same instant is already Monday in Tokyo and still Sunday in LA.
        {"EEEE d", "en_GB", "Asia/Tokyo", "Sunday 1"},
        {"EEEE d", "en_GB", "Pacific/Kiritimati", "Monday 2"},
    };
    // The skeleton names only the fields. The locale supplies their order, separators and the
    // month or weekday names.
    for (const auto& c : cases)
        EXPECT_EQ(DateFormatter::withTemplate(c.skeleton, Locale(c.locale), zone(c.zone)).format(sunday), c.text)
            << c.skeleton << " " << c.locale << " " << c.zone;
}

TEST(DateFormatter, ShortTimeStyleIsTheLocalesOwnClock)
{
    // The same instant minus eight hours is 5:05 in Los Angeles, plus nine is 22:05 in Tokyo, and
    // plus one is 14:05 in winter Berlin.
    double instant = at("2026-02-01T13:05:00Z");
    struct Case {
        const char* locale;
        const char* zone;
        std::string text;
    } cases[] = {
        {"en_US", "UTC", "1:05" + nnbsp + "PM"},
        {"en_US", "America/Los_Angeles", "5:05" + nnbsp + "AM"},
        {"en_GB", "Asia/Tokyo", "22:05"},
        {"de_DE", "Europe/Berlin", "14:05"},
        {"fr_CA", "UTC", "13 h 05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateFormatter::shortTime(Locale(c.locale), zone(c.zone)).format(instant), c.text)
            << c.locale << " " << c.zone;
}

TEST(DateFormatter, FixedPatternsAndStrictParsing)
{
    // A fixed pattern is used exactly as given, with no reordering by locale. 20:00 UTC plus nine
    // hours passes midnight, so Tokyo shows the next weekday.
    auto weekday = DateFormatter::withPattern("EEE", Locale("en_US"), zone("Asia/Tokyo"));
    EXPECT_EQ(weekday.pattern(), "EEE");
    EXPECT_EQ(weekday.format(at("2026-02-01T20:00:00Z")), "Mon");

    auto day = DateFormatter::withPattern("yyyy-MM-dd", Locale::posix(), zone("Europe/Berlin"));
    // The whole string must match the pattern, and a parsed day lands on local midnight in the
    // formatter's zone. Here that is at +01:00, because Berlin has not yet moved its clocks at
    // that midnight.
    EXPECT_EQ(day.parse("2026-03-29"), at("2026-03-29T00:00:00+01:00"));
    EXPECT_FALSE(day.parse("2026-03-29x"));
    EXPECT_FALSE(day.parse(""));
    EXPECT_FALSE(day.parse("29.03.2026"));
    // Both a value that is not a number and one far beyond any calendar date give an empty string.
    EXPECT_EQ(day.format(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(day.format(1e300), "");
}

TEST(DateFormatter, OneFormatterServesSeveralThreads)
{
    // Four threads share one formatter. Thread t adds t times thirty days to the start instant, so
    // each thread expects a different month. Each thread counts mismatches only in its own slot of
    // wrong, so the vector needs no locking.
    auto formatter = DateFormatter::withTemplate("yMMMM", Locale("en_US"), zone("UTC"));
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                wrong[t] += formatter.format(at("2026-02-01T00:00:00Z") + t * 30 * 86400) !=
                            std::vector<const char*>{"February 2026", "March 2026", "April 2026", "May 2026"}[t];
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(DayKeyFormatter, KeysAreTheLocalDayInGregorianAsciiDigits)
{
    // Even where the user's language writes other digits and years.
    platform::ScopedDateEnvironment pin("th_TH", "Asia/Bangkok");
    struct Case {
        const char* zone;
        const char* instant;
        const char* key;
    } cases[] = {
        {"Asia/Tokyo", "2026-01-31T15:00:00Z", "2026-02-01"},
        {"America/Los_Angeles", "2026-02-01T07:59:59Z", "2026-01-31"},
        {"Europe/Berlin", "2026-03-29T00:00:00+01:00", "2026-03-29"},
        {"Europe/Berlin", "2026-03-29T23:59:59+02:00", "2026-03-29"},
        {"Asia/Bangkok", "2026-02-01T12:00:00+07:00", "2026-02-01"},
        {"UTC", "0005-06-07T00:00:00Z", "0005-06-07"},
    };
    // The formatter is built from a zone alone, and the Thai locale pinned above must not change
    // the key. Worked cases: 15:00 UTC plus nine hours is midnight the next day in Tokyo, so the
    // key moves forward a day. 07:59:59 UTC minus eight hours is one second before midnight in Los
    // Angeles, so the key stays on the earlier day. Small years are zero-padded to four digits.
    for (const auto& c : cases)
        EXPECT_EQ(DayKeyFormatter(zone(c.zone)).format(at(c.instant)), c.key) << c.zone << " " << c.instant;
    // Infinity gives an empty key, matching how DateFormatter treats values that are not numbers.
    EXPECT_EQ(DayKeyFormatter(zone("UTC")).format(std::numeric_limits<double>::infinity()), "");
}

TEST(DayKeyFormatter, AgreesWithAPosixFormatterOverManyDays)
{
    // A step of 3 h 17 min never lines up with whole hours, so samples across the year fall at
    // many local times, including near clock changes. Lord_Howe is included because its offset
    // changes by half an hour. ASSERT_EQ stops at the first mismatch.
    for (const char* name : {"Asia/Tokyo", "America/Los_Angeles", "Europe/Berlin", "Australia/Lord_Howe"}) {
        DayKeyFormatter keys(zone(name));
        auto posix = DateFormatter::withPattern("yyyy-MM-dd", Locale::posix(), zone(name));
        for (double t = at("2025-12-01T00:00:00Z"); t < at("2027-01-01T00:00:00Z"); t += 3 * 3600 + 17 * 60)
            ASSERT_EQ(keys.format(t), posix.format(t)) << name << " " << t;
    }
}

TEST(DayKeyFormatter, ParsesExactKeysToLocalMidnight)
{
    DayKeyFormatter berlin(zone("Europe/Berlin"));
    // Parsing yields the first instant of the local day, at whichever offset is in force on that
    // day. In Sao_Paulo, where midnight itself was skipped by a clock change, the expected result
    // is 01:00 at -02:00, the first local time that exists.
    EXPECT_EQ(berlin.parse("2026-03-29"), at("2026-03-29T00:00:00+01:00"));
    EXPECT_EQ(berlin.parse("2026-10-25"), at("2026-10-25T00:00:00+02:00"));
    EXPECT_EQ(DayKeyFormatter(zone("America/Sao_Paulo")).parse("2018-11-04"), at("2018-11-04T01:00:00-02:00"));
    EXPECT_EQ(DayKeyFormatter(zone("Asia/Tokyo")).parse("2024-02-29"), at("2024-02-29T00:00:00+09:00"));
    // A key must be exactly four ASCII digits, a hyphen, two digits, a hyphen and two digits, and
    // it must name a real day with a year of at least one. Surrounding spaces, full-width digits,
    // signs, other separators, month or day zero and impossible days all give an empty result.
    for (const char* bad : {"2026-02-30", "2026-2-01", "2026-13-01", "0000-01-01", "2026-01-01 ", " 2026-01-01",
                            "2026/01/01", "", "２０２６-01-01", "2026-00-10", "+026-01-01"})
        EXPECT_FALSE(berlin.parse(bad)) << bad;
}

TEST(ISO8601, ParsesInternetDateTimesWithAndWithoutFractions)
{
    struct Case {
        const char* text;
        double instant;
    } cases[] = {
        {"2026-01-03T10:00:00Z", 1767434400},
        {"2026-01-03T10:00:00z", 1767434400},
        {"2026-01-03T10:00:00.25z", 1767434400.25},
        {"2026-01-03T11:00:00+01:00", 1767434400},
        {"2026-01-03T05:00:00-05:00", 1767434400},
        {"2026-01-03T19:00:00+0900", 1767434400},
        {"2026-01-03T10:00:00.123Z", 1767434400.123},
        {"2026-01-03T10:00:00.5Z", 1767434400.5},
        {"2026-01-03T10:00:00.000+01:00", 1767430800},
        // Digits past milliseconds are dropped, however many there are.
        {"2026-01-03T10:00:00.1239999999Z", 1767434400.123},
        {"2026-01-03T10:00:00.888888888888888888888888888888888888888888888888888888888123Z", 1767434400.888},
        {"2026-01-03T11:00:00.99999999999999+01:00", 1767434400.999},
    };
    // Fractions are expected to keep only milliseconds, cut off rather than rounded. So
    // .1239999999 becomes .123, and a long run of nines stays at .999 instead of carrying into the
    // next second. Lower-case z and offsets with or without a colon are both accepted.
    for (const auto& c : cases) {
        auto parsed = platform::iso8601::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_NEAR(*parsed, c.instant, 1e-6) << c.text;
    }
}

TEST(ISO8601, RefusesEverythingElse)
{
    // Only complete date-times with seconds and a zone designator are accepted, and the separator
    // must be an upper-case T even though a lower-case z is allowed. The list covers missing
    // parts, out-of-range fields, impossible days, doubled or mixed zone letters, extra text,
    // invalid bytes, and exponents or signs inside numeric fields.
    for (const char* bad : {"", "2026-01-03", "2026-01-03T10:00:00", "2026-01-03T10:00Z", "2026-01-03 10:00:00Z",
                            "2026-01-03T25:00:00Z", "2026-13-03T10:00:00Z", "2026-02-30T10:00:00Z",
                            "20260-01-03T10:00:00Z", "2026-1-3T10:00:00Z", "2026-01-03T10:00:00.Z",
                            "2026-01-03T10:00:00Z junk", " 2026-01-03T10:00:00Z", "2026-01-03t10:00:00Z",
                            "tomorrow", "\xff\xfe",
                            // Exponents and signs inside the numbers (ICU's number reader takes
                            // them, and a large exponent in the fraction crashed it)
                            "2026-01-03T10:00:00.120399999999999999e99999999999999999999999999999999999999499",
                            "2026-01-03T10:00:00.1e5Z", "2026-01-03T10:00:00.123e9999Z",
                            "2026-01-03T10:00:00.120E99999999999999999999+01:00", "2026-01-03T1e:00:00Z",
                            "2026-01-03T10:00:00+1e:00", "2026-01-03T10:00:00+-1:00", "2026-01-03T10:00:00+01:00:00:00",
                            "2026-01-03T10:00:00ZZ", "2026-01-03T10:00:00zz", "2026-01-03T10:00:00Zz",
                            "2026-01-03T10:00:00.z", "2026-01-03t10:00:00z"})
        EXPECT_FALSE(platform::iso8601::parse(bad)) << bad;
}

TEST(ISO8601, FormatsUTCInWholeSeconds)
{
    // Output is expected in UTC with a Z and whole seconds, rounded down toward earlier times. So
    // .999 stays in the same second, and -0.5 becomes the last second before the epoch rather than
    // the epoch itself. A value that is not a number gives an empty string.
    EXPECT_EQ(platform::iso8601::formatUTC(at("2026-12-13T00:00:00+02:00")), "2026-12-12T22:00:00Z");
    EXPECT_EQ(platform::iso8601::formatUTC(1767434400.999), "2026-01-03T10:00:00Z");
    EXPECT_EQ(platform::iso8601::formatUTC(-0.5), "1969-12-31T23:59:59Z");
    EXPECT_EQ(platform::iso8601::formatUTC(std::numeric_limits<double>::quiet_NaN()), "");
}
