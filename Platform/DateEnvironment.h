// The locale and time zone in which the user's dates are read and shown.
// The current pair starts from the process environment (LANG/LC_*, TZ or the
// system zone) and only changes when a test pins another one. Any thread.
#pragma once

#include "Platform/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace platform {

// A locale by its canonical identifier ("en_US", "de_DE", "en_US_POSIX").
// POSIX names ("de_DE.UTF-8", "C") and BCP 47 tags ("en-GB-u-hc-h12") are
// accepted and canonicalised.
class Locale {
public:
    explicit Locale(std::string_view identifier);
    // Fixed-format dates that never follow the user's language.
    static Locale posix();

    const std::string& identifier() const { return identifier_; }
    bool operator==(const Locale&) const = default;

private:
    std::string identifier_;
};

// A time zone: an IANA name ("Europe/Berlin"), "UTC", or a fixed offset.
class TimeZone {
public:
    // None when the name is unknown.
    static std::optional<TimeZone> named(std::string_view identifier);
    static TimeZone utc();
    // A zone without daylight saving, `seconds` east of UTC ("GMT+05:00").
    static TimeZone fixedOffset(int seconds);

    const std::string& identifier() const { return identifier_; }
    // Offset from UTC at the instant, daylight saving included.
    int secondsFromGMT(Instant instant) const;
    bool operator==(const TimeZone& other) const { return identifier_ == other.identifier_; }

    // The zone's rules, for the other wrappers in Platform/.
    const icu::TimeZone& icuZone() const { return *rules_; }

private:
    TimeZone(std::string identifier, std::shared_ptr<const icu::TimeZone> rules)
        : identifier_(std::move(identifier)), rules_(std::move(rules)) {}
    std::string identifier_;
    std::shared_ptr<const icu::TimeZone> rules_;
};

Locale currentLocale();
TimeZone currentTimeZone();
void setCurrentLocale(const Locale& locale);
void setCurrentTimeZone(const TimeZone& timeZone);
// Raised by every set; values built from the current pair compare it.
std::uint64_t dateEnvironmentGeneration();

// Pins the current locale and time zone for a test; restores the previous
// pair when it goes. An unknown zone name pins UTC.
class ScopedDateEnvironment {
public:
    ScopedDateEnvironment(std::string_view locale, std::string_view timeZone);
    ~ScopedDateEnvironment();
    ScopedDateEnvironment(const ScopedDateEnvironment&) = delete;
    ScopedDateEnvironment& operator=(const ScopedDateEnvironment&) = delete;

private:
    Locale previousLocale_;
    TimeZone previousTimeZone_;
};

// A shared value built from the current locale and time zone on first use
// and kept: in the programs for the life of the process (the pair never
// changes there), in tests until the next pin. Any thread.
template <typename T>
class PerDateEnvironment {
public:
    explicit PerDateEnvironment(std::function<T()> make) : make_(std::move(make)) {}

    std::shared_ptr<const T> get() const
    {
        std::lock_guard lock(mutex_);
        auto generation = dateEnvironmentGeneration();
        if (!value_ || generation != generation_) {
            value_ = std::make_shared<const T>(make_());
            generation_ = generation;
        }
        return value_;
    }

private:
    std::function<T()> make_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const T> value_;
    mutable std::uint64_t generation_ = 0;
};

} // namespace platform
