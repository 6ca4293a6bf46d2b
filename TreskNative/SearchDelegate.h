// The toolbar search field's delegate: Return sends the field's text,
// without surrounding spaces and tabs, as "search" when anything is left;
// the Return is consumed either way and the field keeps its text.
// Main thread only.
#pragma once

#include "Platform/Desktop/SearchField.h"

#include <string>

namespace calvora {

class SearchDelegate {
public:
    static SearchDelegate& shared();
    // Answers whether it handled the command (only "insertNewline:").
    bool control(platform::SearchField& field, const std::string& command);
};

} // namespace calvora
