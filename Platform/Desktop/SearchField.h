// A search field of the desktop stand-in: its text, its placeholder, and
// the delegate's command hook that sees editing commands (Return arrives as
// "insertNewline:") before the field handles them. `type` and `pressReturn`
// play the user. Main thread only.
#pragma once

#include "Platform/Desktop/View.h"

#include <functional>
#include <string>

namespace platform {

class SearchField : public View {
public:
    // Answers true when it handled the command.
    using CommandHook = std::function<bool(SearchField&, const std::string& command)>;

    std::string className() const override { return "SearchField"; }

    std::string stringValue;
    std::string placeholderString;
    CommandHook delegate;

    void type(std::string text) { stringValue = std::move(text); }
    // Answers whether the delegate took the Return.
    bool pressReturn() { return delegate && delegate(*this, "insertNewline:"); }
};

} // namespace platform
