#pragma once

#include <chrono>
#include <concepts>
#include <string>

#include "scanner/reputation/api_key.h"
#include "scanner/reputation/reputation_answer.h"

namespace tavrion::scanner {

// What every online reputation service offers the scan: one look-up of one
// URL with the user's key, bounded by `timeout` in all. A look-up never
// throws; every failure comes back as an answer.
template <typename Service>
concept ReputationLookup = requires(const Service& service, const std::string& url,
                                    const ApiKey& key, std::chrono::milliseconds timeout) {
    { service.look_up(url, key, timeout) } -> std::same_as<ReputationAnswer>;
};

}  // namespace tavrion::scanner
