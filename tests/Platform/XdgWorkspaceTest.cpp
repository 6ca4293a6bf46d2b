/*
 * Runs XdgWorkspace against a desktop sandboxed in a scratch folder and, in the ordering and claim
 * tables, against `gio mime` run with the same variables, so both must name the same default.
 * Desktop writes the XDG folders, installed entries with their mimeinfo.cache, and association
 * files, then builds workspaces with a fixed PATH and XDG_CURRENT_DESKTOP. The fixture installs
 * calvora, organizer and feeds for each test. Claims answer through a callback, nullopt on success
 * or an error text, and the tests then read the rewritten mimeapps.list files.
 */
#include "Platform/XdgWorkspace.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

namespace {

using calvora::testing::ScratchDirectory;
using platform::XdgWorkspace;

// The text without its blank lines: where a rewritten file keeps comments,
// the desktop's key-file writer puts blank lines between groups as its
// version sees fit.
std::string withoutBlankLines(const std::string& text)
{
    // Walks line by line and skips any line of zero length; a last line without a newline gets
    // one. For example "a\n\nb" gives "a\nb\n".
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        // min turns npos into the text's size, so a final line with no newline is still taken.
        size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            result += text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return result;
}

// Exec=true so the entry has a program the search path can supply; the MimeType line is added only
// when types are given.
std::string desktopEntry(const std::string& name, const std::string& mimeTypes = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n"
        + (mimeTypes.empty() ? "" : "MimeType=" + mimeTypes + "\n");
}

// The search path of the workspaces under test and of `gio`, after the
// sandbox's own "bin" folder.
constexpr const char* kSearchPath = "/usr/bin:/bin";

// A desktop sandboxed in a scratch folder: the XDG folders, installed
// applications (each folder's mimeinfo.cache kept as update-desktop-database
// leaves it) and the association files a case adds.
struct Desktop {
    // Points each XDG folder into the sandbox and writes a MIME types list, so text/plain and
    // text/calendar are known types. The runtime folder stays unset.
    explicit Desktop(std::filesystem::path base) : base(std::move(base))
    {
        directories.configHome = this->base / "config";
        directories.dataHome = this->base / "data";
        directories.configDirs = {this->base / "etc-xdg"};
        directories.dataDirs = {this->base / "usr-share"};
        write("usr-share/mime/types", "text/plain\ntext/calendar\n");
    }

    // Creates the parent folders first and overwrites any existing file; returns the full path.
    std::filesystem::path write(const std::string& relative, const std::string& text) const
    {
        auto path = base / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Installs an entry under "<folder>/applications" and lists its types in
    // that folder's cache.
    std::filesystem::path install(const std::string& folder, const std::string& id, const std::string& entry,
                                  const std::vector<std::string>& types = {})
    {
        // cache keeps every id installed so far per folder and type, and each install rewrites the
        // folder's whole mimeinfo.cache. Ids are appended in install order: organizer then feeds
        // for webcal gives "x-scheme-handler/webcal=organizer.desktop;feeds.desktop;", which fixes
        // the order of declared openers.
        for (const auto& type : types)
            cache[folder][type] += id + ";";
        std::string text = "[MIME Cache]\n";
        for (const auto& [type, ids] : cache[folder])
            text += type + "=" + ids + "\n";
        // An install with no types, before any typed install in that folder, leaves the folder
        // without a cache file.
        if (!cache[folder].empty())
            write(folder + "/applications/mimeinfo.cache", text);
        // An id holding a slash, such as vendor/tool.desktop, puts the entry in a subfolder of
        // applications.
        return write(folder + "/applications/" + id, entry);
    }

    // A program in the sandbox's "bin" folder, which comes first on PATH.
    void installProgram(const std::string& name) const
    {
        auto path = write("bin/" + name, "#!/bin/sh\n");
        // Mode 0755 makes the stub executable, so it counts as found on PATH.
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    }

    // The sandbox's bin comes first, so its programs are found before any system ones.
    std::string searchPath() const { return (base / "bin").string() + ":" + kSearchPath; }

    // Each call builds a fresh workspace, so it sees the files as they are at that moment.
    XdgWorkspace workspace(const std::string& currentDesktop = "") const
    {
        platform::FixedEnvironment environment{{"PATH", searchPath()}, {"XDG_CURRENT_DESKTOP", currentDesktop}};
        return XdgWorkspace(directories, environment);
    }

    // The type's default as the desktop's toolkit names it in this sandbox
    // ("" for none): `gio mime` with only the sandbox's variables.
    std::string gioDefault(const std::string& type, const std::string& currentDesktop = "") const
    {
        // Reads only the first line of gio's output: the no-default line means none; otherwise the
        // id is the text after the last ": " on that line. Anything else comes back inside a
        // message so a failing check shows it.
        auto output = gioMime(type, currentDesktop);
        const std::string marker = "Default application for ";
        if (output.rfind("No default applications for ", 0) == 0)
            return "";
        if (output.rfind(marker, 0) != 0)
            return "gio did not answer: " + output;
        auto line = output.substr(0, output.find('\n'));
        return line.substr(line.rfind(": ") + 2);
    }

    // What `gio mime` prints for the type: its default, then the registered
    // and recommended applications.
    std::string gioMime(const std::string& type, const std::string& currentDesktop = "") const
    {
        auto folders = [](const std::vector<std::filesystem::path>& list) {
            std::string joined;
            for (const auto& item : list)
                joined += (joined.empty() ? "" : ":") + item.string();
            return joined;
        };
        // env -i clears the inherited environment, so gio sees only the sandbox's folders, PATH
        // and desktop names; stderr is discarded. Every value is single-quoted, so none may
        // contain a quote.
        std::string command = "env -i LANG=C.UTF-8 GIO_USE_VFS=local PATH='" + searchPath() + "' HOME='" + base.string() + "' XDG_CONFIG_HOME='" + directories.configHome->string()
            + "' XDG_CONFIG_DIRS='" + folders(directories.configDirs) + "' XDG_DATA_HOME='"
            + directories.dataHome->string() + "' XDG_DATA_DIRS='" + folders(directories.dataDirs)
            + "' XDG_CURRENT_DESKTOP='" + currentDesktop + "' gio mime '" + type + "' 2>/dev/null";
        std::string output;
        // Reads until EOF; if popen fails the output stays empty, which gioDefault reports as no
        // answer.
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, n);
            pclose(pipe);
        }
        return output;
    }

