/*
 * Reads label texts from a JSON document and fills the {name} placeholders in them.
 */
#include "TreskNative/ToolbarLabels.h"

#include "HelperRPC/JSON.h"
#include "Platform/NoDestructor.h"

namespace calvora {

const std::string& ToolbarLabels::operator[](std::string_view key) const
{
    // A missing key answers a never-destroyed empty string, so the returned reference stays valid.
    static const platform::NoDestructor<std::string> kEmpty;
    auto found = values.find(key);
    return found == values.end() ? *kEmpty : found->second;
}

std::string ToolbarLabels::format(std::string_view key,
                                  const std::map<std::string, std::string, std::less<>>& arguments) const
{
    const std::string& text = (*this)[key];
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    // Trace: "{{name}}" with name=Bo gives "{Bo}". The outer brace does not open a known name, so
    // it is kept and the scan resumes just after it.
    while (at < text.size()) {
        auto open = text.find('{', at);
        if (open == std::string::npos)
            break;
        auto close = text.find('}', open + 1);
        // An unclosed brace ends the scan, and the rest of the text is copied verbatim.
        if (close == std::string::npos)
            break;
        out.append(text, at, open - at);
        auto name = std::string_view(text).substr(open + 1, close - open - 1);
        auto argument = arguments.find(name);
        if (argument != arguments.end()) {
            out += argument->second;
            at = close + 1;
        } else {
            out += '{'; // not a placeholder we fill: keep it and read on after the brace
            at = open + 1;
        }
    }
    out.append(text, at, std::string::npos);
    return out;
}

std::optional<ToolbarLabels> ToolbarLabels::fromDocument(std::string_view json)
{
    auto document = rpc::parseJSON(json);
    const auto* object = document ? document->dictValue() : nullptr;
    // The whole document is rejected when the root is not an object, when "labels" is missing or
    // not an object, or when any value is not a string.
    if (!object)
        return std::nullopt;
    auto found = object->find("labels");
    if (found == object->end())
        return std::nullopt;
    const auto* table = found->second.dictValue();
    if (!table)
        return std::nullopt;
    ToolbarLabels labels;
    for (const auto& [key, value] : *table) {
        const auto* text = value.stringValue();
        if (!text)
            return std::nullopt;
        labels.values.emplace(key, *text);
    }
    return labels;
}

} // namespace calvora
