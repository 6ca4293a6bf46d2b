// C strings across the library's exports: copies of the caller's strings
// (ill-formed UTF-8 becomes U+FFFD) and malloc'ed answers the caller frees.
// Any thread.
#pragma once

#include "Platform/Desktop/HostWindow.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace calvora::native {

// None for a null pointer.
std::optional<std::string> copyCString(const char* text);
// A malloc'ed NUL-terminated copy; null when memory runs out.
char* mallocCString(std::string_view text);
// The window of the view pointer the host passed: the pointer's value is a
// key into the window registry and is never dereferenced.
std::shared_ptr<platform::HostWindow> windowOfView(const void* view);

} // namespace calvora::native
