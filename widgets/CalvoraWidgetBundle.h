// The widget extension's bundle: the three widgets in the order of the widget
// gallery, each with its kind, display name, description and the families
// (sizes) it supports. Constant data; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

enum class WidgetFamily { small, medium, large };

// "small", "medium", "large".
std::string_view familyName(WidgetFamily family);
// The family of one of those names; none for any other text.
std::optional<WidgetFamily> familyNamed(std::string_view name);

enum class WidgetKind { upNext, agenda, month };

struct WidgetDefinition {
    WidgetKind widget;
    // The identifier the system stores the widget under ("com.….widget.upnext").
    std::string_view kind;
    // Localizable keys; `displayName()` and `description()` give the texts.
    std::string_view nameKey;
    std::string_view descriptionKey;
    std::vector<WidgetFamily> supportedFamilies;

    std::string displayName() const;
    std::string description() const;
    bool supports(WidgetFamily family) const;
};

// The tap target of every widget outside its own links: opens the application.
inline constexpr std::string_view kWidgetURL = "calvora://open";

const WidgetDefinition& UpNextWidget();
const WidgetDefinition& AgendaWidget();
const WidgetDefinition& MonthWidget();

struct CalvoraWidgetBundle {
    // Up Next, Agenda, Month.
    static std::vector<const WidgetDefinition*> body();
    // The widget stored under `kind`, or none.
    static const WidgetDefinition* widget(std::string_view kind);
};

} // namespace calvora
