// Records the unified log for one test: installs a RecordingLogSink when
// made and gives the previous sink back when it goes.
#pragma once

#include "Platform/UnifiedLog.h"

#include <memory>
#include <string>
#include <vector>

namespace calvora::testing {

class ScopedLogSink {
public:
    ScopedLogSink() : previous_(platform::unifiedlog::sink()) { platform::unifiedlog::setSink(sink_); }
    ~ScopedLogSink() { platform::unifiedlog::setSink(previous_); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

    std::vector<platform::RecordingLogSink::Record> records() const { return sink_->records(); }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& record : sink_->records())
            out.push_back(record.message);
        return out;
    }

private:
    std::shared_ptr<platform::RecordingLogSink> sink_ = std::make_shared<platform::RecordingLogSink>();
    std::shared_ptr<platform::UnifiedLogSink> previous_;
};

} // namespace calvora::testing
