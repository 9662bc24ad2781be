// Message boxes for the core's questions, shown on the window's thread whichever thread asks.
// Tests put a scripted prompt in its place.
#pragma once

#include <QObject>

#include "platform/user_prompt.h"

namespace tarnix {

class QtPrompt : public QObject, public UserPrompt {
    Q_OBJECT

  public:
    PromptAnswer ShowMessage(std::string_view text, PromptButtons buttons,
                             PromptOptions options = {}) override;

  private:
    PromptAnswer ShowHere(const QString& text, PromptButtons buttons, PromptOptions options);
};

}  // namespace tarnix
