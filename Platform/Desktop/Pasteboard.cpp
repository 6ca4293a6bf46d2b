#include "Platform/Desktop/Pasteboard.h"

namespace platform {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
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
