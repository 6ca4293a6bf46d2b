/*
 * Holds the host's callback in one atomic slot and forwards emitted actions to it.
 */
#include "TreskNative/ActionBridge.h"

#include <atomic>
#include <string>

namespace calvora::ActionBridge {

namespace {
std::atomic<ActionCallback> slot{nullptr};
} // namespace

void setCallback(ActionCallback callback) { slot.store(callback); }

ActionCallback callback() { return slot.load(); }

void emit(std::string_view action, std::string_view payload)
{
    // A string_view need not end in NUL, so copies give the callback terminated strings. The slot
    // is loaded once, so a concurrent reset cannot change the target between the check and the
    // call.
    std::string actionCopy(action);
    std::string payloadCopy(payload);
    if (auto target = slot.load())
        target(actionCopy.c_str(), payloadCopy.c_str());
}

} // namespace calvora::ActionBridge
