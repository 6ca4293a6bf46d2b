/*
 * Keeps the process-wide current locale and time zone behind one mutex, and fills each one from
 * ICU's default locale or the detected host zone the first time it is read. Locale canonicalises
 * identifiers through ICU. TimeZone pairs the identifier the zone reports with shared, immutable
 * ICU rules, so copies share those rules. Every set raises an atomic generation counter that
 * cached values compare against. ScopedDateEnvironment saves the current pair, sets new values,
 * and restores the saved pair when it is destroyed.
 */
#include "Platform/DateEnvironment.h"

#include "Platform/ICUSupport.h"
#include "Platform/NoDestructor.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

using icusupport::fromUTF8;
using icusupport::toUTF8;

// Both optionals stay empty until the first read or set, and the mutex guards both.
struct Environment {
    std::mutex mutex;
    std::optional<Locale> locale;
    std::optional<TimeZone> timeZone;
};

Environment& environment()
{
    static NoDestructor<Environment> env;
    return *env;
}

// Starts at 1, so a PerDateEnvironment stamped with its initial 0 never matches.
std::atomic<std::uint64_t> generation{1};

} // namespace

Locale::Locale(std::string_view identifier)
{
    auto canonical = icu::Locale::createCanonical(std::string(identifier).c_str());
    // An identifier ICU cannot parse falls back to the POSIX locale rather than failing.
    identifier_ = canonical.isBogus() ? std::string("en_US_POSIX") : std::string(canonical.getName());
    // ICU spells the POSIX locale of "C" in lower case; keep one spelling.
    if (identifier_.empty() || identifier_ == "c" || identifier_ == "C" || identifier_ == "posix")
        identifier_ = "en_US_POSIX";
}

Locale Locale::posix()
{
    return Locale("en_US_POSIX");
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier)
{
    std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(fromUTF8(identifier)));
    // ICU hands back its unknown zone, not null, for a name it does not recognise, and comparing
    // with that zone turns it into none.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    icu::UnicodeString id;
    zone->getID(id);
    return TimeZone(toUTF8(id), std::move(zone));
}

TimeZone TimeZone::utc()
{
    // Built once; each call returns a copy that shares its rules.
    static const NoDestructor<TimeZone> zone(*named("UTC"));
    return *zone;
}

TimeZone TimeZone::fixedOffset(int seconds)
{
    // ICU's custom zone names carry hours and minutes; whole minutes only.
    int minutes = seconds / 60;
    char name[32];
    // seconds / 60 truncates toward zero: 19800 gives 330 minutes and "GMT+05:30", while -30 gives
    // 0 minutes and "GMT+00:00".
    std::snprintf(name, sizeof name, "GMT%c%02d:%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60 % 24,
                  std::abs(minutes) % 60);
    // Falls back to UTC if ICU rejects the generated name.
    if (auto zone = named(name))
        return *zone;
    return utc();
}

int TimeZone::secondsFromGMT(Instant instant) const
{
    // A non-finite instant has no date to look up, so the raw offset without daylight saving is
    // returned.
    if (!std::isfinite(instant))
        return rules_->getRawOffset() / 1000;
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    // false means the milliseconds are UTC, not local wall time; the raw and daylight parts are
    // summed and converted to seconds.
    rules_->getOffset(instant * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : rules_->getRawOffset() / 1000;
}

Locale currentLocale()
{
    auto& env = environment();
    std::lock_guard lock(env.mutex);
    if (!env.locale)
        env.locale = Locale(icu::Locale::getDefault().getName());
    return *env.locale;
}

TimeZone currentTimeZone()
{
    auto& env = environment();
    std::lock_guard lock(env.mutex);
    if (!env.timeZone) {
        // When the host zone is missing, or its ID is one that named() rejects, the environment
        // starts on UTC.
        std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString id;
        if (host)
            host->getID(id);
        env.timeZone = TimeZone::named(toUTF8(id)).value_or(TimeZone::utc());
    }
    return *env.timeZone;
}

void setCurrentLocale(const Locale& locale)
{
    auto& env = environment();
    std::lock_guard lock(env.mutex);
    env.locale = locale;
    // Raised even when the value is unchanged, so every PerDateEnvironment rebuilds on its next
    // get().
    generation.fetch_add(1);
}

void setCurrentTimeZone(const TimeZone& timeZone)
{
    auto& env = environment();
    std::lock_guard lock(env.mutex);
    env.timeZone = timeZone;
    generation.fetch_add(1);
}

std::uint64_t dateEnvironmentGeneration()
{
    return generation.load();
}

// Reading the current pair first also forces its lazy initialisation, so the destructor has a
// concrete pair to restore; each of the two sets raises the generation.
ScopedDateEnvironment::ScopedDateEnvironment(std::string_view locale, std::string_view timeZone)
    : previousLocale_(currentLocale()), previousTimeZone_(currentTimeZone())
{
    setCurrentLocale(Locale(locale));
    setCurrentTimeZone(TimeZone::named(timeZone).value_or(TimeZone::utc()));
}

ScopedDateEnvironment::~ScopedDateEnvironment()
{
    // Restoring goes through the setters, so the generation rises again and values cached under
    // the pinned pair are rebuilt.
    setCurrentLocale(previousLocale_);
    setCurrentTimeZone(previousTimeZone_);
}

} // namespace platform
