// Helpers for date tests: instants written as ISO 8601 texts with their
// offset, so a table reads as the wall-clock times it is about.
#pragma once

#include "Platform/DateFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace calvora::testing {

// The instant of "2026-03-29T00:00:00+01:00"; fails the test on a typo.
inline double at(std::string_view iso)
{
    auto instant = platform::iso8601::parse(iso);
    EXPECT_TRUE(instant.has_value()) << "not an ISO 8601 date-time: " << iso;
    return instant.value_or(std::nan(""));
}

} // namespace calvora::testing
