#include "Platform/Desktop/DockTile.h"

namespace platform {

DockTile& DockTile::shared()
{
    static auto* tile = new DockTile;
    return *tile;
}

} // namespace platform
