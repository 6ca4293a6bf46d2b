/*
 * Keeps translation tables per locale in one process-wide map, guarded by a mutex and never
 * destroyed, and answers lookups from it. `localized` tries the current locale's full identifier,
 * then its bare language, and otherwise returns the key. `fillPlaceholders` scans a format once,
 * replacing each recognised conversion with an argument, and `localizedFormat` chains the two.
 */
#include "Platform/Localization.h"

#include "Platform/DateEnvironment.h"
#include "Platform/NoDestructor.h"

#include <mutex>
#include <vector>

#include <unicode/locid.h>

namespace platform::localization {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct Tables {
    std::mutex mutex;
    std::map<std::string, Table> byLocale;
};

Tables& tables()
{
    // Built on first call and never destroyed, so threads still running at exit find a live mutex.
    static NoDestructor<Tables> shared;
    return *shared;
}

std::string write(const LocalizedArgument& argument)
{
    if (auto* number = std::get_if<std::int64_t>(&argument))
        return std::to_string(*number);
    return std::get<std::string>(argument);
}

} // namespace

void setTable(const std::string& locale, Table table)
{
    auto& shared = tables();
    std::lock_guard lock(shared.mutex);
    // An empty table erases the entry, so `byLocale` holds only non-empty tables.
    if (table.empty())
        shared.byLocale.erase(locale);
    else
        shared.byLocale[locale] = std::move(table);
}

void removeAllTables()
{
    auto& shared = tables();
    std::lock_guard lock(shared.mutex);
    shared.byLocale.clear();
}

std::string localized(std::string_view key)
{
    auto& shared = tables();
    std::lock_guard lock(shared.mutex);
    // With no tables installed, the key comes back without asking for the current locale.
    if (shared.byLocale.empty())
        return std::string(key);
    auto locale = currentLocale().identifier();
    // For "de_DE" this tries "de_DE", then "de"; a key missing from both tables falls through to
    // the key itself.
    for (const auto& name : {locale, std::string(icu::Locale(locale.c_str()).getLanguage())}) {
        auto table = shared.byLocale.find(name);
        if (table == shared.byLocale.end())
            continue;
        if (auto entry = table->second.find(key); entry != table->second.end())
            return entry->second;
    }
    return std::string(key);
}

std::string fillPlaceholders(std::string_view format, std::initializer_list<LocalizedArgument> arguments)
{
    std::vector<const LocalizedArgument*> args;
    for (const auto& argument : arguments)
        args.push_back(&argument);

    std::string out;
    size_t next = 0; // the argument that the next unnumbered placeholder takes
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // Optional position "n$".
        size_t position = 0;
        size_t k = j;
        // At most three digits are read, and they count as a position only when nonzero and
        // followed by '$'. Otherwise the conversion check sees a digit and rejects it, so "%0$@"
        // stays as written.
        while (k < format.size() && format[k] >= '0' && format[k] <= '9' && k - j < 3)
            position = position * 10 + static_cast<size_t>(format[k++] - '0');
        if (k < format.size() && format[k] == '$' && position > 0)
            j = k + 1;
        else
            position = 0;
        // Conversion: "@", or an integer one with its length ("d", "ld", "lld").
        size_t end = j;
        if (end < format.size() && format[end] == '@') {
            ++end;
        } else {
            while (end < format.size() && format[end] == 'l' && end - j < 2)
                ++end;
            if (end < format.size() && (format[end] == 'd' || format[end] == 'i' || format[end] == 'u'))
                ++end;
            else
                end = j; // not a placeholder we know: keep the text as it is
        }
        if (end == j) {
            out += format[i];
            continue;
        }
        // Positional placeholders do not move `next`, so "%2$@ %@" with ("a", "b") gives "b a". An
        // index past the arguments writes nothing.
        size_t index = position > 0 ? position - 1 : next++;
        if (index < args.size())
            out += write(*args[index]);
        // Skips the rest of the placeholder; the loop's increment moves past its last character.
        i = end - 1;
    }
    return out;
}

std::string localizedFormat(std::string_view key, std::initializer_list<LocalizedArgument> arguments)
{
    return fillPlaceholders(localized(key), arguments);
}

} // namespace platform::localization
