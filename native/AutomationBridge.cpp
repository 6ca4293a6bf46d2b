// Automation exports, for tests from outside and for scripting: windows of
// the stand-in desktop, the state of everything the library shows as JSON,
// and user actions, each run on the main thread like a real user event.
#include "HelperRPC/JSON.h"
#include "Platform/DateEnvironment.h"
#include "Platform/DateFormatter.h"
#include "Platform/Desktop/DockTile.h"
#include "Platform/Desktop/WidgetCenter.h"
#include "Platform/UI/Automation.h"
#include "TreskNative/ToolbarManager.h"
#include "native/CStrings.h"
#include "native/CalvoraDockTileView.h"
#include "native/DockTileBaseArtwork.h"
#include "native/MainQueue.h"
#include "native/NativeExports.h"
#include "native/SidebarManager.h"

#include <cmath>

using rpc::AnyCodable;
using rpc::JSONDict;
using rpc::JSONList;
using namespace calvora;
using namespace calvora::native;

namespace {

// The surfaces tests act on, registered on first use (main thread).
platform::ui::AutomationRegistry& registry()
{
    auto& shared = platform::ui::AutomationRegistry::shared();
    static bool registered = [&] {
        shared.add("sidebar", platform::ui::AutomationSurface{
                                  [] { return SidebarManager::shared().shownTree(); }, {}});
        return true;
    }();
    (void)registered;
    return shared;
}

// A view-layer JSON value as the state's JSON value.
AnyCodable fromViewJSON(const nlohmann::json& value)
{
    auto text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return rpc::parseJSON(text).value_or(AnyCodable());
}

AnyCodable rectJSON(const platform::Rect& rect)
{
    return JSONDict{{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

AnyCodable handleJSON(platform::HostWindow::Handle handle) { return static_cast<std::int64_t>(handle); }

AnyCodable cardJSON(const SidebarManager& manager)
{
    const auto& card = manager.card();
    if (!card)
        return AnyCodable();
    JSONDict constraints;
    for (const auto& constraint : card->constraints)
        constraints.emplace(constraint->attribute, constraint->constant);
    return JSONDict{
        {"material", card->material},
        {"blendingMode", card->blendingMode},
        {"state", card->state},
        {"alpha", card->alphaValue},
        {"hidden", card->isHidden},
        {"cornerRadius", card->cornerRadius},
        {"cornerCurve", card->cornerCurve},
        {"borderWidth", card->borderWidth},
        {"constraints", std::move(constraints)},
        {"subviewIndex", [&] {
             std::int64_t index = -1;
             if (auto* parent = card->superview())
                 for (std::size_t i = 0; i < parent->subviews().size(); ++i)
                     if (parent->subviews()[i] == card)
                         index = static_cast<std::int64_t>(i);
             return index;
         }()},
    };
}

AnyCodable sidebarJSON()
{
    auto& manager = SidebarManager::shared();
    const auto& model = manager.model();
    platform::DayKeyFormatter dayKey(platform::currentTimeZone());
    JSONList days;
    for (const auto& day : model.currentWeekDays())
        days.emplace_back(JSONDict{{"id", day.id},
                                   {"dayLetter", day.dayLetter},
                                   {"dayNumber", day.dayNumber},
                                   {"isToday", day.isToday},
                                   {"isSelected", day.isSelected},
                                   {"dots", static_cast<std::int64_t>(day.dots.size())}});
    auto window = manager.window();
    return JSONDict{
        {"window", window ? handleJSON(window->handle()) : AnyCodable()},
        {"isVisible", manager.isVisible()},
        {"lastExpandedDelta", manager.lastExpandedDelta()},
        {"card", cardJSON(manager)},
        {"tree", fromViewJSON(registry().tree("sidebar"))},
        {"pendingAnimations", static_cast<std::int64_t>(manager.animations().pendingCount())},
        {"model",
         JSONDict{
             {"viewMode", std::string(rawValue(model.viewMode()))},
             {"gcalTimeframe", model.gcalTimeframe()},
             {"selectedDate", dayKey.format(model.selectedDate())},
             {"anchorDate", dayKey.format(model.anchorDate())},
             {"displayedMonthDate", dayKey.format(model.displayedMonthDate())},
             {"firstWeekday", static_cast<std::int64_t>(model.firstWeekday())},
             {"isVisible", model.isVisible()},
             {"transparentBackground", model.transparentBackground()},
             {"isDarkMode", model.isDarkMode()},
             {"gridHourHeight", model.gridHourHeight()},
             {"gridScrollY", model.gridScrollY()},
             {"gcalGridTop", model.gcalGridTop()},
             {"gcalGridHeight", model.gcalGridHeight()},
             {"gcalCardTop", model.gcalCardTop()},
             {"hasReceivedScroll", model.hasReceivedScroll()},
             {"weekDays", std::move(days)},
             {"events", static_cast<std::int64_t>(model.trayModel().events().size())},
             {"accounts", static_cast<std::int64_t>(model.trayModel().accounts().size())},
         }},
    };
}

AnyCodable dockTileJSON()
{
    auto& tile = platform::DockTile::shared();
    auto view = std::dynamic_pointer_cast<CalvoraDockTileView>(tile.contentView);
    const auto& artwork = DockTileBaseArtwork::image();
    const auto& source = DockTileBaseArtwork::source();
    return JSONDict{
        {"dayText", view ? AnyCodable(view->dayText) : AnyCodable()},
        {"monthText", view ? AnyCodable(view->monthText) : AnyCodable()},
        {"badge", tile.badgeLabel},
        {"displayCount", static_cast<std::int64_t>(tile.displayCount())},
        {"artwork", artwork ? AnyCodable(JSONDict{{"source", source ? source->string() : std::string()},
                                                  {"width", artwork->size.width},
                                                  {"height", artwork->size.height}})
                            : AnyCodable()},
    };
}

AnyCodable toolbarJSON()
{
    auto& toolbar = ToolbarManager::shared();
    auto window = toolbar.window();
    JSONDict enabled;
    for (const auto& [id, flag] : toolbar.enabledItems())
        enabled.emplace(id, flag);
    return JSONDict{
        {"window", window ? handleJSON(window->handle()) : AnyCodable()},
        {"accounts", toolbar.accountsJSON()},
        {"invites", toolbar.invitesJSON()},
        {"labels", toolbar.labelsJSON()},
        {"customizationRuns", static_cast<std::int64_t>(toolbar.customizationRuns())},
        {"enabledItems", std::move(enabled)},
    };
}

AnyCodable stateJSON()
{
    JSONList windows;
    for (const auto& window : platform::WindowRegistry::shared().windows())
        windows.emplace_back(JSONDict{
            {"handle", handleJSON(window->handle())},
            {"frame", rectJSON(window->frame())},
            {"minSize", JSONDict{{"width", window->minSize.width}, {"height", window->minSize.height}}},
            {"screen", window->screenVisibleFrame ? rectJSON(*window->screenVisibleFrame) : AnyCodable()},
            {"frameChanges", static_cast<std::int64_t>(window->frameChangeCount())},
            {"subviews", static_cast<std::int64_t>(window->contentView()->subviews().size())},
        });
    return JSONDict{
        {"windows", std::move(windows)},
        {"toolbar", toolbarJSON()},
        {"sidebar", sidebarJSON()},
        {"dockTile", dockTileJSON()},
        {"widgetReloads", static_cast<std::int64_t>(platform::WidgetCenter::shared().reloadCount())},
    };
}

// Main thread. Answers "ok" or why the action could not be done. A request
// naming a surface acts on its view tree as a user would.
std::string perform(const JSONDict& request, const std::string& text)
{
    if (request.contains("surface")) {
        auto params = nlohmann::json::parse(text, nullptr, false);
        auto result = registry().perform(params);
        return result.error.empty() ? "ok" : result.error;
    }
    const auto* action = [&]() -> const std::string* {
        auto found = request.find("action");
        return found == request.end() ? nullptr : found->second.stringValue();
    }();
    if (!action)
        return "No action given";
    if (*action == "finishAnimations") {
        SidebarManager::shared().animations().finishAll();
        return "ok";
    }
    if (*action == "closeWindow") {
        auto found = request.find("window");
        auto handle = found == request.end() ? std::nullopt : found->second.intValue();
        auto window = handle ? platform::WindowRegistry::shared().window(static_cast<std::uint64_t>(*handle)) : nullptr;
        if (!window)
            return "No such window";
        window->close();
        return "ok";
    }
    return "Unknown action: " + *action;
}

} // namespace

std::uint64_t calvora_automation_create_window(double width, double height, double screenWidth, double screenHeight)
{
    try {
        if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && width < 1e6
              && height < 1e6))
            return 0;
        std::optional<platform::Rect> screen;
        if (std::isfinite(screenWidth) && std::isfinite(screenHeight) && screenWidth > 0 && screenHeight > 0)
            screen = platform::Rect{0, 0, screenWidth, screenHeight};
        return platform::WindowRegistry::shared().create(platform::Rect{0, 0, width, height}, screen)->handle();
    } catch (...) {
        return 0;
    }
}

char* calvora_automation_state()
{
    try {
        std::string text;
        runSync([&] { text = rpc::toJSONText(stateJSON()); });
        return mallocCString(text);
    } catch (...) {
        return nullptr;
    }
}

char* calvora_automation_perform(const char* json)
{
    try {
        auto copy = copyCString(json);
        if (!copy)
            return nullptr;
        auto request = rpc::parseJSON(*copy);
        const JSONDict* object = request ? request->dictValue() : nullptr;
        if (!object)
            return mallocCString("Not a JSON object");
        std::string answer;
        runSync([&] { answer = perform(*object, *copy); });
        return mallocCString(answer);
    } catch (...) {
        return nullptr;
    }
}
