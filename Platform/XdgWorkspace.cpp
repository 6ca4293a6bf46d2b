#include "Platform/XdgWorkspace.h"

#include "Platform/FileAccess.h"
#include "Platform/KeyFile.h"

#include <glib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kMaxKeyFileSize = 1 << 20;
constexpr std::size_t kMaxCacheSize = 8 << 20; // mimeinfo.cache of a large system
constexpr const char* kDefaultsGroup = "Default Applications";
constexpr const char* kAddedGroup = "Added Associations";
constexpr const char* kRemovedGroup = "Removed Associations";
constexpr const char* kEntryGroup = "Desktop Entry";
constexpr std::size_t kMaxApplicationFolderDepth = 8;

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        result.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// The pieces of `text` between separators, empty ones included.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = std::min(text.find(separator, start), text.size());
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

void appendNew(std::vector<std::string>& list, const std::vector<std::string>& items,
               const std::vector<std::string>& except = {})
{
    for (const auto& item : items)
        if (std::find(list.begin(), list.end(), item) == list.end()
            && std::find(except.begin(), except.end(), item) == except.end())
            list.push_back(item);
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A desktop-file id that names one file and cannot break a mimeapps.list line.
bool isDesktopId(const std::string& id)
{
    return isSinglePathComponent(id) && id.size() > 8 && id.ends_with(".desktop")
        && id.find_first_of(";=\n\r[]") == std::string::npos;
}

bool isMimeType(const std::string& type)
{
    size_t slash = type.find('/');
    return slash != std::string::npos && slash > 0 && slash + 1 < type.size()
        && type.find('/', slash + 1) == std::string::npos
        && type.find_first_of(";=\n\r[] \t") == std::string::npos;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// The program an Exec line runs: its first word as the desktop's shell-style
// parser splits it; nothing when the line does not split (an open quote).
std::optional<std::string> firstCommandWord(const std::string& exec)
{
    gint count = 0;
    gchar** words = nullptr;
    if (!g_shell_parse_argv(exec.c_str(), &count, &words, nullptr))
        return std::nullopt;
    std::optional<std::string> first;
    if (count > 0)
        first = words[0];
    g_strfreev(words);
    return first;
}

bool isExecutableFile(const std::filesystem::path& path)
{
    std::error_code error;
    return !std::filesystem::is_directory(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// Whether the program is found as the desktop finds it: a name with a slash
// as it stands, any other in the search path (unset: "/bin:/usr/bin:.").
bool programExists(const std::string& program, const std::optional<std::string>& searchPath)
{
    if (program.empty())
        return false;
    if (program.find('/') != std::string::npos)
        return isExecutableFile(program);
    for (const auto& folder : split(searchPath.value_or("/bin:/usr/bin:."), ':'))
        if (isExecutableFile(std::filesystem::path(folder.empty() ? "." : folder) / program))
            return true;
    return false;
}

// Why the desktop entry at `path` does not load as an application, in the
// words of a claim's failure ("is not …", "cannot start: …"); nothing when it
// loads: a key file whose first group is [Desktop Entry], with Type exactly
// "Application", and whose TryExec and Exec programs (the first word of Exec)
// are found as the desktop finds them.
std::optional<std::string> whyNotAnApplication(const std::filesystem::path& path,
                                               const std::optional<std::string>& searchPath)
{
    std::string whyNot;
    auto file = KeyFile::load(path, kMaxKeyFileSize, KeyFile::Keep::KeysOnly, &whyNot);
    if (!file)
        return "is not a readable desktop entry" + (whyNot.empty() ? std::string() : " (" + whyNot + ")");
    if (file->startGroup() != kEntryGroup)
        return std::string("is not a desktop entry: its first group is not [Desktop Entry]");
    if (file->string(kEntryGroup, "Type") != "Application")
        return std::string("is not an application: its Type is not \"Application\"");
    auto tryExec = file->string(kEntryGroup, "TryExec").value_or("");
    if (!tryExec.empty() && !programExists(tryExec, searchPath))
        return "cannot start: the program it tries (TryExec), \"" + tryExec + "\", is not found on PATH";
    auto exec = file->string(kEntryGroup, "Exec").value_or("");
    if (exec.empty())
        return std::nullopt;
    auto program = firstCommandWord(exec);
    if (!program)
        return std::string("cannot start: its Exec line does not split into words");
    if (!programExists(*program, searchPath))
        return "cannot start: the program it starts, \"" + *program + "\", is not found on PATH";
    return std::nullopt;
}

} // namespace

// What the desktop's files say at one moment: the levels of the XDG order
// with their installed desktop entries and their associations per type.
class XdgWorkspace::Registry {
public:
    Registry(const UserDirectories& directories, const std::vector<std::string>& desktops,
             std::optional<std::string> searchPath)
        : searchPath_(std::move(searchPath))
    {
        std::vector<std::filesystem::path> mimeFolders;
        if (directories.dataHome)
            mimeFolders.push_back(*directories.dataHome / "mime");
        for (const auto& dir : directories.dataDirs)
            mimeFolders.push_back(dir / "mime");
        readMimeDatabase(mimeFolders);

        if (directories.configHome)
            addLevel(*directories.configHome, false, desktops);
        for (const auto& dir : directories.configDirs)
            addLevel(dir, false, desktops);
        if (directories.dataHome)
            addLevel(*directories.dataHome / "applications", true, desktops);
        for (const auto& dir : directories.dataDirs)
            addLevel(dir / "applications", true, desktops);
    }

    std::string unalias(const std::string& type) const
    {
        auto found = aliases_.find(type);
        return found == aliases_.end() ? type : found->second;
    }

    // The installed entry of a desktop id: the first file of that id, in
    // level order, that loads as an application.
    std::optional<std::filesystem::path> installed(const std::string& id) const
    {
        for (const auto& level : levels_) {
            auto found = level.applications.find(id);
            if (found != level.applications.end() && !whyNotAnApplication(found->second, searchPath_))
                return found->second;
        }
        return std::nullopt;
    }

    // The desktop id of the entry at `application`, as the desktop knows it:
    // its path below the applications folder that holds it, each "/" written
    // "-" ("vendor/tool.desktop" is "vendor-tool.desktop"). The folder is
    // found by identity among the path's own ancestors, and the part below it
    // is taken as the path names it, never resolved: an entry reached through
    // a linked subfolder has the id the desktop gives it there. Where folders
    // nest, the first id under which the desktop finds this very file wins.
    // Outside every applications folder the desktop reaches the entry only
    // through links installed in one (see linkedIdOf); with none, the id is
    // the file name, which no folder holds.
    std::string desktopIdOf(const std::filesystem::path& application) const
    {
        std::error_code error;
        auto path = std::filesystem::absolute(application, error).lexically_normal();
        std::vector<std::string> ids;
        for (auto folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            for (const auto& level : levels_)
                if (level.folder && std::filesystem::equivalent(folder, *level.folder, error)) {
                    auto id = path.lexically_relative(folder).generic_string();
                    std::replace(id.begin(), id.end(), '/', '-');
                    appendNew(ids, {id});
                }
            if (folder == folder.root_path())
                break;
        }
        if (ids.empty())
            return linkedIdOf(application).value_or(application.filename().string());
        for (const auto& id : ids)
            for (const auto& level : levels_)
                if (auto found = level.applications.find(id);
                    found != level.applications.end() && std::filesystem::equivalent(found->second, application, error))
                    return id;
        return ids.front();
    }

    // The id of an entry that lies outside every applications folder, under
    // which the desktop finds this very file (links followed) among the
    // entries it installs: "applications/vendor/tool.desktop" linked to it, or
    // "applications/pkg" linked to its folder. The ids are taken in the
    // desktop's order of folders, and within one folder the least deep first,
    // then by name; the first whose installed entry is this file wins. An id
    // whose installed entry is another file (an earlier folder's entry of the
    // same id) is never given while another id is; when every id is passed
    // over, the first is given, for the claim to say why it is refused.
    std::optional<std::string> linkedIdOf(const std::filesystem::path& application) const
    {
        std::error_code error;
        std::vector<std::string> ids;
        for (const auto& level : levels_) {
            if (!level.folder)
                continue;
            std::vector<std::pair<std::ptrdiff_t, std::string>> found; // depth, id
            for (const auto& [id, path] : level.applications)
                if (std::filesystem::equivalent(path, application, error)) {
                    auto below = path.lexically_relative(*level.folder);
                    found.emplace_back(std::distance(below.begin(), below.end()), id);
                }
            std::sort(found.begin(), found.end());
            for (const auto& [depth, id] : found)
                appendNew(ids, {id});
        }
        for (const auto& id : ids)
            if (auto first = installed(id); first && std::filesystem::equivalent(*first, application, error))
                return id;
        if (ids.empty())
            return std::nullopt;
        return ids.front();
    }

    // Why `application` is not the installed entry of its id `id`, in the
    // words of a claim's failure; nothing when it is.
    std::optional<std::string> whyNotInstalled(const std::string& id, const std::filesystem::path& application) const
    {
        std::error_code error;
        auto first = installed(id);
        if (first && std::filesystem::equivalent(*first, application, error))
            return std::nullopt;
        for (const auto& level : levels_) {
            auto found = level.applications.find(id);
            if (found == level.applications.end() || !std::filesystem::equivalent(found->second, application, error))
                continue;
            if (auto why = whyNotAnApplication(application, searchPath_))
                return id + " " + *why;
            return id + " is not the entry the desktop uses for its id"
                + (first ? ": " + first->string() + " comes first" : std::string());
        }
        return id + " is not installed in an applications folder";
    }

    // The default: for the type and then each parent type, the defaults of
    // every level and then the associations (minus the removed ones); the
    // first of those that is installed, as its id and entry.
    std::optional<std::pair<std::string, std::filesystem::path>> defaultFor(const std::string& type) const
    {
        std::vector<std::string> blocked;
        for (const auto& candidate : withParents(unalias(type))) {
            std::vector<std::string> ids;
            for (const auto& level : levels_)
                if (const auto* tweaks = tweaksFor(level, candidate))
                    appendNew(ids, tweaks->defaults);
            for (const auto& level : levels_)
                associations(level, candidate, ids, blocked);
            for (const auto& id : ids)
                if (auto path = installed(id))
                    return std::make_pair(id, *path);
        }
        return std::nullopt;
    }

    // Every installed, shown application associated with the type or a parent.
    std::vector<std::filesystem::path> allFor(const std::string& type) const
    {
        std::vector<std::string> ids, blocked;
        for (const auto& candidate : withParents(unalias(type)))
            for (const auto& level : levels_)
                associations(level, candidate, ids, blocked);
        std::vector<std::filesystem::path> applications;
        for (const auto& id : ids)
            if (auto path = installed(id); path && !isHidden(*path))
                applications.push_back(*path);
        return applications;
    }

private:
    struct Tweaks {
        std::vector<std::string> defaults, additions, removals;
    };
    struct Level {
        std::optional<std::filesystem::path> folder;                // its applications folder, if any
        std::map<std::string, std::filesystem::path> applications; // desktop id -> entry
        std::map<std::string, Tweaks> tweaks;                      // by unaliased type
    };

    void readMimeDatabase(const std::vector<std::filesystem::path>& folders)
    {
        for (const auto& folder : folders) {
            auto pairs = [&](const char* name, auto&& use) {
                auto text = readRegularFile(folder / name, 4 * kMaxKeyFileSize);
                if (!text)
                    return;
                for (const auto& line : lines(*text)) {
                    auto fields = trimmed(line);
                    size_t space = fields.find(' ');
                    if (fields.empty() || fields.front() == '#' || space == std::string_view::npos)
                        continue;
                    use(std::string(fields.substr(0, space)), std::string(trimmed(fields.substr(space + 1))));
                }
            };
            pairs("aliases", [&](std::string alias, std::string type) { aliases_.emplace(alias, type); });
            pairs("subclasses", [&](std::string type, std::string parent) {
                auto& list = parents_[type];
                if (!contains(list, parent))
                    list.push_back(parent);
            });
        }
    }

    std::vector<std::string> withParents(const std::string& type) const
    {
        std::vector<std::string> types{type};
        for (size_t i = 0; i < types.size(); ++i)
            if (auto found = parents_.find(unalias(types[i])); found != parents_.end())
                for (const auto& parent : found->second)
                    appendNew(types, {unalias(parent)});
        return types;
    }

    void addLevel(const std::filesystem::path& folder, bool holdsApplications, const std::vector<std::string>& desktops)
    {
        Level& level = levels_.emplace_back();
        if (holdsApplications) {
            level.folder = folder;
            std::vector<std::filesystem::path> searching;
            findApplications(level, folder, "", searching);
        }
        // Desktop-specific files and the legacy list may only name defaults.
        for (const auto& desktop : desktops)
            readAssociations(level, folder / (desktop + "-mimeapps.list"), nullptr);
        readAssociations(level, folder / "mimeapps.list", kAddedGroup);
        if (!holdsApplications)
            return;
        readAssociations(level, folder / "defaults.list", nullptr);
        // The applications' own MimeType lines, as the desktop collects them.
        readAssociations(level, folder / "mimeinfo.cache", "MIME Cache", kMaxCacheSize);
    }

    // Every name ending in ".desktop" is an entry, whatever it turns out to
    // be; every other folder, a linked one too, is searched for more:
    // "vendor/tool.desktop" has the id "vendor-tool.desktop". A folder that
    // cannot be read is skipped, and a link back to a folder being searched
    // (a loop) is not followed: it holds nothing the search has not found.
    void findApplications(Level& level, const std::filesystem::path& folder, const std::string& prefix,
                          std::vector<std::filesystem::path>& searching)
    {
        searching.push_back(folder);
        std::error_code error;
        std::filesystem::directory_iterator items(folder, error), end;
        for (; !error && items != end; items.increment(error)) {
            auto name = items->path().filename().string();
            if (name.ends_with(".desktop"))
                level.applications.emplace(prefix + name, items->path());
            else if (searching.size() <= kMaxApplicationFolderDepth
                     && std::filesystem::is_directory(items->path(), error)
                     && std::none_of(searching.begin(), searching.end(), [&](const auto& above) {
                            std::error_code unused;
                            return std::filesystem::equivalent(items->path(), above, unused);
                        }))
                findApplications(level, items->path(), prefix + name + "-", searching);
            error.clear();
        }
        searching.pop_back();
    }

    void readAssociations(Level& level, const std::filesystem::path& path, const char* addedGroup,
                          std::size_t maxBytes = kMaxKeyFileSize)
    {
        auto file = KeyFile::load(path, maxBytes);
        if (!file)
            return;
        auto each = [&](const char* groupName, auto&& use) {
            for (const auto& type : file->keys(groupName))
                if (auto ids = file->stringList(groupName, type))
                    use(level.tweaks[unalias(type)], *ids);
        };
        if (addedGroup) {
            each(addedGroup, [](Tweaks& tweaks, auto ids) { appendNew(tweaks.additions, ids, tweaks.removals); });
            each(kRemovedGroup, [](Tweaks& tweaks, auto ids) { appendNew(tweaks.removals, ids, tweaks.additions); });
        }
        each(kDefaultsGroup, [](Tweaks& tweaks, auto ids) { appendNew(tweaks.defaults, ids); });
    }

    static const Tweaks* tweaksFor(const Level& level, const std::string& type)
    {
        auto found = level.tweaks.find(type);
        return found == level.tweaks.end() ? nullptr : &found->second;
    }

    // An id whose entry a level above holds speaks only for that level.
    bool masked(const Level& level, const std::string& id) const
    {
        for (const auto& above : levels_) {
            if (&above == &level)
                return false;
            if (above.applications.count(id))
                return true;
        }
        return false;
    }

    // Adds the level's associations of the type to `ids`, and its removals to
    // `blocked`, which keeps them out of every level below.
    void associations(const Level& level, const std::string& type, std::vector<std::string>& ids,
                      std::vector<std::string>& blocked) const
    {
        const auto* tweaks = tweaksFor(level, type);
        if (!tweaks)
            return;
        for (const auto& id : tweaks->additions)
            if (!masked(level, id) && !contains(blocked, id) && !contains(ids, id))
                ids.push_back(id);
        for (const auto& id : tweaks->removals)
            if (!masked(level, id) && !contains(blocked, id) && !contains(ids, id))
                blocked.push_back(id);
    }

    static bool isHidden(const std::filesystem::path& path)
    {
        auto file = KeyFile::load(path, kMaxKeyFileSize);
        return file && file->boolean(kEntryGroup, "Hidden").value_or(false);
    }

    std::optional<std::string> searchPath_;
    std::map<std::string, std::string> aliases_;
    std::map<std::string, std::vector<std::string>> parents_;
    std::vector<Level> levels_;
};

XdgWorkspace::XdgWorkspace(UserDirectories directories, const Environment& environment)
    : directories_(std::move(directories)),
      desktops_(desktopNames(environment.value("XDG_CURRENT_DESKTOP").value_or(""))),
      searchPath_(environment.value("PATH"))
{
}

std::vector<std::string> XdgWorkspace::desktopNames(std::string_view currentDesktop)
{
    std::vector<std::string> names;
    for (auto& name : split(currentDesktop, ':'))
        if (name = lowercase(name);
            !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos)
            names.push_back(name);
    return names;
}

XdgWorkspace::Registry XdgWorkspace::registry() const
{
    return Registry(directories_, desktops_, searchPath_);
}

std::optional<std::string> XdgWorkspace::urlForApplication(const std::string& bundleIdentifier) const
{
    if (!isPlainBundleIdentifier(bundleIdentifier))
        return std::nullopt;
    if (auto path = registry().installed(bundleIdentifier + ".desktop"))
        return path->string();
    return std::nullopt;
}

bool XdgWorkspace::knowsContentType(const std::string& type) const
{
    if (!isMimeType(type))
        return false;
    std::vector<std::filesystem::path> databases;
    if (directories_.dataHome)
        databases.push_back(*directories_.dataHome / "mime/types");
    for (const auto& dir : directories_.dataDirs)
        databases.push_back(dir / "mime/types");
    for (const auto& database : databases) {
        auto text = readRegularFile(database, 4 * kMaxKeyFileSize);
        if (!text)
            continue;
        for (const auto& line : lines(*text))
            if (trimmed(line) == type)
                return true;
    }
    return false;
}

std::vector<std::string> XdgWorkspace::applicationsToOpenContentType(const std::string& type) const
{
    if (!isMimeType(type))
        return {};
    auto registry = this->registry();
    std::vector<std::string> applications;
    if (auto first = registry.defaultFor(type))
        applications.push_back(first->second.string());
    for (const auto& path : registry.allFor(type))
        appendNew(applications, {path.string()});
    return applications;
}

std::optional<std::string> XdgWorkspace::applicationToOpenURL(const std::string& url) const
{
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    std::string scheme = lowercase(url.substr(0, colon));
    if (scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+.-") != std::string::npos)
        return std::nullopt;
    if (auto found = registry().defaultFor("x-scheme-handler/" + scheme))
        return found->second.string();
    return std::nullopt;
}

std::string XdgWorkspace::displayName(const std::string& application) const
{
    auto file = KeyFile::load(application, kMaxKeyFileSize);
    auto name = file ? file->string(kEntryGroup, "Name").value_or("") : "";
    if (!name.empty())
        return name;
    return std::filesystem::path(application).stem().string();
}

namespace {

// One user association file a claim rewrites: where it is written (a linked
// file is replaced where it lives, so that the link stays a link), with which
// permissions, what it held and what it will hold.
struct PlannedFile {
    std::filesystem::path path;
    std::filesystem::path writePath;
    unsigned mode = 0644;
    std::optional<std::string> before; // nothing: the file did not exist
    KeyFile file;
};

// Loads a user association file for rewriting; nothing, with the reason in
// `failure`, when it cannot be rewritten safely: the desktop ignores a file it
// cannot read as a whole, so a line added to it would change nothing.
std::optional<PlannedFile> loadForRewriting(const std::filesystem::path& path, std::string& failure)
{
    std::error_code error;
    PlannedFile planned{path, path, 0644, std::nullopt, KeyFile()};
    if (std::filesystem::is_symlink(path, error)) {
        planned.writePath = std::filesystem::weakly_canonical(path, error);
        if (error) {
            failure = "Cannot follow the link " + path.string();
            return std::nullopt;
        }
    }
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return planned;
    FileReadError readError;
    planned.before = readRegularFile(path, kMaxKeyFileSize, FinalSymlink::Follow, &readError);
    if (!planned.before) {
        failure = "Cannot read " + path.string() + ": " + readError.description();
        return std::nullopt;
    }
    auto file = KeyFile::parse(*planned.before, KeyFile::Keep::CommentsAndTranslations);
    if (!file) {
        failure = path.string() + " is not a valid association file; the desktop ignores it";
        return std::nullopt;
    }
    planned.file = std::move(*file);
    // The mode of the file itself: a link's own mode is always 0777.
    planned.mode = static_cast<unsigned>(std::filesystem::status(path, error).permissions() & std::filesystem::perms::mask);
    return planned;
}

// Whether the file's defaults name the type (through any of its aliases).
bool namesType(const KeyFile& file, const std::function<bool(const std::string&)>& matches)
{
    auto keys = file.keys(kDefaultsGroup);
    return std::any_of(keys.begin(), keys.end(), matches);
}

// Makes `id` the type's default in one association file, keeping its other
// lines: every defaults key whose type `matches` gets `id` alone; without
// one, the type's key is added when `addWhenMissing`. The file's removed
// associations of the type lose `id`, which would otherwise hide it from
// lists of the type's applications.
void makeDefault(KeyFile& file, const std::string& type, const std::string& id,
                 const std::function<bool(const std::string&)>& matches, bool addWhenMissing)
{
    bool replaced = false;
    for (const auto& key : file.keys(kDefaultsGroup))
        if (matches(key)) {
            file.setString(kDefaultsGroup, key, id);
            replaced = true;
        }
    if (!replaced && addWhenMissing)
        file.setString(kDefaultsGroup, type, id);
    for (const auto& key : file.keys(kRemovedGroup)) {
        if (!matches(key))
            continue;
        auto removed = file.stringList(kRemovedGroup, key);
        if (!removed || !contains(*removed, id))
            continue;
        std::erase(*removed, id);
        if (removed->empty())
            file.removeKey(kRemovedGroup, key);
        else
            file.setStringList(kRemovedGroup, key, *removed);
    }
}

} // namespace

std::optional<std::string> XdgWorkspace::setDefault(const std::string& application, const std::string& type)
{
    if (!isMimeType(type))
        return "Not a valid type: " + type;
    auto before = registry();
    std::string id = before.desktopIdOf(application);
    if (!isDesktopId(id))
        return "Not an application: " + application;
    if (auto why = before.whyNotInstalled(id, application))
        return why;
    if (!directories_.configHome)
        return std::string("No configuration folder");
    auto isClaimed = [&](const Registry& registry) {
        std::error_code error;
        auto effective = registry.defaultFor(type);
        return effective && std::filesystem::equivalent(effective->second, application, error);
    };

    // Every file the claim writes is loaded and checked first; when one
    // cannot be rewritten, none is. The user's desktop-specific files rank
    // above mimeapps.list: where one names the type, the claim is written
    // there too, or it would not win (one the desktop ignores names nothing).
    auto matches = [&](const std::string& key) { return before.unalias(key) == before.unalias(type); };
    std::vector<std::pair<std::filesystem::path, bool>> targets; // path, add the type when missing
    for (const auto& desktop : desktops_) {
        auto path = *directories_.configHome / (desktop + "-mimeapps.list");
        if (auto file = KeyFile::load(path, kMaxKeyFileSize); file && namesType(*file, matches))
            targets.emplace_back(path, false);
    }
    targets.emplace_back(*directories_.configHome / "mimeapps.list", true);
    std::vector<PlannedFile> plan;
    for (const auto& [path, addWhenMissing] : targets) {
        std::string failure;
        auto planned = loadForRewriting(path, failure);
        if (!planned)
            // Nothing needs writing when Calvora already is the default.
            return isClaimed(before) ? std::nullopt : std::optional<std::string>(failure);
        makeDefault(planned->file, type, id, matches, addWhenMissing);
        plan.push_back(std::move(*planned));
    }

    std::error_code error;
    std::filesystem::create_directories(*directories_.configHome, error);
    for (size_t i = 0; i < plan.size(); ++i) {
        if (auto failure = writeFileAtomically(plan[i].writePath, plan[i].file.text(), plan[i].mode)) {
            // Put back what was written before the failure.
            for (size_t j = 0; j < i; ++j) {
                if (plan[j].before)
                    writeFileAtomically(plan[j].writePath, *plan[j].before, plan[j].mode);
                else
                    std::filesystem::remove(plan[j].writePath, error);
            }
            return "Cannot write " + plan[i].writePath.string() + ": " + *failure;
        }
    }

    auto after = registry();
    if (!isClaimed(after)) {
        auto effective = after.defaultFor(type);
        std::string written;
        for (const auto& planned : plan)
            written += (written.empty() ? "" : ", ") + planned.path.string();
        return id + " is still not the default for " + type + " after writing " + written + " (the desktop uses "
            + (effective ? effective->first : std::string("nothing")) + ")";
    }
    return std::nullopt;
}

void XdgWorkspace::setDefaultApplicationForContentType(const std::string& application, const std::string& type,
                                                       Completion completion)
{
    writes_.async([this, application, type, completion = std::move(completion)] {
        completion(setDefault(application, type));
    });
}

void XdgWorkspace::setDefaultApplicationForURLScheme(const std::string& application, const std::string& scheme,
                                                     Completion completion)
{
    writes_.async([this, application, type = "x-scheme-handler/" + lowercase(scheme),
                   completion = std::move(completion)] { completion(setDefault(application, type)); });
}

} // namespace platform
