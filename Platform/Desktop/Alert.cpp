#include "Platform/Desktop/Alert.h"

#include "Platform/UI/ViewActions.h"

namespace platform {

AlertPresenter& AlertPresenter::shared()
{
    static AlertPresenter presenter;
    return presenter;
}

void AlertPresenter::runModal(Alert alert, Completion completion)
{
    if (alert.buttons.empty())
        alert.buttons.push_back({"OK", false});
    history_.push_back(alert);
    pending_.push_back({std::move(alert), std::move(completion)});
}

void AlertPresenter::beginSheetModal(Alert alert, const Window& window, Completion completion)
{
    runModal(std::move(alert), std::move(completion));
    pending_.back().sheetWindow = &window;
}

const Window* AlertPresenter::frontSheetWindow() const
{
    return pending_.empty() ? nullptr : pending_.front().sheetWindow;
}

const Alert* AlertPresenter::front() const
{
    return pending_.empty() ? nullptr : &pending_.front().alert;
}

bool AlertPresenter::answer(int index)
{
    if (pending_.empty() || index < 0 || static_cast<size_t>(index) >= pending_.front().alert.buttons.size())
        return false;
    // The alert closes before its completion runs (which may show another).
    Pending answered = std::move(pending_.front());
    pending_.pop_front();
    if (answered.completion)
        answered.completion(index);
    return true;
}

bool AlertPresenter::answer(const std::string& title)
{
    if (pending_.empty())
        return false;
    const auto& buttons = pending_.front().alert.buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].title == title)
            return answer(static_cast<int>(i));
    return false;
}

std::optional<ui::ViewNode> AlertPresenter::view()
{
    const Alert* alert = front();
    if (!alert)
        return std::nullopt;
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
    root.set("presentation", std::string(pending_.front().sheetWindow ? "sheet" : "applicationModal"));
    return root;
}

ui::AutomationSurface AlertPresenter::automationSurface()
{
    ui::AutomationSurface surface;
    surface.tree = [this]() -> const ui::ViewNode* {
        view_ = view();
        return view_ ? &*view_ : nullptr;
    };
    surface.perform = [this](const ui::AutomationRequest& request) -> std::optional<ui::ActionResult> {
        if (request.action != "answer")
            return std::nullopt;
        if (!front())
            return ui::ActionResult{"No alert is shown", std::nullopt};
        std::string title = request.value.value_or("");
        if (!answer(title))
            return ui::ActionResult{"No button " + title, std::nullopt};
        return ui::ActionResult{};
    };
    return surface;
}

} // namespace platform
