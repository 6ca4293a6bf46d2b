#include "Platform/XdgWorkspace.h"

#include "Platform/FileAccess.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace platform {

namespace {

constexpr std::size_t kMaxKeyFileSize = 1 << 20;
constexpr const char* kDefaultsGroup = "Default Applications";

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
    return std::string(line.substr(1, line.size() - 2));
}

// A "key=value" line's key and value, both trimmed.
std::optional<std::pair<std::string, std::string>> entry(std::string_view line)
{
    line = trimmed(line);
    if (line.empty() || line.front() == '#')
        return std::nullopt;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(std::string(trimmed(line.substr(0, equals))), std::string(trimmed(line.substr(equals + 1))));
}

// group -> key -> value; the first occurrence of a key in a group counts.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

KeyFile readKeyFile(const std::filesystem::path& path)
{
    KeyFile groups;
    auto text = readRegularFile(path, kMaxKeyFileSize);
    if (!text)
        return groups;
    std::string group;
    for (const auto& line : lines(*text)) {
        if (auto header = groupHeader(line))
            group = *header;
        else if (auto pair = entry(line); pair && !group.empty())
            groups[group].emplace(pair->first, pair->second);
    }
    return groups;
}

std::vector<std::string> semicolonList(const std::string& value)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos)
            end = value.size();
        if (end > start)
            items.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::vector<std::string> listIn(const KeyFile& file, const std::string& group, const std::string& key)
{
    auto foundGroup = file.find(group);
    if (foundGroup == file.end())
        return {};
    auto found = foundGroup->second.find(key);
    return found == foundGroup->second.end() ? std::vector<std::string>{} : semicolonList(found->second);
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

} // namespace

XdgWorkspace::XdgWorkspace(UserDirectories directories) : directories_(std::move(directories)) {}

std::vector<std::filesystem::path> XdgWorkspace::associationFiles() const
{
    std::vector<std::filesystem::path> files;
    if (directories_.configHome)
        files.push_back(*directories_.configHome / "mimeapps.list");
    for (const auto& dir : directories_.configDirs)
        files.push_back(dir / "mimeapps.list");
    if (directories_.dataHome)
        files.push_back(*directories_.dataHome / "applications/mimeapps.list");
    for (const auto& dir : directories_.dataDirs)
        files.push_back(dir / "applications/mimeapps.list");
    return files;
}

std::vector<std::filesystem::path> XdgWorkspace::applicationFolders() const
{
    std::vector<std::filesystem::path> folders;
    if (directories_.dataHome)
        folders.push_back(*directories_.dataHome / "applications");
    for (const auto& dir : directories_.dataDirs)
        folders.push_back(dir / "applications");
    return folders;
}

