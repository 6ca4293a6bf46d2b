/*
 * Checks that the will-change publisher calls every subscriber on each send. A subscriber removed
 * during a send still hears that send, but not later ones.
 */
#include "Platform/ObservableObject.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectWillChangePublisher, TellsEveryObserverAndSurvivesChangesDuringTelling)
{
    platform::ObjectWillChangePublisher publisher;
    int first = 0, second = 0;
    platform::ObjectWillChangePublisher::Subscription secondId = 0;
    publisher.subscribe([&] {
        ++first;
        publisher.unsubscribe(secondId); // the running notification still reaches it
    });
    secondId = publisher.subscribe([&] { ++second; });
    publisher.send();
    publisher.send();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

} // namespace
