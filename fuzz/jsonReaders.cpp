// Arbitrary bytes read by parseJSON (its fast reader, and the reference
// reader for what the fast one refuses) and by the reference reader alone:
// both accept the same texts, with the same values, and refuse the rest
// for the same reason. What they read is written back as the JSON library
// itself writes it.
#include "HelperRPC/JSON.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error, referenceError;
    auto value = rpc::parseJSON(text, &error);
    auto reference = rpc::referenceParseJSON(text, &referenceError);
    if (value != reference || error != referenceError)
        std::abort();
    if (value && rpc::toJSONText(*value) != nlohmann::json::parse(rpc::toPrettyJSONText(*value)).dump())
        std::abort();
    return 0;
}
