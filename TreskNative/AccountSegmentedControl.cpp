/*
 * Builds the account switcher's segments from a list of toolbar accounts, and turns a chosen
 * segment back into an account id for the host. configure records the ids in segment order, then
 * fills each segment's label, image, tool tip and enabled state. The image is a colour dot made
 * from toolbarColorFromHex, or a warning sign. Because the ids keep segment order, handleSelection
 * can index accountIds directly with the selected segment. Labels and tool tips come from the
 * labels table, so it must be filled before configure runs.
 */
#include "TreskNative/AccountSegmentedControl.h"

#include "HelperUI/HexColor.h"
#include "TreskNative/ActionBridge.h"


namespace calvora {

platform::Color toolbarColorFromHex(std::string_view text)
{
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '#')
        text.remove_suffix(1);
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = platform::hexDigitValue(c);
        // Reading stops at the first character that is not a hexadecimal digit, so "ff00zz" reads
        // as 0xFF00.
        if (digit < 0)
            break;
        // Keeping 48 bits stops the shift from overflowing, and only the last six digits survive
        // the final mask. For example, "12345678" builds 0x12345678, and its low 24 bits give
        // 0x345678.
        value = ((value << 4) | static_cast<std::uint64_t>(digit)) & 0xFFFFFFFFFFFFull;
    }
    return platform::Color::fromRGB24(static_cast<std::uint32_t>(value & 0xFFFFFF));
}

namespace {

// Counts of 100 and more show as "99+".
std::string countText(std::int64_t count) { return count >= 100 ? "99+" : std::to_string(count); }

// The warning sign of an account that must sign in again.
platform::ControlImage warningSign(const ToolbarLabels& labels)
{
    platform::ControlImage image;
    // When the symbol cannot be made, a filled, undimmed dot of a fixed colour stands in, drawn by
    // the same helper as the accounts' dots.
    if (!platform::makeSymbolImage("exclamationmark.triangle.fill", labels[ToolbarLabelKey::signInRequired], image))
        return AccountSegmentedControl::dot("#f59e0b", true, false);
    image.pointSize = 9.5;
    image.weight = "semibold";
    image.paletteColor = "systemOrange";
    image.isTemplate = false;
    return image;
}

} // namespace

AccountSegmentedControl::AccountSegmentedControl(bool showUnreadCounts) : showUnreadCounts(showUnreadCounts)
{
    segmentStyle = "automatic";
    trackingMode = TrackingMode::selectOne;
    segmentDistribution = "fit";
    // The action captures this, so the control must outlive any selection it reports.
    action = [this] { handleSelection(); };
}

platform::ControlImage AccountSegmentedControl::dot(std::string_view hex, bool filled, bool dimmed)
{
    platform::ControlImage image;
    auto color = toolbarColorFromHex(hex);
    image.drawing = std::string(filled ? "dot " : "ring ") + hexString(color) + (dimmed ? " alpha 0.35" : "");
    image.width = image.height = dotDiameter;
    image.isTemplate = false;
    return image;
}

std::string AccountSegmentedControl::toolTip(const ToolbarAccount& account, std::size_t index,
                                             const std::string& name) const
{
    // Only indices 0 to 8 get a shortcut suffix, numbered 1 to 9; the tenth account and later ones
    // get none.
    std::string shortcut = index < 9 ? " (\xE2\x8C\x98" + std::to_string(index + 1) + ")" : "";
    // Needing sign-in wins over unread counts, and with counts hidden the tip is just the name
    // plus the shortcut.
    if (account.needsAuth)
        return labels.format(ToolbarLabelKey::accountSignInRequired, {{"name", name}, {"shortcut", shortcut}});
    if (!showUnreadCounts)
        return name + shortcut;
    if (account.unreadCount == 0)
        return labels.format(ToolbarLabelKey::accountNoUnread, {{"name", name}, {"shortcut", shortcut}});
    if (account.unreadCount == 1)
        return labels.format(ToolbarLabelKey::accountOneUnread, {{"name", name}, {"shortcut", shortcut}});
    return labels.format(ToolbarLabelKey::accountUnread,
                         {{"name", name}, {"count", std::to_string(account.unreadCount)}, {"shortcut", shortcut}});
}

void AccountSegmentedControl::configure(const std::vector<ToolbarAccount>& accounts,
                                        const std::string& activeAccountId)
{
    // The ids are rebuilt before the segments, so accountIds[i] names the account shown in segment
    // i.
    accountIds.clear();
    for (const auto& account : accounts)
        accountIds.push_back(account.id);
    setSegmentCount(accounts.size());
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const auto& account = accounts[i];
        auto& segment = segments[i];
        std::string name = account.name.empty() ? labels[ToolbarLabelKey::accountUnknown] : account.name;
        // The count is appended only for an account that is signed in, with counts shown and at
        // least one unread.
        segment.label = (!account.needsAuth && showUnreadCounts && account.unreadCount >= 1)
                            ? name + " (" + countText(account.unreadCount) + ")"
                            : name;
        segment.image = account.needsAuth ? warningSign(labels)
                                          : dot(account.color, account.unreadCount > 0, account.excludedByFocus);
        segment.imageScaling = "none";
        segment.toolTip = toolTip(account, i, name);
        segment.isEnabled = !account.disabledByFocus;
    }
    // The first account whose id equals the active id is selected.
    for (std::size_t i = 0; i < accountIds.size(); ++i)
        if (accountIds[i] == activeAccountId) {
            selectedSegment = static_cast<int>(i);
            break;
        }
    sizeToFit();
}

void AccountSegmentedControl::handleSelection()
{
    // This drops negative selections and indices past the ids recorded by the last configure.
    if (selectedSegment >= 0 && static_cast<std::size_t>(selectedSegment) < accountIds.size())
        ActionBridge::emit("switchAccount", accountIds[static_cast<std::size_t>(selectedSegment)]);
}

} // namespace calvora
