/*
 * Builds countdown texts from whole minutes by splitting them into hours and remaining minutes,
 * then choosing a localization key for each singular, plural or zero case. Both functions map
 * anything under one minute, negatives included, to the "now" key.
 */
#include "CalvoraHelperLib/Core/TrayCountdown.h"

#include "Platform/Localization.h"

namespace calvora::TrayCountdown {

using platform::localization::localized;
using platform::localization::localizedFormat;

std::string label(std::int64_t minutes)
{
    if (minutes < 1)
        return localized("NOW");
    std::int64_t hours = minutes / 60;
    std::int64_t rest = minutes % 60;
    if (hours == 0)
        return localizedFormat(minutes == 1 ? "IN %lld MIN" : "IN %lld MINS", {minutes});
    if (hours == 1) {
        if (rest == 0)
            return localized("IN 1 HR");
        if (rest == 1)
            return localized("IN 1 HR 1 MIN");
        // For example, 90 minutes gives hours 1 and rest 30, so "IN 1 HR %lld MINS" is filled with
        // 30.
        return localizedFormat("IN 1 HR %lld MINS", {rest});
    }
    if (rest == 0)
        return localizedFormat("IN %lld HRS", {hours});
    if (rest == 1)
        return localizedFormat("IN %lld HRS 1 MIN", {hours});
    return localizedFormat("IN %lld HRS %lld MINS", {hours, rest});
}

std::string compact(std::int64_t minutes)
{
    if (minutes < 1)
        return localized("Now");
    std::int64_t hours = minutes / 60;
    std::int64_t rest = minutes % 60;
    if (hours == 0)
        return localizedFormat("%lldm", {minutes});
    if (rest == 0)
        return localizedFormat("%lldh", {hours});
    // For example, 135 minutes gives hours 2 and rest 15, so "%lldh %lldm" is filled with 2 and
    // 15.
    return localizedFormat("%lldh %lldm", {hours, rest});
}

} // namespace calvora::TrayCountdown