    // The desktop id of an installed entry's path.
    static std::string desktopId(const std::string& path)
    {
        // Takes what follows the last "/applications/" (14 characters) and turns the remaining
        // slashes into dashes, so ".../applications/vendor/tool.desktop" gives
        // "vendor-tool.desktop". The path must contain that folder name.
        auto id = path.substr(path.rfind("/applications/") + 14);
        std::replace(id.begin(), id.end(), '/', '-');
        return id;
    }

    std::filesystem::path base;
    platform::UserDirectories directories;
    // Folder name, then type, then the ids joined with ';' as they appear in that folder's cache.
    std::map<std::string, std::map<std::string, std::string>> cache;
};

class XdgWorkspaceTest : public ::testing::Test {
protected:
    // calvora lives in the user's data folder and declares no types; organizer declares calendar
    // and webcal; feeds declares only webcal and is installed after organizer, so the cache lists
    // organizer first.
    XdgWorkspaceTest()
    {
        directories = desktop.directories;
        calvora = desktop.install("data", "calvora.desktop", desktopEntry("Calvora"));
        organizer = desktop.install("usr-share", "organizer.desktop",
                                    desktopEntry("Organizer", "text/calendar;x-scheme-handler/webcal;"),
                                    {"text/calendar", "x-scheme-handler/webcal"});
        feeds = desktop.install("usr-share", "feeds.desktop", desktopEntry("Feeds", "x-scheme-handler/webcal;"),
                                {"x-scheme-handler/webcal"});
    }

    std::vector<std::string> openers(const std::string& type) const
    {
        return desktop.workspace().applicationsToOpenContentType(type);
    }

    std::optional<std::string> claim(const std::filesystem::path& application, const std::string& scheme,
                                     const std::string& currentDesktop = "")
    {
        // "not called" marks a callback that never ran, telling it apart from success (nullopt).
        // The temporary workspace is destroyed at the end of the statement, and a workspace waits
        // for its writes on destruction, so result is final when read.
        std::optional<std::string> result = "not called";
        desktop.workspace(currentDesktop).setDefaultApplicationForURLScheme(
            application.string(), scheme, [&](std::optional<std::string> error) { result = error; });
        return result;
    }

    // root is declared before desktop, and members are initialised in declaration order, so the
    // scratch folder exists before desktop uses root.path().
    ScratchDirectory root;
    Desktop desktop{root.path()};
    platform::UserDirectories directories;
    std::filesystem::path calvora, organizer, feeds;
};

TEST_F(XdgWorkspaceTest, ApplicationsAreFoundByPlainBundleIdentifierOnly)
{
    // evil.desktop sits directly in data, outside any applications folder; only the "../evil" id
    // could reach it, and that id must be refused.
    root.write("data/evil.desktop", desktopEntry("Outside"));
    root.write("usr-share/applications/org.example.Browser.desktop", desktopEntry("Browser"));
    auto workspace = desktop.workspace();
    // Only a plain id without the .desktop suffix is found, dotted names included; empty,
    // path-like, "..", "a..b", NUL-bearing (11 bytes, so the NUL is kept) and suffixed ids all
    // give nullopt.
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
    auto workspace = desktop.workspace();
    // Known types come from the types list the sandbox writes; text/x-vcalendar is not in it, and
    // "text" alone names no type.
    EXPECT_TRUE(workspace.knowsContentType("text/calendar"));
    EXPECT_FALSE(workspace.knowsContentType("text/x-vcalendar"));
    EXPECT_FALSE(workspace.knowsContentType("text"));
}

TEST_F(XdgWorkspaceTest, InstalledApplicationsThatDeclareTheTypeOpenIt)
{
    EXPECT_EQ(openers("text/calendar"), std::vector<std::string>{organizer.string()});
    // With no default set, openers follow the cache's order.
    EXPECT_EQ(openers("x-scheme-handler/webcal"), (std::vector<std::string>{organizer.string(), feeds.string()}))
        << "in the order the applications' cache lists them, without a default";
    EXPECT_TRUE(openers("x-scheme-handler/ical").empty());
}

TEST_F(XdgWorkspaceTest, DefaultsComeFirstAndUserFilesWin)
{
    // A default from the system's configuration folder puts organizer first.
    root.write("etc-xdg/mimeapps.list", "[Default Applications]\nx-scheme-handler/webcal=organizer.desktop\n");
    EXPECT_EQ(openers("x-scheme-handler/webcal").front(), organizer.string());
    // The user's file has spaces around '=' and lists an uninstalled id before feeds.
    root.write("config/mimeapps.list",
               "# mine\n[Default Applications]\nx-scheme-handler/webcal = missing.desktop;feeds.desktop;\n");
    EXPECT_EQ(openers("x-scheme-handler/webcal").front(), feeds.string())
        << "an uninstalled default is skipped, the user's file comes before the system's";
}

