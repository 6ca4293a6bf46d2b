#include "Platform/XdgWorkspace.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using calvora::testing::ScratchDirectory;
using platform::XdgWorkspace;

std::string desktopEntry(const std::string& name, const std::string& mimeTypes = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n"
        + (mimeTypes.empty() ? "" : "MimeType=" + mimeTypes + "\n");
}

class XdgWorkspaceTest : public ::testing::Test {
protected:
    XdgWorkspaceTest()
    {
        directories.configHome = root / "config";
        directories.dataHome = root / "data";
        directories.configDirs = {root / "etc-xdg"};
        directories.dataDirs = {root / "usr-share"};
        root.write("usr-share/mime/types", "text/plain\ntext/calendar\n");
        calvora = root.write("data/applications/calvora.desktop", desktopEntry("Calvora"));
        organizer = root.write("usr-share/applications/organizer.desktop",
                               desktopEntry("Organizer", "text/calendar;x-scheme-handler/webcal;"));
        feeds = root.write("usr-share/applications/feeds.desktop", desktopEntry("Feeds", "x-scheme-handler/webcal;"));
    }

    std::vector<std::string> openers(const std::string& type) const
    {
        return XdgWorkspace(directories).applicationsToOpenContentType(type);
    }

    std::optional<std::string> claim(const std::filesystem::path& application, const std::string& scheme)
    {
        std::optional<std::string> result = "not called";
        XdgWorkspace(directories).setDefaultApplicationForURLScheme(
            application.string(), scheme, [&](std::optional<std::string> error) { result = error; });
        return result;
    }

    ScratchDirectory root;
    platform::UserDirectories directories;
    std::filesystem::path calvora, organizer, feeds;
};

TEST_F(XdgWorkspaceTest, ApplicationsAreFoundByPlainBundleIdentifierOnly)
{
    root.write("data/evil.desktop", desktopEntry("Outside"));
    root.write("usr-share/applications/org.example.Browser.desktop", desktopEntry("Browser"));
    XdgWorkspace workspace(directories);
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"organizer", organizer.string()},
        {"org.example.Browser", (root / "usr-share/applications/org.example.Browser.desktop").string()},
        {"calvora", calvora.string()},
        {"missing", std::nullopt},
        {"", std::nullopt},
        {"../evil", std::nullopt},
        {"..", std::nullopt},
        {"a..b", std::nullopt},
        {"applications/organizer", std::nullopt},
        {std::string("organizer\0x", 11), std::nullopt},
        {"organizer.desktop", std::nullopt},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(workspace.urlForApplication(id), expected) << id;
}

TEST_F(XdgWorkspaceTest, KnownTypesComeFromTheMimeDatabase)
{
    XdgWorkspace workspace(directories);
    EXPECT_TRUE(workspace.knowsContentType("text/calendar"));
    EXPECT_FALSE(workspace.knowsContentType("text/x-vcalendar"));
    EXPECT_FALSE(workspace.knowsContentType("text"));
}

TEST_F(XdgWorkspaceTest, InstalledApplicationsThatDeclareTheTypeOpenIt)
{
    EXPECT_EQ(openers("text/calendar"), std::vector<std::string>{organizer.string()});
    EXPECT_EQ(openers("x-scheme-handler/webcal"), (std::vector<std::string>{feeds.string(), organizer.string()}))
        << "in name order without a default";
    EXPECT_TRUE(openers("x-scheme-handler/ical").empty());
}

TEST_F(XdgWorkspaceTest, DefaultsComeFirstAndUserFilesWin)
{
    root.write("etc-xdg/mimeapps.list", "[Default Applications]\nx-scheme-handler/webcal=organizer.desktop\n");
    EXPECT_EQ(openers("x-scheme-handler/webcal").front(), organizer.string());
    root.write("config/mimeapps.list",
               "# mine\n[Default Applications]\nx-scheme-handler/webcal = missing.desktop;feeds.desktop;\n");
    EXPECT_EQ(openers("x-scheme-handler/webcal").front(), feeds.string())
        << "an uninstalled default is skipped, the user's file comes before the system's";
}

TEST_F(XdgWorkspaceTest, AddedAndRemovedAssociations)
{
    root.write("config/mimeapps.list", "[Added Associations]\nx-scheme-handler/ical=calvora.desktop;\n"
                                       "[Removed Associations]\ntext/calendar=organizer.desktop;\n");
    EXPECT_EQ(openers("x-scheme-handler/ical"), std::vector<std::string>{calvora.string()});
    EXPECT_TRUE(openers("text/calendar").empty());
}

TEST_F(XdgWorkspaceTest, UrlHandlerAndDisplayNames)
{
    XdgWorkspace workspace(directories);
    EXPECT_EQ(workspace.applicationToOpenURL("WEBCAL:"), feeds.string());
    EXPECT_EQ(workspace.applicationToOpenURL("ical:"), std::nullopt);
    EXPECT_EQ(workspace.applicationToOpenURL("no scheme"), std::nullopt);
    EXPECT_EQ(workspace.displayName(organizer.string()), "Organizer");
    auto nameless = root.write("data/applications/nameless.desktop", "[Desktop Entry]\nType=Application\n");
    EXPECT_EQ(workspace.displayName(nameless.string()), "nameless");
}

