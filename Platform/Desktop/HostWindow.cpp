/*
 * HostWindow keeps a frame, a content view resized with it, a toolbar and will-close observers.
 * close tells those observers and then takes the window out of the shared WindowRegistry. The
 * registry maps handles to windows under one mutex and also holds the key window and the main
 * screen's visible frame. Handles count up from a fixed base in steps of 0x10.
 */
#include "Platform/Desktop/HostWindow.h"

namespace platform {

HostWindow::HostWindow(Handle handle, Rect frame, std::optional<Rect> screenVisibleFrame)
    : screenVisibleFrame(screenVisibleFrame), handle_(handle), frame_(frame), contentView_(std::make_shared<View>())
{
    // The content view sits at the origin with the window's size, y down.
    contentView_->frame = Rect{0, 0, frame.width, frame.height};
}

// The display flag is ignored, and every call counts, even one that sets the same frame.
void HostWindow::setFrame(const Rect& frame, bool)
{
    frame_ = frame;
    ++frameChanges_;
    contentView_->frame = Rect{0, 0, frame.width, frame.height};
}

void HostWindow::setToolbar(std::shared_ptr<Toolbar> toolbar)
{
    toolbar_ = std::move(toolbar);
    // A null toolbar clears it without loading anything.
    if (toolbar_)
        toolbar_->loadItems();
}

HostWindow::ObserverToken HostWindow::addWillCloseObserver(std::function<void()> observer)
{
    // Tokens grow from 1, so map order is registration order.
    auto token = nextToken_++;
    willClose_.emplace(token, std::move(observer));
    return token;
}

void HostWindow::removeObserver(ObserverToken token) { willClose_.erase(token); }

void HostWindow::close()
{
    if (closed_)
        return;
    // Marked closed before the observers run, so a close from inside an observer returns at once.
    closed_ = true;
    // An observer may unregister others: walk a copy of the tokens.
    std::vector<ObserverToken> tokens;
    for (const auto& [token, observer] : willClose_)
        tokens.push_back(token);
    for (auto token : tokens) {
        auto found = willClose_.find(token);
        if (found == willClose_.end())
            continue;
        // Copied so an observer may remove itself while running.
        auto observer = found->second;
        observer();
    }
    // Runs after every observer, so observers still find the window in the registry.
    WindowRegistry::shared().remove(handle_);
}

WindowRegistry& WindowRegistry::shared()
{
    static auto* registry = new WindowRegistry;
    return *registry;
}

std::shared_ptr<HostWindow> WindowRegistry::create(const Rect& frame, std::optional<Rect> screenVisibleFrame)
{
    std::lock_guard lock(mutex_);
    auto handle = next_;
    // Handles step by 0x10 and are never reused: the first is 0x7f0000001000 and the next
    // 0x7f0000001010.
    next_ += 0x10;
    auto window = std::make_shared<HostWindow>(handle, frame, screenVisibleFrame);
    windows_.emplace(handle, window);
    return window;
}

std::shared_ptr<HostWindow> WindowRegistry::window(HostWindow::Handle handle) const
{
    std::lock_guard lock(mutex_);
    auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<HostWindow>> WindowRegistry::windows() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<HostWindow>> all;
    // Comes out sorted by handle, which is creation order.
    for (const auto& [handle, window] : windows_)
        all.push_back(window);
    return all;
}

void WindowRegistry::remove(HostWindow::Handle handle)
{
    std::lock_guard lock(mutex_);
    windows_.erase(handle);
    // Removing the key window leaves no key window.
    if (keyWindow_ == handle)
        keyWindow_.reset();
}

std::optional<HostWindow::Handle> WindowRegistry::keyWindow() const
{
    std::lock_guard lock(mutex_);
    return keyWindow_;
}

void WindowRegistry::setKeyWindow(std::optional<HostWindow::Handle> handle)
{
    std::lock_guard lock(mutex_);
    // The handle is stored as given, without checking that it names an open window.
    keyWindow_ = handle;
}

std::optional<Rect> WindowRegistry::mainScreenVisibleFrame() const
{
    std::lock_guard lock(mutex_);
    return mainScreen_;
}

void WindowRegistry::setMainScreenVisibleFrame(std::optional<Rect> frame)
{
    std::lock_guard lock(mutex_);
    mainScreen_ = frame;
}

} // namespace platform