TEST_F(XdgWorkspaceTest, AddedAndRemovedAssociations)
{
    // An added association makes calvora an opener although it declares no type; the removal hides
    // organizer's own declaration of text/calendar.
    root.write("config/mimeapps.list", "[Added Associations]\nx-scheme-handler/ical=calvora.desktop;\n"
                                       "[Removed Associations]\ntext/calendar=organizer.desktop;\n");
    EXPECT_EQ(openers("x-scheme-handler/ical"), std::vector<std::string>{calvora.string()});
    EXPECT_TRUE(openers("text/calendar").empty());
}

TEST_F(XdgWorkspaceTest, UrlHandlerAndDisplayNames)
{
    auto workspace = desktop.workspace();
    // The scheme is matched whatever its case: "WEBCAL:" finds webcal's opener. ical has none, and
    // "no scheme" is not a URL scheme.
    EXPECT_EQ(workspace.applicationToOpenURL("WEBCAL:"), organizer.string());
    EXPECT_EQ(workspace.applicationToOpenURL("ical:"), std::nullopt);
    EXPECT_EQ(workspace.applicationToOpenURL("no scheme"), std::nullopt);
    EXPECT_EQ(workspace.displayName(organizer.string()), "Organizer");
    auto nameless = root.write("data/applications/nameless.desktop", "[Desktop Entry]\nType=Application\n");
    // An entry with no Name is shown by its file name without the suffix.
    EXPECT_EQ(workspace.displayName(nameless.string()), "nameless");
}

TEST_F(XdgWorkspaceTest, SettingADefaultRewritesOnlyTheUsersFileAndKeepsItsOtherLines)
{
    // The user's file holds an added association and two defaults. The webcal claim replaces its
    // line in place, the ical claim appends to the existing group, and the blank line and the
    // other group stay as they were.
    root.write("config/mimeapps.list", "[Added Associations]\ntext/plain=organizer.desktop;\n\n"
                                       "[Default Applications]\nx-scheme-handler/webcal=feeds.desktop\n"
                                       "text/plain=organizer.desktop\n");
    EXPECT_EQ(claim(calvora, "webcal"), std::nullopt);
    EXPECT_EQ(claim(calvora, "ical"), std::nullopt);
    EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"),
              "[Added Associations]\ntext/plain=organizer.desktop;\n\n"
              "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n"
              "text/plain=organizer.desktop\nx-scheme-handler/ical=calvora.desktop\n");
    auto workspace = desktop.workspace();
    EXPECT_EQ(workspace.applicationToOpenURL("webcal:"), calvora.string());
    EXPECT_EQ(workspace.applicationToOpenURL("ical:"), calvora.string());
}

TEST_F(XdgWorkspaceTest, SettingADefaultCreatesTheFileAndGroup)
{
    std::optional<std::string> result = "not called";
    desktop.workspace().setDefaultApplicationForContentType(
        calvora.string(), "text/calendar", [&](std::optional<std::string> error) { result = error; });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"),
              "[Default Applications]\ntext/calendar=calvora.desktop\n");
    EXPECT_EQ(openers("text/calendar").front(), calvora.string());
}

TEST_F(XdgWorkspaceTest, AClaimThroughALinkedFileWritesTheTargetAndKeepsTheLinkAndMode)
{
    // The user's file is a link to a 0600 file elsewhere. The claim must write the target, keep
    // the link as a link to the same target, keep the mode, and leave exactly one entry in each
    // folder.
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
    // One id, with or without its trailing ';', leaves nothing, so the key is dropped whole; with
    // two ids only calvora goes, and the line is rewritten with a trailing ';'. The new default
    // group is appended after a blank line.
    for (auto [removals, kept] : {Case{"calvora.desktop;", ""}, Case{"calvora.desktop", ""},
                                  Case{"organizer.desktop;calvora.desktop;", "x-scheme-handler/webcal=organizer.desktop;\n"}}) {
        // Each round rewrites the user's file from scratch, since the fixture's sandbox persists
        // across the loop.
        root.write("config/mimeapps.list", std::string("[Removed Associations]\nx-scheme-handler/webcal=") + removals
                                               + "\ntext/plain=calvora.desktop;\n");
        EXPECT_EQ(claim(calvora, "webcal"), std::nullopt) << removals;
        EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"),
                  std::string("[Removed Associations]\n") + kept + "text/plain=calvora.desktop;\n\n"
                      + "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n")
            << removals;
        EXPECT_EQ(desktop.workspace().applicationToOpenURL("webcal:"), calvora.string()) << removals;
    }
}

TEST_F(XdgWorkspaceTest, AClaimIsWrittenAndAnsweredOffTheCallersThread)
{
    std::thread::id answeredOn;
    {
        auto workspace = desktop.workspace();
        // The callback records only the id of the thread it runs on.
        workspace.setDefaultApplicationForContentType(calvora.string(), "text/calendar",
                                                      [&](std::optional<std::string>) { answeredOn = std::this_thread::get_id(); });
    } // the workspace waits for its writes
    // A default-constructed id would mean the callback never ran.
    EXPECT_NE(answeredOn, std::thread::id());
    EXPECT_NE(answeredOn, std::this_thread::get_id());
}

TEST_F(XdgWorkspaceTest, RefusesApplicationsThatAreNotInstalled)
{
    // stray lies outside every applications folder, odd has a ';' in its name, none.desktop does
    // not exist, and the last path is the folder itself. Each claim must report an error, and no
    // user file may be created.
    auto stray = root.write("elsewhere/calvora.desktop", desktopEntry("Stray"));
    auto odd = root.write("data/applications/we;ird.desktop", desktopEntry("Odd"));
    for (const auto& application : {stray, odd, root / "data/applications/none.desktop", root / "data/applications"}) {
        auto error = claim(application, "webcal");
        ASSERT_TRUE(error.has_value()) << application;
        EXPECT_NE(*error, "not called");
    }
    EXPECT_FALSE(std::filesystem::exists(root / "config/mimeapps.list"));
}

