// The installed-browser cache: one workspace lookup per bundle identifier
// for the life of the cache, from any number of threads.
#include "HelperUI/InstalledBrowsers.h"
#include "Platform/RecordingWorkspace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace calvora {
namespace {

TEST(InstalledBrowsersTest, EachIdentifierIsAskedOnceAndTheFirstAnswerStays)
{
    platform::RecordingWorkspace workspace;
    workspace.installApplication("org.example.one", "/apps/one.desktop");
    InstalledBrowsers installed(workspace);
    std::vector<std::thread> threads;
    std::atomic<int> yes = 0;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 50; ++j)
                yes += installed.isInstalled("org.example.one") ? 1 : 0;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(yes, 400);
    EXPECT_FALSE(installed.isInstalled(""));
    EXPECT_FALSE(installed.isInstalled("org.example.two"));
    workspace.installApplication("org.example.two", "/apps/two.desktop"); // installed while running
    EXPECT_FALSE(installed.isInstalled("org.example.two"));
    EXPECT_EQ(workspace.applicationLookups(), (std::vector<std::string>{"org.example.one", "org.example.two"}));
}

} // namespace
} // namespace calvora
