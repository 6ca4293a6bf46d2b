/*
 * Wraps an ICU calendar behind Calendar: Impl owns the icu::Calendar, and each query first
 * positions it at an instant with at, then reads fields or adds units. Every method, const ones
 * included, moves that shared ICU object, so one Calendar is not to be used from two threads at
 * once. Instants are seconds while ICU works in milliseconds, and at and time refuse values
 * isRepresentable rejects. dateInterval combines startOfDay, field setting and adding to find the
 * bounds of a day, week or month. Copies clone the ICU calendar and never share its position.
 */
#include "Platform/Calendar.h"

#include "Platform/ICUSupport.h"

#include <climits>
#include <cmath>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace platform {

namespace {

using icusupport::isRepresentable;

// When the requested calendar cannot be made, falls back to a Gregorian calendar in the same zone
// with ICU's default locale.
std::unique_ptr<icu::Calendar> makeCalendar(const Locale& locale, const TimeZone& timeZone, bool gregorian)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale icuLocale(locale.identifier().c_str());
    std::unique_ptr<icu::Calendar> calendar;
    if (gregorian)
        calendar = std::make_unique<icu::GregorianCalendar>(timeZone.icuZone(), icuLocale, status);
    else
        calendar.reset(icu::Calendar::createInstance(timeZone.icuZone(), icuLocale, status));
    if (U_FAILURE(status) || !calendar) {
        status = U_ZERO_ERROR;
        calendar = std::make_unique<icu::GregorianCalendar>(timeZone.icuZone(), status);
    }
    // Lenient, so out-of-range fields roll over: day 32 of a month becomes a day of the next
    // month.
    calendar->setLenient(true);
    icusupport::readWallTimesAsFirstValid(*calendar);
    return calendar;
}

std::vector<std::string> weekdaySymbols(const icu::Calendar& calendar, const Locale& locale,
                                        icu::DateFormatSymbols::DtWidthType width)
{
    UErrorCode status = U_ZERO_ERROR;
    // Symbols are taken for the calendar's own type, so names match the calendar system in use.
    icu::DateFormatSymbols symbols(icu::Locale(locale.identifier().c_str()), calendar.getType(), status);
    std::vector<std::string> out;
    if (U_FAILURE(status))
        return out;
    int32_t count = 0;
    const icu::UnicodeString* names = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width);
    // ICU's list starts with an empty entry so that index 1 is Sunday.
    for (int32_t i = UCAL_SUNDAY; i < count && i <= UCAL_SATURDAY; ++i) {
        out.push_back(icusupport::toUTF8(names[i]));
    }
    return out;
}

} // namespace

struct Calendar::Impl {
    std::unique_ptr<icu::Calendar> calendar;

    // Positions the calendar at the instant; false when it cannot.
    bool at(Instant instant)
    {
        if (!isRepresentable(instant))
            return false;
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(instant * 1000.0, status);
        return U_SUCCESS(status);
    }

    std::optional<Instant> time()
    {
        UErrorCode status = U_ZERO_ERROR;
        double millis = calendar->getTime(status);
        if (U_FAILURE(status) || !isRepresentable(millis / 1000.0))
            return std::nullopt;
        return millis / 1000.0;
    }

    // A failed read answers 0, which callers cannot tell apart from a real 0.
    int field(UCalendarDateFields which)
    {
        UErrorCode status = U_ZERO_ERROR;
        int value = calendar->get(which, status);
        return U_SUCCESS(status) ? value : 0;
    }

    // Milliseconds are zeroed so results land on whole seconds.
    void setTimeOfDay(int hour, int minute, int second)
    {
        calendar->set(UCAL_HOUR_OF_DAY, hour);
        calendar->set(UCAL_MINUTE, minute);
        calendar->set(UCAL_SECOND, second);
        calendar->set(UCAL_MILLISECOND, 0);
    }

