// What the event views need beyond their inputs: where hover flags live
// (the hosting view's states, or a test's), and the desktop services that
// some menu items use directly (workspace, pasteboard, alerts, the
// application brought to the front for an alert). A view keeps
// the pointers in its closures, so the services must outlive the tree; the
// program's shared ones always do. Main thread only.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayEvent.h"
#include "Platform/Application.h"
#include "Platform/Desktop/Alert.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/UI/HostingView.h"
#include "Platform/Workspace.h"

#include <functional>
#include <string>

namespace calvora {

// Open a link (a call or a map) on the host's side: the link and the event's account id.
using LinkHandler = std::function<void(const std::string& url, const std::string& accountId)>;
using RsvpHandler = std::function<void(const std::string& reply)>;
using EventHandler = std::function<void(const TrayEvent&)>;
using CompleteHandler = std::function<void(const TrayEvent&, bool completed)>;

struct EventViewContext {
    platform::ui::HoverSource hover = platform::ui::noHover();
    platform::Workspace* workspace = &platform::Workspace::shared();
    platform::Pasteboard* pasteboard = &platform::Pasteboard::general();
    platform::AlertPresenter* alerts = &platform::AlertPresenter::shared();
    platform::Application* application = &platform::Application::shared();
};

// Makes `node` follow the pointer through `hover`. The flag also ends when
// the node leaves the screen (its popover closed, its row gone), since no
// pointer stays over what is not shown.
inline platform::ui::ViewNode& trackHover(platform::ui::ViewNode& node, const platform::ui::HoverState& hover)
{
    node.onHover(hover.set);
    node.onDisappear([set = hover.set] {
        if (set)
            set(false);
    });
    return node;
}

} // namespace calvora
