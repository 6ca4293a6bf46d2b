// Random identifiers in the canonical UUID text form (version 4, upper-case
// hexadecimal, 8-4-4-4-12). Not for secrets. Any thread.
#pragma once

#include <string>

namespace platform {

std::string randomUUIDString();

} // namespace platform
