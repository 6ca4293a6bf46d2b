// A scratch world for the Focus-filter extension's tests: a home directory,
// a data home with the group's container, an identity whose Info key and
// entitlement name the group, a logger writing into that container, a
// recording unified log and a pinned clock.
#pragma once

#include "app-intents-extension/Sources/CalvoraAppIntents/AppIntentsLogger.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/ExtensionLocations.h"
#include "Platform/DateEnvironment.h"
#include "Platform/UnifiedLog.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace calvora::testing {

inline constexpr const char* kGroup = "7QX2R5TLW8.group.com.duzozozizu.calvora";
// 2026-12-13T05:54:47.123Z
inline constexpr double kInstant = 1797141287.123;

class ExtensionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousSink = platform::unifiedlog::sink();
        platform::unifiedlog::setSink(sink);
    }
    void TearDown() override { platform::unifiedlog::setSink(previousSink); }

    // An identity with the Info key set to `infoKey` (none: absent) and
    // entitled to the groups listed.
    static platform::ProgramIdentity identity(std::optional<std::string> infoKey = kGroup,
                                              std::vector<std::string> entitled = {kGroup})
    {
        platform::ProgramIdentity id;
        if (infoKey)
            id.info["AppGroupIdentifier"] = platform::PropertyValue(*infoKey);
        platform::PropertyValue::Array groups;
        for (auto& group : entitled)
            groups.emplace_back(group);
        id.entitlements["com.apple.security.application-groups"] = platform::PropertyValue(std::move(groups));
        return id;
    }
    platform::UserDirectories directories(bool withHome = true) const
    {
        platform::UserDirectories d;
        if (withHome)
            d.home = scratch.path() / "home";
        d.dataHome = scratch.path() / "data";
        return d;
    }
    ExtensionLocations locations(std::optional<std::string> infoKey = kGroup, bool withHome = true) const
    {
        return ExtensionLocations(identity(infoKey), directories(withHome));
    }
    std::filesystem::path container() const { return scratch.path() / "data" / "group-containers" / kGroup; }
    std::filesystem::path applicationSupport() const
    {
        return scratch.path() / "home" / "Library" / "Application Support" / "Calvora";
    }
    // Writes a file into the group's container.
    void writeInContainer(std::string_view name, std::string_view text) const
    {
        scratch.write("data/group-containers/" + std::string(kGroup) + "/" + std::string(name), text);
    }
    // The log file's lines as "level: message" (a line with another stamp
    // or tag is kept whole).
    std::string loggedMessages()
    {
        logger.drain();
        const std::string prefix = "[2026-12-13 05:54:47.123] [", tag = "] (AppIntents) ";
        std::istringstream lines(ScratchDirectory::read(container() / "logs" / "app-intents-extension.log"));
        std::string messages;
        for (std::string line; std::getline(lines, line);) {
            size_t at = line.find(tag);
            if (line.starts_with(prefix) && at != std::string::npos)
                line = line.substr(prefix.size(), at - prefix.size()) + ": " + line.substr(at + tag.size());
            messages += line + "\n";
        }
        return messages;
    }

    ScratchDirectory scratch;
    platform::ManualClock clock{kInstant};
    platform::ScopedDateEnvironment dates{"en_US", "UTC"};
    std::shared_ptr<platform::RecordingLogSink> sink = std::make_shared<platform::RecordingLogSink>();
    std::shared_ptr<platform::UnifiedLogSink> previousSink;
    AppIntentsLogger logger{[this] {
        ExtensionLogFile::Options options;
        options.container = [this] { return locations().groupContainer(); };
        options.realHomeDir = [this] { return std::optional((scratch.path() / "home").string()); };
        options.processHomeDir = [] { return std::string(); };
        options.clock = &clock;
        return options;
    }()};
};

} // namespace calvora::testing
