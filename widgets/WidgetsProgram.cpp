/*
 * Runs the widget extension as a one-shot command. runWidgetsProgram answers help itself.
 * Otherwise parseCommandLine checks the verb and each flag against a per-verb table, and describe,
 * entities or entries writes JSON text into `out`. entries turns the flags into an EntryRequest,
 * asks a CacheProvider for a placeholder, a snapshot or a whole timeline, and renders every entry
 * through makeWidgetEntryView. A UsageError from any step becomes a message plus the usage in
 * `err` with status 2; no other exception is caught here.
 */
#include "widgets/WidgetsProgram.h"

#include "HelperRPC/JSON.h"
#include "Platform/DateFormatter.h"
#include "Platform/UI/ViewDump.h"
#include "widgets/CacheProvider.h"
#include "widgets/CalvoraWidgetBundle.h"
#include "widgets/WidgetContent.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

namespace calvora {

namespace {

using nlohmann::json;

// Printed for help and appended after every refused command line.
constexpr std::string_view kUsage =
    "usage: CalvoraWidgets describe\n"
    "       CalvoraWidgets entities [--ids JSON]\n"
    "       CalvoraWidgets placeholder|snapshot|timeline --kind KIND --family small|medium|large\n"
    "                      [--selection JSON] [--now ISO8601] [--text]\n";

// A refused command line; its text goes to standard error.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    std::string verb;
    // The transparent comparator lets value() look up a string_view flag without building a
    // string.
    std::map<std::string, std::string, std::less<>> values;
    bool text = false;

    const std::string* value(std::string_view flag) const
    {
        auto found = values.find(flag);
        return found == values.end() ? nullptr : &found->second;
    }
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    // Only the flags listed for a verb are accepted, so "entities --text" or "describe --kind
    // upNext" is refused.
    static const std::map<std::string, std::vector<std::string_view>, std::less<>> kFlagsByVerb{
        {"describe", {}},
        {"entities", {"--ids"}},
        {"placeholder", {"--kind", "--family", "--selection", "--now", "--text"}},
        {"snapshot", {"--kind", "--family", "--selection", "--now", "--text"}},
        {"timeline", {"--kind", "--family", "--selection", "--now", "--text"}},
    };
    if (arguments.empty())
        throw UsageError("no command given");
    CommandLine line;
    line.verb = arguments.front();
    auto flags = kFlagsByVerb.find(line.verb);
    if (flags == kFlagsByVerb.end())
        throw UsageError("unknown command \"" + line.verb + "\"");
    // Every flag except --text consumes the next argument as its value, even one that looks like a
    // flag. For example, "timeline --kind --text" stores "--text" as the kind and leaves text
    // false.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (std::find(flags->second.begin(), flags->second.end(), flag) == flags->second.end())
            throw UsageError("\"" + flag + "\" is not an option of " + line.verb);
        if (flag == "--text") {
            line.text = true;
            continue;
        }
        // A value-taking flag given as the last argument has nothing to consume.
        if (i + 1 >= arguments.size())
            throw UsageError(flag + " needs a value");
        // When a flag is repeated, the last value wins.
        line.values[flag] = arguments[++i];
    }
    return line;
}

// A JSON array of texts, as the calendar selection and the entity ids come.
std::vector<std::string> parseTextList(std::string_view flag, const std::string& text)
{
    // Unparsable text and JSON that is not an array get the same message. Each element must also
    // be a string, so ["a", 1] is refused at the 1.
    auto value = rpc::parseJSON(text);
    const auto* list = value ? value->listValue() : nullptr;
    if (!list)
        throw UsageError(std::string(flag) + " must be a JSON array of texts");
    std::vector<std::string> texts;
    for (const auto& element : *list) {
        const auto* member = element.stringValue();
        if (!member)
            throw UsageError(std::string(flag) + " must be a JSON array of texts");
        texts.push_back(*member);
    }
    return texts;
}

