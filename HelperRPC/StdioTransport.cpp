#include "HelperRPC/StdioTransport.h"

#include "HelperRPC/HelperLog.h"
#include "HelperRPC/JSON.h"
#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <thread>
#include <unistd.h>

namespace rpc {

StdioTransport::StdioTransport(platform::MainLoop& loop, Options options)
    : loop_(loop), options_(std::move(options))
{
    if (!options_.onEndOfInput)
        options_.onEndOfInput = [&loop] { loop.postExit(0); };
}

std::shared_ptr<StdioTransport> StdioTransport::create(platform::MainLoop& loop, Options options)
{
    return std::shared_ptr<StdioTransport>(new StdioTransport(loop, std::move(options)));
}

StdioTransport::OutputWriter StdioTransport::standardOutputWriter()
{
    // A failed write (the host has gone) drops the line; the helper ends
    // normally when its input closes.
    return [](std::string_view line) { platform::writeAll(1, line); };
}

void StdioTransport::onMessage(RequestHandler handler)
{
    std::lock_guard lock(handlerMutex_);
    onRequest_ = std::move(handler);
}

void StdioTransport::startReading()
{
    HelperLog::info("RPC", "Started reading from stdin");
    std::weak_ptr<StdioTransport> weak = weak_from_this();
    int fd = options_.inputDescriptor;
    auto onEnd = options_.onEndOfInput;
    std::thread([weak, fd, onEnd] {
        std::string buffer;
        char chunk[65536];
        for (;;) {
            ssize_t count = ::read(fd, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(count));
            size_t start = 0;
            for (size_t newline; (newline = buffer.find('\n', start)) != std::string::npos;
                 start = newline + 1) {
                if (auto transport = weak.lock())
                    transport->processLine(std::string_view(buffer).substr(start, newline - start));
            }
            buffer.erase(0, start);
        }
        HelperLog::info("RPC", "stdin closed — exiting helper process");
        onEnd();
    }).detach();
}

bool StdioTransport::processLine(std::string_view line)
{
    if (line.empty())
        return false;
    std::optional<RPCRequest> request;
    if (auto json = parseJSON(line))
        request = RPCRequest::decode(*json);
    if (!request) {
        HelperLog::warn("RPC", "Failed to decode RPC request from stdin");
        return false;
    }
    HelperLog::info("RPC", "Dispatching request: " + request->method);
    RequestHandler handler;
    {
        std::lock_guard lock(handlerMutex_);
        handler = onRequest_;
    }
    loop_.post([handler = std::move(handler), request = std::move(*request)] {
        if (handler)
            handler(request);
    });
    return true;
}

void StdioTransport::write(const AnyCodable& record)
{
    std::string line = toJSONText(record);
    line += '\n';
    options_.outputWriter(line);
}

void StdioTransport::sendResponse(std::int64_t id, std::optional<AnyCodable> result,
                                  std::optional<std::string> error)
{
    write(RPCResponse{id, std::move(result), std::move(error)}.encode());
}

void StdioTransport::sendEvent(const std::string& method, std::optional<JSONDict> params)
{
    RPCEvent event{method, std::nullopt};
    if (params)
        event.params.emplace(std::move(*params));
    write(event.encode());
}

} // namespace rpc
