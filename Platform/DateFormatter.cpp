/*
 * Wraps ICU's SimpleDateFormat to format and parse in a locale and zone, a Gregorian calendar for
 * fixed "yyyy-MM-dd" day keys, and three shared UTC formats for ISO 8601 date-times. Each ICU
 * object is used only under a mutex: one per DateFormatter, one per DayKeyFormatter, and one
 * shared by the ISO 8601 formats. Formatters built from a pattern, a template or the short time
 * style all pass through prepare(). Parsing goes through parseWhole(), which accepts text only
 * when the whole string is consumed. Templates resolve to patterns through a generator whose
 * results are cached per locale and template.
 */
#include "Platform/DateFormatter.h"

#include "Platform/ICUSupport.h"
#include "Platform/NoDestructor.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace platform {

namespace {

using icusupport::fromUTF8;
using icusupport::isRepresentable;
using icusupport::toUTF8;

// Parsing: strict fields, and a wall time that a daylight-saving change
// skips reads as the first moment after the gap (as Calendar does).
void prepare(icu::SimpleDateFormat& format, const icu::TimeZone& zone)
{
    // The zone is set on the format's current calendar first, so the clone below carries it into
    // the adopted calendar.
    format.setTimeZone(zone);
    format.setLenient(false);
    // getCalendar() is read-only, so the wall-time rule is applied to a copy that the format then
    // adopts and owns.
    std::unique_ptr<icu::Calendar> calendar(format.getCalendar()->clone());
    icusupport::readWallTimesAsFirstValid(*calendar);
    format.adoptCalendar(calendar.release());
}

std::unique_ptr<icu::SimpleDateFormat> makePattern(std::string_view pattern, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(fromUTF8(pattern), locale, status);
    if (U_FAILURE(status)) {
        // An unusable pattern writes nothing rather than failing its caller.
        status = U_ZERO_ERROR;
        format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), locale, status);
    }
    return format;
}

std::optional<Instant> parseWhole(const icu::SimpleDateFormat& format, std::string_view text)
{
    auto input = fromUTF8(text);
    icu::ParsePosition position(0);
    UDate millis = format.parse(input, position);
    // Rejects a parse error, any unconsumed tail and empty input: "10:30x" against "HH:mm" stops
    // at index 5 of 6 and gives none.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length() || input.isEmpty())
        return std::nullopt;
    if (!isRepresentable(millis / 1000.0))
        return std::nullopt;
    return millis / 1000.0;
}

} // namespace

// The mutex sits behind a pointer because std::mutex cannot move, while DateFormatter must.
DateFormatter::DateFormatter(std::unique_ptr<icu::SimpleDateFormat> format, Locale locale, TimeZone timeZone)
    : format_(std::move(format)), mutex_(std::make_unique<std::mutex>()), locale_(std::move(locale)),
      timeZone_(std::move(timeZone))
{
    prepare(*format_, timeZone_.icuZone());
    icu::UnicodeString pattern;
    // Read back from ICU rather than copied from the caller, so shortTime() reports the style's
    // real pattern and a rejected pattern reports the empty fallback.
    format_->toPattern(pattern);
    pattern_ = toUTF8(pattern);
}

DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

DateFormatter DateFormatter::withPattern(std::string_view pattern, const Locale& locale, const TimeZone& timeZone)
{
    return DateFormatter(makePattern(pattern, icu::Locale(locale.identifier().c_str())), locale, timeZone);
}

DateFormatter DateFormatter::withTemplate(std::string_view skeleton, const Locale& locale, const TimeZone& timeZone)
{
    // A template that cannot be resolved yields an empty pattern, so the resulting formatter
    // writes empty strings.
    return withPattern(patternForTemplate(skeleton, locale), locale, timeZone);
}

DateFormatter DateFormatter::shortTime(const Locale& locale, const TimeZone& timeZone)
{
    icu::Locale icuLocale(locale.identifier().c_str());
    std::unique_ptr<icu::DateFormat> style(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
    // A result that is not a SimpleDateFormat, or none at all, takes the "HH:mm" fallback; on
    // success, release() moves ownership to the new formatter.
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(style.get())) {
        style.release();
        return DateFormatter(std::unique_ptr<icu::SimpleDateFormat>(simple), locale, timeZone);
    }
    return DateFormatter(makePattern("HH:mm", icuLocale), locale, timeZone);
}

