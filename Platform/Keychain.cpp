/*
 * Implements the keychain interface twice. FileKeychain stores each item as a file, named by the
 * percent-encoded service and account, under a root directory. InMemoryKeychain keeps items in a
 * mutex-guarded map for tests, with call counters and scripted failures. FileKeychain::add writes
 * a temporary file in the root, syncs it and hard-links it into place, so an existing item is
 * never overwritten. Where links are unsupported it falls back to an exclusive create. defaultRoot
 * picks the directory from the environment, and shared builds one FileKeychain on first use.
 */
#include "Platform/Keychain.h"

#include "Platform/UserDirectories.h"

#include "Platform/FileDescriptor.h"
#include "Platform/FileIO.h"
#include "Platform/NoDestructor.h"
#include "Platform/PercentEncoding.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// An item's name part as one file-name component: ASCII letters, digits,
// "." "_" "-" as they are, every other byte "%XX". Stored items are found by
// these names, so the rule never changes.
std::string encodeName(const std::string& text)
{
    // '@' is not in the plain set, so it is always encoded and the '@' that joins service and
    // account is the only literal one.
    static const NoDestructor<AllowedCharacters> kPlain(AllowedCharacters::asciiAlphanumerics().adding("._-"));
    return percentEncoded(text, *kPlain);
}

bool writeAndSync(int fd, const std::vector<std::uint8_t>& data)
{
    // The mode is set before any byte is written, and fsync makes the data durable before the file
    // gets its name.
    return ::fchmod(fd, 0600) == 0
        && writeAll(fd, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))
        && ::fsync(fd) == 0;
}

// Where hard links are not supported: create the name exclusively and fill it.
KeychainStatus addWithoutLink(const fs::path& target, const std::vector<std::uint8_t>& data)
{
    // O_EXCL turns an existing name into kKeychainDuplicateItem, and O_NOFOLLOW refuses a symlink
    // placed at the name.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? kKeychainDuplicateItem : kKeychainIOError;
    bool written = writeAndSync(fd, data);
    ::close(fd);
    if (!written) {
        ::unlink(target.c_str());
        return kKeychainIOError;
    }
    return kKeychainSuccess;
}

} // namespace

fs::path FileKeychain::itemPath(const GenericPasswordItem& item) const
{
    return root_ / (encodeName(item.service) + "@" + encodeName(item.account));
}

KeychainStatus FileKeychain::copyData(const GenericPasswordItem& item, std::vector<std::uint8_t>& data)
{
    // O_NOFOLLOW makes a symlink at the item's name fail, and that failure is reported as an I/O
    // error rather than a read of the link's target.
    int fd = ::open(itemPath(item).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? kKeychainItemNotFound : kKeychainIOError;
    struct stat info {};
    // Anything but a regular file, such as a directory or a FIFO, is refused as an I/O error.
    bool failed = ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
    // The buffer holds one byte more than allowed: a 65537-byte file fills it, total exceeds
    // kMaxItemSize and the item is rejected without reading the rest.
    std::vector<std::uint8_t> bytes(kMaxItemSize + 1);
    std::size_t total = 0;
    while (!failed && total < bytes.size()) {
        ssize_t count = ::read(fd, bytes.data() + total, bytes.size() - total);
        // An interrupted read is retried; a count of zero means end of file and ends the loop.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failed = true;
        if (count <= 0)
            break;
        total += static_cast<std::size_t>(count);
    }
    ::close(fd);
    if (failed || total > kMaxItemSize)
        return kKeychainIOError;
    bytes.resize(total);
    data = std::move(bytes);
    return kKeychainSuccess;
}

KeychainStatus FileKeychain::add(const GenericPasswordItem& item, const std::vector<std::uint8_t>& data)
{
    if (data.size() > kMaxItemSize)
        return kKeychainParameterError;
    if (!makeDirectories(root_))
        return kKeychainIOError;
    fs::path target = itemPath(item);
    // The temporary file lives in the root itself, so link() stays within one file system.
    std::string temporary = (root_ / ".new-XXXXXX").string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return kKeychainIOError;
    bool written = writeAndSync(fd, data);
    ::close(fd);
    KeychainStatus status = kKeychainIOError;
    if (written) {
        // link fails with EEXIST when the item exists and leaves that item untouched, so of two
        // racing adds one succeeds and one gets a duplicate. EPERM, EOPNOTSUPP and EMLINK fall
        // back to the exclusive create; any other error stays an I/O error.
        if (::link(temporary.c_str(), target.c_str()) == 0)
            status = kKeychainSuccess;
        else if (errno == EEXIST)
            status = kKeychainDuplicateItem;
        else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)
            status = addWithoutLink(target, data);
    }
    ::unlink(temporary.c_str());
    // The temporary name has already been removed whatever the outcome; on success the directory
    // is synced so the new name itself is durable.
    if (status == kKeychainSuccess) {
        if (int directory = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
            ::fsync(directory);
            ::close(directory);
        }
    }
    return status;
}