// A link back to a folder being searched is not followed: what it leads to
// is being searched already, and a few such links would multiply the search
// by their number at every level below. An entry reached through a linked
// folder is still claimed in such a desktop, and found as the default.
TEST_F(XdgWorkspaceTest, LinkLoopsInApplicationsFoldersAreNotFollowed)
{
    // opt/calvora is linked in as applications/calvora, "up" inside it leads back to applications,
    // and six links point at "."; the search must finish. The entry's id comes from the link's
    // name, calvora-calvora.desktop.
    auto entry = root.write("opt/calvora/calvora.desktop", desktopEntry("Calvora"));
    std::filesystem::create_directory_symlink(root / "opt/calvora", root / "usr-share/applications/calvora");
    std::filesystem::create_directory_symlink("../../usr-share/applications", root / "opt/calvora/up");
    for (const char* again : {"again", "and-again", "once-more", "still", "yet-again", "ever"})
        std::filesystem::create_directory_symlink(".", root / "usr-share/applications" / again);
    EXPECT_EQ(claim(entry, "webcal"), std::nullopt);
    EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/webcal=calvora-calvora.desktop\n");
    EXPECT_EQ(desktop.workspace().applicationToOpenURL("webcal:"),
              (root / "usr-share/applications/calvora/calvora.desktop").string());
}

