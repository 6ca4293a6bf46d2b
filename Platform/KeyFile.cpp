/*
 * Wraps a GLib GKeyFile in a move-only value. parse and load create one. The getters copy the
 * strings GLib allocates into std::string and free the originals through the Freed deleter. The
 * setters write into the same GKeyFile, so text() serialises every change. GLib's error details
 * are discarded, and a failed lookup comes back as an empty optional or an empty vector.
 */
#include "Platform/KeyFile.h"

#include "Platform/FileAccess.h"

#include <glib.h>

namespace platform {

namespace {

// Frees what GLib hands over.
struct Freed {
    // The overloads pick g_free for one string and g_strfreev for a NULL-terminated string array.
    void operator()(gchar* text) const { g_free(text); }
    void operator()(gchar** list) const { g_strfreev(list); }
};

GKeyFileFlags flags(KeyFile::Keep keep)
{
    // KeysOnly passes no flags, so GLib drops comments and translations on load and text() no
    // longer contains them.
    return keep == KeyFile::Keep::KeysOnly
        ? G_KEY_FILE_NONE
        : static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
}

} // namespace

void KeyFile::Deleter::operator()(_GKeyFile* file) const
{
    g_key_file_unref(file);
}

KeyFile::KeyFile() : file_(g_key_file_new()) {}
KeyFile::KeyFile(_GKeyFile* file) : file_(file) {}
KeyFile::~KeyFile() = default;
KeyFile::KeyFile(KeyFile&&) noexcept = default;
KeyFile& KeyFile::operator=(KeyFile&&) noexcept = default;

std::optional<KeyFile> KeyFile::parse(std::string_view text, Keep keep)
{
    // Each parse uses a fresh file; when GLib refuses the text, the file is destroyed and the
    // optional stays empty.
    KeyFile file;
    // An empty text is an empty key file (GLib takes no NULL data).
    if (!g_key_file_load_from_data(file.file_.get(), text.empty() ? "" : text.data(), text.size(), flags(keep),
                                   nullptr))
        return std::nullopt;
    return file;
}

std::optional<KeyFile> KeyFile::load(const std::filesystem::path& path, std::size_t maxBytes, Keep keep,
                                     std::string* whyNot)
{
    FileReadError error;
    // maxBytes bounds what is read, and a symlink as the final component is followed.
    auto text = readRegularFile(path, maxBytes, FinalSymlink::Follow, &error);
    if (!text) {
        if (whyNot)
            *whyNot = error.kind == FileReadError::Kind::Missing ? "" : error.description();
        return std::nullopt;
    }
    auto file = parse(*text, keep);
    if (!file && whyNot)
        *whyNot = "not a valid key file";
    return file;
}

std::optional<std::string> KeyFile::startGroup() const
{
    // GLib answers null for a file without groups.
    std::unique_ptr<gchar, Freed> name(g_key_file_get_start_group(file_.get()));
    if (!name)
        return std::nullopt;
    return std::string(name.get());
}

std::vector<std::string> KeyFile::keys(const std::string& group) const
{
    std::vector<std::string> result;
    // A missing group gives a null list and so an empty vector, the same answer as a group without
    // keys.
    std::unique_ptr<gchar*, Freed> list(g_key_file_get_keys(file_.get(), group.c_str(), nullptr, nullptr));
    for (gchar** item = list.get(); item && *item; ++item)
        result.emplace_back(*item);
    return result;
}

std::optional<std::string> KeyFile::string(const std::string& group, const std::string& key) const
{
    std::unique_ptr<gchar, Freed> value(g_key_file_get_string(file_.get(), group.c_str(), key.c_str(), nullptr));
    if (!value)
        return std::nullopt;
    return std::string(value.get());
}

std::optional<std::vector<std::string>> KeyFile::stringList(const std::string& group, const std::string& key) const
{
    gsize length = 0;
    std::unique_ptr<gchar*, Freed> list(
        g_key_file_get_string_list(file_.get(), group.c_str(), key.c_str(), &length, nullptr));
    if (!list)
        return std::nullopt;
    // The copy is bounded by the length GLib reports rather than by the NULL terminator.
    return std::vector<std::string>(list.get(), list.get() + length);
}

std::optional<bool> KeyFile::boolean(const std::string& group, const std::string& key) const
{
    GError* error = nullptr;
    gboolean value = g_key_file_get_boolean(file_.get(), group.c_str(), key.c_str(), &error);
    // A missing key and a value that is not a boolean both set an error and answer nothing.
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

void KeyFile::setString(const std::string& group, const std::string& key, const std::string& value)
{
    g_key_file_set_string(file_.get(), group.c_str(), key.c_str(), value.c_str());
}

void KeyFile::setStringList(const std::string& group, const std::string& key, const std::vector<std::string>& list)
{
    std::vector<const gchar*> items;
    for (const auto& item : list)
        items.push_back(item.c_str());
    // GLib's list argument is NULL-terminated; the length passed to it excludes that terminator.
    items.push_back(nullptr);
    g_key_file_set_string_list(file_.get(), group.c_str(), key.c_str(), items.data(), list.size());
}

void KeyFile::removeKey(const std::string& group, const std::string& key)
{
    g_key_file_remove_key(file_.get(), group.c_str(), key.c_str(), nullptr);
}

std::string KeyFile::text() const
{
    gsize length = 0;
    std::unique_ptr<gchar, Freed> data(g_key_file_to_data(file_.get(), &length, nullptr));
    // A null result from serialising gives an empty string.
    return data ? std::string(data.get(), length) : std::string();
}

} // namespace platform
