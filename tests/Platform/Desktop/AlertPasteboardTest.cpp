/*
 * Checks AlertPresenter, which queues alerts and reports each answer through a completion instead
 * of blocking, along with its sheets on Windows and the Pasteboard's text and change count.
 * runModal shows an application-modal alert that goes in front of earlier sheets. beginSheetModal
 * attaches an alert to a window, which then refuses the user's close until its last sheet ends.
 * Completions receive the chosen button's index, or -1 when the alert ends without an answer
 * because its window went away or code ended it through its Ticket. SheetTest gives its cases one
 * presenter, two windows and a shared log.
 */
#include "Platform/Application.h"
#include "Platform/Desktop/Alert.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::Alert;
using platform::AlertPresenter;
using platform::Window;

TEST(AlertPresenter, AnswersThroughTheCompletionWithoutBlocking)
{
    // Alerts queue in call order, and a completion runs only when its alert is answered, so both
    // completions are still pending after runModal returns.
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

    // answer takes either a button title or an index into the front alert's buttons. It returns
    // false when nothing matches, including when the queue is empty, and the front alert stays in
    // place.
    EXPECT_FALSE(alerts.answer("OK")) << "the front alert has no such button";
    EXPECT_FALSE(alerts.answer(2));
    EXPECT_TRUE(alerts.answer("Delete"));
    EXPECT_EQ(alerts.front()->messageText, "Second");
    // An empty button list is expected to be shown as a single OK button with its flag false.
    EXPECT_EQ(alerts.front()->buttons, (std::vector<platform::AlertButton>{{"OK", false}}))
        << "an alert without buttons shows OK";
    EXPECT_TRUE(alerts.answer(0));
    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "second:0"}));
    EXPECT_EQ(alerts.front(), nullptr);
    EXPECT_FALSE(alerts.answer(0));
}

TEST(AlertPresenter, ItsViewAnswersWhenAButtonIsClicked)
{
    AlertPresenter alerts;
    int answered = -1;
    alerts.runModal({Alert::Style::Warning, "Delete?", "Sure?", {{"Delete", true}, {"Cancel"}}},
                    [&](int index) { answered = index; });
    // view gives a view for the front alert and an empty result once nothing is pending. Clicking
    // the button labelled Cancel answers with index 1, its position in the button list.
    auto view = alerts.view();
    ASSERT_TRUE(view);
    EXPECT_TRUE(platform::ui::click(*view, {.text = "Cancel"}));
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(alerts.view());
}

class SheetTest : public ::testing::Test {
protected:
    SheetTest() { window.makeKeyAndOrderFront(); }
    // Shows a sheet (or an application-modal alert without a window) whose
    // answer is logged under `name`.
    AlertPresenter::Ticket show(const std::string& name, Window* on)
    {
        Alert alert{Alert::Style::Warning, name + "?", "", {{"Yes"}, {"No"}}};
        // name is captured by value, so the label still exists when the completion runs later.
        // this is captured to reach log.
        auto completion = [this, name](int index) { log.push_back(name + ":" + std::to_string(index)); };
        if (on)
            return alerts.beginSheetModal(std::move(alert), *on, completion);
        return alerts.runModal(std::move(alert), completion);
    }

    std::vector<std::string> log; // outlives the windows, whose sheets end last
    platform::TestLoop loop;
    platform::Application application{loop};
    // Members are destroyed in reverse order, so both windows go first and end their sheets while
    // the presenter and the log still exist.
    AlertPresenter alerts;
    Window window{application};
    Window other{application};
};

TEST_F(SheetTest, ASheetRefusesTheUsersCloseAndEndsAsCancelledWithItsWindow)
{
    show("Reset", &window);
    EXPECT_TRUE(window.hasAttachedSheet());
    // performClose stands for the user's close button and is refused while a sheet is attached.
    // close, called from code below, ends every sheet on the window as cancelled.
    EXPECT_FALSE(window.performClose()) << "the close button does nothing while a sheet is up";
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(log.empty());

    show("Again", &window);
    window.close(); // a programmatic close
    EXPECT_EQ(log, (std::vector<std::string>{"Reset:-1", "Again:-1"})) << "ended as cancelled, oldest first";
    EXPECT_EQ(alerts.front(), nullptr);
    EXPECT_FALSE(window.hasAttachedSheet());
    EXPECT_FALSE(alerts.answer("Yes")) << "nothing is left to answer";

    window.makeKeyAndOrderFront();
    show("Last", &window);
    ASSERT_TRUE(alerts.answer("Yes"));
    EXPECT_FALSE(window.hasAttachedSheet());
    EXPECT_TRUE(window.performClose());
    EXPECT_TRUE(window.isClosed());
}

