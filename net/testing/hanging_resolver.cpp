#include "net/testing/hanging_resolver.h"

#include <chrono>
#include <utility>

namespace tavrion::net::testing {
namespace {

// A test that forgets to release its resolver still ends.
constexpr std::chrono::minutes kLongestHang{1};

}  // namespace

HangingResolver::HangingResolver(std::vector<IpAddress> answer) : gate_(std::make_shared<Gate>()) {
    gate_->answer = std::move(answer);
}

HostResolver HangingResolver::resolver() const {
    return [gate = gate_](const std::string&) {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait_for(lock, kLongestHang, [&] { return gate->open; });
        gate->answered = true;
        return gate->answer;
    };
}

void HangingResolver::release() const {
    const std::lock_guard lock(gate_->mutex);
    gate_->open = true;
    gate_->opened.notify_all();
}

bool HangingResolver::answered() const {
    return gate_->answered;
}

bool HangingResolver::holds_state() const {
    // This object's own pointer is the one left when no look-up holds one.
    return gate_.use_count() > 1;
}

}  // namespace tavrion::net::testing
