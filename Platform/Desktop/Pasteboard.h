// The general pasteboard, plain text only: clearing it and putting a text
// on it, as "Copy" does. There is no desktop clipboard service to reach
// here, so it keeps its contents in memory: the text on it and how often it
// changed, nothing more (a long-running program copies without limit).
// Main thread only.
#pragma once

#include <optional>
#include <string>

namespace platform {

class Pasteboard {
public:
    static Pasteboard& general();

    // Empties the pasteboard; answers the new change count.
    int clearContents();
    // Puts `text` on it as plain text (after clearContents, as the toolkit
    // asks); true when written.
    bool setString(const std::string& text);
    std::optional<std::string> string() const { return contents_; }
    int changeCount() const { return changeCount_; }

private:
    std::optional<std::string> contents_;
    int changeCount_ = 0;
};

} // namespace platform
