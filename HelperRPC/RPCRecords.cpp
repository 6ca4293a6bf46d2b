/*
 * Converts the three command-channel records between AnyCodable dictionaries and structs. The
 * decoders share `present`, `readOptional` and `readId`: an absent or null member counts as
 * absent, and a member of the wrong kind fails the record. `decodeRequest` serves both
 * `RPCRequest::decode` overloads and differs only in how `take` gets the parameters out. The
 * encoders write the required members and add the optional ones only when they are set.
 */
#include "HelperRPC/RPCRecords.h"

#include <utility>

namespace rpc {

namespace {

// A member that is absent or null.
const AnyCodable* present(const JSONDict& object, std::string_view key)
{
    auto found = object.find(key);
    // Null is treated like absence, so {"id": null} gives no id rather than a failure.
    if (found == object.end() || found->second.isNull())
        return nullptr;
    return &found->second;
}

// Reads an optional member that must be of kind T when present; answers
// false when it is present with another kind.
template <typename T, typename Read>
bool readOptional(const JSONDict& object, std::string_view key, std::optional<T>& out, Read read)
{
    const AnyCodable* member = present(object, key);
    if (!member)
        return true;
    auto value = read(*member);
    // An empty answer means the member has the wrong kind. For example, "id": "7" fails the
    // record, while "id": 7 gives 7.
    if (!value)
        return false;
    out = *value;
    return true;
}

bool readId(const JSONDict& object, std::optional<std::int64_t>& id)
{
    return readOptional(object, "id", id, [](const AnyCodable& v) { return v.intValue(); });
}

std::optional<std::string> readText(const AnyCodable& value)
{
    if (auto* text = value.stringValue())
        return *text;
    return std::nullopt;
}

std::optional<AnyCodable> readParams(const JSONDict& object)
{
    if (const AnyCodable* member = present(object, "params"))
        return *member;
    return std::nullopt;
}

// The request in `json`; `take` copies or moves the parameters out of it.
template <typename Json, typename Take>
std::optional<RPCRequest> decodeRequest(Json& json, Take take)
{
    auto* object = json.dictValue();
    if (!object)
        return std::nullopt;
    RPCRequest request;
    if (!readId(*object, request.id))
        return std::nullopt;
    auto method = object->find("method");
    if (method == object->end() || !method->second.stringValue())
        return std::nullopt;
    request.method = *method->second.stringValue();
    auto params = object->find("params");
    // The member is found here rather than through `present` so that `take` gets a non-const
    // reference in the move overload and can move from it.
    if (params != object->end() && !params->second.isNull())
        request.params = take(params->second);
    return request;
}

} // namespace

std::optional<RPCRequest> RPCRequest::decode(AnyCodable&& json)
{
    // The parameters are moved out of `json`, which is left holding a moved-from value.
    return decodeRequest(json, [](AnyCodable& params) { return std::move(params); });
}

std::optional<RPCRequest> RPCRequest::decode(const AnyCodable& json)
{
    // The parameters are copied, so `json` is left unchanged.
    return decodeRequest(json, [](const AnyCodable& params) { return params; });
}

AnyCodable RPCRequest::encode() const
{
    JSONDict object{{"method", method}};
    // A request without an id is written without the member, and decoding reads it back as absent.
    if (id)
        object["id"] = *id;
    if (params)
        object["params"] = *params;
    return object;
}

std::optional<RPCResponse> RPCResponse::decode(const AnyCodable& json)
{
    const JSONDict* object = json.dictValue();
    if (!object)
        return std::nullopt;
    RPCResponse response;
    std::optional<std::int64_t> id;
    // Unlike a request, a response needs its id: an absent or null id fails the record.
    if (!readId(*object, id) || !id)
        return std::nullopt;
    response.id = *id;
    // The result may be of any kind; only null counts as absent.
    if (const AnyCodable* result = present(*object, "result"))
        response.result = *result;
    // When present, the error must be a string: "error": 5 fails the whole response.
    if (!readOptional(*object, "error", response.error, readText))
        return std::nullopt;
    return response;
}

AnyCodable RPCResponse::encode() const
{
    JSONDict object{{"id", id}};
    if (result)
        object["result"] = *result;
    if (error)
        object["error"] = *error;
    return object;
}

std::optional<RPCEvent> RPCEvent::decode(const AnyCodable& json)
{
    const JSONDict* object = json.dictValue();
    if (!object)
        return std::nullopt;
    auto method = object->find("method");
    if (method == object->end() || !method->second.stringValue())
        return std::nullopt;
    // The parameters may be of any kind except null, which counts as absent.
    return RPCEvent{*method->second.stringValue(), readParams(*object)};
}

AnyCodable RPCEvent::encode() const
{
    JSONDict object{{"method", method}};
    if (params)
        object["params"] = *params;
    return object;
}

} // namespace rpc
