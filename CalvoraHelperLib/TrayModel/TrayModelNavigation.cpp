// Month navigation, selection, hover, scroll requests and the range-request throttle.
#include "CalvoraHelperLib/TrayModel/TrayModel.h"

#include <cmath>

namespace calvora {

void TrayModel::toggleCalendarCollapse()
{
    setIsCalendarCollapsed(!isCalendarCollapsed_);
    if (onCollapseToggled)
        onCollapseToggled(isCalendarCollapsed_);
}

void TrayModel::requestMoreEvents(double around)
{
    if (lastEnsuredRangeDate_ && std::abs(around - *lastEnsuredRangeDate_) < kRangeRequestSpacing)
        return;
    lastEnsuredRangeDate_ = around;
    if (onEnsureRange)
        onEnsureRange(around);
}

} // namespace calvora
