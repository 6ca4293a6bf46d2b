/*
 * Keeps the program's names in one process-wide slot that set fills and current reads, stopping
 * the program when it is read before set.
 */
#include "Platform/ProgramNames.h"

#include "Platform/NoDestructor.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace platform {

namespace {

std::optional<ProgramNames>& storage()
{
    // Empty until set; never destroyed, so current stays usable during exit.
    static NoDestructor<std::optional<ProgramNames>> names;
    return *names;
}

} // namespace

const ProgramNames& ProgramNames::current()
{
    auto& names = storage();
    if (!names) {
        std::fputs("platform: the program did not set its names (ProgramNames::set) before using the platform\n",
                   stderr);
        std::abort();
    }
    return *names;
}

void ProgramNames::set(ProgramNames names) { storage() = std::move(names); }

} // namespace platform
