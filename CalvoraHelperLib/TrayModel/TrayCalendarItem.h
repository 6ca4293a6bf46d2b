// One calendar row of the calendar filter and the settings window, decoded
// leniently from the host's JSON object. A plain value; any thread.
#pragma once

#include "HelperRPC/AnyCodable.h"

#include <string>

namespace calvora {

struct TrayCalendarItem {
    std::string id;
    std::string accountId;
    std::string name;
    std::string colorHex = "#039be5";

    // Each key only as a string, else its default ("Calendar" for the name).
    static TrayCalendarItem decode(const rpc::JSONDict& object);

    bool operator==(const TrayCalendarItem&) const = default;
};

} // namespace calvora
