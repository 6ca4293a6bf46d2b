/*
 * Implements the parameter view, the reply handle and the name-to-handler table declared
 * alongside. A request enters dispatch, which builds an RPCReply from the shared transport and the
 * request's id and looks the method name up. It then either answers an unknown-method error or
 * hands the handler an RPCParams that has taken over the request's parameters. RPCParams reads
 * members through the lenient JSON helpers, so a member of the wrong kind reads as missing;
 * RPCReply writes to the transport only when the request carried an id.
 */
#include "CalvoraHelperLib/Core/MethodDispatcher.h"

#include "HelperRPC/HelperLog.h"
#include "HelperRPC/LenientJSON.h"

namespace calvora {

using rpc::AnyCodable;

RPCParams::RPCParams(const AnyCodable* params) : dict_(params ? params->dictValue() : nullptr)
{
}

RPCParams RPCParams::takingOver(std::optional<AnyCodable>& params)
{
    // The view borrows through the const constructor; owned_ then points at the same dictionary
    // reached non-const, which is what lets takeDictList move members out.
    RPCParams view(params);
    view.owned_ = params ? params->dictValue() : nullptr;
    return view;
}

const AnyCodable* RPCParams::member(std::string_view key) const
{
    return dict_ ? rpc::lenient::member(*dict_, key) : nullptr;
}

const std::string* RPCParams::text(std::string_view key) const
{
    return dict_ ? rpc::lenient::string(*dict_, key) : nullptr;
}

const rpc::JSONDict* RPCParams::dict(std::string_view key) const
{
    auto* value = member(key);
    return value ? value->dictValue() : nullptr;
}

const rpc::JSONList* RPCParams::list(std::string_view key) const
{
    auto* value = member(key);
    return value ? value->listValue() : nullptr;
}

std::optional<std::vector<rpc::JSONDict>> RPCParams::dictList(std::string_view key) const
{
    auto* elements = dict_ ? rpc::lenient::objectList(*dict_, key) : nullptr;
    if (!elements)
        return std::nullopt;
    std::vector<rpc::JSONDict> out;
    out.reserve(elements->size());
    for (const auto& element : *elements)
        out.push_back(*element.dictValue());
    return out;
}

std::optional<std::vector<rpc::JSONDict>> RPCParams::takeDictList(std::string_view key)
{
    // Without a takeover, or when the key is not a list the lenient reader accepts, this falls
    // back to the copying read, which answers nothing for a missing or wrong-kind key.
    if (!owned_ || !dict_ || !rpc::lenient::objectList(*dict_, key))
        return dictList(key);
    // objectList has just found the key, so find succeeds here. The elements are moved out,
    // leaving moved-from dictionaries in the request's list, which is why each key is taken at
    // most once.
    auto* elements = owned_->find(key)->second.listValue();
    std::vector<rpc::JSONDict> out;
    out.reserve(elements->size());
    for (auto& element : *elements)
        out.push_back(std::move(*element.dictValue()));
    return out;
}

std::optional<std::vector<std::string>> RPCParams::textList(std::string_view key) const
{
    return dict_ ? rpc::lenient::stringList(*dict_, key) : std::nullopt;
}

RPCReply::RPCReply(std::shared_ptr<rpc::StdioTransport> transport, std::optional<std::int64_t> id)
    : transport_(std::move(transport)), id_(id)
{
}

void RPCReply::result(AnyCodable value) const
{
    // A request without an id gets no response, whether result or error.
    if (id_)
        transport_->sendResponse(*id_, std::move(value));
}

void RPCReply::error(std::string message) const
{
    if (id_)
        transport_->sendResponse(*id_, std::nullopt, std::move(message));
}

MethodDispatcher::MethodDispatcher(std::shared_ptr<rpc::StdioTransport> transport)
    : transport_(std::move(transport))
{
}

void MethodDispatcher::add(std::string name, Method method)
{
    // Adding a name twice replaces the earlier handler.
    methods_[std::move(name)] = std::move(method);
}

void MethodDispatcher::dispatch(rpc::RPCRequest&& request) const
{
    RPCReply reply(transport_, request.id);
    auto found = methods_.find(request.method);
    if (found == methods_.end()) {
        rpc::HelperLog::warn("RPC", "Unknown method: " + request.method);
        reply.error("Unknown method: " + request.method);
        return;
    }
    // request.params lives in this call's argument, so the view is valid only while the handler
    // runs; a handler that finishes later may keep the reply, but not the params.
    auto params = RPCParams::takingOver(request.params);
    found->second(params, reply);
}

} // namespace calvora
