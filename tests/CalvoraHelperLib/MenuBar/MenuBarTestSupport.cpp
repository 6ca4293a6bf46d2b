/*
 * Sets up the fixture and its helpers. The constructor fixes the virtual clock and builds a
 * transport that parses each output line into `sent`, along with whether the popover was shown at
 * that moment. `update` and `updateEvents` feed JSON snapshots to the controller, and
 * `takeMethods` drains `sent`.
 */
#include "tests/CalvoraHelperLib/MenuBar/MenuBarTestSupport.h"

namespace calvora::testing {

MenuBarFixture::MenuBarFixture()
{
    harness.loop.manualClock().set(at("2026-03-10T09:00:00Z"));
    rpc::StdioTransport::Options options;
    // The popover is looked up when each line is written, so every entry records its state at send
    // time; if there is no popover, the entry counts as not shown.
    options.outputWriter = [this](std::string_view line) {
        auto* popover = controller.popover().get();
        sent.push_back({json(std::string(line)), popover && popover->isShown()});
    };
    options.onEndOfInput = [] {};
    transport = rpc::StdioTransport::create(harness.loop, std::move(options));
}

void MenuBarFixture::update(const std::string& text)
{
    auto value = json(text);
    ASSERT_TRUE(value.dictValue()) << text;
    controller.updateData(*value.dictValue());
}

void MenuBarFixture::updateEvents(const std::vector<std::string>& events, const std::string& extra)
{
    std::string list;
    for (const auto& event : events)
        list += (list.empty() ? "" : ",") + event;
    update(R"({"accounts":[{"id":"a","name":"Work","color":"#ff0000"}],"events":[)" + list + "]"
           + (extra.empty() ? "" : "," + extra) + "}");
}

std::vector<std::string> MenuBarFixture::takeMethods()
{
    std::vector<std::string> methods;
    for (const auto& entry : sent)
        if (auto* dict = entry.message.dictValue(); dict && dict->count("method"))
            methods.push_back(*dict->at("method").stringValue());
    sent.clear();
    return methods;
}

std::string MenuBarFixture::titleText() const
{
    return controller.statusItem()->button()->attributedTitle.string();
}

} // namespace calvora::testing
