// A titled window of the desktop stand-in: what it would show (title,
// content, whether it is on screen, minimised, centred, key) and the
// operations the system and the user perform on it. The user's close and
// a programmatic close both tell the delegate "will close" first; closing a
// closed window tells nothing. While a sheet is up on the window the
// user's close is refused, as the toolkit refuses it; a programmatic close
// (or the window going away) ends its sheets as cancelled first. The
// window tells its application which window is key. Main thread only.
#pragma once

#include "Platform/Desktop/ViewController.h"

#include <memory>
#include <string>

namespace platform {

class AlertPresenter;
class Application;
class Window;

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual void windowWillClose(Window& window) = 0;
};

class Window {
public:
    explicit Window(Application& application);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool titleVisible = true;
    // Kept for the look of the toolkit; closing never frees the object here.
    bool releasedWhenClosed = true;

    // Not owned: the delegate outlives the window or is detached first.
    WindowDelegate* delegate() const { return delegate_; }
    void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<ViewController> content);
    // The content's preferred size; zero without content.
    ViewController::Size contentSize() const;

    // On screen: ordered front and neither minimised nor closed.
    bool isVisible() const { return visible_ && !miniaturized_; }
    bool isMiniaturized() const { return miniaturized_; }
    bool isClosed() const { return closed_; }
    bool isCentered() const { return centered_; }
    bool isKeyWindow() const;
    // How often the window was brought to the front.
    int orderFrontCount() const { return orderFrontCount_; }

    void center() { centered_ = true; }
    // Puts the window on screen (restoring it when minimised or closed),
    // in front of the others, as the key window.
    void makeKeyAndOrderFront();
    // The user's close button: refused (false) while a sheet is up.
    bool performClose();
    // A programmatic close: ends the window's sheets as cancelled first.
    void close();
    void miniaturize();
    void deminiaturize();

    // The presenter showing a sheet on the window, while one is up; set and
    // cleared by the presenter.
    AlertPresenter* sheetPresenter() const { return sheetPresenter_; }
    void setSheetPresenter(AlertPresenter* presenter) { sheetPresenter_ = presenter; }
    bool hasAttachedSheet() const { return sheetPresenter_ != nullptr; }

private:
    void endSheets();
    void contentAppears(bool shown);

    Application& application_;
    std::string title_;
    WindowDelegate* delegate_ = nullptr;
    std::shared_ptr<ViewController> content_;
    bool visible_ = false;
    bool miniaturized_ = false;
    bool closed_ = false;
    bool centered_ = false;
    int orderFrontCount_ = 0;
    AlertPresenter* sheetPresenter_ = nullptr;
};

} // namespace platform
