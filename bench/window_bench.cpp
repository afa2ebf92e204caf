// SPDX-License-Identifier: GPL-3.0-or-later
// Prints `name: value` figures of the window against podctl: a fast dump, a
// dump at the line rate of 9600 baud, Cancel, and the CPU of waiting.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>
#include <sstream>
#include <vector>

#include "ardfunc/protocol.hpp"
#include "podctl/cli.hpp"
#include "instant_unit.hpp"
#include "median.hpp"
#include "process_usage.hpp"
#include "slave_config/slave_config_window.hpp"

namespace {

namespace protocol = ardfunc::protocol;
using bench::median;
using bench::process_cpu_ms;
using bench::wakeups;
using clock_type = std::chrono::steady_clock;
constexpr int dump_records = 255;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Answers every message box at once and notes when the last one appeared.
class box_answerer final : public QObject {
public:
    box_answerer() { qApp->installEventFilter(this); }
    ~box_answerer() override { qApp->removeEventFilter(this); }
    clock_type::time_point last_shown;
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                last_shown = clock_type::now();
                ++shown;
                // A question (clear asks before it erases) is answered Yes, anything else OK.
                QTimer::singleShot(0, box, [box] {
                    if (QAbstractButton* yes = box->button(QMessageBox::Yes)) return yes->click();
                    box->done(QMessageBox::Ok);
                });
            }
        }
        return false;
    }
};

