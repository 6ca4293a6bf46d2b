// The action callback: dropped without one, replaced by the next, and
// always called with NUL-terminated copies (an empty payload included).
#include "TreskNative/ActionBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvora {
namespace {

std::vector<std::string> first, second;
void toFirst(const char* action, const char* payload) { first.push_back(std::string(action) + "|" + payload); }
void toSecond(const char* action, const char* payload) { second.push_back(std::string(action) + "|" + payload); }

TEST(ActionBridge, ActionsReachOnlyTheLatestCallbackAndAreDroppedWithoutOne)
{
    first.clear();
    second.clear();
    ActionBridge::setCallback(nullptr);
    ActionBridge::emit("quickAdd");
    ActionBridge::setCallback(toFirst);
    ActionBridge::emit("navToday");
    ActionBridge::setCallback(toSecond);
    std::string search = "caf\xC3\xA9 \xE6\x97\xA5";
    ActionBridge::emit("search", std::string_view(search).substr(0, 5)); // a view that is not NUL-terminated
    ActionBridge::setCallback(nullptr);
    EXPECT_EQ(first, std::vector<std::string>{"navToday|"});
    EXPECT_EQ(second, std::vector<std::string>{"search|caf\xC3\xA9"});
}

} // namespace
} // namespace calvora
