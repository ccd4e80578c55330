#include "core/setting.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/log.h"

namespace vorn {

namespace {
std::atomic<ControlRefreshHook> refreshHook{nullptr};
std::atomic<ControlEnableHook> enableHook{nullptr};
}  // namespace

void BoolParameter::log() const { gf_logUnlessStopping(fmt::format("{}={}", name, value.load())); }

int32_t IntParameter::clamp(int32_t number) const { return std::clamp(number, minimum, maximum); }

void IntParameter::log() const { gf_logUnlessStopping(fmt::format("{}={}", name, value.load())); }

std::string StringParameter::value() const {
    std::lock_guard lock(mutex_);
    return value_;
}

void StringParameter::assign(std::string newValue) {
    std::lock_guard lock(mutex_);
    value_ = std::move(newValue);
}

void StringParameter::set(std::string newValue) {
    assign(std::move(newValue));
    save();
}

void StringParameter::log() const { gf_logUnlessStopping(fmt::format("{}=\"{}\"", name, value())); }

void gf_setControlRefreshHook(ControlRefreshHook hook) { refreshHook.store(hook); }

void OptionControl::refresh() {
    if (const ControlRefreshHook hook = refreshHook.load()) hook(*this);
}

void gf_setControlEnableHook(ControlEnableHook hook) { enableHook.store(hook); }

void OptionControl::enable(bool enabled) {
    if (const ControlEnableHook hook = enableHook.load()) hook(*this, enabled);
}

std::optional<size_t> SelectOption::selectionIndex() const {
    const auto found = std::find(choices.begin(), choices.end(), value.load());
    if (found == choices.end()) return std::nullopt;
    return static_cast<size_t>(found - choices.begin());
}

}  // namespace vorn
