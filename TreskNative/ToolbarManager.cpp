/*
 * Gives the process-wide manager, made once and never freed, and sets or clears its weak window
 * link.
 */
#include "TreskNative/ToolbarManager.h"

namespace calvora {

ToolbarManager& ToolbarManager::shared()
{
    static auto* manager = new ToolbarManager;
    return *manager;
}

void ToolbarManager::attach(const std::shared_ptr<platform::HostWindow>& window) { window_ = window; }

void ToolbarManager::detach() { window_.reset(); }

} // namespace calvora
