// What can go wrong with sealed files and their key, and the value-or-error
// answer of those operations. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace calvora {

struct SecretFileError {
    enum class Code {
        keyUnavailable, // the key is not stored and cannot be created; `status` is the keychain's
        unreadable,     // unreadable, too short, malformed, or failing authentication
        sealFailed,     // the bytes could not be encrypted (a key of the wrong size)
        writeFailed,    // the file system refused the write; `status` is the errno value
    };
    Code code;
    std::int32_t status = 0;

    static SecretFileError keyUnavailable(std::int32_t status) { return {Code::keyUnavailable, status}; }
    static SecretFileError unreadable() { return {Code::unreadable, 0}; }
    static SecretFileError sealFailed() { return {Code::sealFailed, 0}; }
    static SecretFileError writeFailed(std::int32_t error) { return {Code::writeFailed, error}; }

    bool operator==(const SecretFileError&) const = default;
    // For callers' logs, e.g. "key unavailable (status -25299)".
    std::string description() const
    {
        switch (code) {
        case Code::keyUnavailable:
            return "key unavailable (status " + std::to_string(status) + ")";
        case Code::unreadable:
            return "unreadable";
        case Code::sealFailed:
            return "sealing failed";
        case Code::writeFailed:
            return "write failed (errno " + std::to_string(status) + ")";
        }
        return "unknown";
    }
};

// A value or a SecretFileError.
template <typename T>
class SecretFileResult {
public:
    SecretFileResult(T value) : value_(std::move(value)) {}
    SecretFileResult(SecretFileError error) : error_(error) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return *value_; }
    T value() && { return std::move(*value_); }
    // Only when not ok().
    const SecretFileError& error() const { return *error_; }

private:
    std::optional<T> value_;
    std::optional<SecretFileError> error_;
};

} // namespace calvora
