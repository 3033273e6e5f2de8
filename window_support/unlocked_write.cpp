/*
 * Runs a document change while holding the locks of all its documents, without blocking the event
 * loop. The first try happens inside the call; if a document is busy, a timer repeats `take_all`
 * until all locks are free or the time is up. Meanwhile `Waiting` keeps the controls disabled and
 * the cursor busy, and it ends before either callback runs.
 */
#include "window_support/unlocked_write.h"

#include <memory>
#include <utility>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "storage/document_lock.h"

namespace tavrion::window_support {
namespace {

using Clock = std::chrono::steady_clock;

// Either `busy` is null and the locks are held, or `busy` is set and `held` is empty. `busy`
// points into the list given to `take_all`, so that list must outlive this object.
struct Locks {
    std::vector<std::unique_ptr<storage::DocumentLock>> held;
    const std::filesystem::path* busy = nullptr;  // the document another program holds
};

// Every lock, or none: one that is busy lets the others go again.
Locks take_all(const std::vector<std::filesystem::path>& documents) {
    Locks locks;
    for (const std::filesystem::path& document : documents) {
        auto lock =
            std::make_unique<storage::DocumentLock>(document, storage::LockWait::not_at_all);
        if (lock->busy()) {
            return {{}, &document};
        }
        // A lock that fails for another reason is left to the change, which
        // reports the system's reason.
        locks.held.push_back(std::move(lock));
    }
    return locks;
}

// The busy cursor and the disabled controls while a write waits.
class Waiting {
  public:
    explicit Waiting(QList<QWidget*> controls) : controls_(std::move(controls)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QWidget* control : controls_) {
            // The earlier state is kept so that a control already disabled stays so afterwards.
            // Each control may be listed once: a second entry would record false and leave it
            // disabled.
            enabled_.append(control->isEnabled());
            control->setEnabled(false);
        }
    }
    ~Waiting() {
        for (qsizetype i = 0; i < controls_.size(); ++i) {
            controls_[i]->setEnabled(enabled_[i]);
        }
        QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor and the controls twice.
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

  private:
    QList<QWidget*> controls_;
    QList<bool> enabled_;
};

}  // namespace

// `write` may run before this returns or much later from the timer, so the callbacks must not
// refer to the caller's local variables.
void write_when_unlocked(QWidget& window, std::vector<std::filesystem::path> documents,
                         QList<QWidget*> controls, std::function<void()> write,
                         std::function<void(const std::filesystem::path& busy)> timed_out,
                         LockPolling polling) {
    // `locks` lives until the end of this `if`, so the locks are still held while `write` runs.
    if (const Locks locks = take_all(documents); locks.busy == nullptr) {
        write();
        return;
    }
    auto* timer = new QTimer(&window);
    auto waiting = std::make_shared<Waiting>(std::move(controls));
    const Clock::time_point deadline = Clock::now() + polling.limit;
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, waiting, deadline, documents = std::move(documents),
                      write = std::move(write), timed_out = std::move(timed_out)]() mutable {
                         const Locks locks = take_all(documents);
                         // The locks are tried before the clock is read, so a document that comes
                         // free at the last try is still written after the deadline.
                         if (locks.busy != nullptr && Clock::now() < deadline) {
                             return;
                         }
                         // Stopped first because a callback may open a modal box, whose event loop
                         // would let the timer fire again and run the change twice. `deleteLater`
                         // is needed as this lambda belongs to the timer's connection.
                         timer->stop();
                         timer->deleteLater();
                         // Gives the controls and the cursor back before a callback shows a
                         // message.
                         waiting.reset();
                         if (locks.busy == nullptr) {
                             write();
                         } else {
                             timed_out(*locks.busy);
                         }
                     });
    timer->start(static_cast<int>(polling.interval.count()));
}

}  // namespace tavrion::window_support
