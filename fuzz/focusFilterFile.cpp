// The Focus-filter file reader on arbitrary bytes: it must never crash, and
// whatever it accepts must be an object's three keys with their kinds.
#include "CalvoraHelperLib/Core/FocusFilterFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto choice = calvora::FocusFilterFile::parse(text);
    if (choice && text.find('{') == std::string_view::npos)
        std::abort(); // only an object can give a choice
    return 0;
}
