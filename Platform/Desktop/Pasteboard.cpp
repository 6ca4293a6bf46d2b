/*
 * Keeps the general pasteboard's text in memory, and every clear and every write raises the change
 * count so that readers can tell it changed.
 */
#include "Platform/Desktop/Pasteboard.h"

#include "Platform/NoDestructor.h"

namespace platform {

Pasteboard& Pasteboard::general()
{
    static NoDestructor<Pasteboard> pasteboard;
    return *pasteboard;
}

int Pasteboard::clearContents()
{
    contents_.reset();
    return ++changeCount_;
}

bool Pasteboard::setString(const std::string& text)
{
    contents_ = text;
    ++changeCount_;
    return true;
}

} // namespace platform
