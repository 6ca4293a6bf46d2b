// One row of the Accounts tab: a colour well, the name field, the links
// menu its owner supplies, a sign-in badge while the account needs one,
// and a context menu with "Remove Account" (disabled while the owner
// cannot remove the account). The row edits a draft of the name and
// reports an edit to its owner only when it is committed and differs from
// what the owner holds then; a colour pick is committed at once. A colour
// the user has not picked is passed through as the owner's text. The owner
// takes a committed edit into its model, so while the name field is not
// focused the row shows the owner's name and colour as they are now,
// whatever the row was last drawn with; a focused field keeps its typing.
// Pure view function over its draft; main thread only.
#pragma once

#include "Platform/UI/ViewNode.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace calvora {

struct AccountRow;

// The row's view state, kept by the hosting view under the account's id.
struct AccountRowDraft {
    // The row as last drawn: actions compare with the owner's latest values.
    std::shared_ptr<const AccountRow> latest;
    std::string name;     // the name field's text: the owner's name while not editing
    bool editing = false; // the name field has the focus
};

struct AccountRow {
    std::string id; // the account's id: the row's tag and its nodes' ids
    std::string name;
    std::string color;
    // The owner's name and colour as they are when an action runs (an edit
    // the owner took changes them before the row is drawn again); `name`
    // and `color` when not given.
    std::function<std::pair<std::string, std::string>()> current;
    bool needsAuth = false;
    std::optional<platform::ui::ViewNode> linksMenu;
    std::function<void(const std::string& name, const std::string& color)> onCommit;
    std::function<void()> onSignIn;
    std::function<void()> onRemove;
    // Whether the owner can remove the account now: else "Remove Account"
    // is shown disabled.
    bool canRemove = true;
    // The name field takes the focus; `resign` takes it away again (the
    // owner calls it when another field takes the focus, and forgets it
    // on `onBlur`, so it never ends a later edit).
    std::function<void(std::function<void()> resign)> onFocus;
    // The name field lost the focus, whichever way (another field took it,
    // the row or its tab left the screen): the owner no longer holds it as
    // the focused field.
    std::function<void()> onBlur;

    // The owner's name and colour now.
    std::pair<std::string, std::string> owners() const;
    // A name field that is not focused takes the owner's name now.
    void follow(AccountRowDraft& draft) const;
    // The name field loses the focus: tells the owner and commits when it
    // had it (then true).
    bool endEditing(AccountRowDraft& draft) const;
    // Trims the draft name (an empty one restores the owner's name and
    // reports nothing) and reports a difference from the owner's current
    // values, with `picked` for the colour when given, through `onCommit`.
    void commit(AccountRowDraft& draft, const std::optional<std::string>& picked = std::nullopt) const;
    // `changed` announces a draft change to the hosting view.
    platform::ui::ViewNode body(std::shared_ptr<AccountRowDraft> draft, std::function<void()> changed) const;
};

} // namespace calvora
