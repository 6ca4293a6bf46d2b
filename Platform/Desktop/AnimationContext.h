// Animation groups of the desktop stand-in. Nothing is drawn in between, so
// a group's changes take their end values at once; what a test can see is
// that a group ran (its duration and timing) and that its completion runs
// `duration` seconds later on the main loop, or at once through
// `finishAll()`. Main thread only.
#pragma once

#include "Platform/MainLoop.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class AnimationContext {
public:
    struct Group {
        double duration = 0;
        std::string timing; // "easeInEaseOut", "easeInOut", ...
        bool operator==(const Group&) const = default;
    };

    explicit AnimationContext(MainLoop& loop) : loop_(loop) {}
    // Pending completions are dropped with their timers.
    ~AnimationContext();
    AnimationContext(const AnimationContext&) = delete;
    AnimationContext& operator=(const AnimationContext&) = delete;

    void runAnimationGroup(double duration, std::string timing, const std::function<void()>& changes,
                           std::function<void()> completion);
    // Runs every pending completion now, oldest first.
    void finishAll();

    const std::vector<Group>& groups() const { return groups_; }
    std::size_t pendingCount() const { return pending_.size(); }

private:
    void complete(std::uint64_t id);

    MainLoop& loop_;
    std::vector<Group> groups_;
    struct Pending {
        MainLoop::TimerId timer;
        std::function<void()> completion;
    };
    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t next_ = 1;
};

} // namespace platform