// Every level of the association order, the desktop-specific files, the
// legacy list, installed-entry checks, aliases and parent types: our answer
// and the desktop toolkit's (`gio mime`) are the same, case by case.
TEST(XdgWorkspaceOrderTest, TheDefaultIsTheOneTheDesktopsToolkitNames)
{
    // One row: the desktop names for XDG_CURRENT_DESKTOP, files written after the standard
    // installs, the type asked about, the expected default id, and links made after the files
    // (relative targets resolve from the link's folder).
    struct Case {
        const char* name;
        const char* currentDesktop;
        std::vector<std::pair<std::string, std::string>> files;
        const char* type;
        const char* expected; // "" for none
        std::vector<std::pair<std::string, std::string>> links = {}; // link, its target
    };
    // Wraps key lines in a default-applications group.
    auto defaults = [](const std::string& lines) { return "[Default Applications]\n" + lines + "\n"; };
    // other.desktop is installed but declares no type, so it wins only through an association
    // file, while organizer declares text/calendar and is the fallback. An earlier folder's entry
    // with organizer's id but no types masks its declarations, which is why that row expects none.
    const std::vector<Case> cases = {
        {"declared by an installed entry", "", {}, "text/calendar", "organizer.desktop"},
        {"the user's default", "", {{"config/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "calvora.desktop"},
        {"the user's desktop file ranks above the user's file", "GNOME",
         {{"config/gnome-mimeapps.list", defaults("text/calendar=other.desktop")},
          {"config/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "other.desktop"},
        {"another desktop's file is not read", "KDE",
         {{"config/gnome-mimeapps.list", defaults("text/calendar=other.desktop")},
          {"config/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "calvora.desktop"},
        {"each of the desktop's names", "X-Cinnamon:GNOME",
         {{"config/gnome-mimeapps.list", defaults("text/calendar=other.desktop")},
          {"config/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "other.desktop"},
        {"the system's desktop file ranks above the system's file", "GNOME",
         {{"usr-share/applications/gnome-mimeapps.list", defaults("text/calendar=other.desktop")},
          {"usr-share/applications/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "other.desktop"},
        {"the user's file ranks above the system's desktop file", "GNOME",
         {{"usr-share/applications/gnome-mimeapps.list", defaults("text/calendar=other.desktop")},
          {"config/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "calvora.desktop"},
        {"configuration folders rank above the data home", "",
         {{"etc-xdg/mimeapps.list", defaults("text/calendar=other.desktop")},
          {"data/applications/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "other.desktop"},
        {"desktop file in the configuration folders", "GNOME",
         {{"etc-xdg/gnome-mimeapps.list", defaults("text/calendar=other.desktop")},
          {"etc-xdg/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "other.desktop"},
        {"desktop file in the data home", "GNOME",
         {{"data/applications/gnome-mimeapps.list", defaults("text/calendar=other.desktop")},
          {"data/applications/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "other.desktop"},
        {"legacy defaults.list", "", {{"usr-share/applications/defaults.list", defaults("text/calendar=other.desktop")}},
         "text/calendar", "other.desktop"},
        {"mimeapps.list ranks above defaults.list", "",
         {{"usr-share/applications/defaults.list", defaults("text/calendar=other.desktop")},
          {"usr-share/applications/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "calvora.desktop"},
        {"an uninstalled default is skipped", "",
         {{"config/mimeapps.list", defaults("text/calendar=missing.desktop;other.desktop;")}}, "text/calendar",
         "other.desktop"},
        {"a default whose program is not on the path is skipped", "",
         {{"config/mimeapps.list", defaults("text/calendar=noexec.desktop;other.desktop;")}}, "text/calendar",
         "other.desktop"},
        {"a default whose TryExec is missing is skipped", "",
         {{"config/mimeapps.list", defaults("text/calendar=tryexec.desktop;other.desktop;")}}, "text/calendar",
         "other.desktop"},
        {"a default that is not an application is skipped", "",
         {{"config/mimeapps.list", defaults("text/calendar=link.desktop;other.desktop;")}}, "text/calendar",
         "other.desktop"},
        {"a hidden default still opens the type", "", {{"config/mimeapps.list", defaults("text/calendar=hidden.desktop")}},
         "text/calendar", "hidden.desktop"},
        {"an entry in a subfolder", "", {{"config/mimeapps.list", defaults("text/calendar=vendor-tool.desktop")}},
         "text/calendar", "vendor-tool.desktop"},
        {"an entry that does not load gives way to a lower one of its id", "",
         {{"data/applications/other.desktop", "[Desktop Entry]\nType=Application\nExec=no-such-program\n"},
          {"config/mimeapps.list", defaults("text/calendar=other.desktop")}},
         "text/calendar", "other.desktop"},
        {"an added association comes before declared ones", "",
         {{"config/mimeapps.list", "[Added Associations]\nx-scheme-handler/webcal=feeds.desktop;\n"}},
         "x-scheme-handler/webcal", "feeds.desktop"},
        {"declared ones in the cache's order", "", {}, "x-scheme-handler/webcal", "organizer.desktop"},
        {"a removed association", "", {{"config/mimeapps.list", "[Removed Associations]\ntext/calendar=organizer.desktop;\n"}},
         "text/calendar", ""},
        {"a removal does not hide a default", "",
         {{"config/mimeapps.list", defaults("text/calendar=calvora.desktop")
                                       + "[Removed Associations]\ntext/calendar=calvora.desktop;\n"}},
         "text/calendar", "calvora.desktop"},
        {"a desktop file cannot add associations", "GNOME",
         {{"config/gnome-mimeapps.list", "[Added Associations]\ntext/calendar=other.desktop;\n"}}, "text/calendar",
         "organizer.desktop"},
        {"an entry above masks a lower folder's declarations", "",
         {{"data/applications/organizer.desktop", desktopEntry("Organizer")}}, "text/calendar", ""},
        {"an alias names the type", "",
         {{"usr-share/mime/aliases", "text/x-vcalendar text/calendar\n"},
          {"config/mimeapps.list", defaults("text/x-vcalendar=other.desktop")}},
         "text/calendar", "other.desktop"},
        {"a parent type's default", "",
         {{"usr-share/mime/subclasses", "text/calendar text/plain\n"},
          {"config/mimeapps.list",
           defaults("text/plain=other.desktop") + "[Removed Associations]\ntext/calendar=organizer.desktop;\n"}},
         "text/calendar", "other.desktop"},
        {"a file that is not a key file is ignored whole", "",
         {{"config/mimeapps.list", defaults("text/calendar=calvora.desktop") + "not a key line\n"},
          {"etc-xdg/mimeapps.list", defaults("text/calendar=other.desktop")}},
         "text/calendar", "other.desktop"},
        {"the last of a repeated key counts", "",
         {{"config/mimeapps.list", defaults("text/calendar=calvora.desktop\ntext/calendar=other.desktop")}},
         "text/calendar", "other.desktop"},
        {"a URL scheme", "", {{"config/mimeapps.list", defaults("x-scheme-handler/ical=calvora.desktop")}},
         "x-scheme-handler/ical", "calvora.desktop"},
        // The desktop's key-file rules, not a tidier reading of them.
        {"a trailing space stays part of a default's id", "",
         {{"config/mimeapps.list", defaults("text/calendar=calvora.desktop ")}}, "text/calendar", "organizer.desktop"},
        {"a trailing space after Type makes no application", "",
         {{"data/applications/calvora.desktop", "[Desktop Entry]\nType=Application \nName=Calvora\nExec=true\n"},
          {"config/mimeapps.list", defaults("text/calendar=calvora.desktop")}},
         "text/calendar", "organizer.desktop"},
        {"an escaped backslash and space in Exec name one program", "",
         {{"config/mimeapps.list", defaults("text/calendar=spaced.desktop;other.desktop;")}}, "text/calendar",
         "spaced.desktop"},
        {"an escaped space in TryExec", "",
         {{"config/mimeapps.list", defaults("text/calendar=tryspaced.desktop;other.desktop;")}}, "text/calendar",
         "tryspaced.desktop"},
        {"an escaped separator keeps one id", "",
         {{"config/mimeapps.list", defaults(R"(text/calendar=calvora.desktop\;calvora.desktop)")}}, "text/calendar",
         "organizer.desktop"},
        {"a linked subfolder of applications is searched", "",
         {{"elsewhere/linked/gadget.desktop", desktopEntry("Gadget")},
          {"config/mimeapps.list", defaults("text/calendar=linked-gadget.desktop")}},
         "text/calendar", "linked-gadget.desktop", {{"usr-share/applications/linked", "../../elsewhere/linked"}}},
        {"a key the parser refuses makes the whole file ignored", "",
         {{"config/mimeapps.list", defaults("text/calendar]=other.desktop\ntext/calendar=calvora.desktop")}},
         "text/calendar", "organizer.desktop"},
    };
    // All cases share one scratch root, each in its own numbered folder, so no file leaks from one
    // case into the next.
    ScratchDirectory root;
    int index = 0;
    for (const auto& c : cases) {
        Desktop desktop(root / std::to_string(index++));
        desktop.install("data", "calvora.desktop", desktopEntry("Calvora"));
        desktop.install("usr-share", "organizer.desktop", desktopEntry("Organizer"),
                        {"text/calendar", "x-scheme-handler/webcal"});
        desktop.install("usr-share", "feeds.desktop", desktopEntry("Feeds"), {"x-scheme-handler/webcal"});
        desktop.install("usr-share", "other.desktop", desktopEntry("Other"));
        // The quoted program name contains a space and exists nowhere, so this entry cannot start.
        desktop.install("usr-share", "noexec.desktop", "[Desktop Entry]\nType=Application\nExec=\"no such\" %u\n");
        // TryExec names a missing program, which disqualifies the entry.
        desktop.install("usr-share", "tryexec.desktop", desktopEntry("T") + "TryExec=no-such-program\n");
        // A Link entry, not an application.
        desktop.install("usr-share", "link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=https://example.org\n");
        desktop.install("usr-share", "hidden.desktop", desktopEntry("Hidden") + "Hidden=true\n");
        // Installed in a subfolder, so its id is vendor-tool.desktop.
        desktop.install("usr-share", "vendor/tool.desktop", desktopEntry("Tool"));
        // A program whose name has a space, for the two escaped-space entries below.
        desktop.installProgram("my prog");
        desktop.install("usr-share", "spaced.desktop",
                        "[Desktop Entry]\nType=Application\nName=Spaced\n" R"(Exec=my\\ prog %f)" "\n");
        // "\s" is the key-file escape for a space, so TryExec names "my prog".
        desktop.install("usr-share", "tryspaced.desktop", desktopEntry("Tried") + R"(TryExec=my\sprog)" "\n");
        for (const auto& [path, text] : c.files)
            desktop.write(path, text);
        for (const auto& [link, target] : c.links)
            std::filesystem::create_symlink(target, desktop.base / link);

        // Only the first opener is compared, as a desktop id, since that is the default gio names.
        auto openers = desktop.workspace(c.currentDesktop).applicationsToOpenContentType(c.type);
        EXPECT_EQ(openers.empty() ? "" : Desktop::desktopId(openers.front()), c.expected) << c.name;
        EXPECT_EQ(desktop.gioDefault(c.type, c.currentDesktop), c.expected) << c.name << " (gio mime)";
    }
}

// The user's desktop-specific file ranks above mimeapps.list: a claim that
// only wrote mimeapps.list would change nothing for the desktop, so it also
// rewrites the type's entry where it wins, and leaves the file alone in a
// session of another desktop.
TEST_F(XdgWorkspaceTest, AClaimIsWrittenWhereItWins)
{
    // gnomeFileAfter is the desktop file's expected text without blank lines, or nullptr when it
    // must stay unchanged.
    struct Case {
        const char* currentDesktop;
        const char* gnomeFileAfter;
    };
    const std::string gnomeFile = "# mine\n[Default Applications]\nx-scheme-handler/webcal=organizer.desktop\n"
                                  "text/plain=organizer.desktop\n";
    for (auto [currentDesktop, gnomeFileAfter] :
         {Case{"GNOME", "# mine\n[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n"
                        "text/plain=organizer.desktop\n"},
          Case{"KDE", nullptr}}) {
        // Each round restores the desktop file and removes the user's mimeapps.list, so both start
        // the same.
        root.write("config/gnome-mimeapps.list", gnomeFile);
        std::filesystem::remove(root / "config/mimeapps.list");
        EXPECT_EQ(claim(calvora, "webcal", currentDesktop), std::nullopt) << currentDesktop;
        // Blank lines are stripped because the desktop's key-file writer may add them when it
        // rewrites.
        EXPECT_EQ(withoutBlankLines(ScratchDirectory::read(root / "config/gnome-mimeapps.list")),
                  gnomeFileAfter ? gnomeFileAfter : gnomeFile)
            << currentDesktop;
        // mimeapps.list is written in both sessions, only the desktop file depends on the session.
        EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n")
            << currentDesktop;
        EXPECT_EQ(desktop.gioDefault("x-scheme-handler/webcal", currentDesktop), "calvora.desktop") << currentDesktop;
    }
}

TEST_F(XdgWorkspaceTest, AClaimChangesNothingInAFileTheDesktopIgnores)
{
    // The stray line makes the whole file unreadable as a key file; the claim must refuse with an
    // error and leave the bytes unchanged.
    const std::string broken = "[Default Applications]\nx-scheme-handler/webcal=organizer.desktop\nstray line\n";
    root.write("config/mimeapps.list", broken);
    auto error = claim(calvora, "webcal");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("is not a valid association file"), std::string::npos) << *error;
    EXPECT_EQ(ScratchDirectory::read(root / "config/mimeapps.list"), broken);
}

// A claim loads and checks every file it would write before writing any,
// writes all of them or none, and answers what the desktop then sees: the
// answer, the files afterwards and `gio mime` agree, case by case.
TEST(XdgWorkspaceClaimTest, AClaimWritesAllOrNothingAndAnswersWhatTheDesktopSees)
{
    // One row: the desktop names, files written after the standard installs, an expected error
    // fragment, the user files checked afterwards, and the default gio names afterwards.
    struct Case {
        const char* name;
        const char* currentDesktop;
        std::vector<std::pair<std::string, std::string>> files;
        const char* error; // "" when the claim succeeds, else a part of its failure
        // Each user file afterwards, without blank lines; nullptr: unchanged.
        std::vector<std::pair<std::string, const char*>> after;
        const char* gioAfter; // the default `gio mime` names afterwards
    };
    // A desktop-specific default for feeds, which wins in that desktop's session.
    const std::string gnomeFeeds = "[Default Applications]\nx-scheme-handler/webcal=feeds.desktop\n";
    // In the "already the default" row the system's configuration names calvora, so the claim
    // needs no write, succeeds, and leaves the unreadable user file alone.
    const std::vector<Case> cases = {
        {"a removal keeps the ids the desktop reads, a trailing space included", "",
         {{"config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/webcal=calvora.desktop;organizer.desktop \n"}},
         "",
         {{"config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/webcal=organizer.desktop ;\n"
                                   "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n"}},
         "calvora.desktop"},
        {"a user file with a key the parser refuses is left alone", "",
         {{"config/mimeapps.list", "[Default Applications]\ntext/calendar]=feeds.desktop\nx-scheme-handler/webcal=feeds.desktop\n"}},
         "mimeapps.list is not a valid association file", {{"config/mimeapps.list", nullptr}}, "organizer.desktop"},
        {"nothing is written when one of the files cannot be", "GNOME",
         {{"config/gnome-mimeapps.list", gnomeFeeds}, {"config/mimeapps.list", "[Default Applications]\n=organizer.desktop\n"}},
         "mimeapps.list is not a valid association file",
         {{"config/gnome-mimeapps.list", nullptr}, {"config/mimeapps.list", nullptr}}, "feeds.desktop"},
        {"already the default: an unreadable user file needs no writing", "",
         {{"etc-xdg/mimeapps.list", "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n"},
          {"config/mimeapps.list", "[Default Applications]\n=organizer.desktop\n"}},
         "", {{"config/mimeapps.list", nullptr}}, "calvora.desktop"},
        {"an entry whose program is not on the path", "",
         {{"data/applications/calvora.desktop", "[Desktop Entry]\nType=Application\nName=Calvora\nExec=calvora-app %u\n"}},
         R"(calvora.desktop cannot start: the program it starts, "calvora-app", is not found on PATH)",
         {{"config/mimeapps.list", nullptr}}, "organizer.desktop"},
        {"an entry whose Type has a trailing space", "",
         {{"data/applications/calvora.desktop", "[Desktop Entry]\nType=Application \nName=Calvora\nExec=true\n"}},
         "calvora.desktop is not an application", {{"config/mimeapps.list", nullptr}}, "organizer.desktop"},
        {"an entry whose Exec escapes a space", "",
         {{"data/applications/calvora.desktop", "[Desktop Entry]\nType=Application\nName=Calvora\n" R"(Exec=my\\ prog %u)" "\n"}},
         "", {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\n"}},
         "calvora.desktop"},
        {"an empty entry", "", {{"data/applications/calvora.desktop", ""}},
         "calvora.desktop is not a desktop entry", {{"config/mimeapps.list", nullptr}}, "organizer.desktop"},
    };
    ScratchDirectory root;
    int index = 0;
    for (const auto& c : cases) {
        Desktop desktop(root / std::to_string(index++));
        auto calvora = desktop.install("data", "calvora.desktop", desktopEntry("Calvora"));
        desktop.install("usr-share", "organizer.desktop", desktopEntry("Organizer"),
                        {"text/calendar", "x-scheme-handler/webcal"});
        desktop.install("usr-share", "feeds.desktop", desktopEntry("Feeds"), {"x-scheme-handler/webcal"});
        // Needed by the row whose Exec escapes a space in the program's name.
        desktop.installProgram("my prog");
        for (const auto& [path, text] : c.files)
            desktop.write(path, text);
        // The texts before the claim, compared against later for files that must stay unchanged.
        std::map<std::string, std::string> before;
        for (const auto& [path, text] : c.after)
            before[path] = ScratchDirectory::read(desktop.base / path);

        std::optional<std::string> answer = "not called";
        desktop.workspace(c.currentDesktop)
            .setDefaultApplicationForURLScheme(calvora.string(), "webcal",
                                               [&](std::optional<std::string> error) { answer = error; });
        // A non-empty error fragment means failure is expected, checked by substring; otherwise
        // the answer must be nullopt.
        if (*c.error)
            EXPECT_NE(answer.value_or("").find(c.error), std::string::npos) << c.name << ": " << answer.value_or("ok");
        else
            EXPECT_EQ(answer, std::nullopt) << c.name;
        for (const auto& [path, text] : c.after) {
            auto now = ScratchDirectory::read(desktop.base / path);
            // Unchanged files are compared byte for byte; rewritten ones without blank lines.
            EXPECT_EQ(text ? withoutBlankLines(now) : now, text ? text : before[path]) << c.name << ": " << path;
        }
        EXPECT_EQ(desktop.gioDefault("x-scheme-handler/webcal", c.currentDesktop), c.gioAfter) << c.name;
        // The workspace's own answer must match gio's, "" standing for no opener.
        auto shown = desktop.workspace(c.currentDesktop).applicationToOpenURL("webcal:");
        EXPECT_EQ(shown ? Desktop::desktopId(*shown) : "", c.gioAfter) << c.name;
    }
}

// A removal the claim keeps still names what the desktop reads: an id with
// a trailing space is not organizer.desktop, which stays registered.
TEST_F(XdgWorkspaceTest, AClaimKeepsOtherApplicationsRegistered)
{
    // The second removed id has a trailing space, so it is not organizer.desktop. After the claim
    // calvora comes first as the default, then organizer and feeds as declared.
    root.write("config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/webcal=calvora.desktop;organizer.desktop \n");
    EXPECT_EQ(claim(calvora, "webcal"), std::nullopt);
    EXPECT_EQ(openers("x-scheme-handler/webcal"),
              (std::vector<std::string>{calvora.string(), organizer.string(), feeds.string()}));
    auto gio = desktop.gioMime("x-scheme-handler/webcal");
    // Takes gio's output from the registered-applications heading on, so organizer is looked for
    // only in that list.
    auto registered = gio.substr(gio.find("Registered applications:"));
    EXPECT_NE(registered.find("organizer.desktop"), std::string::npos) << gio;
}

} // namespace

namespace {

// Calvora's own entry has the desktop id the desktop gives it: its path
// below the applications folder that holds it, "/" written "-", also when
// that folder or a subfolder is reached through a link (the link's name is
// part of the id, not its target's). An entry outside every applications
// folder is claimed under the id of a link that leads to it from one (to
// the file or to its folder): the first in the folders' order, the
// shallowest in one folder, never one whose id an earlier folder's other
// entry takes; with no such link the claim says why. `gio mime` names the
// claimed id afterwards.
TEST(XdgWorkspaceClaimTest, CalvorasEntryHasTheDesktopIdTheDesktopGivesIt)
{
    // One row: where the entry is written, links made as absolute paths inside the sandbox, the
    // path given to the claim, the id expected, and the expected error text.
    struct Case {
        const char* name;
        const char* entry;                                    // where the entry file is written
        std::vector<std::pair<const char*, const char*>> links; // link -> target, under the sandbox
        const char* bundle;                                   // the path a claim is given
        const char* id;                                       // the id written and named by gio; "" none
        const char* error; // "" when the claim succeeds; "@/" stands for the sandbox
    };
    const std::vector<Case> cases = {
        {"at the top", "data/applications/calvora.desktop", {}, "data/applications/calvora.desktop",
         "calvora.desktop", ""},
        {"in a subfolder", "data/applications/sub/calvora.desktop", {}, "data/applications/sub/calvora.desktop",
         "sub-calvora.desktop", ""},
        {"in nested subfolders", "usr-share/applications/vendor/suite/calvora.desktop", {},
         "usr-share/applications/vendor/suite/calvora.desktop", "vendor-suite-calvora.desktop", ""},
        {"in a linked subfolder", "elsewhere/pkg/calvora.desktop", {{"data/applications/linked", "elsewhere/pkg"}},
         "data/applications/linked/calvora.desktop", "linked-calvora.desktop", ""},
        {"in a subfolder of a linked subfolder", "elsewhere/pkg/sub/calvora.desktop",
         {{"data/applications/linked", "elsewhere/pkg"}}, "data/applications/linked/sub/calvora.desktop",
         "linked-sub-calvora.desktop", ""},
        {"the applications folder named through a link", "data/applications/sub/calvora.desktop",
         {{"alias", "data"}}, "alias/applications/sub/calvora.desktop", "sub-calvora.desktop", ""},
        {"outside, installed as a link to it", "elsewhere/calvora.desktop",
         {{"data/applications/calvora.desktop", "elsewhere/calvora.desktop"}}, "elsewhere/calvora.desktop",
         "calvora.desktop", ""},
        {"outside every applications folder", "elsewhere/sub/calvora.desktop", {}, "elsewhere/sub/calvora.desktop",
         "", "calvora.desktop is not installed in an applications folder"},
        {"outside, its folder linked into an applications folder", "opt/calvora/calvora.desktop",
         {{"usr-share/applications/calvora", "opt/calvora"}}, "opt/calvora/calvora.desktop",
         "calvora-calvora.desktop", ""},
        {"outside, linked in a subfolder of an applications folder", "opt/calvora/calvora.desktop",
         {{"usr-share/applications/vendor/calvora.desktop", "opt/calvora/calvora.desktop"}},
         "opt/calvora/calvora.desktop", "vendor-calvora.desktop", ""},
        {"outside, linked from two folders: the user's folder comes first", "opt/calvora/calvora.desktop",
         {{"usr-share/applications/calvora.desktop", "opt/calvora/calvora.desktop"},
          {"data/applications/mine/calvora.desktop", "opt/calvora/calvora.desktop"}},
         "opt/calvora/calvora.desktop", "mine-calvora.desktop", ""},
        {"outside, linked by its name and through its folder: the shallower link",
         "opt/calvora/calvora.desktop",
         {{"usr-share/applications/calvora", "opt/calvora"},
          {"usr-share/applications/calvora.desktop", "opt/calvora/calvora.desktop"}},
         "opt/calvora/calvora.desktop", "calvora.desktop", ""},
        {"outside, an id another entry takes in an earlier folder is passed over",
         "opt/calvora/calvora.desktop",
         {{"data/applications/calvora-calvora.desktop", "elsewhere/impostor.desktop"},
          {"usr-share/applications/calvora", "opt/calvora"},
          {"usr-share/applications/vendor/calvora.desktop", "opt/calvora/calvora.desktop"}},
         "opt/calvora/calvora.desktop", "vendor-calvora.desktop", ""},
        {"outside, its only id taken by another entry in an earlier folder", "opt/calvora/calvora.desktop",
         {{"data/applications/calvora-calvora.desktop", "elsewhere/impostor.desktop"},
          {"usr-share/applications/calvora", "opt/calvora"}},
         "opt/calvora/calvora.desktop", "",
         "calvora-calvora.desktop is not the entry the desktop uses for its id: "
         "@/data/applications/calvora-calvora.desktop comes first"},
    };
    ScratchDirectory root;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop(root / std::to_string(index++));
        desktop.install("usr-share", "organizer.desktop", desktopEntry("Organizer"), {"x-scheme-handler/webcal"});
        desktop.write(c.entry, desktopEntry("Calvora"));
        desktop.write("elsewhere/impostor.desktop", desktopEntry("Impostor"));
        // Parent folders are made first, and each link points at the absolute sandbox path.
        for (const auto& [link, target] : c.links) {
            std::filesystem::create_directories((desktop.base / link).parent_path());
            std::filesystem::create_symlink(desktop.base / target, desktop.base / link);
        }
        std::optional<std::string> answer = "not called";
        desktop.workspace().setDefaultApplicationForURLScheme((desktop.base / c.bundle).string(), "webcal",
                                                              [&](std::optional<std::string> error) { answer = error; });
        std::string error = c.error;
        // Replaces only the "@", keeping the "/", so "@/data/..." becomes the sandbox path
        // followed by "/data/...".
        if (auto at = error.find("@/"); at != std::string::npos)
            error.replace(at, 1, desktop.base.string());
        EXPECT_EQ(answer.value_or(""), error);
        // With no id the claim must have written nothing, which the test expects to read as empty
        // text; otherwise the file holds just the new default.
        EXPECT_EQ(ScratchDirectory::read(desktop.base / "config/mimeapps.list"),
                  *c.id ? "[Default Applications]\nx-scheme-handler/webcal=" + std::string(c.id) + "\n" : "");
        // When nothing was claimed, gio still names organizer, the only entry declaring webcal.
        EXPECT_EQ(desktop.gioDefault("x-scheme-handler/webcal"), *c.id ? c.id : "organizer.desktop");
    }
}

} // namespace