    std::optional<Instant> startOfDay(Instant instant)
    {
        if (!at(instant))
            return std::nullopt;
        setTimeOfDay(0, 0, 0);
        return time();
    }

    // Amounts beyond int32 are refused: adding 3,000,000,000 days answers nothing.
    std::optional<Instant> adding(UCalendarDateFields unit, Instant instant, long long amount)
    {
        if (amount > INT32_MAX || amount < INT32_MIN || !at(instant))
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        calendar->add(unit, static_cast<int32_t>(amount), status);
        if (U_FAILURE(status))
            return std::nullopt;
        return time();
    }
};

Calendar::Calendar(std::unique_ptr<Impl> impl, Locale locale, TimeZone timeZone)
    : impl_(std::move(impl)), locale_(std::move(locale)), timeZone_(std::move(timeZone))
{
}

// Uses the user's current locale and time zone.
Calendar Calendar::current()
{
    return Calendar(currentLocale(), currentTimeZone());
}

// Fixed to the POSIX locale, so first weekday and symbols do not follow the user's settings.
Calendar Calendar::gregorian(const TimeZone& timeZone)
{
    auto locale = Locale::posix();
    return Calendar(std::make_unique<Impl>(Impl{makeCalendar(locale, timeZone, true)}), locale, timeZone);
}

Calendar::Calendar(const Locale& locale, const TimeZone& timeZone)
    : impl_(std::make_unique<Impl>(Impl{makeCalendar(locale, timeZone, false)})), locale_(locale),
      timeZone_(timeZone)
{
}

// Clones the ICU calendar, so positioning the copy never moves the original.
Calendar::Calendar(const Calendar& other)
    : impl_(std::make_unique<Impl>(Impl{std::unique_ptr<icu::Calendar>(other.impl_->calendar->clone())})),
      locale_(other.locale_), timeZone_(other.timeZone_)
{
}

Calendar& Calendar::operator=(const Calendar& other)
{
    // Builds a copy and move-assigns it, so the clone is made before the old Impl is released.
    if (this != &other)
        *this = Calendar(other);
    return *this;
}

// Defaulted here, where Impl is complete, as unique_ptr requires for moving and destroying.
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

std::string Calendar::identifier() const
{
    return impl_->calendar->getType();
}

int Calendar::firstWeekday() const
{
    return static_cast<int>(impl_->calendar->getFirstDayOfWeek());
}

void Calendar::setFirstWeekday(int weekday)
{
    // 1 is Sunday and 7 Saturday; any other value is ignored.
    if (weekday >= 1 && weekday <= 7)
        impl_->calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(weekday));
}

Instant Calendar::startOfDay(Instant instant) const
{
    // When the start cannot be computed, the instant itself is returned.
    return impl_->startOfDay(instant).value_or(instant);
}

std::optional<Instant> Calendar::addingDays(Instant instant, long long days) const
{
    return impl_->adding(UCAL_DATE, instant, days);
}

std::optional<Instant> Calendar::addingMonths(Instant instant, long long months) const
{
    return impl_->adding(UCAL_MONTH, instant, months);
}

std::optional<DateInterval> Calendar::dateInterval(CalendarUnit unit, Instant instant) const
{
    auto dayStart = impl_->startOfDay(instant);
    if (!dayStart)
        return std::nullopt;
    std::optional<Instant> start;
    std::optional<Instant> next;
    switch (unit) {
    case CalendarUnit::day:
        start = dayStart;
        next = impl_->adding(UCAL_DATE, *start, 1);
        break;
    case CalendarUnit::week: {
        // With Monday (2) first and a Thursday (5), lead is (5 - 2 + 7) % 7 = 3, so the week
        // starts three days earlier.
        int lead = (weekday(instant) - firstWeekday() + 7) % 7;
        if (auto first = impl_->adding(UCAL_DATE, *dayStart, -lead))
            start = impl_->startOfDay(*first);
        if (start)
            next = impl_->adding(UCAL_DATE, *start, 7);
        break;
    }
    case CalendarUnit::month:
        if (impl_->at(*dayStart)) {
            // First of the month at midnight, set on a calendar already at the day's start.
            impl_->calendar->set(UCAL_DATE, 1);
            impl_->setTimeOfDay(0, 0, 0);
            start = impl_->time();
        }
        if (start)
            next = impl_->adding(UCAL_MONTH, *start, 1);
        break;
    }
    if (!start || !next)
        return std::nullopt;
    // The next period's first moment, also where its midnight is skipped.
    auto end = impl_->startOfDay(*next);
    if (!end)
        return std::nullopt;
    return DateInterval{*start, *end};
}

