// A view controller that shows one of several child view controllers, picked
// by tabs; in the toolbar style the tabs are toolbar items with a symbol and
// a label. Selecting a tab while the controller is shown makes the old tab's
// content disappear and the new one's appear; the controller's preferred
// size is the selected tab's. Main thread only.
#pragma once

#include "Platform/Desktop/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct TabViewItem {
    std::string label;
    // The system symbol shown on the tab; empty when the name is unknown.
    std::string symbolName;
    std::string accessibilityDescription;
    std::shared_ptr<ViewController> viewController;
};

class TabViewController final : public ViewController {
public:
    enum class TabStyle { SegmentedControlOnTop, Toolbar };

    TabStyle tabStyle = TabStyle::SegmentedControlOnTop;
    std::string title;

    void addTabViewItem(TabViewItem item);
    const std::vector<TabViewItem>& tabViewItems() const { return items_; }

    // -1 while there are no tabs; the first tab is selected when added.
    int selectedTabViewItemIndex() const { return selected_; }
    // Out-of-range indexes are ignored.
    void setSelectedTabViewItemIndex(int index);
    ViewController* selectedViewController() const;

    Size preferredSize() const override;

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    std::vector<TabViewItem> items_;
    int selected_ = -1;
};

} // namespace platform
