/*
 * Checks how the platform date environment turns locale names into identifiers, looks up time
 * zones, and tracks the current locale and zone pair. ScopedDateEnvironment objects nest like a
 * stack: each one pins a pair for its scope and brings back the earlier pair when it is destroyed.
 * PerDateEnvironment is expected to keep a built value and rebuild it only when that pair changes.
 */
#include "Platform/DateEnvironment.h"

#include <gtest/gtest.h>

#include <string>

using platform::Locale;
using platform::TimeZone;

TEST(Locale, CanonicalisesPosixNamesAndLanguageTags)
{
    struct Case {
        const char* given;
        const char* identifier;
    } cases[] = {
        {"en_US", "en_US"},      {"de_DE.UTF-8", "de_DE"}, {"en-GB", "en_GB"}, {"C", "en_US_POSIX"},
        {"C.UTF-8", "en_US_POSIX"}, {"", "en_US_POSIX"},   {"fr_CA", "fr_CA"},
    };
    // Each name is expected to lose any encoding suffix such as ".UTF-8" and to have hyphens
    // turned into underscores. "C", "C.UTF-8" and the empty name all map to en_US_POSIX.
    for (const auto& c : cases)
        EXPECT_EQ(Locale(c.given).identifier(), c.identifier) << c.given;
}

TEST(TimeZone, KnowsNamedZonesAndRefusesUnknownOnes)
{
    // named gives an empty result for an unknown or empty name, so callers must check it before
    // dereferencing, as the lines below do.
    EXPECT_FALSE(TimeZone::named("Mars/Olympus_Mons"));
    EXPECT_FALSE(TimeZone::named(""));
    auto berlin = TimeZone::named("Europe/Berlin");
    ASSERT_TRUE(berlin);
    EXPECT_EQ(berlin->identifier(), "Europe/Berlin");
    EXPECT_EQ(berlin->secondsFromGMT(1767225600), 3600);  // 2026-01-01, winter
    EXPECT_EQ(berlin->secondsFromGMT(1782864000), 7200);  // 2026-07-01, summer
    EXPECT_EQ(TimeZone::utc().secondsFromGMT(1767225600), 0);
}

TEST(TimeZone, FixedOffsetsAreWholeMinutesEastOfUTC)
{
    // Offsets are seconds east of UTC, so a western zone stays negative and a half-hour offset is
    // kept exactly.
    EXPECT_EQ(TimeZone::fixedOffset(-5 * 3600).secondsFromGMT(0), -5 * 3600);
    EXPECT_EQ(TimeZone::fixedOffset(5 * 3600 + 1800).secondsFromGMT(0), 5 * 3600 + 1800);
    EXPECT_EQ(TimeZone::fixedOffset(-5 * 3600).identifier(), "GMT-05:00");
}

TEST(ScopedDateEnvironment, PinsAndRestoresTheCurrentPair)
{
    auto locale = platform::currentLocale();
    auto zone = platform::currentTimeZone();
    {
        platform::ScopedDateEnvironment pin("ja_JP", "Asia/Tokyo");
        EXPECT_EQ(platform::currentLocale().identifier(), "ja_JP");
        EXPECT_EQ(platform::currentTimeZone().identifier(), "Asia/Tokyo");
        {
            // An unknown zone name is expected to fall back to UTC rather than fail. Tokyo still
            // comes back when this inner scope ends.
            platform::ScopedDateEnvironment inner("en_US", "No/Such_Zone");
            EXPECT_EQ(platform::currentTimeZone(), TimeZone::utc());
        }
        EXPECT_EQ(platform::currentTimeZone().identifier(), "Asia/Tokyo");
    }
    EXPECT_EQ(platform::currentLocale(), locale);
    EXPECT_EQ(platform::currentTimeZone(), zone);
}

TEST(PerDateEnvironment, KeepsItsValueUntilTheEnvironmentChanges)
{
    int builds = 0;
    // The builder counts its calls, so the test can tell a kept value from a rebuilt one.
    platform::PerDateEnvironment<std::string> zoneName([&] {
        ++builds;
        return platform::currentTimeZone().identifier();
    });
    platform::ScopedDateEnvironment pin("en_US", "America/Los_Angeles");
    EXPECT_EQ(*zoneName.get(), "America/Los_Angeles");
    EXPECT_EQ(*zoneName.get(), "America/Los_Angeles");
    EXPECT_EQ(builds, 1);
    {
        platform::ScopedDateEnvironment east("en_US", "Asia/Tokyo");
        EXPECT_EQ(*zoneName.get(), "Asia/Tokyo");
    }
    EXPECT_EQ(*zoneName.get(), "America/Los_Angeles");
    // There are three builds: one under Los Angeles, one after the switch to Tokyo, and one on the
    // return to Los Angeles. The holder keeps only the latest environment's value, not one value
    // per pair.
    EXPECT_EQ(builds, 3);
}
