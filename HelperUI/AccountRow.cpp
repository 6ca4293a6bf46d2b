/*
 * Builds the view of one account row and holds the draft and commit logic its actions share.
 * `body` first refreshes the draft through `follow`. It then stores a copy of the row in
 * `draft->latest`, so closures made in an earlier draw act with the row as last drawn. The colour
 * well, the name field's change, submit and disappear actions and the context menu are wired to
 * `commit` and `endEditing`. `commit` reports through `onCommit` only when the trimmed name or the
 * colour differs from `owners()`.
 */
#include "HelperUI/AccountRow.h"

#include "HelperUI/HexColor.h"
#include "Platform/Localization.h"
#include "Platform/Text.h"
#include "Platform/UI/ViewActions.h"

#include <cctype>

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;

namespace {

// What a colour well can hand over: "#" and six hexadecimal digits.
std::optional<std::string> pickableColor(const std::string& text)
{
    // Exactly "#" plus six hex digits: "#1a2B3c" passes, while "#abc" and "1a2b3c4" fail.
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    // The text goes through `colorFromStrictHex` and `hexString`, so the colour is reported in
    // `hexString`'s form rather than as typed.
    return hexString(colorFromStrictHex(text));
}

} // namespace

std::pair<std::string, std::string> AccountRow::owners() const
{
    // `current` takes precedence; the values the row was drawn with serve only when it is not set.
    return current ? current() : std::pair{name, color};
}

void AccountRow::follow(AccountRowDraft& draft) const
{
    // While the user is editing, redraws leave the typed text alone.
    if (!draft.editing)
        draft.name = owners().first;
}

bool AccountRow::endEditing(AccountRowDraft& draft) const
{
    if (!draft.editing)
        return false;
    // The flag is cleared before the calls, so a second call (from `resign` and from disappearing)
    // answers false and does not commit twice.
    draft.editing = false;
    if (onBlur)
        onBlur();
    commit(draft);
    return true;
}

void AccountRow::commit(AccountRowDraft& draft, const std::optional<std::string>& picked) const
{
    auto [ownerName, ownerColor] = owners();
    std::string trimmed(platform::text::trimmingWhitespaceAndNewlines(draft.name));
    // A blank name, such as "   ", restores the owner's name and reports nothing.
    if (trimmed.empty()) {
        draft.name = ownerName;
        return;
    }
    // Without a pick the owner's colour is kept, so a name edit never changes the colour.
    std::string hex = picked.value_or(ownerColor);
    // Example: the owner holds ("Work", "#112233") and the draft is " Work " with no pick; the
    // trimmed name and the colour both match, so nothing is reported.
    if ((trimmed != ownerName || hex != ownerColor) && onCommit)
        onCommit(trimmed, hex);
}

ViewNode AccountRow::body(std::shared_ptr<AccountRowDraft> draft, std::function<void()> changed) const
{
    follow(*draft);
    draft->latest = std::make_shared<const AccountRow>(*this);
    // Each action works with the row as last drawn.
    auto latest = [draft]() -> const AccountRow& { return *draft->latest; };
    auto well = container(kind::colorWell).withId("accountColor." + id).frame(Frame{.width = 44});
    well.text = hexString(colorFromStrictHex(color));
    well.set("supportsOpacity", false).set("labelHidden", true);
    // A pick is committed at once with the name the field shows now: the
    // owner's, unless it is being edited.
    well.actions.type = [latest, draft, changed](const std::string& value) {
        auto picked = pickableColor(value);
        if (!picked) {
            refuseAction("Not a colour " + quotedText(value));
            return;
        }
        // When the field is not being edited, the draft first takes the owner's current name, so
        // the pick reports that name unchanged along with the new colour.
        latest().follow(*draft);
        latest().commit(*draft, picked);
        changed();
    };

    auto field = textField(localized("Account name"), draft->name, [latest, draft, changed](const std::string& value) {
                     draft->name = value;
                     if (!draft->editing) {
                         // The first keystroke marks the field as focused and gives the owner a
                         // `resign` callback that ends this edit.
                         draft->editing = true;
                         if (latest().onFocus)
                             latest().onFocus([latest, draft, changed] {
                                 if (latest().endEditing(*draft))
                                     changed();
                             });
                     }
                     changed();
                 })
                     .withId("accountName." + id)
                     .style("plain");
    // A blank name comes back at once: the field is drawn again.
    field.onSubmit([latest, draft, changed] {
        // Submitting commits without ending the edit; `changed` redraws the field, so a restored
        // blank name shows at once.
        latest().commit(*draft);
        changed();
    });
    // The field loses the focus when its row leaves the screen.
    field.onDisappear([latest, draft, changed] {
        // The row is redrawn only when the field was being edited.
        if (latest().endEditing(*draft))
            changed();
    });

    auto node = hstack({std::move(well), std::move(field)}).alignment("center").spacing(8).padding(
        EdgeInsets::vertical(2));
    if (linksMenu)
        node.add(*linksMenu);
    if (needsAuth)
        node.add(hstack({symbol("exclamationmark.triangle.fill")
                             .foreground(Paint::system("orange"))
                             .font(11),
                         button(localized("Sign In"), onSignIn)
                             .withId("signIn." + id)
                             .style("borderedProminent")
                             .set("controlSize", std::string("mini"))})
                     .alignment("center")
                     .spacing(4)
                     .help(localized("Sign in required")));
    // The menu acts on the account: it stays open while the row shows it.
    node.contextMenu(id, [onRemove = this->onRemove, canRemove = this->canRemove](const std::string&) {
        // `onRemove` and `canRemove` are captured by value, so the menu uses the values of this
        // draw.
        return menu("", {menuItem(localized("Remove Account"), onRemove).disabled(!canRemove)});
    });
    node.withTag(id).withId("account." + id);
    return node;
}

} // namespace calvora
