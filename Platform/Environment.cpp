/*
 * Answers environment lookups either from the live process environment through getenv, shared as
 * one instance for the whole program, or from a test's fixed table of names and values.
 */
#include "Platform/Environment.h"

#include "Platform/NoDestructor.h"

#include <cstdlib>

namespace platform {

namespace {

class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> value(std::string_view name) const override
    {
        if (const char* found = std::getenv(std::string(name).c_str()))
            return std::string(found);
        return std::nullopt;
    }
};

} // namespace

const Environment& Environment::process()
{
    // Built on the first call only; the language makes that first construction thread-safe.
    static const NoDestructor<ProcessEnvironment> environment;
    return *environment;
}

std::optional<std::string> FixedEnvironment::value(std::string_view name) const
{
    // The map's std::less<> comparator finds a string_view key without building a std::string.
    auto found = values_.find(name);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

} // namespace platform