// Compact, keys sorted; text that is not UTF-8 is written with U+FFFD.
std::string jsonText(const json& value)
{
    // The trailing newline makes every JSON answer end its line.
    return value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string describe()
{
    json widgets = json::array();
    for (const auto* widget : CalvoraWidgetBundle::body()) {
        json families = json::array();
        for (auto family : widget->supportedFamilies)
            families.push_back(familyName(family));
        widgets.push_back({{"kind", widget->kind},
                           {"name", widget->displayName()},
                           {"description", widget->description()},
                           {"families", std::move(families)}});
    }
    return jsonText(widgets);
}

std::string entities(const CommandLine& line, const WidgetsProgramServices& services)
{
    // The query reads through services.load on every call. With --ids only the named calendars are
    // looked up; without it all of them are loaded.
    WidgetCalendarQuery query(services.load);
    const auto* ids = line.value("--ids");
    auto found = ids ? query.entities(parseTextList("--ids", *ids)) : query.loadEntities();
    json list = json::array();
    for (const auto& entity : found)
        list.push_back(
            {{"id", entity.id}, {"name", entity.name}, {"detail", entity.detail}, {"colorHex", entity.colorHex}});
    return jsonText(list);
}

// entryRequest always sets a non-null widget, and it overwrites the default family and now.
struct EntryRequest {
    const WidgetDefinition* widget = nullptr;
    WidgetFamily family = WidgetFamily::medium;
    CalendarSelection selection;
    platform::Instant now = 0;
};

EntryRequest entryRequest(const CommandLine& line, const WidgetsProgramServices& services)
{
    EntryRequest request;
    const auto* kind = line.value("--kind");
    if (!kind)
        throw UsageError(line.verb + " needs --kind");
    // Checked in order: the kind exists, the family name is known, then the widget supports that
    // family. For example, a known kind asked for a family it lacks fails at the third check.
    request.widget = CalvoraWidgetBundle::widget(*kind);
    if (!request.widget)
        throw UsageError("unknown widget kind \"" + *kind + "\"");
    const auto* family = line.value("--family");
    if (!family)
        throw UsageError(line.verb + " needs --family");
    auto parsed = familyNamed(*family);
    if (!parsed)
        throw UsageError("unknown family \"" + *family + "\" (small, medium or large)");
    if (!request.widget->supports(*parsed))
        throw UsageError("the widget " + *kind + " has no " + *family + " family");
    request.family = *parsed;
    // An absent --selection leaves the selection empty, while "[]" gives an empty list. Entities
    // built here carry only their id; the other three fields are left as empty text.
    if (const auto* selection = line.value("--selection")) {
        request.selection.emplace();
        for (auto& id : parseTextList("--selection", *selection))
            request.selection->push_back(WidgetCalendarEntity{std::move(id), "", "", ""});
    }
    if (const auto* now = line.value("--now")) {
        auto instant = platform::iso8601::parse(*now);
        if (!instant)
            throw UsageError("--now must be an ISO 8601 date-time, not \"" + *now + "\"");
        request.now = *instant;
    } else {
        // Without --now the clock is dereferenced, so it must be set.
        request.now = services.clock->now();
    }
    return request;
}

std::string entries(const CommandLine& line, const WidgetsProgramServices& services)
{
    EntryRequest request = entryRequest(line, services);
    // The logger is dereferenced, so services.logger must be non-null for the three entry verbs.
    CacheProvider provider(CacheProvider::kMaxEntries, services.load, *services.logger);
    Timeline timeline;
    std::optional<platform::Instant> reloadAfter;
    // Placeholder ignores the selection. Placeholder and snapshot each yield one entry and leave
    // reloadAfter absent; only timeline reports when to reload.
    if (line.verb == "placeholder") {
        timeline.entries.push_back(provider.placeholder(request.now));
    } else if (line.verb == "snapshot") {
        timeline.entries.push_back(provider.snapshot(request.selection, request.now));
    } else {
        timeline = provider.timeline(request.selection, request.now);
        reloadAfter = timeline.reloadAfter;
    }
    json list = json::array();
    std::string text;
    for (const auto& entry : timeline.entries) {
        const std::string date = platform::iso8601::formatUTC(entry.date);
        auto view = makeWidgetEntryView(*request.widget, request.family, entry);
        // In text mode each dump is headed "entry <UTC date>" and concatenated, and reloadAfter is
        // not printed.
        if (line.text)
            text += "entry " + date + "\n" + platform::ui::dump(view) + "\n";
        else
            list.push_back({{"date", date}, {"view", platform::ui::toJSON(view)}, {"links", widgetLinks(view)}});
    }
    if (line.text)
        return text;
    // An absent reloadAfter becomes JSON null, so the key is always present.
    return jsonText({{"entries", std::move(list)},
                     {"reloadAfter", reloadAfter ? json(platform::iso8601::formatUTC(*reloadAfter)) : json()}});
}

} // namespace

int runWidgetsProgram(const std::vector<std::string>& arguments, const WidgetsProgramServices& services,
                      std::string& out, std::string& err)
{
    try {
        // Help is recognised only as the sole argument; "help describe" reaches parseCommandLine
        // and fails as an unknown command.
        if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "help")) {
            out = kUsage;
            return WidgetsProgramStatus::ok;
        }
        CommandLine line = parseCommandLine(arguments);
        if (line.verb == "describe")
            out = describe();
        else if (line.verb == "entities")
            out = entities(line, services);
        else
            out = entries(line, services);
        return WidgetsProgramStatus::ok;
    } catch (const UsageError& error) {
        err = std::string("CalvoraWidgets: ") + error.what() + "\n" + std::string(kUsage);
        return WidgetsProgramStatus::usage;
    }
}

} // namespace calvora
