// Arbitrary text as the toolbar's three JSON documents (accounts,
// invitations, labels; the first byte picks which), applied to a toolbar
// attached to a window and then read back and acted on: every item is
// validated and clicked, every segment and menu entry chosen. Nothing may
// crash, and the switcher shows exactly one segment per account.
#include "Platform/Desktop/SegmentedControl.h"
#include "fuzz/FuzzEnvironment.h"
#include "native/ToolbarManager.h"

#include <cstdlib>
#include <functional>

namespace {

void chooseEverything(const std::shared_ptr<platform::Menu>& menu, int depth)
{
    if (!menu || depth > 2)
        return;
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        chooseEverything(menu->items[i].submenu, depth + 1);
        menu->popUp();
        menu->choose(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::quietLogsAndPinDates();
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::TestLoop loop;
    platform::EventMonitors monitors;
    calvora::ToolbarManager manager(loop, nullptr, monitors);
    auto window = std::make_shared<platform::HostWindow>(1, platform::Rect{0, 0, 1400, 900}, std::nullopt);
    for (int round = 0; round < 2; ++round) {
        switch ((data[0] + round) % 3) {
        case 0:
            manager.updateAccounts(text);
            break;
        case 1:
            manager.updateInvites(text);
            break;
        default:
            manager.updateLabels(text);
            break;
        }
        manager.attach(window);
    }
    window->toolbar()->validateVisibleItems();
    for (const auto& item : calvora::ToolbarManagerBase::items(window->toolbar().get())) {
        item->click();
        if (auto control = std::dynamic_pointer_cast<platform::SegmentedControl>(item->view)) {
            if (item->itemIdentifier() == "accounts" && control->segments.size() != manager.model.accounts.size())
                std::abort();
            for (std::size_t i = 0; i < control->segments.size(); ++i)
                control->clickSegment(static_cast<int>(i));
        }
        if (auto* menuItem = dynamic_cast<platform::MenuToolbarItem*>(item.get()))
            chooseEverything(menuItem->menu, 0);
    }
    manager.detach();
    return 0;
}