TEST_F(XdgWorkspaceTest, SettingADefaultRewritesOnlyTheUsersFileAndKeepsItsOtherLines)
{
    root.write("config/mimeapps.list", "[Added Associations]\ntext/plain=organizer.desktop;\n\n"
                                       "[Default Applications]\nx-scheme-handler/webcal=feeds.desktop\n"
                                       "text/plain=organizer.desktop\n");
    EXPECT_EQ(claim(calvora, "webcal"), std::nullopt);
    EXPECT_EQ(claim(calvora, "ical"), std::nullopt);
    EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"),
              "[Added Associations]\ntext/plain=organizer.desktop;\n\n"
              "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n"
              "text/plain=organizer.desktop\nx-scheme-handler/ical=calvora.desktop\n");
    XdgWorkspace workspace(directories);
    EXPECT_EQ(workspace.applicationToOpenURL("webcal:"), calvora.string());
    EXPECT_EQ(workspace.applicationToOpenURL("ical:"), calvora.string());
}

TEST_F(XdgWorkspaceTest, SettingADefaultCreatesTheFileAndGroup)
{
    std::optional<std::string> result = "not called";
    XdgWorkspace(directories).setDefaultApplicationForContentType(
        calvora.string(), "text/calendar", [&](std::optional<std::string> error) { result = error; });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"),
              "[Default Applications]\ntext/calendar=calvora.desktop\n");
    EXPECT_EQ(openers("text/calendar").front(), calvora.string());
}

TEST_F(XdgWorkspaceTest, AClaimThroughALinkedFileWritesTheTargetAndKeepsTheLinkAndMode)
{
    auto target = root.write("dotfiles/mimeapps.list", "[Default Applications]\n");
    std::filesystem::permissions(target, std::filesystem::perms(0600));
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_symlink(target, root / "config/mimeapps.list");
    EXPECT_EQ(claim(calvora, "webcal"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(root / "config/mimeapps.list"));
    EXPECT_EQ(std::filesystem::read_symlink(root / "config/mimeapps.list"), target);
    EXPECT_EQ(ScratchDirectory::read(target), "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n");
    auto written = std::filesystem::status(target).permissions();
    EXPECT_EQ(written & std::filesystem::perms::mask, std::filesystem::perms(0600));
    // No temporary file is left beside the target or the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "dotfiles"), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "config"), {}), 1);
}

TEST_F(XdgWorkspaceTest, AClaimDropsTheApplicationFromTheRemovalsThatWouldHideIt)
{
    struct Case {
        const char* removals; // the user's [Removed Associations] line for the type
        const char* kept;     // what is left of it
    };
    for (auto [removals, kept] : {Case{"calvora.desktop;", ""}, Case{"calvora.desktop", ""},
                                  Case{"organizer.desktop;calvora.desktop;", "x-scheme-handler/webcal=organizer.desktop;\n"}}) {
        root.write("config/mimeapps.list", std::string("[Removed Associations]\nx-scheme-handler/webcal=") + removals
                                               + "\ntext/plain=calvora.desktop;\n");
        EXPECT_EQ(claim(calvora, "webcal"), std::nullopt) << removals;
        EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"),
                  std::string("[Removed Associations]\n") + kept + "text/plain=calvora.desktop;\n\n"
                      + "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n")
            << removals;
        EXPECT_EQ(XdgWorkspace(directories).applicationToOpenURL("webcal:"), calvora.string()) << removals;
    }
}

TEST_F(XdgWorkspaceTest, AClaimIsWrittenAndAnsweredOffTheCallersThread)
{
    std::thread::id answeredOn;
    {
        XdgWorkspace workspace(directories);
        workspace.setDefaultApplicationForContentType(calvora.string(), "text/calendar",
                                                      [&](std::optional<std::string>) { answeredOn = std::this_thread::get_id(); });
    } // the workspace waits for its writes
    EXPECT_NE(answeredOn, std::thread::id());
    EXPECT_NE(answeredOn, std::this_thread::get_id());
}

TEST_F(XdgWorkspaceTest, RefusesApplicationsThatAreNotInstalled)
{
    auto stray = root.write("elsewhere/calvora.desktop", desktopEntry("Stray"));
    auto odd = root.write("data/applications/we;ird.desktop", desktopEntry("Odd"));
    for (const auto& application : {stray, odd, root / "data/applications/none.desktop", root / "data/applications"}) {
        auto error = claim(application, "webcal");
        ASSERT_TRUE(error.has_value()) << application;
        EXPECT_NE(*error, "not called");
    }
    EXPECT_FALSE(std::filesystem::exists(root / "config/mimeapps.list"));
}

} // namespace
