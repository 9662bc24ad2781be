/*
 * Connects the firmware to a transport and to the control lines. A request enters through
 * OnCommandReport, goes to the firmware, and its reply leaves at once or waits in replies_ until
 * RunClock releases it. Control lines enter through Execute and may come back as Plug, Unplug or
 * SendEvent. All of this runs under lock_, while Arrive and Leave are where the keyboard's
 * presence changes. Stop has to end the threads before the members they use are destroyed.
 */
#include "simulator.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "firmware/state_file.h"
#include "fuse_transport.h"
#include "uhid_transport.h"

namespace tarnix_sim {

namespace fs = std::filesystem;

namespace {

// The keyboard is away for this long after it was sent into boot mode.
constexpr std::chrono::milliseconds kBootModeAbsence{1000};

}  // namespace

Simulator::Simulator(Options options)
    : options_(std::move(options)),
      firmware_(options_.firmware),
      control_(firmware_, *this),
      failure_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    const std::uint16_t product = options_.firmware.product_id;
    // TransportListener is a private base, so the conversion has to be made inside a member;
    // make_unique could not do it itself.
    TransportListener& listener = *this;
    if (options_.uhid) {
        transport_ = std::make_unique<UhidTransport>(lock_, listener, product);
    } else {
        transport_ = std::make_unique<FuseTransport>(options_.dir, lock_, listener, product);
    }
}

// The descriptor is closed after Stop because OnTransportLost writes to it for as long as the
// transport runs.
Simulator::~Simulator() {
    Stop();
    if (failure_fd_ >= 0) close(failure_fd_);
}

bool Simulator::Start(std::string& why, std::vector<std::string>& warnings) {
    std::error_code error;
    if (!fs::exists(options_.dir, error)) {
        fs::create_directories(options_.dir, error);
        if (error) {
            why = options_.dir + ": " + error.message();
            return false;
        }
        created_dir_ = true;
    } else if (!fs::is_directory(options_.dir, error)) {
        why = options_.dir + " is not a folder";
        return false;
    }
    // Set before the steps that can fail, so that after a false return from any of them Stop still
    // cleans up what was started.
    started_ = true;
    if (!log_.Open(options_.dir + "/requests.log", why)) return false;

    if (!options_.state_file.empty()) {
        std::string reason;
        switch (LoadStateFile(options_.state_file, firmware_, reason)) {
            case StateLoad::kLoaded:
                // The memory now matches the file, so loading by itself does not cause a save.
                saved_change_count_ = firmware_.ChangeCount();
                break;
            case StateLoad::kMissing:
                break;
            case StateLoad::kRejected:
                warnings.push_back("state file " + options_.state_file + " ignored: " + reason);
                break;
        }
        // Applied after loading, so a profile given in the options wins over the one in the state
        // file.
        if (options_.profile_given) firmware_.SetActiveProfile(options_.firmware.active_profile);
        std::lock_guard lock(lock_);
        SaveStateIfChanged();
    }

    if (!transport_->Start(why)) return false;
    // Runs before the keyboard arrives, so that even the first request's delayed reply has a
    // thread to release it.
    clock_ = std::thread([this] { RunClock(); });
    if (!options_.start_unplugged) {
        std::lock_guard lock(lock_);
        if (!Arrive(why)) return false;
    }
    server_ = std::make_unique<ControlServer>(
        options_.dir + "/control", [this](std::string_view line) { return Execute(line); });
    return server_->Start(why);
}

// lock_ is not recursive, so the hooks that control_ calls from here must not take it again.
std::string Simulator::Execute(std::string_view line) {
    std::lock_guard lock(lock_);
    std::string answer = control_.Execute(line);
    SaveStateIfChanged();
    return answer;
}

// Call without lock_ held: a control line in progress needs it to finish, and so does the clock
// thread before it can be joined. A second call does nothing.
void Simulator::Stop() {
    if (!started_) return;
    started_ = false;
    if (server_) server_->Stop();
    {
        std::lock_guard lock(lock_);
        // Set under the lock, so RunClock cannot test it, miss the change and then sleep through
        // the notification.
        stopping_ = true;
        return_from_boot_.reset();
        Leave();
    }
    clock_wake_.notify_all();
    if (clock_.joinable()) clock_.join();
    transport_->Shutdown();
    std::error_code error;
    // The folder itself stays when the request log is in it (it is the record of the run).
    if (created_dir_ && fs::is_empty(options_.dir, error)) fs::remove(options_.dir, error);
}

std::string Simulator::Plug() {
    std::string why;
    return Arrive(why) ? std::string() : why;
}