std::string DateFormatter::patternForTemplate(std::string_view skeleton, const Locale& locale)
{
    // Building a pattern generator costs far more than formatting, and a
    // program asks for the same few templates again and again.
    static std::mutex mutex;
    static NoDestructor<std::map<std::pair<std::string, std::string>, std::string>> patterns;
    auto& cache = *patterns;
    std::pair<std::string, std::string> key{locale.identifier(), std::string(skeleton)};
    {
        std::lock_guard lock(mutex);
        if (auto found = cache.find(key); found != cache.end())
            return found->second;
    }
    // The lock is dropped while the generator is built, so two threads missing the same key may
    // both build it, and emplace keeps whichever entry lands first.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(locale.identifier().c_str()), status));
    // Failures return an empty pattern and are not cached, so a later call tries again.
    if (U_FAILURE(status) || !generator)
        return {};
    auto best = generator->getBestPattern(fromUTF8(skeleton), status);
    if (U_FAILURE(status))
        return {};
    auto pattern = toUTF8(best);
    std::lock_guard lock(mutex);
    // At 256 entries the whole cache is dropped, bounding its size without tracking use.
    if (cache.size() >= 256)
        cache.clear();
    cache.emplace(std::move(key), pattern);
    return pattern;
}

std::string DateFormatter::format(Instant instant) const
{
    if (!isRepresentable(instant))
        return {};
    std::lock_guard lock(*mutex_);
    icu::UnicodeString out;
    // ICU takes milliseconds, so an instant of 1.5 seconds is passed as 1500.0.
    format_->format(instant * 1000.0, out);
    return toUTF8(out);
}

std::optional<Instant> DateFormatter::parse(std::string_view text) const
{
    std::lock_guard lock(*mutex_);
    return parseWhole(*format_, text);
}

// --- Day keys ---------------------------------------------------------------

struct DayKeyFormatter::Impl {
    // Guards calendar, which setTime, set and get mutate even from the const methods of
    // DayKeyFormatter.
    std::mutex mutex;
    std::unique_ptr<icu::Calendar> calendar;

    int field(UCalendarDateFields which)
    {
        UErrorCode status = U_ZERO_ERROR;
        int value = calendar->get(which, status);
        return U_SUCCESS(status) ? value : 0;
    }
};

DayKeyFormatter::DayKeyFormatter(const TimeZone& timeZone) : impl_(std::make_unique<Impl>()), timeZone_(timeZone)
{
    UErrorCode status = U_ZERO_ERROR;
    // Always Gregorian in en_US_POSIX, so keys keep one calendar and ASCII digits whatever the
    // current locale.
    impl_->calendar = std::make_unique<icu::GregorianCalendar>(timeZone.icuZone(), icu::Locale("en_US_POSIX"), status);
    icusupport::readWallTimesAsFirstValid(*impl_->calendar);
}

DayKeyFormatter::DayKeyFormatter(DayKeyFormatter&&) noexcept = default;
DayKeyFormatter::~DayKeyFormatter() = default;

std::string DayKeyFormatter::format(Instant instant) const
{
    if (!isRepresentable(instant))
        return {};
    std::lock_guard lock(impl_->mutex);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar->setTime(instant * 1000.0, status);
    if (U_FAILURE(status))
        return {};
    // "yyyy" is the year of the era, at least four digits, as a POSIX
    // formatter writes it.
    char key[32];
    // UCAL_MONTH counts from 0: instant 0 in UTC gives year 1970, month 0 and date 1, written as
    // "1970-01-01".
    std::snprintf(key, sizeof key, "%04d-%02d-%02d", impl_->field(UCAL_YEAR), impl_->field(UCAL_MONTH) + 1,
                  impl_->field(UCAL_DATE));
    return key;
}

std::optional<Instant> DayKeyFormatter::parse(std::string_view key) const
{
    // Returns -1 on any non-digit, which the range checks reject; indexes stay in bounds once the
    // size is known to be 10.
    auto digits = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (key[i] < '0' || key[i] > '9')
                return -1;
            value = value * 10 + (key[i] - '0');
        }
        return value;
    };
    if (key.size() != 10 || key[4] != '-' || key[7] != '-')
        return std::nullopt;
    int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    // Year 0000 and months or days out of range are refused before the calendar is touched.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;

    std::lock_guard lock(impl_->mutex);
    auto& calendar = *impl_->calendar;
    // clear() drops fields left by earlier calls, so only the date set here counts.
    calendar.clear();
    calendar.set(year, month - 1, day, 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    // get() after getTime() recomputes fields from the resulting time, which is how a rolled-over
    // date shows up as a changed day or month.
    double millis = calendar.getTime(status);
    // A day the month lacks (2026-02-30) rolls over; refuse it.
    if (U_FAILURE(status) || impl_->field(UCAL_DATE) != day || impl_->field(UCAL_MONTH) != month - 1)
        return std::nullopt;
    return millis / 1000.0;
}

