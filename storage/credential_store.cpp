#include "storage/credential_store.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QThread>
#include <qt6keychain/keychain.h>

#include "text/secret_text.h"
#include "text/unicode_text.h"

namespace tavrion::storage {
namespace {

// Long enough for the user to answer the keyring's unlock prompt; a store that
// never answers ends as unreachable instead of blocking its caller for good.
constexpr std::chrono::seconds kJobTimeout{60};

constexpr const char* kTimeoutReason = "timeout";
constexpr const char* kNoApplicationReason = "no QCoreApplication exists";
constexpr const char* kEndedReason = "the application has ended";
constexpr const char* kStoppedReason = "the credential store stopped before answering";
constexpr const char* kNotTextReason = "the value is not UTF-8 text";
constexpr const char* kSecretInReason = "the credential store refused the entry";

// qtkeychain queues the jobs of the whole process on one executor object that
// belongs to the thread which started the first job; jobs started on any other
// thread, or after that thread has ended, would never be told to run. So every
// store posts its jobs to this one thread, which lives as long as the
// application object.
struct KeychainThread {
    enum class State { idle, running, stopped };

    std::mutex lock;
    State state = State::idle;
    std::unique_ptr<QThread> thread;
    std::unique_ptr<QObject> context;  // lives in `thread`; posted work runs on it
};

// Never destroyed: a program that exits without destroying its application
// object must not take a running thread down with the static objects.
KeychainThread& keychain_thread() {
    static auto* const shared = new KeychainThread;
    return *shared;
}

// Called by the application object's destructor, on its thread.
void stop_keychain_thread() {
    KeychainThread& shared = keychain_thread();
    const std::lock_guard guard(shared.lock);
    shared.state = KeychainThread::State::stopped;
    shared.thread->quit();
    shared.thread->wait();
    shared.context.reset();
    shared.thread.reset();
}

void start_keychain_thread(KeychainThread& shared, QCoreApplication& application) {
    shared.thread = std::make_unique<QThread>();
    shared.thread->setObjectName(QStringLiteral("tavrion-credential-store"));
    shared.context = std::make_unique<QObject>();
    shared.context->moveToThread(shared.thread.get());
    // The application's thread stops and deletes it, whichever thread asked first.
    shared.thread->moveToThread(application.thread());
    shared.thread->start();
    qAddPostRoutine(&stop_keychain_thread);
    shared.state = KeychainThread::State::running;
}

// Queues `work` on the keychain thread; gives the reason when it cannot.
std::optional<const char*> post_to_keychain_thread(std::function<void()> work) {
    KeychainThread& shared = keychain_thread();
    const std::lock_guard guard(shared.lock);
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return kNoApplicationReason;
    }
    if (shared.state == KeychainThread::State::stopped) {
        return kEndedReason;
    }
    if (shared.state == KeychainThread::State::idle) {
        start_keychain_thread(shared, *application);
    }
    QMetaObject::invokeMethod(shared.context.get(), std::move(work), Qt::QueuedConnection);
    return std::nullopt;
}

template <typename Outcome>
using Promise = std::shared_ptr<std::promise<Outcome>>;

// Runs `start` on the keychain thread, which promises the outcome, and waits
// for it; `unreachable` turns a reason into the outcome of a failed call.
template <typename Outcome, typename Start, typename Unreachable>
Outcome run_on_keychain_thread(Start start, Unreachable unreachable) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> future = promise->get_future();
    const auto refusal = post_to_keychain_thread(
        [start = std::move(start), promise = std::move(promise)]() mutable { start(promise); });
    if (refusal) {
        return unreachable(*refusal);
    }
    if (future.wait_for(kJobTimeout) != std::future_status::ready) {
        return unreachable(kTimeoutReason);
    }
    try {
        return future.get();
    } catch (const std::future_error&) {
        // The thread ended with the job still queued or running.
        return unreachable(kStoppedReason);
    }
}

