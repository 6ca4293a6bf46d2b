// The desktop's status area on the session bus (a status notifier item,
// registered with the session's status notifier watcher, with its menu over
// the bus's menu protocol) as the presenter of a status-bar item: the item's
// image, title and context menu are published there, and the user's clicks
// on the desktop come back to the item's button and menu as the same clicks
// in the stand-in. The first item added is the one shown. When the session
// bus goes away, the item tries again on a timer until the bus is back, then
// takes its name, exports the item and its menu and registers with the
// watcher again.
// Called on the main thread; a GLib thread of its own talks to the bus, so
// the main thread never waits for it, and the user's clicks are delivered
// as jobs on the main loop.
#pragma once

#include "Platform/Desktop/DBusMenuExporter.h"
#include "Platform/Desktop/StatusBar.h"
#include "Platform/MainLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class StatusNotifierItem final : public StatusItemPresenter {
public:
    static constexpr const char* kItemPath = "/StatusNotifierItem";
    static constexpr const char* kMenuPath = "/MenuBar";

    struct Options {
        std::string busAddress;
        std::string id;    // "Id": the program's identifier
        std::string title; // "Title": the program's name
        // The square pixel sizes of the icon offered to the status area.
        std::vector<int> iconSizes = {16, 22, 24, 32, 44, 48};
        int callTimeoutMilliseconds = 5000;
        // The waits before each new try when the watcher refuses the item
        // (a watcher that took its name may not have its object yet); after
        // the last, the item waits for the watcher's next host or restart.
        std::vector<int> registrationRetryMilliseconds = {50, 100, 200, 400, 800, 1600};
        // The waits before each new try to connect while the item is wanted
        // and the session bus is gone (it went away, or was not there at
        // the first try); the last wait repeats until the bus answers.
        std::vector<int> reconnectMilliseconds = {1000, 2000, 4000, 8000};
    };

    // Where the item is: no session bus to put it on; on the bus without a
    // watcher that took it and a host that shows it (kept in memory); or
    // registered with a watcher that has a host (shown on the desktop).
    enum class Placement { noSessionBus, inMemory, onDesktop };

    // One icon as the protocol carries it: a square of ARGB32 pixels, each
    // as four bytes alpha, red, green, blue (network byte order), colours
    // not premultiplied.
    struct Pixmap {
        int width = 0;
        int height = 0;
        std::string argb;
        bool operator==(const Pixmap&) const = default;
    };
    // What the status area shows of the item.
    struct Appearance {
        std::string iconName;        // where no image can be drawn
        std::vector<Pixmap> pixmaps; // one per icon size; none without an image
        std::string label;           // the title's text, on one line
        bool operator==(const Appearance&) const = default;
    };

    // The image fitted to the middle of a `size` × `size` square.
    static Pixmap pixmap(const Image& image, int size);
    // The title's text without its images, on one line (`dbusPlainText`),
    // without white space at its ends.
    static std::string label(const StatusBarButton& button);
    // The tooltip's text: the label as markup, "&", "<" and ">" escaped.
    static std::string toolTipMarkup(const std::string& label);

    // The well-known name the item takes on the bus.
    static std::string serviceName();

    StatusNotifierItem(Options options, MainLoop& loop);
    // Takes the item off the desktop and stops the bus thread (giving up on a
    // bus that does not answer).
    ~StatusNotifierItem() override;

    // Main thread: where the item is, called at the first answer and at
    // every change.
    std::function<void(Placement placement)> onPlacementChanged;
    // Main thread: what went wrong on the bus (no connection, or the one
    // there was lost: once for each time the bus is gone; a watcher that
    // refused the item for good), as a sentence.
    std::function<void(const std::string& message)> onWarning;

    void statusItemAdded(const std::shared_ptr<StatusItem>& item) override;
    void statusItemChanged(const std::shared_ptr<StatusItem>& item) override;
    void statusItemRemoved(const std::shared_ptr<StatusItem>& item) override;

    struct Bus; // the bus thread's own state

private:
    // Main thread.
    void publish(bool newMenuRevision);
    Appearance appearanceOf(const StatusItem& item);
    // Runs a click that came from the desktop on the item, on the main loop;
    // then `after`, whether or not the click was taken.
    void deliver(std::function<void(StatusItem&)> click, std::function<void()> after = nullptr);
    // The desktop's secondary click, or its menu opening: the item's menu
    // opens here, and is the one the desktop's close closes.
    void openMenuFromDesktop(StatusItem& shown);
    void menuEvent(std::int32_t id, const std::string& eventId);
    void placementChanged(Placement placement);

    const Options options_;
    MainLoop& loop_;
    std::unique_ptr<Bus> bus_;

    std::weak_ptr<StatusItem> item_;
    std::optional<Appearance> published_;
    std::shared_ptr<Menu> menu_; // the menu whose items the bus shows
    // The menu the desktop opened: a refresh while it is open gives the bus
    // a new menu, but the desktop's close is still this one's.
    std::weak_ptr<Menu> openedMenu_;
    std::vector<DBusMenuEntry> menuEntries_;
    DBusMenuIds menuIds_;
    std::uint32_t menuRevision_ = 0;
    std::optional<std::uint64_t> iconChecksum_;
    std::vector<Pixmap> icons_;
    std::optional<Placement> placement_;
    // Cleared when this goes, so clicks still queued find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    friend struct ItemCallbacks;
};

} // namespace platform
