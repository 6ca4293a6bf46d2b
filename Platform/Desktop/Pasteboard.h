// The general pasteboard, plain text only: clearing it and putting a text
// on it, as "Copy" does. There is no desktop clipboard service to reach
// here, so it keeps its contents in memory and records every write.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
    // Every text put on it, oldest first.
    const std::vector<std::string>& writes() const { return writes_; }

private:
    std::optional<std::string> contents_;
    std::vector<std::string> writes_;
    int changeCount_ = 0;
};

} // namespace platform
