#include "Platform/Localization.h"

#include <mutex>

namespace platform {

namespace {

std::mutex tableMutex;
std::map<std::string, std::string, std::less<>>& table()
{
    static std::map<std::string, std::string, std::less<>> strings;
    return strings;
}

} // namespace

std::string localized(std::string_view key)
{
    std::lock_guard lock(tableMutex);
    auto found = table().find(key);
    return found == table().end() ? std::string(key) : found->second;
}

std::string localizedFormat(std::string_view key, std::int64_t number)
{
    std::string text = localized(key);
    if (auto place = text.find("%lld"); place != std::string::npos)
        text.replace(place, 4, std::to_string(number));
    return text;
}

void setStringTable(std::map<std::string, std::string, std::less<>> strings)
{
    std::lock_guard lock(tableMutex);
    table() = std::move(strings);
}

} // namespace platform
