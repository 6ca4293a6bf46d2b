// What the tray model asks of the Focus filter: whether a calendar of an
// account is silenced and whether a filter is in force. The Focus filter
// controller implements it, hands itself to the helper's model with
// TrayModel::shared().setFocusFilter(this), and after each change of its
// choice raises the model's focusFilterRevision by one so that the filtered
// lists are rebuilt. A model without a filter (the companion sidebar's)
// uses NothingSilenced. Main thread only.
#pragma once

#include "Platform/NoDestructor.h"

#include <string_view>

namespace calvora {

class FocusSilencing {
public:
    virtual ~FocusSilencing() = default;
    // True when the filter in force silences that calendar of that account;
    // false whenever no filter is active.
    virtual bool isSilenced(std::string_view calendarId, std::string_view accountId) const = 0;
    virtual bool isFilterActive() const = 0;
};

// No Focus filter: nothing silenced, never active (the companion sidebar's model).
class NothingSilenced final : public FocusSilencing {
public:
    bool isSilenced(std::string_view, std::string_view) const override { return false; }
    bool isFilterActive() const override { return false; }
    static const NothingSilenced& shared()
    {
        static const platform::NoDestructor<NothingSilenced> instance;
        return *instance;
    }
};

} // namespace calvora
