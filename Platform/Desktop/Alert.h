// A modal alert (message, informative text, buttons, style) and the
// presenter that shows it. Running an alert never blocks the main loop:
// the presenter keeps it in front until it is answered (by the user through
// the automation surface, or by a test), then calls its completion once
// with the index of the button chosen. On this platform there is no screen,
// so the presenter keeps what it shows in memory and records every alert.
// Main thread only.
#pragma once

#include "Platform/UI/Automation.h"
#include "Platform/UI/ViewNode.h"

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
    // The index of the chosen button (0 is the first).
    using Completion = std::function<void(int buttonIndex)>;

    static AlertPresenter& shared();

    // Shows `alert` modally; alerts shown while one is up wait behind it.
    void runModal(Alert alert, Completion completion);
    // The same as a sheet on `window` (not owned; it must outlive the
    // answer): the window stays open behind it, the application goes on.
    void beginSheetModal(Alert alert, const Window& window, Completion completion);
    // The window the front alert is a sheet on; none for an
    // application-modal alert or when no alert is up.
    const Window* frontSheetWindow() const;

    // The alert in front, if any.
    const Alert* front() const;
    size_t pendingCount() const { return pending_.size(); }
    // Every alert shown, in order.
    const std::vector<Alert>& history() const { return history_; }

    // Answers the front alert with its button `index` / titled `title`;
    // false when no alert is up or it has no such button.
    bool answer(int index);
    bool answer(const std::string& title);

    // The front alert as a view tree: a vstack of the message (id
    // "message"), the informative text (id "informative") and one button a
    // title (style "destructive" where marked); clicking one answers.
    std::optional<ui::ViewNode> view();
    // The automation surface "alert": its tree, and the action "answer"
    // with the button title as value ("No alert is shown", "No button …").
    ui::AutomationSurface automationSurface();

private:
    struct Pending {
        Alert alert;
        Completion completion;
        const Window* sheetWindow = nullptr;
    };
    std::deque<Pending> pending_;
    std::vector<Alert> history_;
    std::optional<ui::ViewNode> view_;
};

} // namespace platform
