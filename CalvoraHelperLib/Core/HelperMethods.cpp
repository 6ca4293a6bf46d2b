#include "CalvoraHelperLib/Core/HelperMethods.h"

namespace calvora {

void installHelperMethods(MethodDispatcher& dispatcher, HelperServices& services)
{
    (void)dispatcher;
    (void)services;
}

} // namespace calvora
