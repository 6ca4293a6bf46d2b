#include "Platform/Desktop/Alert.h"
#include "Platform/Desktop/Pasteboard.h"

#include <gtest/gtest.h>

namespace {

using platform::Alert;
using platform::AlertPresenter;

TEST(AlertPresenter, AnswersThroughTheCompletionWithoutBlocking)
{
    AlertPresenter alerts;
    std::vector<std::string> log;
    alerts.runModal({Alert::Style::Warning, "First", "", {{"Delete", true}, {"Cancel"}}},
                    [&](int index) { log.push_back("first:" + std::to_string(index)); });
    alerts.runModal({Alert::Style::Informational, "Second", "", {}},
                    [&](int index) { log.push_back("second:" + std::to_string(index)); });
    EXPECT_TRUE(log.empty()) << "running an alert returns at once";
    ASSERT_NE(alerts.front(), nullptr);
    EXPECT_EQ(alerts.front()->messageText, "First");
    EXPECT_EQ(alerts.pendingCount(), 2u);

    EXPECT_FALSE(alerts.answer("OK")) << "the front alert has no such button";
    EXPECT_FALSE(alerts.answer(2));
    EXPECT_TRUE(alerts.answer("Delete"));
    EXPECT_EQ(alerts.front()->messageText, "Second");
    EXPECT_EQ(alerts.front()->buttons, (std::vector<platform::AlertButton>{{"OK", false}}))
        << "an alert without buttons shows OK";
    EXPECT_TRUE(alerts.answer(0));
    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "second:0"}));
    EXPECT_EQ(alerts.front(), nullptr);
    EXPECT_FALSE(alerts.answer(0));
    EXPECT_EQ(alerts.history().size(), 2u);
}

TEST(AlertPresenter, ItsViewAnswersWhenAButtonIsClicked)
{
    AlertPresenter alerts;
    int answered = -1;
    alerts.runModal({Alert::Style::Warning, "Delete?", "Sure?", {{"Delete", true}, {"Cancel"}}},
                    [&](int index) { answered = index; });
    auto view = alerts.view();
    ASSERT_TRUE(view);
    EXPECT_TRUE(platform::ui::click(*view, {.text = "Cancel"}));
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(alerts.view());
}

TEST(Pasteboard, ClearingThenSettingReplacesTheText)
{
    platform::Pasteboard pasteboard;
    pasteboard.setString("old");
    pasteboard.clearContents();
    EXPECT_FALSE(pasteboard.string());
    pasteboard.setString("https://example.test/e/1");
    EXPECT_EQ(pasteboard.string(), "https://example.test/e/1");
    EXPECT_EQ(pasteboard.changeCount(), 3);
    EXPECT_EQ(pasteboard.writes(), (std::vector<std::string>{"old", "https://example.test/e/1"}));
}

} // namespace