std::string Simulator::Unplug() {
    // Without this a keyboard unplugged during its boot mode absence would come back by itself.
    return_from_boot_.reset();
    Leave();
    return {};
}

// Sends a press and then an all-zero release. The usage goes low byte first: 0x00E9 becomes the
// bytes E9 00 after the report ID.
std::string Simulator::SendEvent(std::uint16_t usage) {
    if (!plugged_) return "the keyboard is unplugged";
    const std::uint8_t press[] = {kEventReportId, static_cast<std::uint8_t>(usage & 0xFF),
                                  static_cast<std::uint8_t>(usage >> 8)};
    const std::uint8_t release[] = {kEventReportId, 0, 0};
    transport_->DeliverInput(HidInterface::kEvents, press);
    transport_->DeliverInput(HidInterface::kEvents, release);
    return {};
}

void Simulator::OnCommandReport(const Report& report) {
    log_.Append(report);
    const Outcome outcome = firmware_.HandleRequest(report);
    // The save is attempted before the reply goes out, so a program does not get its answer ahead
    // of it.
    SaveStateIfChanged();
    if (outcome.reply) {
        if (outcome.delay.count() == 0) {
            transport_->DeliverInput(HidInterface::kCommand, *outcome.reply);
        } else {
            // The queue's top is the earliest due; the order number breaks ties, so of two replies
            // due at the same instant, number 7 leaves before number 8. The clock is woken because
            // it may be sleeping without a deadline or until a later one.
            replies_.push({Clock::now() + outcome.delay, reply_order_++, *outcome.reply});
            clock_wake_.notify_all();
        }
    }
    // Comes after the reply: one without delay is delivered before the keyboard leaves, while a
    // queued one is dropped by Leave.
    switch (outcome.effect) {
        case Effect::kNone:
            break;
        case Effect::kUnplug:
            Leave();
            break;
        case Effect::kBootMode:
            Leave();
            return_from_boot_ = Clock::now() + kBootModeAbsence;
            clock_wake_.notify_all();
            break;
    }
}

// Takes no lock. Nothing here reads the counter back, so failure_fd stays readable once this has
// run.
void Simulator::OnTransportLost() {
    const std::uint64_t one = 1;
    const ssize_t written = write(failure_fd_, &one, sizeof one);
    (void)written;
}

bool Simulator::Arrive(std::string& why) {
    // Cleared even if the arrival then fails; a past time left here would make RunClock retry
    // without pausing.
    return_from_boot_.reset();
    if (plugged_) return true;
    if (!transport_->SetPresent(true, why)) return false;
    plugged_ = true;
    return true;
}

void Simulator::Leave() {
    if (!plugged_) return;
    plugged_ = false;
    std::string ignored;
    transport_->SetPresent(false, ignored);
    // Replies still on their way belong to a connection that no longer exists.
    replies_ = {};
}

// After a failure the saved count stays as it was, so the next call tries again. A repeated
// identical error is printed once until a save succeeds.
void Simulator::SaveStateIfChanged() {
    if (options_.state_file.empty() || firmware_.ChangeCount() == saved_change_count_) return;
    std::string why;
    if (SaveStateFile(options_.state_file, firmware_, why)) {
        saved_change_count_ = firmware_.ChangeCount();
        last_save_error_.clear();
    } else if (why != last_save_error_) {
        std::fprintf(stderr, "tarnix-sim: cannot save the state: %s\n", why.c_str());
        last_save_error_ = why;
    }
}

// Holds lock_ except while waiting, and works out the next deadline afresh after each wake-up, so
// early or spurious ones do no harm.
void Simulator::RunClock() {
    std::unique_lock lock(lock_);
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        while (!replies_.empty() && replies_.top().due <= now) {
            // Copied because pop destroys the element that top refers to.
            const Report reply = replies_.top().reply;
            replies_.pop();
            transport_->DeliverInput(HidInterface::kCommand, reply);
        }
        if (return_from_boot_ && *return_from_boot_ <= now) {
            std::string why;
            if (!Arrive(why)) std::fprintf(stderr, "tarnix-sim: %s\n", why.c_str());
        }
        std::optional<Clock::time_point> next;
        if (!replies_.empty()) next = replies_.top().due;
        if (return_from_boot_ && (!next || *return_from_boot_ < *next)) next = return_from_boot_;
        if (next) {
            clock_wake_.wait_until(lock, *next);
        } else {
            clock_wake_.wait(lock);
        }
    }
}

}  // namespace tarnix_sim
