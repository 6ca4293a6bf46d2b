// A unified-log sink that also shows every record on standard error, as the
// helper's own log lines look ("I|Category|message", "E|…" for errors), and
// then hands it on. The extension programs install it so that their log can
// be followed on the terminal. Any thread.
#pragma once

#include "Platform/UnifiedLog.h"

#include <memory>

namespace rpc {

class LogMirrorSink final : public platform::UnifiedLogSink {
public:
    explicit LogMirrorSink(std::shared_ptr<platform::UnifiedLogSink> next) : next_(std::move(next)) {}

    void write(const std::string& subsystem, const std::string& category, platform::LogType type,
               const std::string& message) override;

private:
    std::shared_ptr<platform::UnifiedLogSink> next_;
};

} // namespace rpc
