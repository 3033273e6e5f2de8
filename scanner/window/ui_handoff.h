#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "scanner/scan_sink.h"

class QObject;

namespace tavrion::scanner::window {

// The one road from background threads to the window. Actions handed over
// from another thread are queued on the context object's thread, so the calls
// of one thread take effect in the order in which it made them; on the
// context's own thread they act at once. Once closed, nothing more is run.
class UiHandoff {
  public:
    explicit UiHandoff(QObject& context);
    UiHandoff(const UiHandoff&) = delete;
    UiHandoff& operator=(const UiHandoff&) = delete;

    // Any thread.
    void deliver(std::function<void()> action);

    // The context's thread, before the context is destroyed: a worker may
    // still be handing over, and must never reach a dying object.
    void close();

  private:
    std::mutex lock_;
    QObject* context_;
};

// A sink callable from any thread whose calls reach `ui` through `handoff`.
ScanSink handed_over(const std::shared_ptr<UiHandoff>& handoff, ScanSink ui);
LogSink handed_over(const std::shared_ptr<UiHandoff>& handoff, LogSink ui);

}  // namespace tavrion::scanner::window
