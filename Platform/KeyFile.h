// A desktop key file (association lists, desktop entries, the applications'
// type cache) read and written by GLib's own key-file parser, so that its
// escapes ("\s", "\\", "\;"), its whitespace rules and what makes a file
// invalid are exactly what the desktop sees. A file the parser refuses is no
// key file at all. Values come out unescaped, lists split on ";" as the
// desktop splits them. Any thread; one object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _GKeyFile; // GLib's GKeyFile

namespace platform {

class KeyFile {
public:
    // What a file loaded for rewriting keeps besides its groups and keys.
    enum class Keep {
        KeysOnly,                // as the desktop reads a file
        CommentsAndTranslations, // for rewriting a user's file without losing lines
    };

    // An empty key file.
    KeyFile();
    ~KeyFile();
    KeyFile(KeyFile&&) noexcept;
    KeyFile& operator=(KeyFile&&) noexcept;

    // The file parsed, or nothing when the parser refuses it.
    static std::optional<KeyFile> parse(std::string_view text, Keep keep = Keep::KeysOnly);
    // A regular file of at most `maxBytes` bytes (readRegularFile), parsed;
    // nothing when it cannot be read or is not a key file, with the reason in
    // `whyNot` when given ("" when the file is missing).
    static std::optional<KeyFile> load(const std::filesystem::path& path, std::size_t maxBytes,
                                       Keep keep = Keep::KeysOnly, std::string* whyNot = nullptr);

    // The name of the first group, if any.
    std::optional<std::string> startGroup() const;
    // The group's keys in file order (a repeated key as often as it appears).
    std::vector<std::string> keys(const std::string& group) const;
    // The value unescaped; nothing when missing or not readable as a string.
    std::optional<std::string> string(const std::string& group, const std::string& key) const;
    // The ";"-separated list unescaped ("\;" stays inside an item).
    std::optional<std::vector<std::string>> stringList(const std::string& group, const std::string& key) const;
    std::optional<bool> boolean(const std::string& group, const std::string& key) const;

    // Changes keep the other lines and their order; a new key goes at the
    // end of its group, a new group at the end of the file. Group and key
    // must be valid names (no "[", "]" or "=", no line break).
    void setString(const std::string& group, const std::string& key, const std::string& value);
    void setStringList(const std::string& group, const std::string& key, const std::vector<std::string>& list);
    void removeKey(const std::string& group, const std::string& key);

    // The whole file as text.
    std::string text() const;

private:
    struct Deleter {
        void operator()(_GKeyFile* file) const;
    };
    explicit KeyFile(_GKeyFile* file);
    std::unique_ptr<_GKeyFile, Deleter> file_;
};

} // namespace platform
