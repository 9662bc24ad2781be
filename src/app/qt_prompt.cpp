#include "app/qt_prompt.h"

#include <QMessageBox>
#include <QThread>

namespace tarnix {

PromptAnswer QtPrompt::ShowMessage(std::string_view text, PromptButtons buttons,
                                   PromptOptions options) {
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (QThread::currentThread() == thread()) return ShowHere(message, buttons, options);
    PromptAnswer answer = PromptAnswer::Cancel;
    QMetaObject::invokeMethod(
        this, [&] { answer = ShowHere(message, buttons, options); }, Qt::BlockingQueuedConnection);
    return answer;
}

PromptAnswer QtPrompt::ShowHere(const QString& text, PromptButtons buttons, PromptOptions options) {
    QMessageBox box(QMessageBox::NoIcon, QString(), text);
    if (options.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (buttons) {
        case PromptButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
            return PromptAnswer::Ok;
        case PromptButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            return box.exec() == QMessageBox::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
        case PromptButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(options.defaultNo ? QMessageBox::No : QMessageBox::Yes);
            return box.exec() == QMessageBox::Yes ? PromptAnswer::Yes : PromptAnswer::No;
    }
    return PromptAnswer::Cancel;
}

}  // namespace tarnix
