// Arbitrary text through the window-integration library's sidebar
// exports' handlers, as the host's JSON and view names arrive: the first
// byte picks the layout name, the rest is the data document (and, split at
// its first newline, an anchor). The card, its window and the sidebar
// model must take anything without crashing, and the artwork's date texts
// are taken out of the same bytes read as SVG.
#include "fuzz/FuzzEnvironment.h"
#include "native/DockTileBaseArtwork.h"
#include "native/SidebarManager.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::quietLogsAndPinDates();
    if (size == 0)
        return 0;
    static const char* const kModes[] = {"week", "4_day", "schedule", "month", "day", "AGENDA", "custom_weeks", "x"};
    std::string_view mode = kModes[data[0] % 8];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto newline = text.find('\n');
    std::string anchor(text.substr(0, std::min<std::size_t>(newline, 16)));

    platform::ManualClock clock;
    platform::TestLoop loop;
    calvora::TrayModel trayModel(clock);
    calvora::SidebarModel model(trayModel, clock);
    calvora::SidebarManager manager(model, loop);
    auto window = std::make_shared<platform::HostWindow>(1, platform::Rect{0, 0, 1000, 700}, std::nullopt);
    manager.attach(window);
    manager.updateData(text);
    manager.setViewMode(mode, anchor, static_cast<int>(data[0] % 9));
    manager.setVisible(data[0] & 1, data[0] & 2);
    model.selectNextDay();
    model.previousMonth();
    (void)model.visibleScheduleFeedItems();
    (void)model.selectedDayEvents();
    loop.advance(1);
    if (window->frame().width < 980 && window->frame().width != 1000)
        std::abort();
    (void)calvora::DockTileBaseArtwork::strippingDateTexts(text);
    return 0;
}
