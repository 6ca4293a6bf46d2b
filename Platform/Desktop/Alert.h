// A modal alert (message, informative text, buttons, style) and the
// presenter that shows it. Running an alert never blocks the main loop:
// the presenter keeps it in front until it is answered (by the user through
// the automation surface, or by a test), then calls its completion once
// with the index of the button chosen. On this platform there is no screen,
// so the presenter keeps what it shows in memory.
//
// Modality, as the toolkit has it: while an application-modal alert is up,
// the application takes no other user action; while a sheet is up, its
// window takes none (and refuses the user's close). `refusal()` answers
// whether a user action must be refused now and why; the automation
// registry asks it before every action, and any other way in for the user
// (a status item served over the desktop bus) asks it too. A sheet belongs
// to its window: closing or destroying the window ends the sheet as
// cancelled. Whoever shows an alert may end it from code the same way when
// what it asks about is gone. Main thread only.
#pragma once

#include "Platform/UI/Automation.h"
#include "Platform/UI/ViewNode.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Window;

struct AlertButton {
    std::string title;
    bool destructive = false; // marked as a destructive action
    bool operator==(const AlertButton&) const = default;
};

struct Alert {
    enum class Style { Warning, Informational, Critical };
    Style style = Style::Warning;
    std::string messageText;
    std::string informativeText;
    std::vector<AlertButton> buttons; // the first is the default; none shows one "OK"
    bool operator==(const Alert&) const = default;
};

class AlertPresenter {
public:
    // The index of the chosen button (0 is the first), or kCancelled.
    using Completion = std::function<void(int buttonIndex)>;
    // The answer of an alert ended before anyone answered it (its window
    // closed, or whoever showed it ended it).
    static constexpr int kCancelled = -1;
    // Names one alert shown, to end it from code.
    using Ticket = std::uint64_t;

    AlertPresenter() = default;
    ~AlertPresenter();
    AlertPresenter(const AlertPresenter&) = delete;
    AlertPresenter& operator=(const AlertPresenter&) = delete;
    static AlertPresenter& shared();

    // Shows `alert` application-modally; one shown while another is up
    // waits behind it. Application-modal alerts stand in front of sheets.
    Ticket runModal(Alert alert, Completion completion);
    // The same as a sheet on `window`: the window stays open behind it, the
    // rest of the application goes on. A second sheet on the same window
    // waits behind the first.
    Ticket beginSheetModal(Alert alert, Window& window, Completion completion);

    // The alert in front (the first application-modal one, else the first
    // sheet), if any, and the window it is a sheet on (none for an
    // application-modal alert).
    const Alert* front() const;
    const Window* frontSheetWindow() const;
    size_t pendingCount() const { return pending_.size(); }
    // The application-modal alert in front, if one is up.
    const Alert* applicationModal() const;
    // The sheet in front on `window`, if one is up.
    const Alert* sheetOn(const Window& window) const;

    // Why a user action on a surface shown in `window` (none: a surface
    // outside any window, such as a status item, a menu or a popover) must
    // be refused now: "An alert is in front: " and the message text of the
    // application-modal alert, or of the window's sheet. Nothing when the
    // action may go ahead.
    std::optional<std::string> refusal(const Window* window = nullptr) const;

    // Answers the front alert with its button `index` / titled `title`;
    // false when no alert is up or it has no such button.
    bool answer(int index);
    bool answer(const std::string& title);
    // Ends every sheet on `window` with kCancelled, oldest first (the
    // window closes or goes away).
    void endSheets(Window& window);
    // Ends the alert `ticket` with kCancelled, in front or waiting; false
    // when it is no longer up (answered or ended already).
    bool end(Ticket ticket);

    // The front alert as a view tree: a vstack of the message (id
    // "message"), the informative text (id "informative") and one button a
    // title (style "destructive" where marked); clicking one answers.
    std::optional<ui::ViewNode> view();
    // The automation surface "alert": its tree, and the action "answer"
    // with the button title as value ("No alert is shown", "No button …").
    // It takes actions while the alert is up; every other surface asks
    // `refusal()` first.
    ui::AutomationSurface automationSurface();
    // Adds the "alert" surface to `registry` and makes the registry refuse
    // actions on other surfaces while an alert is in front of them. The
    // presenter must outlive the registry's use of it.
    void installAutomation(ui::AutomationRegistry& registry);

private:
    struct Pending {
        Alert alert;
        Completion completion;
        Window* sheetWindow = nullptr;
        Ticket ticket = 0;
    };
    std::deque<Pending>::const_iterator frontEntry() const;
    Ticket show(Alert alert, Completion completion, Window* sheetWindow);
    // Takes `entry` off the queue (releasing its window when it was the
    // window's last sheet) and hands back its completion.
    Completion remove(std::deque<Pending>::iterator entry);

    std::deque<Pending> pending_;
    Ticket nextTicket_ = 1;
    std::optional<ui::ViewNode> view_;
};

} // namespace platform
