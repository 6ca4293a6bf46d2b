/*
 * Queues alerts in one deque and decides which one is in front: the first application-modal entry,
 * or else the oldest sheet. Showing an alert assigns a rising ticket and, for a sheet, registers
 * the presenter on its window. Removing an entry hands back its completion and unregisters the
 * presenter once that window has no sheet left. Answers and endings take the entry off the queue
 * before its completion runs, so a completion can show another alert. The view and the automation
 * surface render and answer whatever is in front, and the modal gate refuses other actions through
 * refusal().
 */
#include "Platform/Desktop/Alert.h"

#include "Platform/Desktop/Window.h"
#include "Platform/NoDestructor.h"
#include "Platform/UI/ViewActions.h"

#include <algorithm>

namespace platform {

AlertPresenter& AlertPresenter::shared()
{
    static NoDestructor<AlertPresenter> presenter;
    return *presenter;
}

AlertPresenter::~AlertPresenter()
{
    // Windows still naming this presenter are detached, so none keeps a pointer to it once it is
    // gone.
    for (const auto& entry : pending_)
        if (entry.sheetWindow && entry.sheetWindow->sheetPresenter() == this)
            entry.sheetWindow->setSheetPresenter(nullptr);
}

AlertPresenter::Ticket AlertPresenter::show(Alert alert, Completion completion, Window* sheetWindow)
{
    // An alert without buttons gets one "OK", so answer(0) always has a button to press.
    if (alert.buttons.empty())
        alert.buttons.push_back({"OK", false});
    // Tickets start at 1 and only rise, so a ticket is never reused and end() on a finished one
    // returns false.
    const Ticket ticket = nextTicket_++;
    pending_.push_back({std::move(alert), std::move(completion), sheetWindow, ticket});
    if (sheetWindow)
        sheetWindow->setSheetPresenter(this);
    return ticket;
}

AlertPresenter::Ticket AlertPresenter::runModal(Alert alert, Completion completion)
{
    return show(std::move(alert), std::move(completion), nullptr);
}

AlertPresenter::Ticket AlertPresenter::beginSheetModal(Alert alert, Window& window, Completion completion)
{
    return show(std::move(alert), std::move(completion), &window);
}

AlertPresenter::Completion AlertPresenter::remove(std::deque<Pending>::iterator entry)
{
    // The completion is moved out before erase invalidates the entry; the window check comes
    // after, so the window stays attached while another sheet on it is queued.
    Completion completion = std::move(entry->completion);
    Window* window = entry->sheetWindow;
    pending_.erase(entry);
    if (window && !sheetOn(*window) && window->sheetPresenter() == this)
        window->setSheetPresenter(nullptr);
    return completion;
}

std::deque<AlertPresenter::Pending>::const_iterator AlertPresenter::frontEntry() const
{
    // A queue of [sheet on A, modal B] gives B; with no modal entry the oldest sheet, on any
    // window, is in front. Callers check for an empty queue first.
    auto modal = std::find_if(pending_.begin(), pending_.end(), [](const Pending& p) { return !p.sheetWindow; });
    return modal != pending_.end() ? modal : pending_.begin();
}

const Alert* AlertPresenter::front() const
{
    return pending_.empty() ? nullptr : &frontEntry()->alert;
}

const Window* AlertPresenter::frontSheetWindow() const
{
    return pending_.empty() ? nullptr : frontEntry()->sheetWindow;
}

const Alert* AlertPresenter::applicationModal() const
{
    for (const auto& entry : pending_)
        if (!entry.sheetWindow)
            return &entry.alert;
    return nullptr;
}

const Alert* AlertPresenter::sheetOn(const Window& window) const
{
    for (const auto& entry : pending_)
        if (entry.sheetWindow == &window)
            return &entry.alert;
    return nullptr;
}

std::optional<std::string> AlertPresenter::refusal(const Window* window) const
{
    const Alert* inFront = applicationModal();
    if (!inFront && window)
        inFront = sheetOn(*window);
    if (!inFront)
        return std::nullopt;
    return "An alert is in front: " + inFront->messageText;
}

bool AlertPresenter::answer(int index)
{
    if (pending_.empty())
        return false;
    // Turns the const_iterator from frontEntry() into a mutable one by its offset from the start.
    auto position = pending_.begin() + (frontEntry() - pending_.cbegin());
    // An out-of-range index leaves the alert up and unanswered.
    if (index < 0 || static_cast<size_t>(index) >= position->alert.buttons.size())
        return false;
    // The alert closes before its completion runs (which may show another).
    if (auto completion = remove(position))
        completion(index);
    return true;
}

bool AlertPresenter::answer(const std::string& title)
{
    if (pending_.empty())
        return false;
    const auto& buttons = frontEntry()->alert.buttons;
    // With duplicate titles, the first matching button is answered.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].title == title)
            return answer(static_cast<int>(i));
    return false;
}

void AlertPresenter::endSheets(Window& window)
{
    // Completions are collected and the presenter detached before any of them runs, so a
    // completion that begins a new sheet on this window registers it afresh.
    std::vector<Completion> ended;
    for (auto entry = pending_.begin(); entry != pending_.end();) {
        if (entry->sheetWindow != &window) {
            ++entry;
            continue;
        }
        ended.push_back(std::move(entry->completion));
        entry = pending_.erase(entry);
    }
    if (window.sheetPresenter() == this)
        window.setSheetPresenter(nullptr);
    for (auto& completion : ended)
        if (completion)
            completion(kCancelled);
}

bool AlertPresenter::end(Ticket ticket)
{
    // Searches the whole queue, so a waiting alert can be ended as well as the front one.
    auto entry =
        std::find_if(pending_.begin(), pending_.end(), [ticket](const Pending& p) { return p.ticket == ticket; });
    if (entry == pending_.end())
        return false;
    if (auto completion = remove(entry))
        completion(kCancelled);
    return true;
}

std::optional<ui::ViewNode> AlertPresenter::view()
{
    const Alert* alert = front();
    if (!alert)
        return std::nullopt;
    // Any style other than Warning or Informational maps to "critical".
    const char* style = alert->style == Alert::Style::Warning         ? "warning"
                        : alert->style == Alert::Style::Informational ? "informational"
                                                                      : "critical";
    ui::ViewNode buttons = ui::hstack();
    for (size_t i = 0; i < alert->buttons.size(); ++i) {
        const auto& button = alert->buttons[i];
        // Answers whichever alert is in front when clicked, by index.
        ui::ViewNode node = ui::button(button.title, [this, i] { answer(static_cast<int>(i)); });
        if (button.destructive)
            node.style("destructive");
        buttons.add(std::move(node));
    }
    ui::ViewNode root = ui::vstack({ui::text(alert->messageText).withId("message"),
                                    ui::text(alert->informativeText).withId("informative"), std::move(buttons)});
    root.style(style);
    root.set("presentation", std::string(frontSheetWindow() ? "sheet" : "applicationModal"));
    return root;
}

ui::AutomationSurface AlertPresenter::automationSurface()
{
    ui::AutomationSurface surface;
    surface.tree = [this]() -> const ui::ViewNode* {
        // Kept in view_ so the returned pointer stays valid until the next call, and rebuilt each
        // time so it follows the current front.
        view_ = view();
        return view_ ? &*view_ : nullptr;
    };
    surface.perform = [this](const ui::AutomationRequest& request) -> std::optional<ui::ActionResult> {
        // Other actions give none and are left unhandled by this surface.
        if (request.action != "answer")
            return std::nullopt;
        if (!front())
            return ui::ActionResult{"No alert is shown", std::nullopt};
        // A missing value is looked up as an empty title.
        std::string title = request.value.value_or("");
        if (!answer(title))
            return ui::ActionResult{"No button " + title, std::nullopt};
        return ui::ActionResult{};
    };
    surface.actsWhileModal = true;
    return surface;
}

void AlertPresenter::installAutomation(ui::AutomationRegistry& registry)
{
    registry.add("alert", automationSurface());
    registry.setModalGate([this](const Window* window) { return refusal(window); });
}

} // namespace platform