// --- ISO 8601 ---------------------------------------------------------------

namespace iso8601 {

namespace {

// UTC formats shared by every ISO 8601 call: whole and fractional parse, utc formats.
struct Formats {
    std::mutex mutex;
    std::unique_ptr<icu::SimpleDateFormat> whole = make("yyyy-MM-dd'T'HH:mm:ssXXX");
    std::unique_ptr<icu::SimpleDateFormat> fractional = make("yyyy-MM-dd'T'HH:mm:ss.SSSXXX");
    std::unique_ptr<icu::SimpleDateFormat> utc = make("yyyy-MM-dd'T'HH:mm:ss'Z'");

    static std::unique_ptr<icu::SimpleDateFormat> make(const char* pattern)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("UTC"));
        // Each format gets its own Gregorian calendar in en_US_POSIX and UTC, so the host locale
        // and calendar never affect these strings.
        auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), icu::Locale("en_US_POSIX"),
                                                              status);
        format->adoptCalendar(new icu::GregorianCalendar(*zone, icu::Locale("en_US_POSIX"), status));
        format->setTimeZone(*zone);
        format->setLenient(false);
        return format;
    }
};

Formats& formats()
{
    static NoDestructor<Formats> shared;
    return *shared;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when the text is "yyyy-MM-ddTHH:mm:ss", an optional fraction of
// digits, then "Z" (or "z", which RFC 3339 allows) or a sign and an offset
// of digits and colons. ICU reads
// its numeric fields with a number parser that takes exponents and signs
// ("120e999…" overflows, even divides by zero, inside the parse), so
// nothing else may reach it.
bool hasInternetDateTimeShape(std::string_view text)
{
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
    // Something must follow the 19-character date-time: "2026-01-03T10:00:00Z" is 20 characters
    // long.
    if (text.size() <= shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd' ? !isDigit(text[i]) : text[i] != shape[i])
            return false;
    }
    std::size_t at = shape.size();
    // A dot needs at least one digit after it, so "...:00.Z" is refused.
    if (text[at] == '.') {
        std::size_t digits = ++at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        if (at == digits)
            return false;
    }
    auto zone = text.substr(at);
    if (zone == "Z" || zone == "z")
        return true;
    // Offsets are 3 to 6 characters including the sign ("+01", "-0500", "+01:00"); where digits
    // and colons sit is left to ICU.
    if (zone.size() < 3 || zone.size() > 6 || (zone[0] != '+' && zone[0] != '-'))
        return false;
    for (char c : zone.substr(1)) {
        if (!isDigit(c) && c != ':')
            return false;
    }
    return true;
}

} // namespace

std::optional<Instant> parse(std::string_view text)
{
    if (!hasInternetDateTimeShape(text))
        return std::nullopt;
    auto& shared = formats();
    std::string normal(text);
    if (normal.back() == 'z')
        normal.back() = 'Z';
    // Index 19 exists because the shape check required more than 19 characters.
    if (normal[19] == '.') {
        // ICU reads at most milliseconds and overflows on long fractions,
        // so digits past the third are dropped first.
        std::size_t end = 20;
        while (end < normal.size() && isDigit(normal[end]))
            ++end;
        // For example, in ".123456Z" the digits end at 26, so three characters from 23 are erased,
        // leaving ".123Z".
        if (end > 23)
            normal.erase(23, end - 23);
        std::lock_guard lock(shared.mutex);
        return parseWhole(*shared.fractional, normal);
    }
    std::lock_guard lock(shared.mutex);
    return parseWhole(*shared.whole, normal);
}

std::string formatUTC(Instant instant)
{
    if (!isRepresentable(instant))
        return {};
    auto& shared = formats();
    std::lock_guard lock(shared.mutex);
    icu::UnicodeString out;
    // Flooring rounds down before 1970 too: -0.5 becomes -1 and is written as
    // "1969-12-31T23:59:59Z".
    shared.utc->format(std::floor(instant) * 1000.0, out);
    return toUTF8(out);
}

} // namespace iso8601

} // namespace platform
