// Calendar arithmetic on instants in one time zone: start of day, adding days
// and months, day/week/month intervals, weekdays, same-day tests and day
// differences. Daylight saving is handled by the calendar, never by adding
// multiples of 86,400 seconds. An instance is used by one thread at a time
// (copy it for another); `Calendar::current()` builds a fresh one.
#pragma once

#include "Platform/Clock.h"
#include "Platform/DateEnvironment.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A half-open span of time [start, end).
struct DateInterval {
    Instant start = 0;
    Instant end = 0;
    bool contains(Instant instant) const { return instant >= start && instant < end; }
    bool operator==(const DateInterval&) const = default;
};

// Wall-clock fields of an instant in a calendar; month and day count from 1.
struct DateParts {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const DateParts&) const = default;
};

enum class CalendarUnit { day, week, month };

class Calendar {
public:
    // The user's calendar: the current locale's calendar system and first
    // weekday, in the current time zone.
    static Calendar current();
    // The Gregorian calendar in the given zone (weeks start on Sunday).
    static Calendar gregorian(const TimeZone& timeZone);
    // The calendar system and first weekday that the locale prefers.
    Calendar(const Locale& locale, const TimeZone& timeZone);

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    const Locale& locale() const { return locale_; }
    const TimeZone& timeZone() const { return timeZone_; }
    // "gregorian", "buddhist", "japanese", ...
    std::string identifier() const;

    // 1 = Sunday ... 7 = Saturday. A value outside 1...7 is ignored.
    int firstWeekday() const;
    void setFirstWeekday(int weekday);

    // Local midnight of the instant's day; where midnight is skipped by a
    // daylight-saving change, the first moment of the day. An instant the
    // calendar cannot represent (not finite, or beyond year ±5,000,000)
    // comes back unchanged.
    Instant startOfDay(Instant instant) const;
    // Calendar arithmetic: the wall-clock time is kept across daylight-saving
    // changes; a day of the month that the target month lacks becomes its last
    // day. None when the result cannot be represented.
    std::optional<Instant> addingDays(Instant instant, long long days) const;
    std::optional<Instant> addingMonths(Instant instant, long long months) const;
    // The day, week (starting on the first weekday) or month that holds the instant.
    std::optional<DateInterval> dateInterval(CalendarUnit unit, Instant instant) const;
    // The same day at the given wall-clock time; a time that a daylight-saving
    // change skips becomes the next time that exists.
    std::optional<Instant> bySettingTime(int hour, int minute, int second, Instant of) const;

    // 1 = Sunday ... 7 = Saturday; 0 for an instant it cannot represent.
    int weekday(Instant instant) const;
    // None for an instant it cannot represent. The year is the calendar's
    // running year (for Gregorian: 0 is 1 BC).
    std::optional<DateParts> parts(Instant instant) const;
    // The instant of the wall-clock fields; out-of-range fields roll over
    // (month 13 is January of the next year). None when not representable.
    std::optional<Instant> date(const DateParts& parts) const;

    bool isSameDay(Instant a, Instant b) const;
    // Same month of the same year.
    bool isSameMonth(Instant a, Instant b) const;
    // Whole calendar days from `from` to `to` (negative when `to` is earlier):
    // the number of days that can be added to `from` without passing `to`.
    std::optional<long long> daysBetween(Instant from, Instant to) const;

    // Weekday names in the calendar's locale, Sunday first: "S", "M", ... and
    // "Sun", "Mon", ... in English.
    std::vector<std::string> veryShortWeekdaySymbols() const;
    std::vector<std::string> shortWeekdaySymbols() const;

private:
    struct Impl;
    Calendar(std::unique_ptr<Impl> impl, Locale locale, TimeZone timeZone);
    std::unique_ptr<Impl> impl_;
    Locale locale_;
    TimeZone timeZone_;
};

} // namespace platform
