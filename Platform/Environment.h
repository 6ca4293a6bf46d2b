// The process environment as the programs read it: one variable at a time,
// by name. The program uses the real environment; tests hand a fixed table
// to whatever reads variables. Any thread (the process table is read-only
// after start-up).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Environment {
public:
    virtual ~Environment() = default;
    // The variable's value, or nothing when it is not set (set but empty is "").
    virtual std::optional<std::string> value(std::string_view name) const = 0;

    // The process's own environment.
    static const Environment& process();
};

// A fixed table of variables for tests.
class FixedEnvironment final : public Environment {
public:
    FixedEnvironment() = default;
    FixedEnvironment(std::initializer_list<std::pair<const std::string, std::string>> values)
        : values_(values)
    {
    }

    std::optional<std::string> value(std::string_view name) const override;
    void set(const std::string& name, std::string value) { values_[name] = std::move(value); }
    void unset(const std::string& name) { values_.erase(name); }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace platform
