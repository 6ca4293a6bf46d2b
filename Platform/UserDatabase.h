// The user's home directories: the one the user database records for the
// real user id, and the one the process is told to use (its environment).
// They differ when a program runs with a home of its own. Any thread.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The home-directory field of the user-database entry of the real user id;
// none when there is no entry or the field is empty.
std::optional<std::string> realUserHomeDirectory();

// The process's home directory: HOME when set and not empty, otherwise the
// real user's home directory; empty when neither is known.
std::string processHomeDirectory();

} // namespace platform
