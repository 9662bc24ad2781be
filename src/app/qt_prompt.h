// Message boxes for the core's questions, shown on the window's thread whichever thread asks.
// A thread that asks waits for the answer in short slices, so that once the program is closing
// it gets Cancel instead of holding the exit up. Tests put a scripted prompt in its place.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <atomic>

#include "platform/user_prompt.h"

namespace tarnix {

class QtPrompt : public QObject, public UserPrompt {
    Q_OBJECT

  public:
    PromptAnswer ShowMessage(std::string_view text, PromptButtons buttons,
                             PromptOptions options = {}) override;
    void Notify(std::string_view text, const std::function<bool()>& stillWanted = {}) override;
    void Close() override;

  private:
    PromptAnswer ShowHere(const QString& text, PromptButtons buttons, PromptOptions options);

    std::atomic<bool> closing_{false};
    QPointer<QMessageBox> showing_;  // the box on screen, closed when the program closes
};

}  // namespace tarnix
