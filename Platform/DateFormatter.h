// Dates as text in a locale and time zone: fixed patterns ("EEE", "HH"),
// the locale's pattern for a template ("yMMMM", "EEEE d", "E d MMM", "j"),
// and the short time style. Patterns use the Unicode date field symbols.
// Formatting and parsing may be called from any thread.
#pragma once

#include "Platform/Clock.h"
#include "Platform/DateEnvironment.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace platform {

class DateFormatter {
public:
    // The pattern as given, in the locale's calendar system.
    static DateFormatter withPattern(std::string_view pattern, const Locale& locale, const TimeZone& timeZone);
    // The pattern that the locale derives from the template: its own order,
    // punctuation and field widths ("yMMMM" is "MMMM y" in English).
    static DateFormatter withTemplate(std::string_view skeleton, const Locale& locale, const TimeZone& timeZone);
    // The time of day in the locale's short style ("h:mm a", "HH:mm"), no date.
    static DateFormatter shortTime(const Locale& locale, const TimeZone& timeZone);

    // The locale's pattern for a template ("j" gives "h a" in en_US, "HH" in
    // en_GB); empty when the template cannot be resolved.
    static std::string patternForTemplate(std::string_view skeleton, const Locale& locale);

    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    // An instant the formatter cannot represent (not finite) gives "".
    std::string format(Instant instant) const;
    // The whole text must match the pattern (no lenient guessing); none otherwise.
    std::optional<Instant> parse(std::string_view text) const;

    const std::string& pattern() const { return pattern_; }
    const Locale& locale() const { return locale_; }
    const TimeZone& timeZone() const { return timeZone_; }

private:
    DateFormatter(std::unique_ptr<icu::SimpleDateFormat> format, Locale locale, TimeZone timeZone);
    std::unique_ptr<icu::SimpleDateFormat> format_;
    std::unique_ptr<std::mutex> mutex_;
    std::string pattern_;
    Locale locale_;
    TimeZone timeZone_;
};

// Day keys "yyyy-MM-dd": the Gregorian calendar and ASCII digits whatever the
// user's language and calendar, in one time zone. These keys are identifiers
// compared with the host's own, never display text. Any thread.
class DayKeyFormatter {
public:
    explicit DayKeyFormatter(const TimeZone& timeZone);
    DayKeyFormatter(DayKeyFormatter&&) noexcept;
    ~DayKeyFormatter();

    // "" for an instant outside the calendar's range.
    std::string format(Instant instant) const;
    // Local midnight of the day that the key names; none unless the text is
    // exactly four, two and two ASCII digits joined by "-" naming a real day.
    std::optional<Instant> parse(std::string_view key) const;

    const TimeZone& timeZone() const { return timeZone_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TimeZone timeZone_;
};

// ISO 8601 internet date-times, as the host writes them.
namespace iso8601 {
// "2026-01-03T10:00:00Z", with "Z" or a numeric offset ("+01:00", "-0500"),
// with or without fractional seconds ("...:00.123Z", what JavaScript's
// toISOString() writes); none for anything else.
std::optional<Instant> parse(std::string_view text);
// "2026-12-12T22:00:00Z": UTC, whole seconds (rounded down), ending in "Z".
std::string formatUTC(Instant instant);
} // namespace iso8601

} // namespace platform
