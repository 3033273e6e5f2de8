#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "net/host_addresses.h"
#include "net/ip_address.h"

// A resolver that hangs until the test lets it go, as one facing a name
// server that drops queries does. Everything its look-ups touch is shared
// with them, so that an abandoned look-up may outlive the test's own copy;
// `holds_state` shows whether any of them still holds it.
//
//     const HangingResolver hanging;
//     HttpClient client({.resolve = hanging.resolver()});
//     ...                                   // the caller gives up
//     hanging.release();                    // the look-up answers into nothing
namespace tavrion::net::testing {

class HangingResolver {
  public:
    // What a released look-up answers.
    explicit HangingResolver(std::vector<IpAddress> answer = {});

    // For every host: waits until release() (at most a minute), then answers.
    HostResolver resolver() const;
    // Lets every look-up, waiting or to come, answer.
    void release() const;
    // Some look-up has answered since release().
    bool answered() const;
    // A look-up started by resolver() still holds the shared state.
    bool holds_state() const;

  private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> answered{false};
        std::vector<IpAddress> answer;
    };
    std::shared_ptr<Gate> gate_;
};

}  // namespace tavrion::net::testing