template <typename Job>
Job* new_job(const QString& service, const QString& key) {
    auto* job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts `job` and fulfils `promise` with `outcome(job)` when it finishes.
template <typename Job, typename Outcome, typename MakeOutcome>
void start_job(Job* job, Promise<Outcome> promise, MakeOutcome outcome) {
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job, promise = std::move(promise), outcome = std::move(outcome)] {
                         promise->set_value(outcome(*job));
                     });
    job->start();
}

std::string error_reason(const QKeychain::Job& job) {
    const QString text = job.errorString();
    return text.isEmpty() ? "qtkeychain error " + std::to_string(static_cast<int>(job.error()))
                          : text.toStdString();
}

// A reason is shown and logged; should a backend ever quote the secret in its
// message, the message is dropped.
std::string reason_without_secret(std::string reason, const QString& secret) {
    std::string secret_text = secret.toStdString();
    const bool quoted = text::quotes_secret(reason, secret_text);
    text::wipe(secret_text);
    if (quoted) {
        return kSecretInReason;
    }
    return reason;
}

CredentialRead unreachable_read(std::string reason) {
    return {CredentialStatus::unreachable, {}, std::move(reason)};
}

CredentialChange not_done(std::string reason) {
    return {false, std::move(reason)};
}

// The secret as UTF-8, the Qt copies it passed through overwritten: the
// QString the job handed out (its own copy, unshared) and its UTF-8 form.
std::string wiped_copy(QString secret) {
    QByteArray utf8 = secret.toUtf8();
    std::string copy(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    text::wipe_bytes(utf8.data(), static_cast<std::size_t>(utf8.size()));
    text::wipe_bytes(secret.data(), static_cast<std::size_t>(secret.size()) * sizeof(QChar));
    return copy;
}

CredentialRead read_outcome(const QKeychain::ReadPasswordJob& job) {
    switch (job.error()) {
        case QKeychain::NoError:
            return {CredentialStatus::found, wiped_copy(job.textData()), {}};
        case QKeychain::EntryNotFound:
            return {CredentialStatus::not_found, {}, {}};
        default:
            return unreachable_read(error_reason(job));
    }
}

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CredentialStore::CredentialStore(std::string service_namespace)
    : service_namespace_(std::move(service_namespace)) {}

CredentialStore::~CredentialStore() = default;

CredentialRead CredentialStore::read(std::string_view key) const {
    return run_on_keychain_thread<CredentialRead>(
        [service = to_qstring(service_namespace_), key = to_qstring(key)](auto promise) {
            start_job(new_job<QKeychain::ReadPasswordJob>(service, key), std::move(promise),
                      read_outcome);
        },
        unreachable_read);
}

CredentialChange CredentialStore::write(std::string_view key, std::string_view value) const {
    if (!text::is_valid_utf8(value)) {
        return not_done(kNotTextReason);
    }
    return run_on_keychain_thread<CredentialChange>(
        [service = to_qstring(service_namespace_), key = to_qstring(key),
         value = to_qstring(value)](auto promise) {
            auto* job = new_job<QKeychain::WritePasswordJob>(service, key);
            job->setTextData(value);
            start_job(job, std::move(promise), [value](const QKeychain::Job& finished) {
                return finished.error() == QKeychain::NoError
                           ? CredentialChange{true, {}}
                           : not_done(reason_without_secret(error_reason(finished), value));
            });
        },
        not_done);
}

CredentialChange CredentialStore::remove(std::string_view key) const {
    return run_on_keychain_thread<CredentialChange>(
        [service = to_qstring(service_namespace_), key = to_qstring(key)](auto promise) {
            start_job(
                new_job<QKeychain::DeletePasswordJob>(service, key), std::move(promise),
                [](const QKeychain::Job& finished) {
                    // The entry is gone either way.
                    const bool gone = finished.error() == QKeychain::NoError ||
                                      finished.error() == QKeychain::EntryNotFound;
                    return gone ? CredentialChange{true, {}} : not_done(error_reason(finished));
                });
        },
        not_done);
}

}  // namespace tavrion::storage
