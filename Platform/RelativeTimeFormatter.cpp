/*
 * Writes the distance between two instants as ICU relative-time words, using a calendar in the
 * given locale and zone to find the largest non-zero unit. Both ICU objects are built once in the
 * constructor; format borrows them under a mutex because stepping the calendar changes its state.
 */
#include "Platform/RelativeTimeFormatter.h"

#include "Platform/ICUSupport.h"

#include <cmath>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>

namespace platform {

struct RelativeTimeFormatter::Impl {
    std::mutex mutex;
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::RelativeDateTimeFormatter> words;
};

RelativeTimeFormatter::RelativeTimeFormatter(const Locale& locale, const TimeZone& timeZone)
    : impl_(std::make_unique<Impl>())
{
    icu::Locale icuLocale(locale.identifier().c_str());
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar.reset(icu::Calendar::createInstance(timeZone.icuZone(), icuLocale, status));
    status = U_ZERO_ERROR;
    impl_->words = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, nullptr, UDAT_STYLE_LONG,
                                                                    UDISPCTX_CAPITALIZATION_NONE, status);
    // A formatter that failed to build is dropped, so format answers "" instead of using it.
    if (U_FAILURE(status))
        impl_->words.reset();
}

RelativeTimeFormatter::RelativeTimeFormatter(RelativeTimeFormatter&&) noexcept = default;
RelativeTimeFormatter::~RelativeTimeFormatter() = default;

std::string RelativeTimeFormatter::format(Instant date, Instant relativeTo) const
{
    if (!icusupport::isRepresentable(date) || !icusupport::isRepresentable(relativeTo))
        return {};
    std::lock_guard lock(impl_->mutex);
    if (!impl_->calendar || !impl_->words)
        return {};

    struct Step {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    static constexpr Step steps[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},   {UCAL_MONTH, UDAT_REL_UNIT_MONTH},   {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},    {UCAL_HOUR, UDAT_REL_UNIT_HOUR},     {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    // Walk from `relativeTo` towards `date`, largest unit first; each step
    // leaves the calendar at the remainder for the next.
    UErrorCode status = U_ZERO_ERROR;
    // Instants are in seconds and ICU counts milliseconds, hence the factor 1000.
    impl_->calendar->setTime(relativeTo * 1000.0, status);
    int32_t amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& step : steps) {
        // fieldDifference also advances the calendar by the amount, so from 10:00 to 12:30 on the
        // same day, years through days give 0 and hour gives 2, which stops the walk: "in 2
        // hours", with the 30 minutes left unshown.
        amount = impl_->calendar->fieldDifference(date * 1000.0, step.field, status);
        unit = step.unit;
        if (U_FAILURE(status))
            return {};
        // When every unit is zero, the walk ends on seconds with 0.
        if (amount != 0)
            break;
    }
    icu::UnicodeString text;
    // Numeric style writes "1 day ago" rather than a word such as "yesterday"; a negative amount,
    // for a date before relativeTo, gives the past form.
    impl_->words->formatNumeric(static_cast<double>(amount), unit, text, status);
    if (U_FAILURE(status))
        return {};
    return icusupport::toUTF8(text);
}

} // namespace platform
