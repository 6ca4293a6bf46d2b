// The library's one way out to the host: a C callback of two NUL-terminated
// UTF-8 strings (action name, payload) that the add-on installs. Every
// toolbar, invitation, navigation and sidebar action is emitted through it.
// The slot is read and written atomically from any thread; actions are
// emitted on the main thread.
#pragma once

#include <string_view>

namespace calvora {

using ActionCallback = void (*)(const char* action, const char* payload);

namespace ActionBridge {

// Replaces the callback; null empties the slot.
void setCallback(ActionCallback callback);
ActionCallback callback();

// Calls the callback once, synchronously, with NUL-terminated copies that
// live for the call; without a callback the action is dropped. An action
// without payload is emitted with "".
void emit(std::string_view action, std::string_view payload = {});

} // namespace ActionBridge
} // namespace calvora
