#include "Platform/XdgWorkspace.h"

#include "Platform/FileAccess.h"

#include <algorithm>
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
constexpr int kMaxApplicationFolderDepth = 8;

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

// The "[Group]" name of a line, if it is a group header.
std::optional<std::string> groupHeader(std::string_view line)
{
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    auto name = line.substr(1, line.size() - 2);
    if (name.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    return std::string(name);
}

bool isBlankOrComment(std::string_view line)
{
    line = trimmed(line);
    return line.empty() || line.front() == '#';
}

// A "key=value" line's key and value, both trimmed; nothing for any other line.
std::optional<std::pair<std::string, std::string>> entry(std::string_view line)
{
    if (isBlankOrComment(line))
        return std::nullopt;
    line = trimmed(line);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    auto key = trimmed(line.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    return std::make_pair(std::string(key), std::string(trimmed(line.substr(equals + 1))));
}

// A desktop key file as the desktop's toolkit reads it: groups in file order
// (a repeated group continues the first), keys in order of first appearance,
// the last value of a repeated key. A file with a line that is neither blank,
// a comment, a group header nor "key=value", or with a key before the first
// group, is no key file at all, and the desktop ignores all of it.
struct KeyFile {
    struct Group {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Group> groups;

    const Group* group(std::string_view name) const
    {
        for (const auto& group : groups)
            if (group.name == name)
                return &group;
        return nullptr;
    }
    std::optional<std::string> value(std::string_view groupName, std::string_view key) const
    {
        if (const auto* found = group(groupName))
            for (const auto& [name, value] : found->entries)
                if (name == key)
                    return value;
        return std::nullopt;
    }
};

std::optional<KeyFile> parseKeyFile(std::string_view text)
{
    KeyFile file;
    KeyFile::Group* current = nullptr;
    for (const auto& line : lines(text)) {
        if (isBlankOrComment(line))
            continue;
        if (auto header = groupHeader(line)) {
            auto found = std::find_if(file.groups.begin(), file.groups.end(),
                                      [&](const KeyFile::Group& group) { return group.name == *header; });
            current = found != file.groups.end() ? &*found : &file.groups.emplace_back(KeyFile::Group{*header, {}});
            continue;
        }
        auto pair = entry(line);
        if (!pair || !current)
            return std::nullopt;
        auto existing = std::find_if(current->entries.begin(), current->entries.end(),
                                     [&](const auto& item) { return item.first == pair->first; });
        if (existing != current->entries.end())
            existing->second = std::move(pair->second);
        else
            current->entries.push_back(std::move(*pair));
    }
    return file;
}

std::optional<KeyFile> readKeyFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxKeyFileSize)
{
    auto text = readRegularFile(path, maxBytes);
    if (!text)
        return std::nullopt;
    return parseKeyFile(*text);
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

std::vector<std::string> semicolonList(const std::string& value)
{
    auto items = split(value, ';');
    std::erase(items, std::string());
    return items;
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

// The program an Exec line runs: its first word under the shell's quoting
// rules; nothing when the line does not split (an open quote) or is empty.
std::optional<std::string> firstCommandWord(std::string_view exec)
{
    size_t i = 0;
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t' || exec[i] == '\n'))
        ++i;
    std::string word;
    bool any = false;
    for (; i < exec.size(); ++i) {
        char c = exec[i];
        if (c == ' ' || c == '\t' || c == '\n')
            break;
        any = true;
        if (c == '\\') {
            if (++i < exec.size())
                word += exec[i];
        } else if (c == '\'') {
            size_t end = exec.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            word += exec.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            bool closed = false;
            for (++i; i < exec.size(); ++i) {
                if (exec[i] == '"') {
                    closed = true;
                    break;
                }
                if (exec[i] == '\\' && i + 1 < exec.size() && std::string_view("$`\"\\\n").find(exec[i + 1]) != std::string_view::npos)
                    ++i;
                word += exec[i];
            }
            if (!closed)
                return std::nullopt;
        } else {
            word += c;
        }
    }
    if (!any)
        return std::nullopt;
    return word;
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
            if (found != level.applications.end() && loadsAsApplication(found->second))
                return found->second;
        }
        return std::nullopt;
    }

    // The default: for the type and then each parent type, the defaults of
    // every level and then the associations (minus the removed ones); the
    // first of those that is installed.
    std::optional<std::filesystem::path> defaultFor(const std::string& type) const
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
                    return path;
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
        if (holdsApplications)
            findApplications(level, folder);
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

    void findApplications(Level& level, const std::filesystem::path& folder)
    {
        std::error_code error;
        std::filesystem::recursive_directory_iterator items(folder, error), end;
        for (; !error && items != end; items.increment(error)) {
            if (items.depth() >= kMaxApplicationFolderDepth)
                items.disable_recursion_pending();
            auto name = items->path().filename().string();
            if (!name.ends_with(".desktop") || items->is_directory(error))
                continue;
            // "vendor/tool.desktop" has the id "vendor-tool.desktop".
            auto relative = items->path().lexically_relative(folder).string();
            std::replace(relative.begin(), relative.end(), '/', '-');
            level.applications.emplace(relative, items->path());
        }
    }

    void readAssociations(Level& level, const std::filesystem::path& path, const char* addedGroup,
                          std::size_t maxBytes = kMaxKeyFileSize)
    {
        auto file = readKeyFile(path, maxBytes);
        if (!file)
            return;
        auto each = [&](const char* groupName, auto&& use) {
            if (const auto* group = file->group(groupName))
                for (const auto& [type, value] : group->entries)
                    use(level.tweaks[unalias(type)], semicolonList(value));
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

    bool loadsAsApplication(const std::filesystem::path& path) const
    {
        auto file = readKeyFile(path);
        if (!file || file->groups.empty() || file->groups.front().name != "Desktop Entry")
            return false;
        if (file->value("Desktop Entry", "Type") != "Application")
            return false;
        auto tryExec = file->value("Desktop Entry", "TryExec").value_or("");
        if (!tryExec.empty() && !programExists(tryExec, searchPath_))
            return false;
        auto exec = file->value("Desktop Entry", "Exec").value_or("");
        if (exec.empty())
            return true;
        auto program = firstCommandWord(exec);
        return program && programExists(*program, searchPath_);
    }

    static bool isHidden(const std::filesystem::path& path)
    {
        auto file = readKeyFile(path);
        return file && file->value("Desktop Entry", "Hidden") == "true";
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
        applications.push_back(first->string());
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
    if (auto path = registry().defaultFor("x-scheme-handler/" + scheme))
        return path->string();
    return std::nullopt;
}

std::string XdgWorkspace::displayName(const std::string& application) const
{
    auto file = readKeyFile(application);
    auto name = file ? file->value("Desktop Entry", "Name").value_or("") : "";
    if (!name.empty())
        return name;
    return std::filesystem::path(application).stem().string();
}

namespace {

// Makes `id` the type's default in one association file, keeping its other
// lines: every defaults line whose type `matches` gets `id` alone; without
// one, a line is added when `addWhenMissing` (at the group's end, or in a new
// group). The file's removed associations of the type lose `id`, which would
// otherwise hide it from lists of the type's applications.
std::optional<std::string> writeDefault(const std::filesystem::path& path, const std::string& type,
                                        const std::string& id, const std::function<bool(const std::string&)>& matches,
                                        bool addWhenMissing)
{
    std::error_code error;
    std::vector<std::string> text;
    unsigned mode = 0644;
    // A linked file (say, kept with the user's dotfiles) is replaced where it
    // lives, so that the link stays a link.
    auto writePath = path;
    if (std::filesystem::is_symlink(path, error)) {
        writePath = std::filesystem::weakly_canonical(path, error);
        if (error)
            return "Cannot follow the link " + path.string();
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        auto existing = readRegularFile(path, kMaxKeyFileSize);
        if (!existing)
            return "Cannot read " + path.string();
        // The desktop ignores a file it cannot read as a whole; a line added
        // to it would change nothing.
        if (!parseKeyFile(*existing))
            return path.string() + " is not a valid association file; the desktop ignores it";
        text = lines(*existing);
        // The mode of the file itself: a link's own mode is always 0777.
        mode = static_cast<unsigned>(std::filesystem::status(path, error).permissions() & std::filesystem::perms::mask);
    }

    std::optional<size_t> lastInDefaults; // the last line of the first defaults group
    bool inFirstDefaults = false, replaced = false;
    std::string group;
    for (size_t i = 0; i < text.size(); ++i) {
        if (auto header = groupHeader(text[i])) {
            group = *header;
            inFirstDefaults = group == kDefaultsGroup && !lastInDefaults;
            if (inFirstDefaults)
                lastInDefaults = i;
            continue;
        }
        if (inFirstDefaults && !trimmed(text[i]).empty())
            lastInDefaults = i;
        auto pair = entry(text[i]);
        if (!pair || !matches(pair->first))
            continue;
        if (group == kDefaultsGroup) {
            text[i] = pair->first + "=" + id;
            replaced = true;
        } else if (group == kRemovedGroup) {
            auto removed = semicolonList(pair->second);
            if (!contains(removed, id))
                continue;
            std::string kept;
            for (const auto& other : removed)
                if (other != id)
                    kept += other + ";";
            if (kept.empty())
                text.erase(text.begin() + static_cast<std::ptrdiff_t>(i--));
            else
                text[i] = pair->first + "=" + kept;
        }
    }
    if (!replaced && !addWhenMissing)
        return std::nullopt;
    if (!replaced && lastInDefaults)
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(*lastInDefaults + 1), type + "=" + id);
    else if (!replaced) {
        if (!text.empty() && !trimmed(text.back()).empty())
            text.emplace_back();
        text.push_back("[" + std::string(kDefaultsGroup) + "]");
        text.push_back(type + "=" + id);
    }
    std::string contents;
    for (const auto& line : text)
        contents += line + "\n";
    if (auto failure = writeFileAtomically(writePath, contents, mode))
        return "Cannot write " + writePath.string() + ": " + *failure;
    return std::nullopt;
}

} // namespace

std::optional<std::string> XdgWorkspace::setDefault(const std::string& application, const std::string& type)
{
    std::string id = std::filesystem::path(application).filename().string();
    if (!isMimeType(type))
        return "Not a valid type: " + type;
    if (!isDesktopId(id))
        return "Not an application: " + application;
    std::error_code error;
    auto before = registry();
    auto installed = before.installed(id);
    if (!installed || !std::filesystem::equivalent(*installed, application, error))
        return id + " is not installed in an applications folder";
    if (!directories_.configHome)
        return std::string("No configuration folder");

    std::filesystem::create_directories(*directories_.configHome, error);
    auto matches = [&](const std::string& key) { return before.unalias(key) == before.unalias(type); };
    // The user's desktop-specific files rank above mimeapps.list: where one
    // names the type, the claim is written there too, or it would not win.
    for (const auto& desktop : desktops_) {
        auto path = *directories_.configHome / (desktop + "-mimeapps.list");
        auto file = readKeyFile(path);
        const auto* defaults = file ? file->group(kDefaultsGroup) : nullptr;
        if (defaults && std::any_of(defaults->entries.begin(), defaults->entries.end(),
                                    [&](const auto& item) { return matches(item.first); }))
            if (auto failure = writeDefault(path, type, id, matches, /*addWhenMissing=*/false))
                return failure;
    }
    auto path = *directories_.configHome / "mimeapps.list";
    if (auto failure = writeDefault(path, type, id, matches, /*addWhenMissing=*/true))
        return failure;

    auto effective = registry().defaultFor(type);
    if (!effective || !std::filesystem::equivalent(*effective, application, error))
        return id + " is still not the default for " + type + " after writing " + path.string() + " (the desktop uses "
            + (effective ? effective->filename().string() : std::string("nothing")) + ")";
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
