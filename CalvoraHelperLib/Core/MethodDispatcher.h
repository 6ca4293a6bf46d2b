// The helper's request vocabulary: a table from exact method names to
// handlers, each reading its parameters by name and kind and answering
// through an RPCReply. Unknown names get a warning and an error reply.
// Main thread only.
#pragma once

#include "HelperRPC/StdioTransport.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

// A request's parameters as the handlers read them: they count only when
// they are a dictionary, and each member only when it has the asked kind.
class RPCParams {
public:
    // The view borrows the value, which must outlive it.
    explicit RPCParams(const rpc::AnyCodable* params);
    // Also borrows, but lets a handler move members out of the value
    // (`takeDictList`): for parameters nobody reads after the handler.
    static RPCParams takingOver(std::optional<rpc::AnyCodable>& params);
    explicit RPCParams(const std::optional<rpc::AnyCodable>& params)
        : RPCParams(params ? &*params : nullptr)
    {
    }
    explicit RPCParams(const rpc::AnyCodable& params) : RPCParams(&params) {}
    RPCParams(std::optional<rpc::AnyCodable>&&) = delete;
    RPCParams(rpc::AnyCodable&&) = delete;

    // The whole dictionary, or nothing when the params are not one.
    const rpc::JSONDict* all() const { return dict_; }
    const std::string* text(std::string_view key) const;
    const rpc::JSONDict* dict(std::string_view key) const;
    const rpc::JSONList* list(std::string_view key) const;
    // A list whose every element is a dictionary (or text); anything else is missing.
    std::optional<std::vector<rpc::JSONDict>> dictList(std::string_view key) const;
    // The same list, moved out of parameters taken over (copied otherwise):
    // read each key this way at most once.
    std::optional<std::vector<rpc::JSONDict>> takeDictList(std::string_view key);
    std::optional<std::vector<std::string>> textList(std::string_view key) const;

private:
    const rpc::AnyCodable* member(std::string_view key) const;
    const rpc::JSONDict* dict_ = nullptr;
    rpc::JSONDict* owned_ = nullptr; // the same dictionary, when taken over
};

// Answers one request at most once; a request without an id is never answered.
// Copyable, so a handler that finishes later can keep it.
class RPCReply {
public:
    RPCReply(std::shared_ptr<rpc::StdioTransport> transport, std::optional<std::int64_t> id);

    bool expectsReply() const { return id_.has_value(); }
    void ok() const { result("ok"); }
    void result(rpc::AnyCodable value) const;
    void error(std::string message) const;

private:
    std::shared_ptr<rpc::StdioTransport> transport_;
    std::optional<std::int64_t> id_;
};

class MethodDispatcher {
public:
    // A handler that declares `RPCParams&` may take its parameters over.
    using Method = std::function<void(RPCParams&, const RPCReply&)>;

    explicit MethodDispatcher(std::shared_ptr<rpc::StdioTransport> transport);

    void add(std::string name, Method method);
    bool has(const std::string& name) const { return methods_.count(name) != 0; }
    // Runs the request's handler, which may take the request's parameters over.
    void dispatch(rpc::RPCRequest&& request) const;
    void dispatch(const rpc::RPCRequest& request) const { dispatch(rpc::RPCRequest(request)); }

    const std::shared_ptr<rpc::StdioTransport>& transport() const { return transport_; }

private:
    std::shared_ptr<rpc::StdioTransport> transport_;
    std::map<std::string, Method, std::less<>> methods_;
};

} // namespace calvora
