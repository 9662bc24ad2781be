#include "editors/composite_dialog.h"

#include <signal.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>

#include "app/help_page.h"
#include "model/assignment_description.h"
#include "model/assignment_edit.h"
#include "model/key_conversions.h"
#include "model/macro_store.h"
#include "ui/skin/skin_placement.h"
#include "ui/skin/window_system.h"
#include "ui/text/text_format.h"
#include "widgets/key_capture.h"

namespace tarnix {

namespace {

// The picture sets of the dialog, in the order of kSkin's surface sets.
enum SurfaceSetIndex { kKeySet, kMacroSet, kMacro2Set, kMediaSet, kFunctionSet };

// Every skin button shows its down picture when selected.
const SkinnedDialogDescription kSkin = {
    .surfaceSets = {{"key_normal.jpg", "key_over.jpg", "key_down.jpg", "key_normal.jpg",
                     "key_down.jpg"},
                    {"macro_normal.jpg", "macro_over.jpg", "macro_down.jpg", "macro_disable.jpg",
                     "macro_down.jpg"},
                    {"macro2_normal.jpg", "macro2_over.jpg", "macro2_down.jpg",
                     "macro2_disable.jpg", "macro2_down.jpg"},
                    {"media_normal.jpg", "media_over.jpg", "media_down.jpg", "media_normal.jpg",
                     "media_down.jpg"},
                    {"function_normal.jpg", "function_over.jpg", "function_down.jpg",
                     "function_normal.jpg", "function_down.jpg"}},
    // The page picture first, so that everything else lies above it.
    .buttons = {{Tarnix_DlgComposite::kPagePicture, "CONTROL_MASK"},
                {Tarnix_DlgComposite::kTitle, "CONTROL_TITLE"},
                {Tarnix_DlgComposite::kOnScreenKeyboard, "CONTROL_OSK"},
                {Tarnix_DlgComposite::kKeyTab, "CONTROL_KEY"},
                {Tarnix_DlgComposite::kMacroTab, "CONTROL_MACRO"},
                {Tarnix_DlgComposite::kMediaTab, "CONTROL_MEDIA"},
                {Tarnix_DlgComposite::kFunctionTab, "CONTROL_FUNCTION"},
                {Tarnix_DlgComposite::kClear, "CONTROL_CLEAR"},
                {Tarnix_DlgComposite::kOk, "CONTROL_OK"},
                {Tarnix_DlgComposite::kCancel, "CONTROL_CANCEL"},
                {MacroPage::kAdd, "FUNC_MACRO_ADD", nullptr, kMacroSet},
                {MacroPage::kDelete, "FUNC_MACRO_DELETE", nullptr, kMacroSet},
                {MacroPage::kRecord, "FUNC_MACRO_RECORD", nullptr, kMacroSet},
                {MacroPage::kDeleteStep, "FUNC_MACRO_DELETE2", nullptr, kMacroSet},
                {MacroPage::kClearSteps, "FUNC_MACRO_CLEAR", nullptr, kMacroSet},
                {MacroPage::kTop, "FUNC_MACRO_UP_TOP", nullptr, kMacroSet},
                {MacroPage::kUp, "FUNC_MACRO_UP", nullptr, kMacroSet},
                {MacroPage::kDown, "FUNC_MACRO_DOWN", nullptr, kMacroSet},
                {MacroPage::kBottom, "FUNC_MACRO_DOWN_BOTTOM", nullptr, kMacroSet}},
};

// The buttons that macro-only mode shows disabled in the macro2 pictures.
constexpr std::pair<int, const char*> kMacroOnlyButtons[] = {
    {Tarnix_DlgComposite::kKeyTab, "CONTROL_KEY"},
    {Tarnix_DlgComposite::kMediaTab, "CONTROL_MEDIA"},
    {Tarnix_DlgComposite::kFunctionTab, "CONTROL_FUNCTION"},
    {Tarnix_DlgComposite::kTitle, "CONTROL_TITLE"},
    {Tarnix_DlgComposite::kClear, "CONTROL_CLEAR"}};

constexpr KeyCode kLeftShift = 42;
constexpr KeyCode kRightShift = 54;
constexpr int kMacroPage = AssignMacro;
constexpr int kMediaPage = AssignMedia;
constexpr int kFunctionPage = AssignFunction;

bool IsKeyPage(int page) {
    return page != kMacroPage && page != kMediaPage && page != kFunctionPage;
}

QString Text(const Language& texts, const char* key, int languageIndex) {
    return QString::fromStdString(texts.GetLangText(key, languageIndex));
}

QFont ArialUnicode(double points) {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSizeF(points);
    return font;
}

// `value` moved into [low, high]; `low` when the range is empty.
int Clamped(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

QPoint DialogPlaceNextTo(const QRect& key, const QSize& dialog, const QRect& screen) {
    const int keyRight = key.x() + key.width();
    const int keyBottom = key.y() + key.height();
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    const bool right = screenRight - keyRight >= dialog.width();
    const bool left = key.x() - screen.x() >= dialog.width();
    const bool below = screenBottom - keyBottom >= dialog.height();
    const bool above = key.y() - screen.y() >= dialog.height();
    const int rightX = keyRight;
    const int leftX = key.x() - dialog.width();
    const int belowY = keyBottom;
    const int aboveY = key.y() - dialog.height();
    if (right && below) return {rightX, belowY};
    if (right && above) return {rightX, aboveY};
    if (left && below) return {leftX, belowY};
    if (left && above) return {leftX, aboveY};
    // No corner has room (a small screen, a key in its middle): beside the key, as near to it
    // as the screen allows, so that the window manager need not push the dialog over the key.
    const int nearY = Clamped(key.y(), screen.y(), screenBottom - dialog.height());
    const int nearX = Clamped(key.x(), screen.x(), screenRight - dialog.width());
    const bool tallEnough = screen.height() >= dialog.height();
    const bool wideEnough = screen.width() >= dialog.width();
    if (right && tallEnough) return {rightX, nearY};
    if (left && tallEnough) return {leftX, nearY};
    if (below && wideEnough) return {nearX, belowY};
    if (above && wideEnough) return {nearX, aboveY};
    return {rightX, belowY};
}

Tarnix_DlgComposite::Tarnix_DlgComposite(const DialogServices& services, KeyButtonView& buttons,
                                         SettingsStore& settings, UserPrompt& prompt,
                                         FileChoice macroFiles)
    : CSkinnedDialog(134, services.parent, services.paths.compositeLayoutFile,
                     services.paths.skinFolder, services.language, kSkin),
      paths_(services.paths),
      session_(services.session),
      buttons_(buttons),
      prompt_(prompt) {
    keyPage_ = new KeyPage(*this, services.language);
    macroPage_ = new MacroPage(
        *this, {services.language, prompt, settings, session_.Store(), std::move(macroFiles)},
        [this](int id) { return Button(id); });
    capture_ = std::make_unique<KeyCapture>(
        *this, [this](const Keystroke& keystroke) { return OnKeystroke(keystroke); },
        [this] {
            if (isVisible()) HandleCommand(kCancel);
        },
        [this] {
            if (isVisible()) Confirm();
        });
    connect(keyPage_, &KeyPage::Edited, this, [this] { modified_ = true; });
    connect(macroPage_, &MacroPage::Edited, this, [this] { modified_ = true; });
    connect(macroPage_, &MacroPage::RecordingChanged, this, [this] { UpdateCapture(); });
}

Tarnix_DlgComposite::~Tarnix_DlgComposite() = default;

void Tarnix_DlgComposite::SetKeptKeysNote(bool shown) {
    keyPage_->SetKeptKeysNote(shown);
    macroPage_->SetKeptKeysNote(shown);
}

int Tarnix_DlgComposite::Open(const CompositeTarget& target) {
    SetTarget(target);
    return Run();
}

void Tarnix_DlgComposite::showEvent(QShowEvent* event) {
    CSkinnedDialog::showEvent(event);
    UpdateCapture();
}

void Tarnix_DlgComposite::hideEvent(QHideEvent* event) {
    capture_->Stop();
    CSkinnedDialog::hideEvent(event);
}

void Tarnix_DlgComposite::PlaceControls() {
    mediaList_ = new QComboBox(this);
    functionList_ = new QComboBox(this);
    mediaLabel_ = new QLabel(this);
    functionLabel_ = new QLabel(this);
    heading_ = new QLabel(this);
    playOnKey_ = new QCheckBox(this);
    PlaceControl(*mediaList_, Layout(), "BUTTONINFO", "FUNC_MEDIA_SELECT");
    PlaceControl(*functionList_, Layout(), "BUTTONINFO", "FUNC_FUNCTION_SELECT");
    PlaceControl(*mediaLabel_, Layout(), "BUTTONINFO", "MEDIA_SETTING_TISHI");
    PlaceControl(*functionLabel_, Layout(), "BUTTONINFO", "FUNCTION_KEY_SETTING_TISHI");
    PlaceControl(*heading_, Layout(), "BUTTONINFO", "KEY_SETTING");
    for (QLabel* label : {mediaLabel_, functionLabel_, heading_}) {
        label->setWordWrap(true);
        label->setFont(ArialUnicode(10.8));
    }
    for (int row = 0; row < kMediaKeyCount; ++row)
        mediaList_->addItem(QString());
    for (int row = 0; row < kKeyboardFunctionCount; ++row)
        functionList_->addItem(QString());
    connect(mediaList_, &QComboBox::activated, this, [this] { modified_ = true; });
    connect(functionList_, &QComboBox::activated, this, [this] { modified_ = true; });
    keyPage_->Place(Layout());
    macroPage_->Place(Layout());
    // Below the record-delay box, in the room the macro page leaves there.
    const QRect delay = macroPage_->DelayModeBox().geometry();
    playOnKey_->setGeometry(delay.x(), delay.bottom() + 18, 234, 40);
    connect(playOnKey_, &QCheckBox::clicked, this, [this] { modified_ = true; });
    // The page picture is the ground of the pages: every other control lies above it.
    Button(kPagePicture)->setEnabled(false);
    Button(kPagePicture)->lower();
}

void Tarnix_DlgComposite::OnOpen() {
    ++openCount_;
    mediaList_->setCurrentIndex(0);
    functionList_->setCurrentIndex(0);
    keyPage_->Reset();
    beforeShift_.reset();
    macroPageVisited_ = false;
    {
        // The copies of the macros and the record are of one configuration, whose count is
        // noted: OK commits them only while no load or restore has replaced it.
        ConfigStore& store = session_.Store();
        std::lock_guard lock(store.ConfigLock());
        generation_ = store.Generation();
        profile_ = session_.ShownProfile();
        macroPage_->Open();
        const KeyAssignment& record = LayerOf(
            store.Config().Table(), profile_)[static_cast<std::size_t>(target_.recordIndex)];
        page_ = record.type;
        recordValue_ = record.value;
        keyPlayedMacro_ = record.type == AssignMacro;
    }
    playOnKey_->setChecked(keyPlayedMacro_);
    if (target_.macroOnly) {
        page_ = kMacroPage;
        EnterMacroOnlyMode();
    } else {
        for (const auto& [id, layoutKey] : kMacroOnlyButtons) {
            PlaceSkinButton(*Button(id), Layout(), "BUTTONINFO", layoutKey, Surfaces(kKeySet));
            Button(id)->setEnabled(true);
        }
    }
    ShowPage(page_, true);
    modified_ = false;
    Position();
    SetTexts(Texts().GetLanguageIndex());
}

void Tarnix_DlgComposite::EnterMacroOnlyMode() {
    for (const auto& [id, layoutKey] : kMacroOnlyButtons) {
        PlaceSkinButton(*Button(id), Layout(), "BUTTONINFO", layoutKey, Surfaces(kMacro2Set));
        Button(id)->setEnabled(id == kTitle);
    }
}

void Tarnix_DlgComposite::ShowPage(int page, bool initial) {
    CPngButton& picture = *Button(kPagePicture);
    if (page == kMacroPage) {
        picture.SetSurfaces(Surfaces(kMacroSet));
        if (initial) {
            macroPage_->SelectMacroWithId(recordValue_);
        } else if (!macroPageVisited_ && recordValue_ == 0) {
            macroPage_->SelectMacroWithId(0);
        }
        macroPageVisited_ = true;
    } else {
        macroPage_->StopRecording();
        if (page == kMediaPage) {
            picture.SetSurfaces(Surfaces(kMediaSet));
            if (initial) mediaList_->setCurrentIndex(static_cast<int>(recordValue_));
        } else if (page == kFunctionPage) {
            picture.SetSurfaces(Surfaces(kFunctionSet));
            if (initial) functionList_->setCurrentIndex(static_cast<int>(recordValue_));
        } else {
            picture.SetSurfaces(Surfaces(kKeySet));
            if (initial) keyPage_->SetCaptured(static_cast<KeyCode>(recordValue_));
            keyPage_->Show(page == AssignKey);
        }
    }
    ShowControlsOf(page);
    UpdateCapture();
}

void Tarnix_DlgComposite::ShowControlsOf(int page) {
    const bool macroOnly = target_.macroOnly;
    keyPage_->SetVisible(IsKeyPage(page));
    macroPage_->SetVisible(page == kMacroPage);
    playOnKey_->setVisible(page == kMacroPage && macroOnly);
    mediaList_->setVisible(page == kMediaPage);
    mediaLabel_->setVisible(page == kMediaPage && !macroOnly);
    functionList_->setVisible(page == kFunctionPage);
    functionLabel_->setVisible(page == kFunctionPage && !macroOnly);
    Button(kKeyTab)->SetSelected(IsKeyPage(page));
    Button(kMacroTab)->SetSelected(page == kMacroPage);
    Button(kMediaTab)->SetSelected(page == kMediaPage);
    Button(kFunctionTab)->SetSelected(page == kFunctionPage);
    if (QWidget* focus = IsKeyPage(page)         ? static_cast<QWidget*>(&keyPage_->KeyBox())
                         : page == kMediaPage    ? static_cast<QWidget*>(mediaList_)
                         : page == kFunctionPage ? static_cast<QWidget*>(functionList_)
                                                 : nullptr) {
        focus->setFocus();
    }
}

void Tarnix_DlgComposite::UpdateCapture() {
    const bool wanted = isVisible() && (IsKeyPage(page_) || macroPage_->Recording());
    if (wanted) {
        capture_->Start();
    } else {
        capture_->Stop();
    }
}

bool Tarnix_DlgComposite::OnKeystroke(const Keystroke& keystroke) {
    if (macroPage_->Recording()) return macroPage_->Record(keystroke);
    if (!IsKeyPage(page_)) return false;
    const ShiftUndo before{keyPage_->CapturedCode(), page_, modified_};
    if (keyPage_->Capture(keystroke)) {
        // A Shift may begin the Shift+Enter or Shift+Escape chord: what it replaced is kept.
        const bool shift = keystroke.code == kLeftShift || keystroke.code == kRightShift;
        beforeShift_ = shift ? std::optional(before) : std::nullopt;
        page_ = AssignKey;
        modified_ = true;
    }
    return true;  // every other key is kept from the dialog while the key page shows
}

void Tarnix_DlgComposite::HandleCommand(int command) {
    if (macroPage_->HandleCommand(command)) return;
    switch (command) {
        case kKeyTab:
        case kMacroTab:
        case kMediaTab:
        case kFunctionTab:
            PressTab(command);
            break;
        case kClear:
            Clear();
            break;
        case kOnScreenKeyboard:
            OpenOnScreenKeyboard();
            break;
        case kOk:
            if (!ApplyEdits()) {
                done(kCancel);
                prompt_.ShowMessage(Texts().Text("KEY_PROMPT_CONFIG_REPLACED"), PromptButtons::Ok);
                break;
            }
            done(kOk);
            break;
        case kCancel:
            done(kCancel);
            break;
        default:
            break;
    }
}

void Tarnix_DlgComposite::Confirm() {
    // The Shift of the chord was recorded on its way down: it is no step of the macro.
    if (macroPage_->Recording() && !macroPage_->TakeBackLastPressOf(kLeftShift))
        macroPage_->TakeBackLastPressOf(kRightShift);
    // The Shift of the chord was taken as a key on its way down: the key chosen before stays.
    if (beforeShift_) {
        keyPage_->ShowCaptured(beforeShift_->captured);
        page_ = beforeShift_->page;
        modified_ = beforeShift_->modified;
        beforeShift_.reset();
    }
    HandleCommand(kOk);
}

void Tarnix_DlgComposite::PressTab(int tab) {
    const int page = tab == kKeyTab     ? AssignKey
                     : tab == kMacroTab ? kMacroPage
                     : tab == kMediaTab ? kMediaPage
                                        : kFunctionPage;
    // The tab of the page on show does nothing; the key tab neither while the page shows a
    // default or key assignment.
    if (page == page_ || (page == AssignKey && (page_ == AssignDefault || page_ == AssignKey)))
        return;
    page_ = page;
    ShowPage(page_, false);
    modified_ = true;
}

void Tarnix_DlgComposite::Clear() {
    PressTab(kKeyTab);
    if (page_ != AssignKey) return;
    keyPage_->Clear();
    page_ = AssignDefault;
}

bool Tarnix_DlgComposite::ApplyEdits() {
    macroPage_->EndEdit();
    macroPage_->StopRecording();
    ConfigStore& store = session_.Store();
    // Held across the check and the commit, so no load can install its configuration between.
    std::lock_guard lock(store.ConfigLock());
    if (store.Generation() != generation_) return false;
    session_.RecordEdit();
    const int profile = profile_;
    const MacroList macros = macroPage_->WorkingList();
    ReplaceMacroList(store, buttons_, Texts(), profile, macros);
    AssignmentEditState state;
    state.page = static_cast<AssignmentType>(page_);
    state.targetIndex = target_.recordIndex;
    state.mouseMode = keyPage_->MouseMode();
    state.capturedCode = keyPage_->CapturedCode();
    state.mouseRow = keyPage_->MouseRow();
    state.macroListEmpty = macros.empty();
    state.selectedMacroId = macroPage_->SelectedMacroId();
    state.cycleCount = macroPage_->CycleCount();
    state.mediaRow = mediaList_->currentIndex();
    state.functionRow = functionList_->currentIndex();
    if (const std::optional<KeyAssignment> record = RecordToStore(state))
        StoreKeyAssignment(store, Texts(), buttons_, profile, target_.recordIndex, *record);
    modified_ = false;
    return true;
}

std::optional<KeyAssignment> Tarnix_DlgComposite::RecordToStore(AssignmentEditState state) const {
    if (!target_.macroOnly || playOnKey_->isChecked()) return BuildAssignmentRecord(state);
    // Unticked: a key that played a macro goes back to its default; any other keeps its record.
    if (!keyPlayedMacro_) return std::nullopt;
    state.page = AssignDefault;
    return BuildAssignmentRecord(state);
}

void Tarnix_DlgComposite::done(int result) {
    capture_->Stop();
    macroPage_->Close(result == kOk);
    modified_ = false;
    if (openCount_ > 0) --openCount_;
    emit Closed(target_.controlId);
    CSkinnedDialog::done(result);
}

void Tarnix_DlgComposite::Position() {
    // A Wayland client cannot place its windows: the dialog, a transient child of the main
    // window, is placed by the compositor (over the main window or in the screen's middle).
    if (OnWayland()) return;
    QScreen* screen = QGuiApplication::screenAt(target_.keyOnScreen.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    if (target_.macroOnly) {
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    } else {
        move(DialogPlaceNextTo(target_.keyOnScreen, size(), area));
    }
}

void Tarnix_DlgComposite::OpenOnScreenKeyboard() {
    // One on-screen keyboard at a time: the one started before is still running.
    if (keyboardPid_ > 0 && ::kill(static_cast<pid_t>(keyboardPid_), 0) == 0) return;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("onboard"));
    if (program.isEmpty()) {
        // The button is part of the dialog's picture and stays; the user learns why it fails.
        prompt_.ShowMessage(Texts().Text("COMPOSITE_OSK_MISSING"), PromptButtons::Ok);
        return;
    }
    qint64 pid = 0;
    if (QProcess::startDetached(program, {}, QString(), &pid)) keyboardPid_ = pid;
}

void Tarnix_DlgComposite::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape close nothing (Escape is a key the dialog assigns); Shift+Escape cancels
    // and Shift+Enter is OK, here and, through the capture, on the key page and while recording.
    // Enter on a focused button clicks it (the button takes it first).
    if (IsCancelChord(*event)) {
        event->accept();
        HandleCommand(kCancel);
        return;
    }
    if (IsConfirmChord(*event)) {
        event->accept();
        Confirm();
        return;
    }
    switch (event->key()) {
        case Qt::Key_F1:
            if (!macroPage_->Recording()) OpenHelpPage(paths_, Texts(), prompt_);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();  // neither closes the dialog
            return;
        default:
            CSkinnedDialog::keyPressEvent(event);
    }
}

void Tarnix_DlgComposite::SetOwnTexts(int languageIndex) {
    if (mediaList_ == nullptr) return;
    const Language& texts = Texts();
    for (int row = 0; row < kMediaKeyCount; ++row) {
        mediaList_->setItemText(
            row, QString::fromStdString(
                     KeyNameOf(texts, MediaKeyTable()[static_cast<std::size_t>(row)].keyCode)));
    }
    for (int row = 0; row < kKeyboardFunctionCount; ++row) {
        const std::string key = "FUNC_KEY_DESC" + std::to_string(row + 1);
        functionList_->setItemText(row, Text(texts, key.c_str(), languageIndex));
    }
    mediaLabel_->setText(Text(texts, "MEDIA_EDIT_TISHI", languageIndex));
    functionLabel_->setText(Text(texts, "FUNCTION_TISHI", languageIndex));
    // The heading names the key being edited, so that the dialog says what OK changes.
    heading_->setText(QString::fromStdString(FormatWithString(
        texts.GetLangText(target_.macroOnly ? "MACRO_EDIT_TITLE_OF" : "KEY_SETTING_TITLE_OF",
                          languageIndex),
        RecordKeyNameOf(texts, target_.recordIndex))));
    setWindowTitle(heading_->text());  // what the desktop's window lists name it by
    playOnKey_->setText(Text(texts, "MACRO_PLAY_ON_G9", languageIndex));
    keyPage_->SetTexts(languageIndex);
    macroPage_->SetTexts(languageIndex);
    StyleButtonTexts(languageIndex);
}

void Tarnix_DlgComposite::StyleButtonTexts(int languageIndex) {
    const Language& texts = Texts();
    CPngButton::TextStyle style;
    style.drawText = true;
    style.colors = CPngButton::StandardPalette();
    style.face = QStringLiteral("Arial Unicode MS");
    style.pointSize = 7;
    const auto label = [&](int id, const char* key, int points) {
        CPngButton* button = Button(id);
        if (button == nullptr) return;
        style.pointSize = points;
        button->SetTextStyle(style);
        button->setText(key == nullptr ? QString() : Text(texts, key, languageIndex));
    };
    const bool macroOnly = target_.macroOnly;
    label(kKeyTab, macroOnly ? nullptr : "SINGLE_KEY", 8);
    label(kMediaTab, macroOnly ? nullptr : "MULTI_MEDIA", 8);
    label(kFunctionTab, macroOnly ? nullptr : "FUNCTION_KEY", 8);  // as its neighbours
    label(kMacroTab, "MACRO_SETTING", 8);
    label(kOk, "MACRO_OK", 7);
    label(kCancel, "MACRO_CANCLE", 7);
    // The buttons whose pictures carry no words are named for assistive technologies.
    const std::pair<int, const char*> kNames[] = {{kClear, "COMPOSITE_CLEAR_NAME"},
                                                  {kTitle, "COMPOSITE_TITLE_NAME"},
                                                  {kPagePicture, "COMPOSITE_PAGE_NAME"},
                                                  {MacroPage::kAdd, "MACRO_ADD_NAME"},
                                                  {MacroPage::kDelete, "MACRO_DELETE_NAME"}};
    for (const auto& [id, key] : kNames) {
        if (CPngButton* button = Button(id))
            button->setAccessibleName(Text(texts, key, languageIndex));
    }
    // In macro-only mode the other pages' tabs show no words and take no clicks; they keep
    // their names.
    const std::pair<int, const char*> kTabNames[] = {
        {kKeyTab, "SINGLE_KEY"}, {kMediaTab, "MULTI_MEDIA"}, {kFunctionTab, "FUNCTION_KEY"}};
    for (const auto& [id, key] : kTabNames) {
        if (CPngButton* button = Button(id))
            button->setAccessibleName(Text(texts, key, languageIndex));
    }
    // Enter alone is a key here too: the way to OK by keyboard is named on it.
    if (CPngButton* ok = Button(kOk))
        ok->SetToolTipText(Text(texts, "COMPOSITE_OK_TIP", languageIndex), true);
    if (CPngButton* macroTab = Button(kMacroTab))
        macroTab->SetToolTipText(Text(texts, "MACRO_SETTING", languageIndex), true);
    // The key page takes Escape as a key: the way out by keyboard is named where it is looked for.
    if (CPngButton* cancel = Button(kCancel))
        cancel->SetToolTipText(Text(texts, "COMPOSITE_CANCEL_TIP", languageIndex), true);
    if (CPngButton* keyboard = Button(kOnScreenKeyboard))
        keyboard->SetToolTipText(Text(texts, "COMPOSITE_PROMPT_OSK", languageIndex), true);
    macroPage_->StyleButtons(style, languageIndex);
}

}  // namespace tarnix
