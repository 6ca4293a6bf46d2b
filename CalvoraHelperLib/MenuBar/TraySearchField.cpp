/*
 * Builds the tray's search text field. When two or more accounts exist, it also attaches a menu
 * for choosing which account to search. A shared Coordinator holds copies of the field's text
 * binding, account binding and submit closure. Edits flow through the coordinator into the text
 * binding, and Return trims the bound text and submits it with the chosen account. Menu items set
 * the account binding through the same coordinator.
 */
#include "CalvoraHelperLib/MenuBar/TraySearchField.h"

#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"
#include "Platform/Localization.h"
#include "Platform/Text.h"

#include <memory>

namespace calvora {

using namespace platform::ui;

void TraySearchField::Coordinator::selectAccount(const std::optional<std::string>& representedObject)
{
    // An item with no represented id, or a field with no account binding, changes nothing.
    if (representedObject && selectedAccountId)
        selectedAccountId->set(*representedObject);
}

void TraySearchField::Coordinator::controlTextDidChange(const std::string& stringValue)
{
    if (text)
        text->set(stringValue);
}

bool TraySearchField::Coordinator::doCommandBy(const std::string& command, const std::string& stringValue)
{
    // Returning false leaves every command other than Return to the field's default handling.
    if (command != "insertNewline:")
        return false;
    const std::string query(platform::text::trimmingWhitespaceAndNewlines(stringValue));
    // A whitespace-only query is not submitted, but Return still counts as handled. For example, "
    // lunch " is submitted as "lunch".
    if (!query.empty() && onSubmit)
        onSubmit(query, selectedAccountId ? selectedAccountId->get() : std::nullopt);
    return true;
}

TraySearchField::Coordinator TraySearchField::coordinator() const
{
    return Coordinator{text, selectedAccountId, onSubmit, accounts};
}

ViewNode TraySearchField::body() const
{
    // The coordinator is shared so the field's change, submit and menu closures all use one copy
    // that outlives this call.
    auto coordinator = std::make_shared<Coordinator>(this->coordinator());
    const std::string current = text.get ? text.get() : std::string();
    ViewNode field = textField(placeholder, current, [coordinator](const std::string& value) {
        coordinator->controlTextDidChange(value);
    });
    field.withId("traySearchField").font(12.5).set("sendsWholeSearchString", true).set(
        "sendsSearchStringImmediately", false);
    // Return reads the field's own text of the moment (the binding's).
    field.onSubmit([coordinator] {
        coordinator->doCommandBy("insertNewline:", coordinator->text ? coordinator->text->get() : std::string());
    });
    // With fewer than two accounts there is nothing to choose, so no menu is attached.
    if (accounts.size() < 2)
        return field;

    const auto selected = selectedAccountId.get ? selectedAccountId.get() : std::nullopt;
    ViewNode header = menuItem(platform::localization::localized("Search in Account"), nullptr);
    // The header is a disabled title. `autoenablesItems` set to false on the menu keeps it from
    // being re-enabled.
    header.disabled();
    std::vector<ViewNode> items{std::move(header)};
    for (const auto& account : accounts) {
        ViewNode item = menuItem(account.name, [coordinator, id = account.id] { coordinator->selectAccount(id); });
        item.withId("searchAccount:" + account.id);
        // The selected account gets a check mark; with no account selected, no item is checked.
        item.isOn = selected && *selected == account.id;
        item.add(AccountDot::view(account.color, true));
        items.push_back(std::move(item));
    }
    ViewNode searchMenu = menu(platform::localization::localized("Search in Account"), std::move(items));
    searchMenu.withId("searchMenu").set("autoenablesItems", false);
    field.add(std::move(searchMenu));
    return field;
}

} // namespace calvora
