#include "scanner/window/ui_handoff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QThread>

#include "scanner/window/tests/window_test_support.h"

namespace tavrion::scanner::window {
namespace {

using test_support::process_events_until;
using ::testing::ElementsAre;

TEST(UiHandoff, CallsOnTheUiThreadActAtOnce) {
    QObject context;
    auto handoff = std::make_shared<UiHandoff>(context);
    std::vector<std::string> shown;
    const LogSink log =
        handed_over(handoff, [&shown](const std::string& line) { shown.push_back(line); });
    log("uno");
    log("due");
    EXPECT_THAT(shown, ElementsAre("uno", "due"));
}

TEST(UiHandoff, CallsFromAWorkerRunOnTheUiThreadInCallOrder) {
    QObject context;
    auto handoff = std::make_shared<UiHandoff>(context);
    std::vector<std::string> events;
    bool off_ui_thread = false;
    const auto record = [&](std::string event) {
        off_ui_thread = off_ui_thread || QThread::currentThread() != context.thread();
        events.push_back(std::move(event));
    };
    const ScanSink sink = handed_over(
        handoff,
        ScanSink{
            .log = [&](const std::string& message) { record("log " + message); },
            .set_status = [&](const std::string& text) { record("status " + text); },
            .set_progress = [&](int percent) { record("progress " + std::to_string(percent)); },
            .finish_scan =
                [&](Points score, const Findings& findings, const std::string& report) {
                    record("finish " + format_points(score) + " " + findings.at(0).name + " " +
                           report);
                },
            .report_unreachable =
                [&](const std::string& report) { record("unreachable " + report); },
            .end_without_result = [&] { record("ended"); },
            .connected_to = [&](const std::string& address) { record("address " + address); },
            .site_allowlisted = {},
            .end_cancelled = [&] { record("cancelled"); },
        });

    std::thread worker([&sink] {
        sink.set_status("1. Analisi");
        sink.set_progress(10);
        sink.log("[OK] riga");
        sink.report_unreachable("testo");
        sink.connected_to("127.0.0.1");
        sink.end_without_result();
        sink.finish_scan(42, {{"TLD Rischioso", "-25"}}, "rapporto");
    });
    worker.join();
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(process_events_until([&events] { return events.size() == 7; }));
    EXPECT_FALSE(off_ui_thread);
    EXPECT_THAT(events, ElementsAre("status 1. Analisi", "progress 10", "log [OK] riga",
                                    "unreachable testo", "address 127.0.0.1", "ended",
                                    "finish 42 TLD Rischioso rapporto"));
}

TEST(UiHandoff, NothingArrivesOnceClosed) {
    auto context = std::make_unique<QObject>();
    auto handoff = std::make_shared<UiHandoff>(*context);
    int delivered = 0;
    const LogSink log = handed_over(handoff, [&delivered](const std::string&) { ++delivered; });

    std::thread([&log] { log("queued before the close"); }).join();
    handoff->close();
    context.reset();
    std::thread([&log] { log("after the close"); }).join();
    log("on the UI thread after the close");
    QCoreApplication::processEvents();

    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace tavrion::scanner::window
