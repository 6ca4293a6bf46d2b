// The account switcher: one segment per account with a colour dot (or a
// warning sign when the account must sign in again), the account's name,
// and a tool tip naming its keyboard shortcut; choosing a segment asks the
// host to switch accounts ("switchAccount" with the id). Main thread only.
#pragma once

#include "Platform/Color.h"
#include "Platform/Desktop/SegmentedControl.h"
#include "TreskNative/ToolbarLabels.h"
#include "TreskNative/ToolbarModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvora {

// This module's colour reading: number signs stripped from both ends, then
// the leading hexadecimal digits as 0xRRGGBB (none: black; more than six
// push the earlier ones out), no three-digit shorthand.
platform::Color toolbarColorFromHex(std::string_view text);

class AccountSegmentedControl : public platform::SegmentedControl {
public:
    static constexpr double dotDiameter = 9;

    explicit AccountSegmentedControl(bool showUnreadCounts = true);
    std::string className() const override { return "AccountSegmentedControl"; }

    std::vector<std::string> accountIds;
    bool showUnreadCounts = true;
    ToolbarLabels labels;

    void configure(const std::vector<ToolbarAccount>& accounts, const std::string& activeAccountId);
    // A 9-point dot of the colour: filled, or a ring of width 1.5; at 35 %
    // when dimmed. Not a template image.
    static platform::ControlImage dot(std::string_view hex, bool filled, bool dimmed);
    // The tool tip of the account at `index`.
    std::string toolTip(const ToolbarAccount& account, std::size_t index, const std::string& name) const;
    void handleSelection();
};

} // namespace calvora
