// A UserPrompt that records the texts it was asked to show and gives one answer to all.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user_prompt.h"

namespace tarnix::testing {

class RecordingPrompt final : public UserPrompt {
  public:
    explicit RecordingPrompt(PromptAnswer answer = PromptAnswer::Ok) : answer_(answer) {}
    PromptAnswer ShowMessage(std::string_view text, PromptButtons, PromptOptions) override {
        std::function<int()> noteWhenAsked;
        {
            std::lock_guard lock(mutex_);
            noteWhenAsked = noteWhenAsked_;
        }
        const int note = noteWhenAsked ? noteWhenAsked() : 0;
        std::lock_guard lock(mutex_);
        shown_.emplace_back(text);
        notes_.push_back(note);
        return answer_;
    }
    // Called on the asking thread as each question is asked; what it returns is kept beside the
    // question, in Notes().
    void NoteWhenAsked(std::function<int()> note) {
        std::lock_guard lock(mutex_);
        noteWhenAsked_ = std::move(note);
    }
    std::vector<int> Notes() const {
        std::lock_guard lock(mutex_);
        return notes_;
    }
    // Messages shown without waiting are kept apart from the questions that waited.
    void Notify(std::string_view text, const std::function<bool()>& stillWanted) override {
        if (stillWanted && !stillWanted()) return;
        std::lock_guard lock(mutex_);
        notified_.emplace_back(text);
    }
    std::vector<std::string> Shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<std::string> Notified() const {
        std::lock_guard lock(mutex_);
        return notified_;
    }
    void SetAnswer(PromptAnswer answer) {
        std::lock_guard lock(mutex_);
        answer_ = answer;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        shown_.clear();
        notes_.clear();
        notified_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> shown_;
    std::vector<int> notes_;
    std::vector<std::string> notified_;
    PromptAnswer answer_;
    std::function<int()> noteWhenAsked_;
};

}  // namespace tarnix::testing
