/*
 * Tests the entities that the Focus filter picks from, all built from a loader of the accounts
 * file. An account entity shows the e-mail as its detail, or "Account" when there is none. A
 * calendar entity has the id "account|calendar" and uses the e-mail as detail, falling back to the
 * account name. Its name gets the "<account> · " prefix only when the file holds more than one
 * account. The query lookups keep file order and drop unknown ids. Display representations carry
 * PNG colour dots from CalendarDot, wide for accounts and round for calendars.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraAccountEntity.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraCalendarEntity.h"

#include "app-intents-extension/Sources/CalendarDot/CalendarDot.h"

#include <gtest/gtest.h>

namespace {

using namespace calvora;
using Accounts = std::vector<AccountsFile::Account>;

AccountsFile::Loader fixed(Accounts accounts)
{
    // The lambda holds its own copy, so every load returns the same accounts.
    return [accounts] { return accounts; };
}

// The second account has neither e-mail nor colour, which exercises the fallbacks.
const Accounts kTwoAccounts = {
    {"a1", "Work", "w@x.com", "#FF0000", {{"primary", "Main", "#00FF00"}, {"c2", "Team", "#FF0000"}}},
    {"a2", "Home", "", "", {{"h1", "h1", ""}}},
};

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::vector<std::uint8_t>& png)
{
    // A PNG stores width and height as big-endian 32-bit integers at bytes 16 and 20: after the
    // 8-byte signature and the IHDR chunk's length and type.
    auto at = [&](size_t i) {
        return int(png.at(i)) << 24 | int(png.at(i + 1)) << 16 | int(png.at(i + 2)) << 8 | int(png.at(i + 3));
    };
    return {at(16), at(20)};
}

TEST(CalvoraAccountEntity, OneAPerAccountWithTheEmailOrAccountAsDetail)
{
    EXPECT_EQ(CalvoraAccountQuery(fixed(kTwoAccounts)).loadEntities(),
              (std::vector<CalvoraAccountEntity>{{"a1", "Work", "w@x.com", "#FF0000"}, {"a2", "Home", "Account", ""}}));
}

TEST(CalvoraCalendarEntity, NamesArePrefixedWithTheAccountOnlyWhenThereAreSeveralAccounts)
{
    struct Case {
        const char* what;
        Accounts accounts;
        std::vector<CalvoraCalendarEntity> expected;
    };
    const Case cases[] = {
        {"one account: names as they are, e-mail as detail",
         {kTwoAccounts[0]},
         {{"a1|primary", "Main", "w@x.com", "#00FF00"}, {"a1|c2", "Team", "w@x.com", "#FF0000"}}},
        {"two accounts: '<account> · <calendar>', the account name when there is no e-mail",
         kTwoAccounts,
         {{"a1|primary", "Work \u00B7 Main", "w@x.com", "#00FF00"},
          {"a1|c2", "Work \u00B7 Team", "w@x.com", "#FF0000"},
          {"a2|h1", "Home \u00B7 h1", "Home", ""}}},
        {"an account without calendars still counts for the prefix",
         {kTwoAccounts[1], {"a3", "Empty", "", "", {}}},
         {{"a2|h1", "Home \u00B7 h1", "Home", ""}}},
        {"no accounts", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalvoraCalendarQuery(fixed(c.accounts)).loadEntities(), c.expected) << c.what;
}

TEST(EntityQuery, EntitiesForIdentifiersKeepFileOrderAndDropUnknownOnes)
{
    const CalvoraCalendarQuery calendars(fixed(kTwoAccounts));
    std::vector<std::string> ids;
    // Results follow file order, not request order, and "gone|primary" matches nothing and is
    // dropped.
    for (const auto& entity : calendars.entities({"a2|h1", "gone|primary", "a1|primary"}))
        ids.push_back(entity.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a1|primary", "a2|h1"}));
    EXPECT_EQ(calendars.suggestedEntities(), calendars.allEntities());
    EXPECT_EQ(calendars.allEntities().size(), 3u);

    // Ids need not be unique: asking for "a" returns both accounts that carry it, in file order.
    const CalvoraAccountQuery twins(fixed({{"a", "One", "", "", {}}, {"a", "Two", "", "", {}}, {"b", "B", "", "", {}}}));
    auto found = twins.entities({"a"});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "One");
    EXPECT_EQ(found[1].name, "Two");
    EXPECT_TRUE(twins.entities({}).empty());
}

TEST(EntityDisplayRepresentation, AccountsShowAWideDotAndCalendarsARoundOne)
{
    const CalvoraAccountEntity account{"a1", "Work", "w@x.com", "#FF0000"};
    auto accountView = account.displayRepresentation();
    EXPECT_EQ(accountView.title, "Work");
    EXPECT_EQ(accountView.subtitle, "w@x.com");
    EXPECT_FALSE(accountView.imageIsTemplate);
    ASSERT_TRUE(accountView.image);
    // The account dot is 1.5 times as wide as it is high, 72 by 48, and equals CalendarDot::png
    // with those arguments.
    EXPECT_EQ(pngSize(*accountView.image), std::make_pair(72, 48));
    EXPECT_EQ(*accountView.image, *CalendarDot::png("#FF0000", 48, 1.5));

    const CalvoraCalendarEntity calendar{"a1|c", "Work \u00B7 Team", "w@x.com", "not a colour"};
    auto calendarView = calendar.displayRepresentation();
    EXPECT_EQ(calendarView.title, "Work \u00B7 Team");
    EXPECT_EQ(calendarView.subtitle, "w@x.com");
    ASSERT_TRUE(calendarView.image);
    EXPECT_EQ(pngSize(*calendarView.image), std::make_pair(48, 48));
    // A colour that cannot be parsed falls back to the default colour, and the dot is the default
    // 48-pixel round one.
    EXPECT_EQ(*calendarView.image, *CalendarDot::png("#039BE5")); // the fallback colour
    EXPECT_EQ(CalvoraAccountEntity::kTypeDisplayName, "Calvora Account");
    EXPECT_EQ(CalvoraCalendarEntity::kTypeDisplayName, "Calvora Calendar");
}

} // namespace
