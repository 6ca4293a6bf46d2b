// The default applications for calendar files (.ics) and calendar feeds
// (webcal:// and ical://): which application handles each now, whether that
// is Calvora, and claiming them for Calvora through the workspace. Calvora
// is the application bundle of the program's identity; without one there is
// nothing to claim. Main thread only; claim completions come back on it.
#pragma once

#include "HelperRPC/AnyCodable.h"
#include "Platform/MainLoop.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/Workspace.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

class DefaultHandler {
public:
    enum class Target { ics, webcal };
    static constexpr std::array<Target, 2> allTargets{Target::ics, Target::webcal};

    // "ics" and "webcal", compared exactly; any other text is no target.
    static std::optional<Target> target(std::string_view rawValue);
    static std::string rawValue(Target target);
    static std::string label(Target target); // localized
    // The calendar-file type as this platform names it, for `ics`.
    static std::optional<std::string> contentType(Target target);
    // "webcal" then "ical", for `webcal`.
    static std::vector<std::string> urlSchemes(Target target);

    struct Handler {
        std::string name;
        bool isCalvora = false;
        bool operator==(const Handler&) const = default;
    };
    // Nothing on success, or the failure's text.
    using Completion = std::function<void(std::optional<std::string> error)>;

    DefaultHandler(platform::Workspace& workspace, platform::MainLoop& loop,
                   const platform::ProgramIdentity& identity);
    static DefaultHandler& shared();

    bool canClaim() const;
    std::optional<Handler> current(Target target) const;
    // {"canClaim": Bool, "handlers": [ics entry, webcal entry]}, each entry
    // {"target", "label", "handler", "isCalvora"}.
    rpc::JSONDict report() const;
    // Returns at once; the completion runs exactly once, on the main thread.
    void claim(Target target, Completion completion) const;

private:
    std::optional<std::string> appBundle() const;
    bool isCalvora(const std::string& application) const;

    platform::Workspace& workspace_;
    platform::MainLoop& loop_;
    const platform::ProgramIdentity& identity_;
};

} // namespace calvora
