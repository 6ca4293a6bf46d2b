/*
 * Supplies the shared clock formatters and the 24-hour test. time and hour each keep one
 * process-wide holder, built on first call, whose factory reads the current locale and time zone.
 * hourFormatter picks its pattern from uses24Hour, which inspects the locale's "j" pattern after
 * fieldLetters strips out quoted text.
 */
#include "CalvoraHelperLib/Core/TimeDisplay.h"

#include "Platform/NoDestructor.h"

#include <string>

namespace calvora::TimeDisplay {

namespace {

// The pattern's field letters only: quoted literal text ("'Uhr'", "'h'") and
// doubled quotes are left out.
std::string fieldLetters(const std::string& pattern)
{
    std::string letters;
    bool quoted = false;
    for (char c : pattern) {
        // Each quote flips the state and is itself dropped, so a doubled quote flips twice and
        // changes nothing; "H 'Uhr'" yields "H ".
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted)
            letters += c;
    }
    return letters;
}

} // namespace

std::shared_ptr<const platform::DateFormatter> time()
{
    static const platform::NoDestructor<platform::PerDateEnvironment<platform::DateFormatter>> shared(
        [] { return platform::DateFormatter::shortTime(platform::currentLocale(), platform::currentTimeZone()); });
    return shared->get();
}

std::shared_ptr<const platform::DateFormatter> hour()
{
    static const platform::NoDestructor<platform::PerDateEnvironment<platform::DateFormatter>> shared(
        [] { return hourFormatter(platform::currentLocale(), platform::currentTimeZone()); });
    return shared->get();
}

bool uses24Hour(const platform::Locale& locale)
{
    auto letters = fieldLetters(platform::DateFormatter::patternForTemplate("j", locale));
    // A pattern like "h a" has neither letter and counts as 12-hour; "HH" counts as 24-hour.
    return letters.find('H') != std::string::npos || letters.find('k') != std::string::npos;
}

platform::DateFormatter hourFormatter(const platform::Locale& locale, const platform::TimeZone& timeZone)
{
    return platform::DateFormatter::withPattern(uses24Hour(locale) ? "HH" : "ha", locale, timeZone);
}

} // namespace calvora::TimeDisplay
