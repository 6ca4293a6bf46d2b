// The popover's search box: the user types a query and presses Return; the
// trimmed query and the account chosen for the search go to `onSubmit`.
// With two or more accounts the magnifier carries a menu, headed "Search in
// Account", to pick that account. The field itself searches nothing.
//
// As a view the field is a `textField` node (its text is the binding's,
// "placeholder" an attribute): `type` is the field's text change, `submit`
// its Return key (the "insertNewline:" command). The coordinator holds the
// latest bindings and answers the field's text changes, commands and menu
// picks. Main thread only.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayAccount.h"
#include "Platform/UI/Binding.h"
#include "Platform/UI/ViewNode.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

struct TraySearchField {
    using SubmitHandler = std::function<void(const std::string& query, const std::optional<std::string>& accountId)>;

    platform::ui::Binding<std::string> text;
    std::string placeholder;
    std::vector<TrayAccount> accounts;
    platform::ui::Binding<std::optional<std::string>> selectedAccountId;
    SubmitHandler onSubmit;

    struct Coordinator {
        std::optional<platform::ui::Binding<std::string>> text;
        std::optional<platform::ui::Binding<std::optional<std::string>>> selectedAccountId;
        SubmitHandler onSubmit;
        std::vector<TrayAccount> accounts;

        // A search-menu item was chosen: its represented account id.
        void selectAccount(const std::optional<std::string>& representedObject);
        // The field's text after an edit.
        void controlTextDidChange(const std::string& stringValue);
        // A key command of the field; true when handled here (Return and
        // Enter are, always), false to leave it to the field.
        bool doCommandBy(const std::string& command, const std::string& stringValue);
    };

    // The coordinator as this update leaves it.
    Coordinator coordinator() const;
    platform::ui::ViewNode body() const;
};

} // namespace calvora