std::optional<std::filesystem::path> XdgWorkspace::resolve(const std::string& desktopId) const
{
    if (!isDesktopId(desktopId))
        return std::nullopt;
    for (const auto& folder : applicationFolders()) {
        std::error_code error;
        auto candidate = folder / desktopId;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> XdgWorkspace::urlForApplication(const std::string& bundleIdentifier) const
{
    if (!isPlainBundleIdentifier(bundleIdentifier))
        return std::nullopt;
    if (auto path = resolve(bundleIdentifier + ".desktop"))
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
    return openers(type, /*firstOnly=*/false);
}

std::vector<std::string> XdgWorkspace::openers(const std::string& type, bool firstOnly) const
{
    std::vector<KeyFile> files;
    for (const auto& path : associationFiles())
        files.push_back(readKeyFile(path));

    std::vector<std::string> ids;
    auto addUnlessRemoved = [&ids](const std::string& id, const std::set<std::string>& removed) {
        if (!removed.count(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    // Defaults first, then added associations; a removal in a file hides the
    // association from that file and every file after it.
    for (const char* group : {kDefaultsGroup, "Added Associations"}) {
        std::set<std::string> removed;
        for (const auto& file : files) {
            for (const auto& id : listIn(file, "Removed Associations", type))
                removed.insert(id);
            for (const auto& id : listIn(file, group, type))
                if (resolve(id))
                    addUnlessRemoved(id, removed);
        }
        if (firstOnly && !ids.empty())
            if (auto path = resolve(ids.front())) // gone meanwhile: keep looking
                return {path->string()};
    }
    // Then every installed application that declares the type.
    std::set<std::string> removed;
    for (const auto& file : files)
        for (const auto& id : listIn(file, "Removed Associations", type))
            removed.insert(id);
    std::set<std::string> seen;
    for (const auto& folder : applicationFolders()) {
        std::error_code error;
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(folder, error))
            if (auto name = item.path().filename().string(); isDesktopId(name))
                names.push_back(name);
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            if (!seen.insert(name).second)
                continue; // an earlier folder's entry of that id wins
            auto entries = readKeyFile(folder / name);
            auto& desktop = entries["Desktop Entry"];
            if (desktop["Hidden"] == "true")
                continue;
            auto declared = semicolonList(desktop["MimeType"]);
            if (std::find(declared.begin(), declared.end(), type) != declared.end())
                addUnlessRemoved(name, removed);
            if (firstOnly && !ids.empty())
                if (auto path = resolve(ids.front()))
                    return {path->string()};
        }
    }

    std::vector<std::string> applications;
    for (const auto& id : ids)
        if (auto path = resolve(id))
            applications.push_back(path->string());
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
    auto applications = openers("x-scheme-handler/" + scheme, /*firstOnly=*/true);
    if (applications.empty())
        return std::nullopt;
    return applications.front();
}

std::string XdgWorkspace::displayName(const std::string& application) const
{
    auto entries = readKeyFile(application);
    auto& name = entries["Desktop Entry"]["Name"];
    if (!name.empty())
        return name;
    return std::filesystem::path(application).stem().string();
}

std::optional<std::string> XdgWorkspace::setDefault(const std::string& application, const std::string& type)
{
    std::string id = std::filesystem::path(application).filename().string();
    if (!isMimeType(type))
        return "Not a valid type: " + type;
    if (!isDesktopId(id))
        return "Not an application: " + application;
    std::error_code error;
    auto installed = resolve(id);
    if (!installed || !std::filesystem::equivalent(*installed, application, error))
        return id + " is not installed in an applications folder";
    if (!directories_.configHome)
        return std::string("No configuration folder");

    std::filesystem::create_directories(*directories_.configHome, error);
    auto path = *directories_.configHome / "mimeapps.list";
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
        text = lines(*existing);
        // The mode of the file itself: a link's own mode is always 0777.
        mode = static_cast<unsigned>(std::filesystem::status(path, error).permissions() & std::filesystem::perms::mask);
    }

    // Replace the type's line in the defaults group, or add one at the
    // group's end, or add the group.
    std::optional<size_t> groupStart, lastInGroup;
    bool replaced = false;
    std::string group;
    for (size_t i = 0; i < text.size() && !replaced; ++i) {
        if (auto header = groupHeader(text[i])) {
            group = *header;
            if (group == kDefaultsGroup && !groupStart)
                groupStart = lastInGroup = i;
            continue;
        }
        if (group != kDefaultsGroup)
            continue;
        if (!trimmed(text[i]).empty())
            lastInGroup = i;
        if (auto pair = entry(text[i]); pair && pair->first == type) {
            text[i] = type + "=" + id;
            replaced = true;
        }
    }
    // A removal of the application for the type in this file would hide the
    // default just written.
    group.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (auto header = groupHeader(text[i])) {
            group = *header;
            continue;
        }
        auto pair = entry(text[i]);
        if (group != "Removed Associations" || !pair || pair->first != type)
            continue;
        auto removed = semicolonList(pair->second);
        if (std::find(removed.begin(), removed.end(), id) == removed.end())
            continue;
        std::string kept;
        for (const auto& other : removed)
            if (other != id)
                kept += other + ";";
        if (kept.empty())
            text.erase(text.begin() + static_cast<std::ptrdiff_t>(i--));
        else
            text[i] = type + "=" + kept;
    }
    if (!replaced && groupStart)
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(*lastInGroup + 1), type + "=" + id);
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
    auto effective = openers(type, /*firstOnly=*/true);
    if (effective.empty() || !std::filesystem::equivalent(effective.front(), application, error))
        return id + " is still not the default for " + type + " after writing " + path.string();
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
