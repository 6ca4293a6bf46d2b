// Names the product to the platform as the code is loaded, before any export
// or test can run: the keychain and the program identity read the product's
// names. The library is made of it; the test, fuzz and benchmark programs
// compile it in too (the product's programs set the names in their main).
// Only a value is set here; nothing is started.
#include "CalvoraHelperLib/Core/ProductNames.h"

namespace {

[[maybe_unused]] const bool kNamed = [] {
    platform::ProgramNames::set(calvora::productNames());
    return true;
}();

} // namespace
