/*
 * SystemClock turns std::chrono clocks into seconds as a double: now() reads the system clock,
 * monotonic() the steady clock, and shared() returns a single function-local static instance.
 */
#include "Platform/Clock.h"

#include "Platform/NoDestructor.h"

#include <chrono>

namespace platform {

double SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::monotonic() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::shared()
{
    static NoDestructor<SystemClock> clock;
    return *clock;
}

} // namespace platform
