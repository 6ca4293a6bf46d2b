// The three records of the helper's command channel: requests from the host,
// and responses and events to it. Plain values; any thread.
#pragma once

#include "HelperRPC/AnyCodable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rpc {

// Decoding ignores unknown members; an optional member that is absent or
// null gives an absent field; a required member that is missing or of the
// wrong kind fails the whole record. Encoding writes optional fields only
// when present.
struct RPCRequest {
    std::optional<std::int64_t> id; // absent: no reply
    std::string method;
    std::optional<AnyCodable> params;

    static std::optional<RPCRequest> decode(const AnyCodable& json);
    static std::optional<RPCRequest> decode(AnyCodable&& json);
    AnyCodable encode() const;
};

struct RPCResponse {
    std::int64_t id = 0;
    std::optional<AnyCodable> result;
    std::optional<std::string> error;

    static std::optional<RPCResponse> decode(const AnyCodable& json);
    AnyCodable encode() const;
};

struct RPCEvent {
    std::string method;
    std::optional<AnyCodable> params;

    static std::optional<RPCEvent> decode(const AnyCodable& json);
    AnyCodable encode() const;
};

} // namespace rpc
