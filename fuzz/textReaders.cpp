// Arbitrary bytes through every reader of host texts that dates and colours
// come in: ISO 8601 times, day keys, hex colours, placeholders, trimming and
// case mapping. None may crash; what parses must write back consistently.
#include "CalvoraHelperLib/Widgets/LenientHexColor.h"
#include "HelperUI/HexColor.h"
#include "Platform/DateFormatter.h"
#include "Platform/Localization.h"
#include "Platform/Text.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const platform::DayKeyFormatter keys(*platform::TimeZone::named("Europe/Berlin"));
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto instant = platform::iso8601::parse(text)) {
        // Whatever parses writes back and reads again as the same second.
        auto written = platform::iso8601::formatUTC(*instant);
        auto again = platform::iso8601::parse(written);
        if (!again || *again != std::floor(*instant))
            std::abort();
    }
    if (auto day = keys.parse(text)) {
        if (keys.format(*day) != text)
            std::abort();
    }
    (void)calvora::hexString(calvora::colorFromStrictHex(text));
    (void)calvora::colorFromLenientHex(text);
    (void)platform::localization::fillPlaceholders(text, {std::int64_t{-1}, std::string("x")});
    (void)platform::text::graphemeCount(text);
    (void)platform::text::uppercased(platform::text::trimmingWhitespaceAndNewlines(text));
    (void)platform::text::lowercased(platform::text::trimmingSpacesAndTabs(text));
    return 0;
}
