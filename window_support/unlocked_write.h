#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <QList>

class QWidget;

// Document changes from a window, without ever waiting in the event loop for
// a lock another program holds.
namespace tavrion::window_support {

struct LockPolling {
    std::chrono::milliseconds interval{100};
    std::chrono::milliseconds limit{10'000};
};

// Runs `write` once this thread holds the locks of all `documents` (the
// change inside takes them again). Each lock is tried without waiting: at
// once, and while another program holds one, again every `interval` for at
// most `limit`, with a busy cursor and `controls` disabled meanwhile; the
// rest of the window keeps working, so nothing typed is lost. When the time
// runs out, `timed_out` is given the document that stayed busy instead, and
// nothing is written. The
// retries belong to `window`: they end with it.
void write_when_unlocked(QWidget& window, std::vector<std::filesystem::path> documents,
                         QList<QWidget*> controls, std::function<void()> write,
                         std::function<void(const std::filesystem::path& busy)> timed_out,
                         LockPolling polling = {});

}  // namespace tavrion::window_support
