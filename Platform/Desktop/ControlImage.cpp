/*
 * Holds one process-wide set of symbol names treated as missing. A name exists when it is
 * non-empty and not in that set.
 */
#include "Platform/Desktop/ControlImage.h"

namespace platform::SystemSymbols {

namespace {
std::set<std::string>& missing()
{
    static auto* names = new std::set<std::string>;
    return *names;
}
} // namespace

bool exists(const std::string& name) { return !name.empty() && !missing().contains(name); }

void setMissing(std::set<std::string> names) { missing() = std::move(names); }

} // namespace platform::SystemSymbols
