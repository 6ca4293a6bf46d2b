/*
 * Converts between the exports' C strings and C++ strings, and maps the view pointer a host passes
 * to a registered window.
 */
#include "native/CStrings.h"

#include "Platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace calvora::native {

std::optional<std::string> copyCString(const char* text)
{
    if (!text)
        return std::nullopt;
    return platform::text::replacingInvalidUTF8(text);
}

char* mallocCString(std::string_view text)
{
    // One extra byte holds the terminator; a view holding NUL bytes is still copied whole, so a C
    // reader stops at the first one.
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

std::shared_ptr<platform::HostWindow> windowOfView(const void* view)
{
    auto handle = static_cast<platform::HostWindow::Handle>(reinterpret_cast<std::uintptr_t>(view));
    return platform::WindowRegistry::shared().window(handle);
}

} // namespace calvora::native
