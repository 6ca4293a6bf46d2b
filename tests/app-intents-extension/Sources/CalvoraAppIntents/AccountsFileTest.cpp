/*
 * Tests AccountsFile::parse on JSON text and AccountsFile::load on files found through the
 * fixture's locations. parse accepts only a top-level array of objects, keeps a member only when
 * it has the expected JSON kind, and fills the rest with defaults drawn from other fields. load
 * prefers the group container's file, falls back to the one under Application Support, and turns
 * each unusable file shown here into an empty list with one info line in the log.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/AccountsFile.h"

#include "ExtensionFixture.h"

#include <gmock/gmock.h>

namespace {

using calvora::AccountsFile::Account;
using calvora::AccountsFile::Calendar;
namespace AccountsFile = calvora::AccountsFile;

TEST(AccountsFileParse, ReadsEachMemberOnlyWithItsKindAndDefaultsTheRest)
{
    struct Case {
        const char* what;
        const char* text;
        // Accounts list id, name, email, colour and calendars; calendars list id, name and colour.
        std::vector<Account> expected;
    };
    // Names default to the id and a calendar's colour to its account's, so c1 below becomes
    // {"c1","c1","#010203"}; one non-object calendar empties the calendar list but keeps the
    // account.
    const Case cases[] = {
        {"full account", R"([{"id":"a1","name":"Work","email":"w@x.com","color":"#112233",
            "calendars":[{"id":"c1","name":"Main","color":"#445566"}],"extra":1}])",
         {{"a1", "Work", "w@x.com", "#112233", {{"c1", "Main", "#445566"}}}}},
        {"defaults", R"([{"id":"a1"}])", {{"a1", "a1", "", "", {}}}},
        {"wrong kinds take defaults", R"([{"id":"a1","name":7,"email":null,"color":[],"calendars":{}}])",
         {{"a1", "a1", "", "", {}}}},
        {"calendar defaults: name is its id, colour its account's",
         R"([{"id":"a1","color":"#010203","calendars":[{"id":"c1"},{"id":"c2","name":false,"color":3}]}])",
         {{"a1", "a1", "", "#010203", {{"c1", "c1", "#010203"}, {"c2", "c2", "#010203"}}}}},
        {"account and calendar without a text id are skipped",
         R"([{"name":"x"},{"id":5},{"id":"a2","calendars":[{"name":"n"},{"id":"c"}]}])",
         {{"a2", "a2", "", "", {{"c", "c", ""}}}}},
        {"one calendar that is not an object drops them all, not the account",
         R"([{"id":"a1","calendars":[{"id":"c1"},"c2"]}])", {{"a1", "a1", "", "", {}}}},
        {"duplicates are kept in file order", R"([{"id":"a","name":"1"},{"id":"a","name":"2"}])",
         {{"a", "1", "", "", {}}, {"a", "2", "", "", {}}}},
        {"empty array", "[]", {}},
    };
    for (const auto& c : cases) {
        auto accounts = AccountsFile::parse(c.text);
        ASSERT_TRUE(accounts) << c.what;
        EXPECT_EQ(*accounts, c.expected) << c.what;
    }
}

TEST(AccountsFileParse, AnythingButAnArrayOfObjectsIsUnreadable)
{
    // A top-level non-array, an array with any non-object, unclosed text and trailing text all
    // give no result.
    for (const char* text : {"", "not json", "{}", R"({"accounts":[]})", R"([{"id":"a"},1])", "[null]", "[[]]",
                             "\"[]\"", R"([{"id":"a"})", "[{}] trailing"})
        EXPECT_FALSE(AccountsFile::parse(text)) << text;
}

class AccountsFileLoad : public calvora::testing::ExtensionFixture {
protected:
    // The default key selects the group container; an empty key gives none, and withHome false
    // drops the home folder as well.
    std::vector<Account> load(std::optional<std::string> infoKey = calvora::testing::kGroup, bool withHome = true)
    {
        return AccountsFile::load(locations(infoKey, withHome), logger);
    }
};

TEST_F(AccountsFileLoad, ReadsTheGroupsFileElseTheApplicationSupportOne)
{
    writeInContainer("accounts.json", R"([{"id":"group"}])");
    scratch.write("home/Library/Application Support/Calvora/accounts.json", R"([{"id":"support"}])");
    EXPECT_EQ(load().at(0).id, "group");
    // With no group container, the file under the home folder's Application Support is read.
    EXPECT_EQ(load("").at(0).id, "support");
    // Neither successful read logs anything.
    EXPECT_EQ(loggedMessages(), "");
}

TEST_F(AccountsFileLoad, EveryUnusableFileLogsOneLineAndOffersNothing)
{
    // The cap's worth of spaces plus two brackets is still valid JSON, so only its size makes it
    // unusable.
    const std::string big = "[" + std::string(AccountsFile::kMaxFileSize, ' ') + "]";
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"empty", [&] { writeInContainer("accounts.json", ""); }},
        {"not JSON", [&] { writeInContainer("accounts.json", "{"); }},
        {"an object", [&] { writeInContainer("accounts.json", R"({"id":"a"})"); }},
        {"too large", [&] { writeInContainer("accounts.json", big); }},
        {"a folder", [&] { std::filesystem::create_directories(container() / "accounts.json"); }},
        {"a link",
         [&] {
             auto target = scratch.write("elsewhere.json", R"([{"id":"a"}])");
             std::filesystem::create_directories(container());
             std::filesystem::create_symlink(target, container() / "accounts.json");
         }},
    };
    for (const auto& c : cases) {
        // Each case starts without a container, so no file from an earlier case remains.
        std::filesystem::remove_all(container());
        c.prepare();
        EXPECT_THAT(load(), ::testing::IsEmpty()) << c.what;
        EXPECT_EQ(loggedMessages(), "info: accounts.json unreadable; offering nothing to filter\n") << c.what;
        // Deleting the log lets the next case's message be compared on its own.
        std::filesystem::remove(container() / "logs" / "app-intents-extension.log");
    }
}

TEST_F(AccountsFileLoad, NoLocationAtAllIsUnreadableToo)
{
    // With neither a group key nor a home folder there is no path to try, and the same line is
    // logged.
    EXPECT_THAT(load(std::nullopt, false), ::testing::IsEmpty());
    // The sink's records are read only after drain.
    logger.drain();
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(sink->records()[0].message, "accounts.json unreadable; offering nothing to filter");
}

} // namespace
