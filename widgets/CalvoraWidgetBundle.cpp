/*
 * Supplies the text names of the widget families and the three widget definitions of the bundle.
 * Each definition is a function-local static built on its first call, so `body()` can hand out
 * pointers that stay valid for the rest of the program, and `widget(kind)` searches those pointers
 * in gallery order. Display texts are looked up from the keys on each call rather than stored.
 */
#include "widgets/CalvoraWidgetBundle.h"

#include "Platform/Localization.h"

#include <algorithm>

namespace calvora {

std::string_view familyName(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small: return "small";
    case WidgetFamily::medium: return "medium";
    case WidgetFamily::large: return "large";
    }
    // Reached only for a value outside the three enumerators; such a value is named "medium".
    return "medium";
}

std::optional<WidgetFamily> familyNamed(std::string_view name)
{
    // Inverts `familyName` by comparing the name of each family in turn; the match is exact and
    // case-sensitive, so "Small" gives none.
    for (auto family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large})
        if (familyName(family) == name)
            return family;
    return std::nullopt;
}

std::string WidgetDefinition::displayName() const
{
    return platform::localization::localized(nameKey);
}

std::string WidgetDefinition::description() const
{
    return platform::localization::localized(descriptionKey);
}

bool WidgetDefinition::supports(WidgetFamily family) const
{
    return std::find(supportedFamilies.begin(), supportedFamilies.end(), family) != supportedFamilies.end();
}

const WidgetDefinition& UpNextWidget()
{
    // Fields in declaration order: the enumerator, the identifier the system stores, the name key,
    // the description key, then the supported families.
    static const WidgetDefinition definition{WidgetKind::upNext, "com.duzozozizu.calvora.widget.upnext", "Up Next",
                                             "Your next event and a button to join it.",
                                             {WidgetFamily::small, WidgetFamily::medium}};
    return definition;
}

const WidgetDefinition& AgendaWidget()
{
    static const WidgetDefinition definition{WidgetKind::agenda, "com.duzozozizu.calvora.widget.agenda", "Agenda",
                                             "Your next few days of events.",
                                             {WidgetFamily::medium, WidgetFamily::large}};
    return definition;
}

const WidgetDefinition& MonthWidget()
{
    static const WidgetDefinition definition{WidgetKind::month, "com.duzozozizu.calvora.widget.month", "Month",
                                             "A month grid with today's events.",
                                             {WidgetFamily::medium, WidgetFamily::large}};
    return definition;
}

std::vector<const WidgetDefinition*> CalvoraWidgetBundle::body()
{
    return {&UpNextWidget(), &AgendaWidget(), &MonthWidget()};
}

const WidgetDefinition* CalvoraWidgetBundle::widget(std::string_view kind)
{
    // Compares against the stored identifier, not the enum; an identifier no definition carries
    // gives null.
    for (const auto* definition : body())
        if (definition->kind == kind)
            return definition;
    return nullptr;
}

} // namespace calvora
