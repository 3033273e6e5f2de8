#include "scanner/window/ui_handoff.h"

#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace tavrion::scanner::window {

UiHandoff::UiHandoff(QObject& context) : context_(&context) {}

void UiHandoff::deliver(std::function<void()> action) {
    std::unique_lock guard(lock_);
    if (context_ == nullptr) {
        return;
    }
    if (QThread::currentThread() == context_->thread()) {
        // close() only runs on this thread, so the context stays while the
        // action runs; the lock is released so that the action may deliver too.
        guard.unlock();
        action();
        return;
    }
    // Posting under the lock keeps close() from completing in between; the
    // posted event dies with the context if it is destroyed before it runs.
    QMetaObject::invokeMethod(context_, std::move(action), Qt::QueuedConnection);
}

void UiHandoff::close() {
    const std::lock_guard guard(lock_);
    context_ = nullptr;
}

ScanSink handed_over(const std::shared_ptr<UiHandoff>& handoff, ScanSink ui) {
    auto target = std::make_shared<const ScanSink>(std::move(ui));
    return ScanSink{
        .log =
            [handoff, target](const std::string& message) {
                handoff->deliver([target, message] { target->log(message); });
            },
        .set_status =
            [handoff, target](const std::string& text) {
                handoff->deliver([target, text] { target->set_status(text); });
            },
        .set_progress =
            [handoff, target](int percent) {
                handoff->deliver([target, percent] { target->set_progress(percent); });
            },
        .finish_scan =
            [handoff, target](Points score, const Findings& findings, const std::string& report) {
                handoff->deliver([target, score, findings, report] {
                    target->finish_scan(score, findings, report);
                });
            },
        .report_unreachable =
            [handoff, target](const std::string& report) {
                handoff->deliver([target, report] { target->report_unreachable(report); });
            },
        .end_without_result =
            [handoff, target] { handoff->deliver([target] { target->end_without_result(); }); },
        .connected_to =
            [handoff, target](const std::string& address) {
                if (target->connected_to) {
                    handoff->deliver([target, address] { target->connected_to(address); });
                }
            },
        .site_allowlisted =
            [handoff, target](const SiteAllowance& allowance) {
                handoff->deliver([target, allowance] {
                    if (target->site_allowlisted) {
                        target->site_allowlisted(allowance);
                    }
                });
            },
        .end_cancelled = [handoff,
                          target] { handoff->deliver([target] { target->end_cancelled(); }); },
        // Only a window that keeps the chain is handed it.
        .redirect_chain =
            target->redirect_chain
                ? std::function<void(const RedirectChain&)>(
                      [handoff, target](const RedirectChain& hops) {
                          handoff->deliver([target, hops] { target->redirect_chain(hops); });
                      })
                : nullptr,
    };
}

LogSink handed_over(const std::shared_ptr<UiHandoff>& handoff, LogSink ui) {
    return [handoff, ui = std::move(ui)](const std::string& message) {
        handoff->deliver([ui, message] { ui(message); });
    };
}

}  // namespace tavrion::scanner::window
