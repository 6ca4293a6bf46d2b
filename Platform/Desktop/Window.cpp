/*
 * Tracks a window's on-screen state and keeps two things in step with it: its content controller's
 * appearance and the application's record of the key window. Ordering the window front makes its
 * content appear and tells the application it is key. Closing or minimising makes the content
 * disappear and tells the application the window is gone. Closing ends any sheet through its
 * presenter before the delegate hears of the close.
 */
#include "Platform/Desktop/Window.h"

#include "Platform/Application.h"
#include "Platform/Desktop/Alert.h"

namespace platform {

Window::Window(Application& application) : application_(application) {}

Window::~Window()
{
    endSheets();
    // Runs even when the window was already closed or minimised, so the application hears of its
    // going away in every case.
    application_.windowGone(*this);
}

void Window::setContentViewController(std::shared_ptr<ViewController> content)
{
    // The hooks run only while the window is visible, so swapping content on a hidden window
    // changes which controller appears later and shows nothing now.
    if (content_ && isVisible())
        content_->disappear();
    content_ = std::move(content);
    if (content_ && isVisible())
        content_->appear();
}

ViewController::Size Window::contentSize() const
{
    return content_ ? content_->preferredSize() : ViewController::Size{};
}

bool Window::isKeyWindow() const
{
    return application_.keyWindow() == this;
}

void Window::makeKeyAndOrderFront()
{
    closed_ = false;
    miniaturized_ = false;
    visible_ = true;
    ++orderFrontCount_;
    application_.windowBecameKey(*this);
    contentAppears(true);
}

bool Window::performClose()
{
    if (hasAttachedSheet())
        return false;
    close();
    return true;
}

void Window::close()
{
    endSheets();
    // Sheets are ended before the closed check, so a sheet still up on a closed window is ended
    // too.
    if (closed_)
        return;
    if (delegate_)
        delegate_->windowWillClose(*this);
    closed_ = true;
    visible_ = false;
    application_.windowGone(*this);
    contentAppears(false);
}

void Window::endSheets()
{
    if (auto* presenter = sheetPresenter_)
        presenter->endSheets(*this);
    sheetPresenter_ = nullptr;
}

void Window::miniaturize()
{
    // A window that is closed, already minimised or never ordered front is left as it is.
    if (closed_ || miniaturized_ || !visible_)
        return;
    miniaturized_ = true;
    application_.windowGone(*this);
    contentAppears(false);
}

void Window::deminiaturize()
{
    if (!miniaturized_ || closed_)
        return;
    makeKeyAndOrderFront();
}

void Window::contentAppears(bool shown)
{
    if (!content_)
        return;
    if (shown)
        content_->appear();
    else
        content_->disappear();
}

} // namespace platform
