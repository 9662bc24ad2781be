/*
 * Shows message boxes on the thread this object lives on and returns the answer to whichever
 * thread asked. ShowMessage calls ShowHere directly on that thread; from another it queues the
 * call and waits on a future, while Notify queues and returns at once. Once Close has set
 * closing_, questions get Cancel and notices are dropped.
 */
#include "app/qt_prompt.h"

#include <QThread>
#include <memory>

#include "app/closing_wait.h"

namespace tarnix {

PromptAnswer QtPrompt::ShowMessage(std::string_view text, PromptButtons buttons,
                                   PromptOptions options) {
    if (closing_) return PromptAnswer::Cancel;
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (QThread::currentThread() == thread()) return ShowHere(message, buttons, options);
    // Shared, because a caller released by closing may return before the queued call runs and sets
    // the value.
    auto answer = std::make_shared<std::promise<PromptAnswer>>();
    std::future<PromptAnswer> result = answer->get_future();
    QMetaObject::invokeMethod(
        this,
        [this, answer, message, buttons, options] {
            answer->set_value(closing_ ? PromptAnswer::Cancel
                                       : ShowHere(message, buttons, options));
        },
        Qt::QueuedConnection);
    return WaitUnlessClosing(result, closing_).value_or(PromptAnswer::Cancel);
}

void QtPrompt::Notify(std::string_view text, const std::function<bool()>& stillWanted) {
    if (closing_) return;
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QMetaObject::invokeMethod(
        this,
        [this, message, stillWanted] {
            // Asked when the box is about to appear, not when it was queued, since the notice may
            // be out of date by then.
            if (!closing_ && (!stillWanted || stillWanted()))
                ShowHere(message, PromptButtons::Ok, {});
        },
        Qt::QueuedConnection);
}

void QtPrompt::Close() {
    // Set before the reject, so that ShowHere finds it when exec returns and answers Cancel.
    closing_ = true;
    if (showing_) showing_->reject();
}

PromptAnswer QtPrompt::ShowHere(const QString& text, PromptButtons buttons, PromptOptions options) {
    QMessageBox box(QMessageBox::NoIcon, QString(), text);
    // The QPointer becomes null when this local box is destroyed, so Close cannot reach a dead
    // one.
    showing_ = &box;
    if (options.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    PromptAnswer answer = PromptAnswer::Cancel;
    switch (buttons) {
        case PromptButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
            answer = PromptAnswer::Ok;
            break;
        case PromptButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            answer = box.exec() == QMessageBox::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
            break;
        case PromptButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(options.defaultNo ? QMessageBox::No : QMessageBox::Yes);
            // Whatever is not Yes counts as No; Cancel comes from this case only when the program
            // closes.
            answer = box.exec() == QMessageBox::Yes ? PromptAnswer::Yes : PromptAnswer::No;
            break;
        case PromptButtons::YesNoCancel: {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(options.defaultNo ? QMessageBox::No : QMessageBox::Yes);
            // Escape or closing the box is thus told apart from a pressed No.
            box.setEscapeButton(QMessageBox::Cancel);
            const int pressed = box.exec();
            answer = pressed == QMessageBox::Yes  ? PromptAnswer::Yes
                     : pressed == QMessageBox::No ? PromptAnswer::No
                                                  : PromptAnswer::Cancel;
            break;
        }
    }
    // A box closed because the program is closing gave no answer.
    return closing_ ? PromptAnswer::Cancel : answer;
}

}  // namespace tarnix
