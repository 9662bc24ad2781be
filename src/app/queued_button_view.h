// The key buttons as the device thread sees them: looks and the pending state reach the window's
// thread as queued copies, in the order they were given, never as calls into its widgets.
#pragma once

#include <QMetaObject>
#include <QObject>

#include "model/key_button_view.h"

namespace tarnix {

class QueuedButtonView final : public KeyButtonView {
  public:
    // `receiver` lives on the window's thread and outlives nothing it does not own: calls queued
    // for it are dropped with it.
    QueuedButtonView(QObject& receiver, KeyButtonView& view) : receiver_(receiver), view_(view) {}

    void ShowAssignment(int controlId, const ButtonDescription& description) override {
        QMetaObject::invokeMethod(
            &receiver_,
            [this, controlId, description] { view_.ShowAssignment(controlId, description); },
            Qt::QueuedConnection);
    }
    void SetPendingChanges(bool pending) override {
        QMetaObject::invokeMethod(
            &receiver_, [this, pending] { view_.SetPendingChanges(pending); },
            Qt::QueuedConnection);
    }

  private:
    QObject& receiver_;
    KeyButtonView& view_;
};

}  // namespace tarnix
