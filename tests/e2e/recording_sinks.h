// Stand-ins for the main window and the tray icon that record what the device
// threads ask of them, so tests can wait for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/main_window_sink.h"

namespace tarnix::testing {

struct WindowCall {
    enum class Kind { Send, Post, Timer, Hide } kind;
    unsigned id = 0;  // message or timer id
    std::uintptr_t wParam = 0;
};

class RecordingWindow final : public MainWindowSink {
  public:
    // Runs on the sending thread while the sender waits, as a window handler would.
    std::function<void(unsigned message)> onSend;

    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t) override {
        if (onSend) onSend(message);
        Record({WindowCall::Kind::Send, message, wParam});
        return 0;
    }
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t) override {
        Record({WindowCall::Kind::Post, message, wParam});
    }
    void SetTimer(unsigned timerId, unsigned) override {
        Record({WindowCall::Kind::Timer, timerId, 0});
    }
    void HideWindow() override { Record({WindowCall::Kind::Hide, 0, 0}); }

    int Count(WindowCall::Kind kind, unsigned id) const {
        std::lock_guard lock(mutex_);
        int count = 0;
        for (const WindowCall& call : calls_)
            count += call.kind == kind && call.id == id;
        return count;
    }
    std::vector<WindowCall> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Waits until the call has been made at least `times` times, or the deadline passes.
    bool WaitFor(WindowCall::Kind kind, unsigned id, int times = 1,
                 std::chrono::milliseconds within = std::chrono::seconds(5)) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, within, [&] {
            int count = 0;
            for (const WindowCall& call : calls_)
                count += call.kind == kind && call.id == id;
            return count >= times;
        });
    }

  private:
    void Record(WindowCall call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        changed_.notify_all();
    }
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<WindowCall> calls_;
};

class RecordingTray final : public TrayIconState {
  public:
    void SetTrayIconState(bool indicator, int iconId) override {
        {
            std::lock_guard lock(mutex_);
            calls_.emplace_back(indicator, iconId);
        }
        changed_.notify_all();
    }
    bool WaitFor(bool indicator, int iconId,
                 std::chrono::milliseconds within = std::chrono::seconds(5)) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, within, [&] {
            for (const auto& call : calls_) {
                if (call.first == indicator && call.second == iconId) return true;
            }
            return false;
        });
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::pair<bool, int>> calls_;
};

}  // namespace tarnix::testing
