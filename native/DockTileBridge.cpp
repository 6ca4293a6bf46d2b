// The Dock tile's exports: the date and the badge are copied on the calling
// thread and shown from the main thread, in call order; the SVG export
// accepts its text and does nothing with it.
#include "Platform/Desktop/DockTile.h"
#include "native/CStrings.h"
#include "native/CalvoraDockTileView.h"
#include "native/MainQueue.h"
#include "native/NativeExports.h"

#include "Platform/Text.h"

using namespace calvora::native;

void dock_tile_update_date(std::int32_t day, const char* month, const char* /*dayOfWeek: not shown*/)
{
    try {
        auto monthCopy = copyCString(month);
        if (!monthCopy)
            return;
        runAsync([day, month = std::move(*monthCopy)] {
            auto& tile = platform::DockTile::shared();
            auto view = std::dynamic_pointer_cast<calvora::CalvoraDockTileView>(tile.contentView);
            if (!view) {
                view = std::make_shared<calvora::CalvoraDockTileView>();
                view->frame = platform::Rect{0, 0, tile.size.width, tile.size.height};
                tile.contentView = view;
            }
            view->dayText = std::to_string(day);
            view->monthText = platform::text::uppercased(month);
            tile.display();
        });
    } catch (...) {
    }
}

void dock_tile_update_svg(const char*) {}

void dock_tile_set_badge(const char* badge)
{
    try {
        auto text = copyCString(badge);
        runAsync([text = std::move(text)] {
            auto& tile = platform::DockTile::shared();
            if (text && !text->empty())
                tile.badgeLabel = *text;
            else
                tile.badgeLabel.reset();
            tile.display();
        });
    } catch (...) {
    }
}
