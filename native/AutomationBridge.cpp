// Automation exports, for tests from outside and for scripting: windows of
// the stand-in desktop, the state of everything the library shows as JSON,
// and user actions, each run on the main thread like a real user event.
#include "HelperRPC/JSON.h"
#include "HelperRPC/LenientJSON.h"
#include "Platform/Desktop/EventMonitor.h"
#include "Platform/DateEnvironment.h"
#include "Platform/DateFormatter.h"
#include "Platform/Desktop/Alert.h"
#include "Platform/Desktop/DockTile.h"
#include "Platform/Desktop/WidgetCenter.h"
#include "Platform/UI/Automation.h"
#include "native/ToolbarAutomation.h"
#include "native/CStrings.h"
#include "native/CalvoraDockTileView.h"
#include "native/DockTileBaseArtwork.h"
#include "native/MainQueue.h"
#include "native/NativeExports.h"
#include "native/SidebarManager.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

using rpc::AnyCodable;
using rpc::JSONDict;
using rpc::JSONList;
using namespace calvora;
using namespace calvora::native;

namespace {

// The surfaces tests act on, registered on first use (main thread).
platform::ui::AutomationRegistry& registry()
{
    // The sidebar, toolbar and alert surfaces are added to the shared registry once, guarded by a
    // function-local static set on the first call. Later calls return the registry as it is.
    auto& shared = platform::ui::AutomationRegistry::shared();
    static bool registered = [&] {
        platform::ui::AutomationSurface sidebar;
        // The tree is read from SidebarManager at each request, not captured, so it reflects what
        // is shown at that moment.
        sidebar.tree = [] { return SidebarManager::shared().shownTree(); };
        // Yields the hosting view's presentation, or an empty weak pointer when the manager has no
        // hosting view.
        sidebar.presentation = []() -> std::weak_ptr<const void> {
            const auto& view = SidebarManager::shared().hostingView();
            return view ? view->hosting().presentation() : std::weak_ptr<const void>();
        };
        shared.add("sidebar", std::move(sidebar));
        shared.add("toolbar", toolbarSurface(ToolbarManager::shared()));
        // The sidebar's delete confirmation, and the refusal of other
        // actions while it is up.
        platform::AlertPresenter::shared().installAutomation(shared);
        return true;
    }();
    (void)registered;
    return shared;
}

// The value paired with `name` in a table of names, or none.
template <typename Value, std::size_t N>
const Value* named(const std::pair<std::string_view, Value> (&table)[N], std::string_view name)
{
    // Linear search in which the first matching name wins. The returned pointer points into the
    // caller's table, so it lives as long as that table.
    for (const auto& [key, value] : table)
        if (key == name)
            return &value;
    return nullptr;
}

// A view-layer JSON value as the state's JSON value.
AnyCodable fromViewJSON(const nlohmann::json& value)
{
    // Converts by round-tripping through text: invalid UTF-8 in the view JSON is replaced, then
    // rpc::parseJSON reads it. A failed read yields a default AnyCodable.
    auto text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return rpc::parseJSON(text).value_or(AnyCodable());
}

AnyCodable rectJSON(const platform::Rect& rect)
{
    return JSONDict{{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

// The handle is written as a signed 64-bit integer.
AnyCodable handleJSON(platform::HostWindow::Handle handle) { return static_cast<std::int64_t>(handle); }

AnyCodable cardJSON(const SidebarManager& manager)
{
    const auto& card = manager.card();
    // With no card the whole "card" entry is a default AnyCodable.
    if (!card)
        return AnyCodable();
    JSONDict constraints;
    // Constraints are keyed by attribute; emplace keeps the first constant when an attribute
    // appears twice.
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
             // The card's index among its parent's subviews, or -1 when it has no parent or is not
             // among them. If it appears more than once, the last index wins.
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
    // Every date in the model block is written as a day key in the current time zone.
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

// What the toolbar shows, and its tree as the "toolbar" surface gives it.
AnyCodable toolbarJSON()
{
    // The "tree" entry is added only when the toolbar state is an object; insert_or_assign
    // replaces any "tree" already there.
    AnyCodable state = toolbarState(ToolbarManager::shared());
    if (auto* fields = state.dictValue())
        fields->insert_or_assign("tree", fromViewJSON(registry().tree("toolbar")));
    return state;
}

AnyCodable dockTileJSON()
{
    auto& tile = platform::DockTile::shared();
    auto view = std::dynamic_pointer_cast<CalvoraDockTileView>(tile.contentView);
    const auto& artwork = DockTileBaseArtwork::image();
    const auto& source = DockTileBaseArtwork::source();
    // What the Dock shows, by its size and a fingerprint of its pixels.
    const auto& picture = tile.image();
    // Room for 16 hex digits plus the terminator. For example, a checksum of 0x1f is written as
    // "000000000000001f", and a missing picture writes sixteen zeros.
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx",
                  picture ? static_cast<unsigned long long>(picture->checksum()) : 0ull);
    return JSONDict{
        {"dayText", view ? AnyCodable(view->dayText) : AnyCodable()},
        {"monthText", view ? AnyCodable(view->monthText) : AnyCodable()},
        {"badge", tile.badgeLabel},
        {"displayCount", static_cast<std::int64_t>(tile.displayCount())},
        {"image", picture ? AnyCodable(JSONDict{{"width", static_cast<std::int64_t>(picture->pixelWidth)},
                                                {"height", static_cast<std::int64_t>(picture->pixelHeight)},
                                                {"checksum", std::string(checksum)}})
                          : AnyCodable()},
        {"artwork", artwork ? AnyCodable(JSONDict{{"source", source ? source->string() : std::string()},
                                                  {"width", artwork->size.width},
                                                  {"height", artwork->size.height}})
                            : AnyCodable()},
    };
}

// One entry per registered window, plus the toolbar, sidebar, dock tile and widget reload count.
// Callers run this on the main thread through runSync.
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

// An input event from its JSON form: "type" (systemDefined, scrollWheel,
// otherMouseDown, otherMouseUp, swipe), "window", "x", "y", "subtype",
// "data1", "data2", "button", "deltaX", "scrollingDeltaX",
// "scrollingDeltaY", "phase" and "momentumPhase" (lists of phase names),
// "inverted".
std::optional<platform::Event> eventFrom(const JSONDict& fields)
{
    namespace lenient = rpc::lenient;
    static constexpr std::pair<std::string_view, platform::EventType> kTypes[]{
        {"systemDefined", platform::EventType::systemDefined}, {"scrollWheel", platform::EventType::scrollWheel},
        {"otherMouseDown", platform::EventType::otherMouseDown}, {"otherMouseUp", platform::EventType::otherMouseUp},
        {"swipe", platform::EventType::swipe}};
    // A missing or unrecognised "type" gives no event, and no other field is read.
    const auto* type = lenient::string(fields, "type");
    auto found = type ? named(kTypes, *type) : nullptr;
    if (!found)
        return std::nullopt;
    // An absent key gives 0. A double value is used as it is; otherwise an integer is converted,
    // and anything else gives 0.
    auto number = [&](const char* key) {
        auto member = fields.find(key);
        if (member == fields.end())
            return 0.0;
        if (auto value = member->second.doubleValue())
            return *value;
        return static_cast<double>(member->second.intValue().value_or(0));
    };
    // ORs the bit of each known phase name. Unknown names are skipped, and an absent or non-list
    // key gives 0. For example, ["began", "ended"] gives began | ended.
    auto phases = [&](const char* key) {
        static constexpr std::pair<std::string_view, std::uint32_t> kPhases[]{
            {"began", platform::EventPhase::began},     {"stationary", platform::EventPhase::stationary},
            {"changed", platform::EventPhase::changed}, {"ended", platform::EventPhase::ended},
            {"cancelled", platform::EventPhase::cancelled}, {"mayBegin", platform::EventPhase::mayBegin}};
        std::uint32_t mask = 0;
        for (const auto& name : lenient::stringList(fields, key).value_or(std::vector<std::string>{}))
            if (auto phase = named(kPhases, name))
                mask |= *phase;
        return mask;
    };
    platform::Event event;
    event.type = *found;
    // A missing "window" leaves the event's default window.
    if (auto window = lenient::integer(fields, "window"))
        event.window = static_cast<std::uint64_t>(*window);
    event.locationX = number("x");
    event.locationY = number("y");
    // The subtype is narrowed to 16 bits; missing numeric fields default to 0.
    event.subtype = static_cast<std::int16_t>(lenient::integer(fields, "subtype").value_or(0));
    event.data1 = lenient::integer(fields, "data1").value_or(0);
    event.data2 = lenient::integer(fields, "data2").value_or(0);
    event.buttonNumber = lenient::integer(fields, "button").value_or(0);
    event.deltaX = number("deltaX");
    event.scrollingDeltaX = number("scrollingDeltaX");
    event.scrollingDeltaY = number("scrollingDeltaY");
    event.phase = phases("phase");
    event.momentumPhase = phases("momentumPhase");
    event.isDirectionInvertedFromDevice = lenient::boolean(fields, "inverted").value_or(false);
    return event;
}

// Main thread. Answers "ok" or why the action could not be done. A request
// naming a surface acts on its view tree as a user would.
std::string perform(const JSONDict& request, const std::string& text)
{
    // Any request with a "surface" key goes to the registry. The registry gets the raw text as
    // parsed by nlohmann, and a failed parse is passed on as the discarded value.
    if (request.contains("surface")) {
        auto params = nlohmann::json::parse(text, nullptr, false);
        auto result = registry().perform(params);
        // An empty error means the surface action succeeded.
        return result.error.empty() ? "ok" : result.error;
    }
    const auto* action = [&]() -> const std::string* {
        auto found = request.find("action");
        return found == request.end() ? nullptr : found->second.stringValue();
    }();
    if (!action)
        return "No action given";
    if (*action == "event") {
        auto found = request.find("event");
        const auto* fields = found == request.end() ? nullptr : found->second.dictValue();
        if (!fields)
            return "No event given";
        auto event = eventFrom(*fields);
        if (!event)
            return "Unknown event type";
        // The answer is "delivered" or "swallowed", depending on whether the event monitors pass
        // the event on.
        return platform::EventMonitors::shared().dispatch(*event) ? "delivered" : "swallowed";
    }
    // A missing or non-integer "window" passes no handle, so the registry is told there is no key
    // window.
    if (*action == "setKeyWindow") {
        auto found = request.find("window");
        auto handle = found == request.end() ? std::nullopt : found->second.intValue();
        platform::WindowRegistry::shared().setKeyWindow(
            handle ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*handle)) : std::nullopt);
        return "ok";
    }
    if (*action == "finishAnimations") {
        SidebarManager::shared().animations().finishAll();
        return "ok";
    }
    if (*action == "closeWindow") {
        auto found = request.find("window");
        auto handle = found == request.end() ? std::nullopt : found->second.intValue();
        // A missing or non-integer handle, or one with no registered window, answers "No such
        // window".
        auto window = handle ? platform::WindowRegistry::shared().window(static_cast<std::uint64_t>(*handle)) : nullptr;
        if (!window)
            return "No such window";
        window->close();
        return "ok";
    }
    return "Unknown action: " + *action;
}

} // namespace

// Returns 0 when a size is not finite, not positive, or at least 1e6. The screen rect is used only
// when both screen sizes are finite and positive. Unlike the other exports, this one works on the
// calling thread, without runSync.
std::uint64_t calvora_automation_create_window(double width, double height, double screenWidth, double screenHeight)
{
    try {
        // The negated form also rejects NaN, since every comparison with NaN is false.
        if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && width < 1e6
              && height < 1e6))
            return 0;
        std::optional<platform::Rect> screen;
        if (std::isfinite(screenWidth) && std::isfinite(screenHeight) && screenWidth > 0 && screenHeight > 0)
            screen = platform::Rect{0, 0, screenWidth, screenHeight};
        return platform::WindowRegistry::shared().create(platform::Rect{0, 0, width, height}, screen)->handle();
    } catch (...) {
        // Any exception becomes 0, the same answer as a rejected size.
        return 0;
    }
}

// Builds the state text on the main thread through runSync and returns it as a malloc'd C string,
// or nullptr if anything throws.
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

// A null surface name gives nullptr. Otherwise the reply is {"result": tree} or {"error":
// message}, and invalid UTF-8 is replaced when it is written.
char* calvora_automation_tree(const char* surface)
{
    try {
        auto name = copyCString(surface);
        if (!name)
            return nullptr;
        std::string text;
        runSync([&] {
            std::string error;
            auto tree = registry().tree(*name, &error);
            auto reply = error.empty() ? nlohmann::json{{"result", std::move(tree)}} : nlohmann::json{{"error", error}};
            text = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        });
        return mallocCString(text);
    } catch (...) {
        return nullptr;
    }
}

// Text that is not a JSON object is answered "Not a JSON object" without touching the main thread.
// The raw copy is kept so the surface path can parse it itself.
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
        // The action runs synchronously on the main thread, so the answer is set before it is
        // copied out.
        runSync([&] { answer = perform(*object, *copy); });
        return mallocCString(answer);
    } catch (...) {
        return nullptr;
    }
}
