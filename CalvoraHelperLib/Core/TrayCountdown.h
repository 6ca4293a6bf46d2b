// Countdown texts to the next event for the menu-bar title and the next-event
// card: an upper-case label ("IN 5 MINS") and a compact form ("5m"). Each is a
// localizable text whose key has "%lld" for every number. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace calvora::TrayCountdown {

// "NOW" below one minute, then "IN 1 MIN", "IN 5 MINS", "IN 1 HR",
// "IN 1 HR 30 MINS", "IN 2 HRS", "IN 2 HRS 1 MIN", ...
std::string label(std::int64_t minutes);
// "Now" below one minute, then "5m", "1h", "1h 15m".
std::string compact(std::int64_t minutes);

} // namespace calvora::TrayCountdown