KeychainStatus FileKeychain::remove(const GenericPasswordItem& item)
{
    if (::unlink(itemPath(item).c_str()) == 0)
        return kKeychainSuccess;
    // ENOTDIR, a file standing where the root should be, also counts as not found.
    return (errno == ENOENT || errno == ENOTDIR) ? kKeychainItemNotFound : kKeychainIOError;
}

fs::path Keychain::defaultRoot(const Environment& environment, const ProgramNames& names)
{
    // An empty override is ignored like an unset one.
    if (auto root = environment.value(names.variable("KEYCHAIN_DIR")); root && !root->empty())
        return *root;
    // $HOME first, then the user database: the store follows the session's home.
    std::optional<fs::path> home;
    if (auto value = environment.value("HOME"); value && !value->empty())
        home = *value;
    else
        home = UserDirectories::realUserHome();
    // Falls back to "/" when neither HOME nor the user database gives a home.
    return *UserDirectories::forHome(home.value_or("/"), environment).dataHome / names.keychainFolder;
}

Keychain& Keychain::shared()
{
    // The root is computed once, from the process environment, on the first call; later changes to
    // the environment do not move it.
    static NoDestructor<FileKeychain> keychain(defaultRoot());
    return *keychain;
}

KeychainStatus InMemoryKeychain::copyData(const GenericPasswordItem& item, std::vector<std::uint8_t>& data)
{
    std::lock_guard lock(mutex_);
    // Counted even when a scripted failure answers.
    ++copies_;
    if (copyFailure_)
        return *copyFailure_;
    auto found = items_.find(item);
    if (found == items_.end())
        return kKeychainItemNotFound;
    data = found->second;
    return kKeychainSuccess;
}

KeychainStatus InMemoryKeychain::add(const GenericPasswordItem& item, const std::vector<std::uint8_t>& data)
{
    // The hook is copied under the lock and run without it, so it can call store() or other
    // locking members without deadlocking on the non-recursive mutex.
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        ++adds_;
        hook = beforeAdd_;
    }
    if (hook)
        hook();
    std::lock_guard lock(mutex_);
    // The scripted failure is checked after the hook has run and before the duplicate check.
    if (addFailure_)
        return *addFailure_;
    // emplace leaves an existing entry as it is, which gives the interface's duplicate rule.
    if (!items_.emplace(item, data).second)
        return kKeychainDuplicateItem;
    return kKeychainSuccess;
}

KeychainStatus InMemoryKeychain::remove(const GenericPasswordItem& item)
{
    std::lock_guard lock(mutex_);
    return items_.erase(item) ? kKeychainSuccess : kKeychainItemNotFound;
}

void InMemoryKeychain::store(const GenericPasswordItem& item, std::vector<std::uint8_t> data)
{
    std::lock_guard lock(mutex_);
    // Replaces any existing item, unlike add.
    items_[item] = std::move(data);
}

std::optional<std::vector<std::uint8_t>> InMemoryKeychain::stored(const GenericPasswordItem& item) const
{
    std::lock_guard lock(mutex_);
    auto found = items_.find(item);
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

void InMemoryKeychain::failCopies(std::optional<KeychainStatus> status)
{
    std::lock_guard lock(mutex_);
    copyFailure_ = status;
}

void InMemoryKeychain::failAdds(std::optional<KeychainStatus> status)
{
    std::lock_guard lock(mutex_);
    addFailure_ = status;
}

void InMemoryKeychain::beforeAdd(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    beforeAdd_ = std::move(hook);
}

int InMemoryKeychain::copyCount() const
{
    std::lock_guard lock(mutex_);
    return copies_;
}

int InMemoryKeychain::addCount() const
{
    std::lock_guard lock(mutex_);
    return adds_;
}

} // namespace platform
