// The bytes this test program holds through operator new, now and at the
// peak, for tests that bound the memory a piece of work needs at once. It
// replaces the global operator new and delete of the one test program whose
// folder holds it (this file's .cpp), so no other program pays for it.
// Any thread.
#pragma once

#include <cstddef>

namespace calvora::testing {

struct HeapUsage {
    // Bytes held now.
    static std::size_t live();
    // The most bytes held at once since the last resetPeak().
    static std::size_t peak();
    // The peak starts again from what is held now.
    static void resetPeak();
};

} // namespace calvora::testing