std::optional<Instant> Calendar::bySettingTime(int hour, int minute, int second, Instant of) const
{
    // Out-of-range values are refused rather than rolled over by the lenient calendar.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || !impl_->at(of))
        return std::nullopt;
    impl_->setTimeOfDay(hour, minute, second);
    return impl_->time();
}

int Calendar::weekday(Instant instant) const
{
    if (!impl_->at(instant))
        return 0;
    return impl_->field(UCAL_DAY_OF_WEEK);
}

std::optional<DateParts> Calendar::parts(Instant instant) const
{
    if (!impl_->at(instant))
        return std::nullopt;
    // ICU months count from 0, so one is added; the extended year stays continuous across eras.
    return DateParts{impl_->field(UCAL_EXTENDED_YEAR), impl_->field(UCAL_MONTH) + 1, impl_->field(UCAL_DATE),
                     impl_->field(UCAL_HOUR_OF_DAY),   impl_->field(UCAL_MINUTE),    impl_->field(UCAL_SECOND)};
}

std::optional<Instant> Calendar::date(const DateParts& parts) const
{
    auto& calendar = *impl_->calendar;
    // Clearing drops fields from earlier positioning; with leniency, month 13 rolls into January
    // of the next year.
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, parts.year);
    calendar.set(UCAL_MONTH, parts.month - 1);
    calendar.set(UCAL_DATE, parts.day);
    impl_->setTimeOfDay(parts.hour, parts.minute, parts.second);
    return impl_->time();
}

bool Calendar::isSameDay(Instant a, Instant b) const
{
    auto dayA = impl_->startOfDay(a);
    auto dayB = impl_->startOfDay(b);
    // False when either start of day cannot be computed.
    return dayA && dayB && *dayA == *dayB;
}

bool Calendar::isSameMonth(Instant a, Instant b) const
{
    if (!impl_->at(a))
        return false;
    int year = impl_->field(UCAL_EXTENDED_YEAR);
    int month = impl_->field(UCAL_MONTH);
    // In calendars with leap months, a leap month shares its month number with the ordinary one,
    // so this flag must match too.
    int leap = impl_->field(UCAL_IS_LEAP_MONTH);
    if (!impl_->at(b))
        return false;
    return year == impl_->field(UCAL_EXTENDED_YEAR) && month == impl_->field(UCAL_MONTH) &&
           leap == impl_->field(UCAL_IS_LEAP_MONTH);
}

std::optional<long long> Calendar::daysBetween(Instant from, Instant to) const
{
    if (!isRepresentable(to) || !impl_->at(from))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // fieldDifference moves the calendar toward to and returns the whole days passed, not counting
    // a partial last day.
    int32_t days = impl_->calendar->fieldDifference(to * 1000.0, UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return days;
}

std::vector<std::string> Calendar::veryShortWeekdaySymbols() const
{
    // The narrow width, usually a single letter per day.
    return weekdaySymbols(*impl_->calendar, locale_, icu::DateFormatSymbols::NARROW);
}

std::vector<std::string> Calendar::shortWeekdaySymbols() const
{
    return weekdaySymbols(*impl_->calendar, locale_, icu::DateFormatSymbols::ABBREVIATED);
}

} // namespace platform
