// Plumbing shared by the ICU-backed date and text wrappers in Platform/ (not
// for system code): UTF-8 conversions, the range of instants the calendars
// accept, and how wall times that daylight saving repeats or skips are read.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include <unicode/calendar.h>
#include <unicode/unistr.h>

namespace platform::icusupport {

inline icu::UnicodeString fromUTF8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// About three million years either side of 1970: well inside what ICU's
// calendars represent, far beyond any real date.
inline bool isRepresentable(double seconds)
{
    return std::isfinite(seconds) && std::fabs(seconds) <= 1e14;
}

// A wall time that occurs twice means its first occurrence; one that a
// daylight-saving change skips means the first moment after the gap.
inline void readWallTimesAsFirstValid(icu::Calendar& calendar)
{
    calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
}

} // namespace platform::icusupport
