// The calendar filter: a small button with a menu of the model's calendars
// by account (checked = shown), "Show Completed Tasks" when there are tasks
// and "Show All Calendars" while the user hides some. Nothing at all with
// fewer than two calendars and no tasks. It changes the model it is given;
// the model's callbacks tell the owner (the popover's tray events, the
// sidebar's actions). Calendars the Focus silences are unchecked and
// disabled. Main thread only.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/UI/ViewNode.h"

#include <string>

namespace calvora {

struct CalendarFilterMenuView {
    TrayModel& model;

    platform::ui::ViewNode body() const;
    // The button's tooltip.
    std::string filterHelp() const;
};

} // namespace calvora
