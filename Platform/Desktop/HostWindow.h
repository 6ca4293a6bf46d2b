// A window of the host application, as far as the window-integration
// library reaches into it: its frame and minimum size, the visible frame of
// its screen, its content view, and the observers told before it closes.
// The host refers to a window by an opaque 8-byte handle; `WindowRegistry`
// turns a handle back into its window and never dereferences it. Windows
// belong to the main thread; the registry may be asked from any thread.
#pragma once

#include "Platform/Geometry.h"
#include "Platform/Desktop/Toolbar.h"
#include "Platform/Desktop/View.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class HostWindow {
public:
    using Handle = std::uint64_t;
    using ObserverToken = std::uint64_t;

    HostWindow(Handle handle, Rect frame, std::optional<Rect> screenVisibleFrame);

    Handle handle() const { return handle_; }

    // Screen coordinates, y up. Setting it resizes the content view.
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame, bool display);
    // How often the frame was set (animated or not).
    int frameChangeCount() const { return frameChanges_; }

    Size minSize{0, 0};
    // The visible frame of the window's screen; none when the window is on
    // no screen (the main screen's then counts).
    std::optional<Rect> screenVisibleFrame;

    // The window's toolbar; showing one loads its items, none takes it away.
    const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
    void setToolbar(std::shared_ptr<Toolbar> toolbar);
    std::string titleVisibility = "visible";
    std::string titlebarSeparatorStyle = "automatic";
    std::string toolbarStyle = "automatic";

    // Fills the window; y down from the top, the window's size.
    const std::shared_ptr<View>& contentView() const { return contentView_; }

    // Called, in registration order, when the window is about to close.
    ObserverToken addWillCloseObserver(std::function<void()> observer);
    void removeObserver(ObserverToken token);
    bool isClosed() const { return closed_; }
    // Tells the will-close observers, then marks the window closed and
    // takes it out of the registry. A second close does nothing.
    void close();

private:
    Handle handle_;
    Rect frame_;
    std::shared_ptr<Toolbar> toolbar_;
    int frameChanges_ = 0;
    std::shared_ptr<View> contentView_;
    std::map<ObserverToken, std::function<void()>> willClose_;
    ObserverToken nextToken_ = 1;
    bool closed_ = false;
};

class WindowRegistry {
public:
    // The process's registry, never destroyed.
    static WindowRegistry& shared();

    // A new open window with the next handle.
    std::shared_ptr<HostWindow> create(const Rect& frame, std::optional<Rect> screenVisibleFrame);
    // The window of a handle; null for a handle that names no open window.
    std::shared_ptr<HostWindow> window(HostWindow::Handle handle) const;
    // Open windows by handle.
    std::vector<std::shared_ptr<HostWindow>> windows() const;
    void remove(HostWindow::Handle handle);

    // The window that takes key presses (the active one); none when none.
    std::optional<HostWindow::Handle> keyWindow() const;
    void setKeyWindow(std::optional<HostWindow::Handle> handle);

    // The main screen's visible frame, used for a window on no screen.
    std::optional<Rect> mainScreenVisibleFrame() const;
    void setMainScreenVisibleFrame(std::optional<Rect> frame);

private:
    mutable std::mutex mutex_;
    std::map<HostWindow::Handle, std::shared_ptr<HostWindow>> windows_;
    HostWindow::Handle next_ = 0x7f00'0000'1000;
    std::optional<Rect> mainScreen_;
    std::optional<HostWindow::Handle> keyWindow_;
};

} // namespace platform
