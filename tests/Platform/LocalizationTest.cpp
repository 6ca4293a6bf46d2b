/*
 * Tests lookup of translated text by English key and the filling of printf-style placeholders. A
 * table is registered under a locale name. Lookup tries the current locale's exact name, then its
 * language, and otherwise falls back to the key itself. The fixture pins the locale and time zone
 * for each test and clears all tables afterwards, because tables are shared state.
 */
#include "Platform/Localization.h"

#include "Platform/DateEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace platform::localization;

namespace {

struct LocalizationTest : ::testing::Test {
    platform::ScopedDateEnvironment pin{"de_DE", "Europe/Berlin"};
    // Without this, tables set by one test would leak into the next.
    ~LocalizationTest() override { removeAllTables(); }
};

} // namespace

TEST_F(LocalizationTest, WithoutATableTheEnglishKeyIsTheText)
{
    EXPECT_EQ(localized("TODAY"), "TODAY");
    EXPECT_EQ(localizedFormat("IN %lld MINS", {std::int64_t{5}}), "IN 5 MINS");
    EXPECT_EQ(localizedFormat("IN %lld HRS %lld MINS", {std::int64_t{2}, std::int64_t{30}}), "IN 2 HRS 30 MINS");
    EXPECT_EQ(localizedFormat("Working from %@", {std::string("Office 2")}), "Working from Office 2");
}

TEST_F(LocalizationTest, TheCurrentLocalesTableWinsThenItsLanguage)
{
    setTable("de", {{"TODAY", "HEUTE"}, {"IN %lld MINS", "IN %lld MIN."}});
    // With the locale pinned to de_DE and no de_DE table, the language table de answers and the
    // de_AT table is not consulted.
    setTable("de_AT", {{"TODAY", "HEUT"}});
    EXPECT_EQ(localized("TODAY"), "HEUTE");
    EXPECT_EQ(localizedFormat("IN %lld MINS", {std::int64_t{7}}), "IN 7 MIN.");
    EXPECT_EQ(localized("TOMORROW"), "TOMORROW");
    {
        platform::ScopedDateEnvironment austria("de_AT", "Europe/Vienna");
        EXPECT_EQ(localized("TODAY"), "HEUT");
        // Under de_AT, a key missing from the de_AT table falls back to the de table rather than
        // to the English key.
        EXPECT_EQ(localizedFormat("IN %lld MINS", {std::int64_t{7}}), "IN 7 MIN.");
    }
    platform::ScopedDateEnvironment english("en_US", "UTC");
    EXPECT_EQ(localized("TODAY"), "TODAY");
}

TEST_F(LocalizationTest, TranslationsMayReorderTheirPlaceholders)
{
    // The positional form n$ picks the nth argument, counting from 1, so a translation can put
    // minutes before hours.
    setTable("de_DE", {{"IN %lld HRS %lld MINS", "%2$lld MIN. UND %1$lld STD."}});
    EXPECT_EQ(localizedFormat("IN %lld HRS %lld MINS", {std::int64_t{2}, std::int64_t{5}}), "5 MIN. UND 2 STD.");
}

// A wrongly typed argument is still printed and a missing one prints nothing. A conversion it
// doesn't know, a lone %, or position 0 is copied unchanged.
TEST(FillPlaceholders, NeverFailsOnMismatchedFormats)
{
    struct Case {
        const char* format;
        std::string text;
    } cases[] = {
        {"%lld%%", "42%"},
        {"%lld and %lld", "42 and "},    // a missing argument is empty
        {"%@!", "42!"},                  // an integer for a text placeholder
        {"%d/%ld/%lld", "42//"},
        {"%s %x 100%", "%s %x 100%"},    // unknown conversions stay as written
        {"%9$lld|%0$@", "|%0$@"},
        {"%", "%"},
        {"%l", "%l"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fillPlaceholders(c.format, {std::int64_t{42}}), c.text) << c.format;
    // The most negative int64 must print in full, a value whose negation does not fit in int64.
    EXPECT_EQ(fillPlaceholders("%lld", {std::numeric_limits<std::int64_t>::min()}), "-9223372036854775808");
    // %lld given a text argument prints the text.
    EXPECT_EQ(fillPlaceholders("%@ %lld", {std::string("a"), std::string("b")}), "a b");
}