// Runs the event loop until `done`, waking only for events.
void run_until(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void pause_ms(int ms) {
    const auto start = clock_type::now();
    QTimer::singleShot(ms, [] {});
    run_until([&] { return ms_since(start) >= ms; });
}

// A dump from the window, until its "History log dumped." box shows.
double window_dump_ms(slave_config::slave_config_window& w, box_answerer& boxes) {
    const int before = boxes.shown;
    const auto start = clock_type::now();
    w.dump_history_log();
    run_until([&] { return !w.busy(); });
    if (boxes.shown != before + 1) std::fprintf(stderr, "window dump showed %d boxes\n", boxes.shown - before);
    return std::chrono::duration<double, std::milli>(boxes.last_shown - start).count();
}

double podctl_dump_ms(const std::string& device) {
    std::ostringstream out, err;
    const auto start = clock_type::now();
    const int status = podctl::run({"podctl", "--port", device, "dump-history", "--slave"},
                                   {out, err, false});
    const double took = ms_since(start);
    if (status != 0) std::fprintf(stderr, "podctl dump failed: %s%s\n", out.str().c_str(), err.str().c_str());
    return took;
}

// The window writes its logs into `scratch`.
std::unique_ptr<slave_config::slave_config_window> connected_window(const std::string& device,
                                                              std::chrono::milliseconds timeout,
                                                              const std::filesystem::path& scratch) {
    auto w = std::make_unique<slave_config::slave_config_window>(timeout, scratch);
    w->show_connect_screen();
    w->show();
    w->open_com(QString::fromStdString(device), "9600");
    if (!w->port().is_open()) {
        std::fprintf(stderr, "window could not open %s\n", device.c_str());
        std::exit(1);
    }
    return w;
}

struct dump_times {
    std::vector<double> window, podctl;
};

// Dumps through the window and through podctl in turn, on one unit: the
// runs interleave so that both meet the machine in the same state.
dump_times dumps_in_turn(slave_config::slave_config_window& w, const std::string& device, box_answerer& boxes, int runs) {
    dump_times times;
    for (int i = 0; i < runs; ++i) {
        times.window.push_back(window_dump_ms(w, boxes));
        // One opener at a time: the port is locked while open.
        w.port().close();
        times.podctl.push_back(podctl_dump_ms(device));
        w.port().open(device, 9600);
    }
    return times;
}


// unit-sim as a process whose log goes to a file: a pipe nobody reads would
// fill after a few dumps and stop it.
class logged_sim {
public:
    explicit logged_sim(const std::vector<std::string>& args) {
        char name[] = "/tmp/window-bench-sim-XXXXXX";
        const int log = ::mkstemp(name);
        log_ = name;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(log, STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(UNIT_SIM_PATH)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(UNIT_SIM_PATH, argv.data());
            ::_exit(127);
        }
        ::close(log);
        for (int i = 0; i < 500 && path_.empty(); ++i) {
            std::ifstream in(log_);
            std::string line;
            if (std::getline(in, line) && in) path_ = line;  // a whole first line
            else ::usleep(10000);
        }
        if (path_.empty()) {
            std::fprintf(stderr, "unit-sim printed no device\n");
            std::exit(1);
        }
    }
    ~logged_sim() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::filesystem::remove(log_);
    }
    const std::string& path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string log_;
    std::string path_;
};


}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto scratch = std::filesystem::temp_directory_path() / ("window-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);  // where podctl writes its logs
    box_answerer boxes;

    {  // The same fast unit for both, runs interleaved.
        instant_unit unit(dump_records);
        auto w = connected_window(unit.path(), serial::read_timeout, scratch);
        const dump_times runs = dumps_in_turn(*w, unit.path(), boxes, 15);
        std::printf("podctl-dump-255-ms: %.1f\n", median(runs.podctl));
        std::printf("window-dump-255-ms: %.1f\n", median(runs.window));
        std::printf("window-dump-ratio: %.3f\n", median(runs.window) / median(runs.podctl));
    }

    {  // A unit paced as a 9600-baud line.
        logged_sim sim({"--records", std::to_string(dump_records), "--baud", "9600"});
        const std::size_t bytes = protocol::slave_frame_length + protocol::position_reply_length + 1 +
                                  dump_records * (protocol::slave_frame_length + protocol::record_reply_length + 1);
        const double wire_ms = static_cast<double>(bytes) * 10.0 / 9600.0 * 1e3;
        std::fprintf(stderr, "dumps at 9600 baud, about 6 s each, three of each\n");
        auto w = connected_window(sim.path(), serial::read_timeout, scratch);
        const dump_times runs = dumps_in_turn(*w, sim.path(), boxes, 3);
        const double podctl_ms = median(runs.podctl);
        const double window_ms = median(runs.window);
        std::printf("line-wire-ms-9600: %.1f\n", wire_ms);
        std::printf("line-overhead-9600-podctl: %.4f\n", podctl_ms / wire_ms);
        std::printf("line-overhead-9600-window: %.4f\n", window_ms / wire_ms);
    }

    {  // Cancel while a slow unit takes 200 ms a record.
        instant_unit slow(dump_records, 200);
        auto w = connected_window(slow.path(), serial::read_timeout, scratch);
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            // The reply the unit was still preparing lands first, to be discarded.
            pause_ms(400);
            w->dump_history_log();
            run_until([&] {
                auto* d = w->actions().progress_dialog();
                return !w->busy() || (d != nullptr && d->isVisible());
            });
            if (!w->busy()) {
                std::fprintf(stderr, "the slow dump ended before its progress showed\n");
                continue;
            }
            auto* cancel = w->actions().progress_dialog()->findChild<QPushButton*>();
            const auto start = clock_type::now();
            cancel->click();
            run_until([&] { return w->screen()->isEnabled(); });
            runs.push_back(ms_since(start));
        }
        std::printf("dump-cancel-ms: %.2f\n", median(runs));
    }

    {  // Waiting on a unit that never answers.
        instant_unit silent(-1);
        auto w = connected_window(silent.path(), std::chrono::milliseconds(10000), scratch);
        w->clear_history();
        run_until([&] { return w->actions().progress_dialog() != nullptr; });  // past the half second
        const double cpu_before = process_cpu_ms();
        const long long wakeups_before = wakeups();
        const auto start = clock_type::now();
        pause_ms(2000);
        const double cpu = process_cpu_ms() - cpu_before;
        const double seconds = ms_since(start) / 1e3;
        std::printf("idle-cpu-ms-per-s: %.2f\n", cpu / seconds);
        std::printf("idle-wakeups-per-s: %.1f\n", static_cast<double>(wakeups() - wakeups_before) / seconds);
        w->actions().cancel();
        run_until([&] { return !w->busy(); });
    }

    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(scratch);
    return 0;
}