TEST_F(SheetTest, AWindowThatGoesAwayEndsItsSheetAndAPresenterThatGoesAwayLetsGo)
{
    {
        // Destroying shortLived at the end of this scope ends only its own sheet, and the sheet on
        // window stays queued.
        Window shortLived(application);
        shortLived.makeKeyAndOrderFront();
        show("Gone", &shortLived);
        show("Stays", &window);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"Gone:-1"}));
    EXPECT_EQ(alerts.front()->messageText, "Stays?");
    {
        // When the presenter goes first, its sheet is expected to come off the window without its
        // completion running. A later close of that window then finds no presenter to call.
        AlertPresenter local;
        local.beginSheetModal({Alert::Style::Warning, "Local?", "", {}}, other, [](int) {});
        EXPECT_TRUE(other.hasAttachedSheet());
    }
    EXPECT_FALSE(other.hasAttachedSheet()) << "no presenter left to end it";
    other.close(); // reaches no presenter
}

TEST_F(SheetTest, AnApplicationModalAlertRefusesEverythingASheetOnlyItsWindow)
{
    // refusal gives a message naming the front alert when an alert blocks actions in the given
    // window, or outside any window when none is given, and an empty result otherwise.
    EXPECT_FALSE(alerts.refusal());
    EXPECT_FALSE(alerts.refusal(&window));
    show("Reset", &window);
    EXPECT_FALSE(alerts.refusal()) << "outside any window";
    EXPECT_FALSE(alerts.refusal(&other));
    EXPECT_EQ(alerts.refusal(&window), "An alert is in front: Reset?");
    EXPECT_EQ(alerts.sheetOn(window)->messageText, "Reset?");
    EXPECT_EQ(alerts.applicationModal(), nullptr);

    // An application-modal alert refuses actions everywhere and goes in front of the earlier
    // sheet, so frontSheetWindow is null until it is answered. Answering it brings the sheet back
    // to the front.
    show("Delete", nullptr);
    for (const Window* in : std::initializer_list<const Window*>{nullptr, &other, &window})
        EXPECT_EQ(alerts.refusal(in), "An alert is in front: Delete?");
    EXPECT_EQ(alerts.applicationModal()->messageText, "Delete?");
    EXPECT_EQ(alerts.front()->messageText, "Delete?") << "in front of the sheet shown before it";
    EXPECT_EQ(alerts.frontSheetWindow(), nullptr);
    ASSERT_TRUE(alerts.answer("No"));
    EXPECT_EQ(alerts.front()->messageText, "Reset?");
    EXPECT_EQ(alerts.frontSheetWindow(), &window);
    ASSERT_TRUE(alerts.answer("Yes"));
    EXPECT_EQ(log, (std::vector<std::string>{"Delete:1", "Reset:0"}));
    EXPECT_FALSE(alerts.refusal(&window));
}

// Whoever showed an alert ends it when what it asks about is gone: that one
// alert ends as cancelled, in front or waiting, and the window takes the
// user's actions again once its last sheet is gone.
TEST_F(SheetTest, AnAlertEndedFromCodeEndsAsCancelledAndLeavesTheOthers)
{
    // Each show returns a Ticket, which end uses to cancel that one alert wherever it waits in the
    // queue. end returns false once the alert is over, whether it ended or was answered, so each
    // completion runs only once.
    auto first = show("First", &window);
    auto second = show("Second", &window);
    auto modal = show("Modal", nullptr);

    EXPECT_TRUE(alerts.end(second)) << "waiting behind the first";
    EXPECT_EQ(log, (std::vector<std::string>{"Second:-1"}));
    EXPECT_TRUE(alerts.end(modal)) << "in front";
    EXPECT_EQ(alerts.front()->messageText, "First?");
    EXPECT_TRUE(window.hasAttachedSheet());
    EXPECT_FALSE(window.performClose());
    EXPECT_FALSE(alerts.end(second)) << "ended already";

    EXPECT_TRUE(alerts.end(first));
    EXPECT_EQ(alerts.front(), nullptr);
    EXPECT_FALSE(window.hasAttachedSheet());
    EXPECT_FALSE(alerts.refusal(&window));

    auto answered = show("Last", nullptr);
    ASSERT_TRUE(alerts.answer("Yes"));
    EXPECT_FALSE(alerts.end(answered));
    EXPECT_EQ(log, (std::vector<std::string>{"Second:-1", "Modal:-1", "First:-1", "Last:0"}));
    EXPECT_TRUE(window.performClose());
}

TEST(Pasteboard, ClearingThenSettingReplacesTheText)
{
    platform::Pasteboard pasteboard;
    // setString, clearContents and setString each count as a change, so three calls here leave the
    // count at 3. After clearing there is no string.
    pasteboard.setString("old");
    pasteboard.clearContents();
    EXPECT_FALSE(pasteboard.string());
    pasteboard.setString("https://example.test/e/1");
    EXPECT_EQ(pasteboard.string(), "https://example.test/e/1");
    EXPECT_EQ(pasteboard.changeCount(), 3);
}

} // namespace
