/*
 * Tests runAppIntentsCommand, the command-line entry whose perform, entities, describe, suggested
 * and display verbs answer on out and err with a status: 0 on success, 1 when the filter is not
 * saved, 2 for unusable arguments. The fixture wires services to the container's accounts file,
 * the test clock, the logger and a notification center on a test loop, and each test starts with a
 * two-account file. perform checks chosen ids against that file, writes focus-filter.json and
 * posts one notification; a file that is present but unreadable stops it and leaves the previous
 * filter in place. The other verbs are read-only.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/AppIntentsCommand.h"

#include "ExtensionFixture.h"
#include "HelperRPC/JSON.h"
#include "Platform/MainLoop.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace calvora;
using calvora::testing::ScratchDirectory;

class AppIntentsCommandTest : public calvora::testing::ExtensionFixture {
protected:
    // Fresh services per call: load reads through AccountsFile::read from the same locations
    // perform writes to.
    AppIntentsCommandResult run(std::vector<std::string> arguments)
    {
        AppIntentsCommandServices services;
        services.load = [this] { return AccountsFile::read(locations(), logger); };
        services.perform = {&logger, locations(), &clock, &center};
        return runAppIntentsCommand(arguments, services);
    }
    // Unparsable text becomes an empty AnyCodable, so a comparison fails rather than the test
    // crashing.
    static rpc::AnyCodable json(const std::string& text)
    {
        if (auto value = rpc::parseJSON(text))
            return std::move(*value);
        return rpc::AnyCodable();
    }

    // a1 has a colour and a2 has none; calendars are named in params as "account|calendar", such
    // as "a2|h".
    static constexpr const char* kAccounts = R"([
            {"id":"a1","name":"Work","email":"w@x.com","color":"#FF0000","calendars":[{"id":"primary","name":"Main"}]},
            {"id":"a2","name":"Home","calendars":[{"id":"h","name":"Family"}]}])";
    // Each test starts with kAccounts in the container unless it removes or overwrites it.
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        writeInContainer("accounts.json", kAccounts);
    }

    // The loop is declared before center, and members are constructed in declaration order, so the
    // loop exists when center is built from it.
    platform::TestLoop loop;
    platform::LocalNotificationCenter center{loop};
};

TEST_F(AppIntentsCommandTest, PerformResolvesTheIdsWritesThePinnedTimeAndAnswersAnEmptyObject)
{
    // "gone" is in no account and is dropped; a2 and a1 come out as a1, a2; preventAccess passes
    // through.
    auto result = run({"perform", "--params", R"({"accounts":["a2","a1","gone"],"calendars":["a2|h"],"preventAccess":true})",
                       "--now", "2026-01-02T03:04:05.250Z"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "{}\n");
    EXPECT_EQ(result.err, "");
    // A non-empty choice sets isFilterActive, and --now's .250 seconds survive as the timestamp's
    // fraction.
    EXPECT_EQ(json(ScratchDirectory::read(container() / "focus-filter.json")),
              json(R"({"activeAccounts":["a1","a2"],"activeCalendars":["a2|h"],"preventAccess":true,
                       "isFilterActive":true,"timestamp":1767323045.25})"));
    EXPECT_EQ(center.posted().size(), 1u);
}

TEST_F(AppIntentsCommandTest, AFilterThatCannotBeSavedAnswersItsErrorTextAndStatusOne)
{
    AppIntentsCommandServices services;
    services.load = [] { return std::vector<AccountsFile::Account>{}; };
    // With no group key and no home folder there is nowhere to save the filter.
    services.perform = {&logger, locations(std::nullopt, false), &clock, &center};
    auto result = runAppIntentsCommand({"perform", "--params", "{}"}, services);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Calvora could not save the Focus filter. Check that Calvora is installed in /Applications.\n");
    EXPECT_TRUE(center.posted().empty());
}

// An accounts file that is there but cannot be read checks no id: applying
// a choice then would switch the user's filter off. The previous filter
// stays, byte for byte, and the failure says why.
TEST_F(AppIntentsCommandTest, PerformWithAnAccountsFileThatCannotBeReadFailsAndKeepsThePreviousFilter)
{
    const std::string accountsText = kAccounts;
    const std::filesystem::path accounts = container() / "accounts.json";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* reason;
    };
    // Truncated and empty files share the "not JSON: " prefix, after which the parser's detail
    // follows.
    const Case cases[] = {
        {"cut short as a host writing it in place leaves it",
         [&] { writeInContainer("accounts.json", accountsText.substr(0, accountsText.size() / 2)); }, "not JSON: "},
        {"emptied by a host about to write it", [&] { writeInContainer("accounts.json", ""); }, "not JSON: "},
        {"not an array of accounts", [&] { writeInContainer("accounts.json", R"({"id":"a1"})"); },
         "not an array of accounts"},
        {"a folder", [&] { std::filesystem::create_directory(accounts); }, "Is a directory"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(accounts.c_str(), 0600), 0); }, "Not a regular file"},
        {"over the size cap",
         [&] { writeInContainer("accounts.json", "[" + std::string(AccountsFile::kMaxFileSize, ' ') + "]"); },
         "File too large"},
        {"a symbolic link",
         [&] { std::filesystem::create_symlink(scratch.write("elsewhere.json", accountsText), accounts); },
         "Is a symbolic link"},
        {"no permission",
         [&] {
             writeInContainer("accounts.json", accountsText);
             std::filesystem::permissions(accounts, std::filesystem::perms::none);
         },
         "Permission denied"},
    };
    // Written before each case and compared byte for byte afterwards.
    const std::string previous = R"({"activeAccounts":["a2"],"activeCalendars":[],"preventAccess":false})";
    for (const auto& c : cases) {
        logger.drain(); // the last case's lines
        std::filesystem::remove_all(container());
        writeInContainer("focus-filter.json", previous);
        c.prepare();
        // If the file is still readable after its permissions were removed, this case cannot arise
        // and is skipped.
        if (std::string(c.reason) == "Permission denied" && ::access(accounts.c_str(), R_OK) == 0) {
            std::cout << "[   NOTE   ] skipped \"" << c.what << "\": this user reads any file\n";
            continue;
        }
        auto result = run({"perform", "--params", R"({"accounts":["a1"],"calendars":["a1|primary"]})"});
        // The detail after the reason varies, so the outputs are matched by prefix and substring.
        const std::string why = "accounts.json cannot be read (" + std::string(c.reason);
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_THAT(result.err, ::testing::StartsWith("The Focus filter was not saved: " + why)) << c.what;
        EXPECT_THAT(loggedMessages(), ::testing::HasSubstr("error: " + why)) << c.what;
        EXPECT_THAT(loggedMessages(), ::testing::EndsWith(
                                          "); the chosen accounts and calendars cannot be checked, "
                                          "focus-filter.json left as it was\n"))
            << c.what;
        EXPECT_EQ(ScratchDirectory::read(container() / "focus-filter.json"), previous) << c.what;
        EXPECT_TRUE(center.posted().empty()) << c.what;
    }
}

// What perform writes when the ids cannot all be checked against a file
// that could be read: ids it does not list (also when there is no file:
// a host that never wrote one has no accounts) are dropped, and a choice
// of no ids needs no file.
TEST_F(AppIntentsCommandTest, PerformDropsIdsAReadableOrMissingFileDoesNotListAndNeedsNoFileForNoIds)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* params;
        const char* written;
    };
    // A folder at the accounts path is present but cannot be read.
    const auto folder = [this] { std::filesystem::create_directory(container() / "accounts.json"); };
    // With no file or a readable one, unlisted ids are dropped and isFilterActive turns false;
    // with no ids chosen, even an unreadable file does not matter.
    const Case cases[] = {
        {"no accounts file", [] {}, R"({"accounts":["a1"],"calendars":["a1|primary"]})",
         R"({"activeAccounts":[],"activeCalendars":[],"preventAccess":false,"isFilterActive":false})"},
        {"a file without the ids", [this] { writeInContainer("accounts.json", R"([{"id":"a3"}])"); },
         R"({"accounts":["a1"],"calendars":["a1|primary"]})",
         R"({"activeAccounts":[],"activeCalendars":[],"preventAccess":false,"isFilterActive":false})"},
        {"no ids, a file that cannot be read", folder, R"({"preventAccess":true})",
         R"({"activeAccounts":[],"activeCalendars":[],"preventAccess":true,"isFilterActive":false})"},
        {"empty lists, a file that cannot be read", folder, R"({"accounts":[],"calendars":[]})",
         R"({"activeAccounts":[],"activeCalendars":[],"preventAccess":false,"isFilterActive":false})"},
    };
    for (const auto& c : cases) {
        logger.drain(); // the last case's lines
        std::filesystem::remove_all(container());
        // The old content is not JSON, so a parsed object shows the file was rewritten.
        writeInContainer("focus-filter.json", "previous");
        c.prepare();
        auto result = run({"perform", "--params", c.params, "--now", "2026-01-02T03:04:05Z"});
        EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
        auto written = json(ScratchDirectory::read(container() / "focus-filter.json"));
        ASSERT_TRUE(written.dictValue()) << c.what;
        // The timestamp is removed so the comparison covers only the choice.
        written.dictValue()->erase("timestamp");
        EXPECT_EQ(written, json(c.written)) << c.what;
    }
}

TEST_F(AppIntentsCommandTest, ArgumentsThatCannotBeUsedAnswerStatusTwoNameTheFaultAndDoNothing)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* reason; // the first line of the error output
    };
    // Reasons ending in ": " are followed by a detail, so only the start of the first line is
    // compared.
    const Case cases[] = {
        {{}, "No verb given"},
        {{"bogus"}, "Unknown verb bogus"},
        {{"perform"}, "perform needs --params"},
        {{"perform", "--params"}, "--params needs a value"},
        {{"perform", "--params", "not json"}, "--params is not JSON: "},
        {{"perform", "--params", "[]"}, "--params must be a JSON object"},
        {{"perform", "--params", R"({"accounts":"a1"})"}, "--params: \"accounts\" must be an array of texts"},
        {{"perform", "--params", R"({"accounts":["a1",2]})"}, "--params: \"accounts\" must be an array of texts"},
        {{"perform", "--params", R"({"calendars":{}})"}, "--params: \"calendars\" must be an array of texts"},
        {{"perform", "--params", R"({"preventAccess":"yes"})"}, "--params: \"preventAccess\" must be true or false"},
        {{"perform", "--params", R"({"preventAccess":1})"}, "--params: \"preventAccess\" must be true or false"},
        {{"perform", "--params", "{}", "--now", "yesterday"}, "--now is not an ISO 8601 date and time: yesterday"},
        {{"perform", "--params", "{}", "--ids", "[]"}, "--ids does not go with perform"},
        {{"perform", "--params", "{}", "--force"}, "Unknown option --force"},
        {{"perform", "extra", "--params", "{}"}, "Unexpected extra"},
        {{"display", "--params", R"({"accounts":[null]})"}, "--params: \"accounts\" must be an array of texts"},
        {{"entities"}, "entities needs accounts or calendars"},
        {{"entities", "events"}, "entities needs accounts or calendars, not events"},
        {{"entities", "accounts", "calendars"}, "Unexpected calendars"},
        {{"entities", "calendars", "a1", "a2"}, "Unexpected a1"},
        {{"entities", "accounts", "--ids", "a1"}, "--ids must be a JSON array of texts"},
        {{"entities", "accounts", "--ids", R"({"ids":["a1"]})"}, "--ids must be a JSON array of texts"},
        {{"describe", "--params", "{}"}, "--params does not go with describe"},
    };
    for (const auto& c : cases) {
        auto result = run(c.arguments);
        std::string shown;
        // Joins the arguments to name a failing case.
        for (const auto& argument : c.arguments)
            shown += argument + " ";
        EXPECT_EQ(result.status, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        auto firstLine = result.err.substr(0, result.err.find('\n'));
        EXPECT_TRUE(firstLine.starts_with(c.reason)) << shown << "gave " << firstLine;
        // Each status-2 answer also prints the usage text after the reason.
        EXPECT_THAT(result.err, ::testing::HasSubstr("\nusage: CalvoraAppIntents")) << shown;
    }
    // Across every rejected call, no filter was written and nothing was posted.
    EXPECT_FALSE(std::filesystem::exists(container() / "focus-filter.json"));
    EXPECT_TRUE(center.posted().empty());
}

TEST_F(AppIntentsCommandTest, EntitiesCarryTheirRepresentationWithTheDotAsBase64)
{
    auto result = run({"entities", "calendars", "--ids", R"(["a2|h"])"});
    EXPECT_EQ(result.status, 0);
    auto answer = json(result.out);
    const auto& object = *answer.dictValue();
    EXPECT_EQ(object.at("typeDisplayRepresentation"), rpc::AnyCodable("Calvora Calendar"));
    const auto& entities = *object.at("entities").listValue();
    ASSERT_EQ(entities.size(), 1u);
    const auto& entity = *entities[0].dictValue();
    EXPECT_EQ(entity.at("id"), rpc::AnyCodable("a2|h"));
    // The name joins the account and calendar names with a middle dot, and detail is the account
    // name.
    EXPECT_EQ(entity.at("name"), rpc::AnyCodable("Home \u00B7 Family"));
    EXPECT_EQ(entity.at("detail"), rpc::AnyCodable("Home"));
    const auto& view = *entity.at("displayRepresentation").dictValue();
    EXPECT_EQ(view.at("title"), rpc::AnyCodable("Home \u00B7 Family"));
    EXPECT_EQ(view.at("subtitle"), rpc::AnyCodable("Home"));
    EXPECT_THAT(*view.at("image").stringValue(), ::testing::StartsWith("iVBORw0KGgo")); // "\x89PNG\r\n\x1a\n"

    // Without --ids, every account in the file is listed.
    auto accounts = json(run({"entities", "accounts"}).out);
    EXPECT_EQ(accounts.dictValue()->at("entities").listValue()->size(), 2u);
}

TEST_F(AppIntentsCommandTest, DescribeSuggestedAndDisplayAnswerAsTheFocusSettingsShowThem)
{
    auto describe = json(run({"describe"}).out);
    EXPECT_EQ(describe.dictValue()->at("title"), rpc::AnyCodable("Filter Calendars"));
    const auto& parameters = *describe.dictValue()->at("parameters").listValue();
    ASSERT_EQ(parameters.size(), 3u);
    // The third parameter is the preventAccess toggle, defaulting to false.
    EXPECT_EQ(parameters[2], json(R"({"name":"preventAccess","type":"Bool","default":false,
        "title":"Prevent Access to Silenced Accounts",
        "description":"Gray out silenced accounts so they cannot be opened."})"));

    // One suggestion carrying all accounts and calendars, with the account names joined in the
    // title.
    EXPECT_EQ(json(run({"suggested"}).out),
              json(R"([{"accounts":["a1","a2"],"calendars":["a1|primary","a2|h"],"preventAccess":false,
                        "displayRepresentation":{"title":"Work, Home","subtitle":"Others silenced"}}])"));
    // The title names the chosen accounts, and preventAccess adds "and blocked" to the subtitle.
    EXPECT_EQ(json(run({"display", "--params", R"({"accounts":["a2"],"preventAccess":true})"}).out),
              json(R"({"title":"Home","subtitle":"Others silenced and blocked"})"));
    // None of these verbs writes the filter.
    EXPECT_FALSE(std::filesystem::exists(container() / "focus-filter.json"));
}

} // namespace
