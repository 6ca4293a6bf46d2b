/*
 * Tests the Focus filter intent: the title and subtitle built from the chosen accounts and
 * calendars, the suggested filter built from an accounts loader, and perform(). perform() writes
 * the choice as a JSON file in the group container, or under Application Support when there is no
 * group. It logs each step and posts a distributed notification. It returns nullopt on success, or
 * an error whose description the user sees. A failed write posts nothing and leaves the old file,
 * while a failed posting is only logged and the call still succeeds. The perform tests build
 * FocusFilterServices from the fixture's logger, locations and clock and a local center that
 * records what it posts.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraFocusFilter.h"

#include "ExtensionFixture.h"
#include "Platform/MainLoop.h"

#include <gmock/gmock.h>

namespace {

using namespace calvora;
using calvora::testing::ScratchDirectory;

const CalvoraAccountEntity kWork{"a1", "Work", "w@x.com", "#FF0000"};
// The detail "Account" stands where an account has no e-mail.
const CalvoraAccountEntity kHome{"a2", "Home", "Account", ""};
const CalvoraAccountEntity kClub{"a3", "Club", "c@x.com", ""};
// An account with an empty name, used to show that it still takes a slot in the title.
const CalvoraAccountEntity kNameless{"a4", "", "n@x.com", ""};
const CalvoraCalendarEntity kTeam{"a1|team", "Team", "w@x.com", ""};
// A calendar of an account ("a9") that is not among the chosen accounts; perform() still writes
// its id.
const CalvoraCalendarEntity kOther{"a9|primary", "Other", "x", ""};

TEST(CalvoraFocusFilterDisplay, TitleListsTheAccountsAndSubtitleSaysWhatHappensToTheRest)
{
    struct Case {
        std::vector<CalvoraAccountEntity> accounts;
        std::vector<CalvoraCalendarEntity> calendars;
        bool preventAccess;
        const char* title;
        const char* subtitle;
    };
    // Names are joined with ", " in the given order, and an empty account list reads "No Accounts"
    // even when calendars are chosen; "and blocked" is added only when preventAccess is set.
    const Case cases[] = {
        {{}, {}, false, "No Accounts", "Others silenced"},
        {{}, {kTeam}, true, "No Accounts", "Others silenced and blocked"},
        {{kWork}, {}, false, "Work", "Others silenced"},
        {{kClub, kWork, kHome}, {}, true, "Club, Work, Home", "Others silenced and blocked"},
        // An account without a name still takes its place in the list.
        {{kNameless, kHome}, {}, false, ", Home", "Others silenced"},
        {{kWork, kNameless}, {}, false, "Work, ", "Others silenced"},
        {{kNameless}, {}, false, "", "Others silenced"},
    };
    for (const auto& c : cases) {
        auto view = CalvoraFocusFilter(c.accounts, c.calendars, c.preventAccess).displayRepresentation();
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.subtitle, c.subtitle);
        EXPECT_FALSE(view.image);
    }
}

TEST(CalvoraFocusFilterNew, StartsWithEverythingOnFromTheAccountsFile)
{
    int reads = 0;
    // Counts loads so the test can check that each query reads the accounts file once for its own
    // list.
    AccountsFile::Loader load = [&] {
        ++reads;
        return std::vector<AccountsFile::Account>{{"a1", "Work", "", "", {{"c", "C", ""}}}};
    };
    // The suggestion switches on every account and every calendar the loader returns, with
    // preventAccess off.
    auto suggested = CalvoraFocusFilter::suggestedFocusFilters(CalvoraAccountQuery(load), CalvoraCalendarQuery(load));
    ASSERT_EQ(suggested.size(), 1u);
    EXPECT_EQ(suggested[0].accounts.size(), 1u);
    ASSERT_EQ(suggested[0].calendars.size(), 1u);
    // A calendar's id joins the account id and the calendar id with "|".
    EXPECT_EQ(suggested[0].calendars[0].id, "a1|c");
    EXPECT_FALSE(suggested[0].preventAccess);
    EXPECT_EQ(reads, 2); // once for each list
}

class CalvoraFocusFilterPerform : public calvora::testing::ExtensionFixture {
protected:
    // An empty or absent infoKey sends the file to Application Support, and withHome false leaves
    // no home directory to resolve.
    FocusFilterServices services(std::optional<std::string> infoKey = calvora::testing::kGroup, bool withHome = true)
    {
        return {&logger, locations(infoKey, withHome), &clock, &center};
    }
    std::vector<std::string> posted() const { return center.posted(); }

    platform::TestLoop loop;
    // The center is bound to the test loop; posted() returns the names it has posted, in order.
    platform::LocalNotificationCenter center{loop};
};

TEST_F(CalvoraFocusFilterPerform, WritesTheWholeFileAtomicallyLogsAndPosts)
{
    writeInContainer("focus-filter.json", "previous");
    const CalvoraFocusFilter filter({kWork, kHome}, {kTeam, kOther}, true);
    EXPECT_EQ(filter.perform(services()), std::nullopt);

    // The previous content is replaced whole; keys come in alphabetical order with two-space
    // indents, and the timestamp is the pinned clock's instant in seconds with milliseconds.
    EXPECT_EQ(ScratchDirectory::read(container() / "focus-filter.json"), R"({
  "activeAccounts": [
    "a1",
    "a2"
  ],
  "activeCalendars": [
    "a1|team",
    "a9|primary"
  ],
  "isFilterActive": true,
  "preventAccess": true,
  "timestamp": 1797141287.123
})");
    EXPECT_THAT(posted(), ::testing::ElementsAre("com.duzozozizu.calvora.focusFilterChanged"));
    // Log order follows the steps: the summary of the choice, then the write, then the posting.
    EXPECT_EQ(loggedMessages(), "info: perform: 2 account(s) and 2 calendar(s) on, preventAccess: true\n"
                                "info: Wrote focus-filter.json\n"
                                "info: Posted com.duzozozizu.calvora.focusFilterChanged\n");
    // Nothing but the file and the log folder is left in the container.
    std::vector<std::string> names;
    // Only the target file and the logs folder remain, so any temporary file used for the atomic
    // write is gone.
    for (const auto& entry : std::filesystem::directory_iterator(container()))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("focus-filter.json", "logs"));
}

TEST_F(CalvoraFocusFilterPerform, AnEmptyChoiceIsStillWrittenAsNoFilterAndPosted)
{
    EXPECT_EQ(CalvoraFocusFilter({}, {}, false).perform(services()), std::nullopt);
    auto text = ScratchDirectory::read(container() / "focus-filter.json");
    // An empty choice is still written, with isFilterActive false, and still posted.
    EXPECT_THAT(text, ::testing::HasSubstr("\"activeAccounts\": [],"));
    EXPECT_THAT(text, ::testing::HasSubstr("\"isFilterActive\": false,"));
    EXPECT_EQ(posted().size(), 1u);

    // Calendars alone make the filter active.
    EXPECT_EQ(CalvoraFocusFilter({}, {kTeam}, false).perform(services()), std::nullopt);
    EXPECT_THAT(ScratchDirectory::read(container() / "focus-filter.json"),
                ::testing::HasSubstr("\"isFilterActive\": true,"));
    EXPECT_EQ(posted().size(), 2u);
}

TEST_F(CalvoraFocusFilterPerform, WithoutAGroupTheFileGoesUnderApplicationSupport)
{
    std::filesystem::create_directories(applicationSupport());
    // An empty Info key means no group, so the file goes under Application Support; the folder is
    // made beforehand because perform() does not create it (see the second failure case).
    EXPECT_EQ(CalvoraFocusFilter({kWork}, {}, false).perform(services("")), std::nullopt);
    EXPECT_THAT(ScratchDirectory::read(applicationSupport() / "focus-filter.json"),
                ::testing::HasSubstr("\"a1\""));
    EXPECT_EQ(posted().size(), 1u);
}

TEST_F(CalvoraFocusFilterPerform, FailuresWriteAndPostNothingAndLeaveThePreviousFile)
{
    struct Case {
        const char* what;
        std::optional<std::string> infoKey;
        bool withHome;
        const char* logged;
    };
    // Without a group and without a home, the home lookup fails; with a home but no Application
    // Support folder, the write fails with the system's error text.
    const Case cases[] = {
        {"no group, no home", std::nullopt, false, "getpwuid failed when resolving the home directory"},
        {"no group, Application Support folder missing", std::nullopt, true,
         "Failed to write focus-filter.json: No such file or directory"},
    };
    for (const auto& c : cases) {
        auto failure = CalvoraFocusFilter({kWork}, {kTeam}, false).perform(services(c.infoKey, c.withHome));
        ASSERT_TRUE(failure) << c.what;
        // The same user-facing text is returned whatever the cause.
        EXPECT_EQ(failure->localizedDescription(),
                  "Calvora could not save the Focus filter. Check that Calvora is installed in /Applications.");
        logger.drain();
        auto records = sink->records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().message, c.logged) << c.what;
        EXPECT_EQ(records.back().type, platform::LogType::Error);
        // A failure creates no home folder.
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "home")) << c.what;
    }
    EXPECT_TRUE(posted().empty());

    // A target that cannot be replaced (a folder stands there, which no
    // user, root included, can rename a file over) is left as it was, and
    // no temporary file stays behind.
    std::filesystem::create_directories(container() / "focus-filter.json");
    writeInContainer("focus-filter.json/previous", "previous");
    auto failure = CalvoraFocusFilter({kWork}, {}, false).perform(services());
    EXPECT_TRUE(failure);
    EXPECT_EQ(ScratchDirectory::read(container() / "focus-filter.json" / "previous"), "previous");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(container()))
        names.push_back(entry.path().filename().string());
    // The temporary file is removed after the failed rename.
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("focus-filter.json", "logs"));
    logger.drain();
    EXPECT_THAT(sink->records().back().message, ::testing::StartsWith("Failed to write focus-filter.json: "));
    EXPECT_TRUE(posted().empty());
}

// A center whose postings never go out.
class RefusingCenter final : public platform::DistributedNotificationCenter {
public:
    using DistributedNotificationCenter::DistributedNotificationCenter;
    // Reports every posting as failed so the test can check how perform() handles that.
    bool post(const std::string&) override { return false; }
};

TEST_F(CalvoraFocusFilterPerform, AFailedPostingIsLoggedAsSuchAndTheWriteStillCounts)
{
    RefusingCenter refusing(loop);
    auto s = services();
    s.center = &refusing;
    // Still nullopt: a failed posting does not undo the write, which has already happened; it is
    // only logged as an error.
    EXPECT_EQ(CalvoraFocusFilter({kWork}, {}, false).perform(s), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(container() / "focus-filter.json"));
    EXPECT_EQ(loggedMessages(), "info: perform: 1 account(s) and 0 calendar(s) on, preventAccess: false\n"
                                "info: Wrote focus-filter.json\n"
                                "error: Failed to post com.duzozozizu.calvora.focusFilterChanged\n");
}

} // namespace
