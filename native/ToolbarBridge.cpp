// The toolbar exports and the action callback: the callback is stored at
// once; everything else copies its strings and queues its work on the main
// thread, in call order.
#include "TreskNative/ActionBridge.h"
#include "native/ToolbarManager.h"
#include "native/CStrings.h"
#include "native/MainQueue.h"
#include "native/NativeExports.h"

using calvora::ToolbarManager;
using namespace calvora::native;

namespace {

// Queues `apply` with a copy of `json`; a null string does nothing.
template <typename Apply>
void queueWithText(const char* text, Apply apply) noexcept
{
    try {
        auto copy = copyCString(text);
        if (!copy)
            return;
        runAsync([apply, copy = std::move(*copy)] { apply(ToolbarManager::shared(), copy); });
    } catch (...) {
    }
}

template <typename Apply>
void queue(Apply apply) noexcept
{
    try {
        runAsync([apply] { apply(ToolbarManager::shared()); });
    } catch (...) {
    }
}

} // namespace

void toolbar_set_callback(CalvoraActionCallback callback) { calvora::ActionBridge::setCallback(callback); }

void toolbar_attach(void* view)
{
    try {
        auto window = windowOfView(view);
        if (!window)
            return;
        std::weak_ptr<platform::HostWindow> weak = window;
        queue([weak](ToolbarManager& manager) {
            if (auto window = weak.lock())
                manager.attach(window);
        });
    } catch (...) {
    }
}

void toolbar_detach() { queue([](ToolbarManager& manager) { manager.detach(); }); }

void toolbar_update_accounts(const char* json)
{
    queueWithText(json, [](ToolbarManager& manager, const std::string& text) { manager.updateAccounts(text); });
}

void toolbar_update_invites(const char* json)
{
    queueWithText(json, [](ToolbarManager& manager, const std::string& text) { manager.updateInvites(text); });
}

void toolbar_update_labels(const char* json)
{
    queueWithText(json, [](ToolbarManager& manager, const std::string& text) { manager.updateLabels(text); });
}

void toolbar_run_customization() { queue([](ToolbarManager& manager) { manager.runCustomization(); }); }

void toolbar_set_item_enabled(const char* itemId, bool enabled)
{
    queueWithText(itemId, [enabled](ToolbarManager& manager, const std::string& id) {
        manager.setItemEnabled(id, enabled);
    });
}
