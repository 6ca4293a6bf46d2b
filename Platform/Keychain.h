// The user's keychain of generic-password items, each named by a service
// and an account and holding a few bytes. Answers are keychain status codes
// (0 success). The programs use a per-user store directory; tests use the
// in-memory double, which can refuse requests and hold damaged items.
// Any thread.
#pragma once

#include "Platform/Environment.h"
#include "Platform/ProgramNames.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using KeychainStatus = std::int32_t;
inline constexpr KeychainStatus kKeychainSuccess = 0;
inline constexpr KeychainStatus kKeychainIOError = -36;
inline constexpr KeychainStatus kKeychainParameterError = -50;
inline constexpr KeychainStatus kKeychainDuplicateItem = -25299;
inline constexpr KeychainStatus kKeychainItemNotFound = -25300;

struct GenericPasswordItem {
    std::string service;
    std::string account;
    auto operator<=>(const GenericPasswordItem&) const = default;
};

class Keychain {
public:
    virtual ~Keychain() = default;

    // The item's data, or a status other than success (item not found, I/O).
    virtual KeychainStatus copyData(const GenericPasswordItem& item, std::vector<std::uint8_t>& data) = 0;
    // Adds a new item; an existing item of the same name is left as it is
    // and answered with kKeychainDuplicateItem.
    virtual KeychainStatus add(const GenericPasswordItem& item, const std::vector<std::uint8_t>& data) = 0;
    virtual KeychainStatus remove(const GenericPasswordItem& item) = 0;

    // The user's keychain: a FileKeychain at <prefix>KEYCHAIN_DIR when set,
    // else in the program's keychain folder under $XDG_DATA_HOME (default
    // ~/.local/share), both named by the program (ProgramNames).
    static Keychain& shared();
    static std::filesystem::path defaultRoot(const Environment& environment = Environment::process(),
                                             const ProgramNames& names = ProgramNames::current());
};

// One file per item (mode 0600) in a store directory (mode 0700) that is
// created on first add. An item appears whole or not at all: it is written
// to a temporary file and then linked under its name, which fails when the
// name exists, so of two processes adding the same item one gets
// kKeychainDuplicateItem.
class FileKeychain final : public Keychain {
public:
    explicit FileKeychain(std::filesystem::path root) : root_(std::move(root)) {}

    KeychainStatus copyData(const GenericPasswordItem& item, std::vector<std::uint8_t>& data) override;
    KeychainStatus add(const GenericPasswordItem& item, const std::vector<std::uint8_t>& data) override;
    KeychainStatus remove(const GenericPasswordItem& item) override;

    const std::filesystem::path& root() const { return root_; }
    // The file that holds an item: service and account with every byte
    // outside [A-Za-z0-9._-] written as %XX, joined by "@".
    std::filesystem::path itemPath(const GenericPasswordItem& item) const;

    // Items larger than this are refused as damaged.
    static constexpr std::size_t kMaxItemSize = 64 * 1024;

private:
    std::filesystem::path root_;
};

// The test double: items in memory, every call counted, and scripted
// answers that replace the real ones.
class InMemoryKeychain final : public Keychain {
public:
    KeychainStatus copyData(const GenericPasswordItem& item, std::vector<std::uint8_t>& data) override;
    KeychainStatus add(const GenericPasswordItem& item, const std::vector<std::uint8_t>& data) override;
    KeychainStatus remove(const GenericPasswordItem& item) override;

    // Stores an item directly (of any length), as another program would.
    void store(const GenericPasswordItem& item, std::vector<std::uint8_t> data);
    std::optional<std::vector<std::uint8_t>> stored(const GenericPasswordItem& item) const;

    // When set, copyData / add answer this status and do nothing else.
    void failCopies(std::optional<KeychainStatus> status);
    void failAdds(std::optional<KeychainStatus> status);
    // Runs at the start of every add, before the item is checked: lets a
    // test play another process that creates the item first.
    void beforeAdd(std::function<void()> hook);

    int copyCount() const;
    int addCount() const;

private:
    mutable std::mutex mutex_;
    std::map<GenericPasswordItem, std::vector<std::uint8_t>> items_;
    std::optional<KeychainStatus> copyFailure_, addFailure_;
    std::function<void()> beforeAdd_;
    int copies_ = 0, adds_ = 0;
};

} // namespace platform
