#include "app/tarnix_dlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QUrl>

#include "app/about_dialog.h"
#include "app/clock_set_watch.h"
#include "app/help_page.h"
#include "app/main_window_controls.h"
#include "app/profile_dialog.h"
#include "app/update_dialog.h"
#include "editors/composite_dialog.h"
#include "model/archive_file.h"
#include "model/assignment_description.h"
#include "platform/free_memory.h"
#include "platform/lock_holders.h"
#include "platform/set_aside.h"
#include "ui/skin/reading_order.h"
#include "ui/skin/skin_image.h"
#include "ui/skin/skin_keys.h"
#include "ui/skin/skin_placement.h"
#include "ui/text/text_format.h"
#include "widgets/main_button_placement.h"

namespace tarnix {

namespace {

constexpr int kFirmwarePauseMs = 10;
// The program's web address when the skin names none.
// The logo's link; "help" (the skin's default) stands for the program's own help pages.
constexpr const char* kHelpLink = "help";
constexpr const char* kDefaultLink = kHelpLink;

QString Text(const Language& language, std::string_view key) {
    return QString::fromStdString(language.Text(key));
}

}  // namespace

CTarnixDlg::CTarnixDlg(MainWindowServices services)
    : CBaseDialog(102, nullptr, services.paths.mainLayoutFile, services.paths.skinFolder),
      services_(std::move(services)),
      sink_(
          [this](unsigned m, std::uintptr_t w, std::intptr_t l) { return HandleMessage(m, w, l); },
          [this](unsigned id, unsigned period) { StartTimer(id, period); }, [this] { hide(); }),
      tray_(services_.language, services_.paths.skinFolder,
            [this](int command) { HandleCommand(command); }),
      session_({services_.keyboard, services_.dataFolder, services_.paths.defaultColourPrefix,
                services_.language, services_.prompt, sink_, tray_.State(), services_.startQuietly},
               *this,
               {[this](bool pending) {
                    if (CPngButton* apply = Button(control::kApply)) apply->setEnabled(pending);
                    // With nothing pending there is nothing to write over another's change.
                    if (!pending) changedElsewhere_ = false;
                },
                [this](bool read) { Loaded(read); }}) {
    const DialogServices dialogs{this, services_.paths, services_.language, session_};
    profileManager_ = std::make_unique<CTarnix_DlgProfile>(
        dialogs, services_.settings, services_.fileChoice, [this] {
            return !session_.PendingChanges() || session_.Writing() || ApplyOrDiscardChanges();
        });
    updateDialog_ = std::make_unique<CTarnix_DlgUpdate>(
        dialogs, services_.prompt, services_.updaterChoice, services_.fileChoice);
    assignment_ = std::make_unique<Tarnix_DlgComposite>(dialogs, *this, services_.settings,
                                                        services_.prompt, services_.macroChoice);
    lightingPage_ = std::make_unique<LightingPage>(LightingPageServices{
        lighting_, keyboard_, session_, services_.language, services_.paths.skinFolder,
        [this](int profile) { return SwitchProfile(profile); },
        [this] {
            keyboard_.RedrawAssignments(session_.Store(), services_.language,
                                        session_.ShownProfile());
            keyboard_.ApplyTopRowVariant();
        }});
    connect(&keyboard_, &KeyboardPicture::KeyClicked, this, &CTarnixDlg::EditAssignment);
    connect(assignment_.get(), &Tarnix_DlgComposite::Closed, this,
            [this](int controlId) { keyboard_.RestoreLooks(controlId); });
}

CTarnixDlg::~CTarnixDlg() {
    Exit();
}

bool CTarnixDlg::OnInitDialog() {
    if (!InitSkin()) return false;
    session_.Start();
    surfaces_ = MainSurfaces::Load(SkinFolder(), size());
    webLink_ = QString::fromStdString(Layout().ReadString("SCREEN", "Link", kDefaultLink));
    PlaceControls();
    SetPendingChanges(false);  // Apply exists now and follows the flag
    if (CPngButton* link = Button(control::kLink); link != nullptr && webLink_ != kHelpLink)
        link->SetToolTipText(webLink_, true);
    // The lighting view keeps its settings in the data folder, so the folder comes first.
    session_.Files().EnsureDataFolder();
    PlaceLightingControls();
    FreeStateSurfaces();
    lightingPage_->Connect();
    // Once every control is there and knows whether it takes the focus.
    const std::vector<QWidget*> keys = keyboard_.WalkedKeys();
    SetReadingTabOrder(*this, keys);
    setWindowTitle(Text(services_.language, "MAIN_CAPTION"));
    setWindowIcon(QIcon(SkinFile(TrayIconFile(kIconAbsent))));

    tray_.Create();

    sink_.PostMessage(kMsgInit, kTagInit, 0);
    HandleMessage(kMsgLangChange, kTagLang, services_.language.GetLanguageIndex());
    RebuildProfileMenu();
    // A clock that is set runs an Apply, as when the system announces a time change.
    if (services_.applyOnClockSet) clock_ = new ClockSetWatch([this] { Apply(); }, this);
    ReportSetAsideFiles();
    return true;
}

// Every skin button keeps copies of its own rectangles; the four whole state pictures, each the
// size of the window, are freed. The surface objects stay: the looks name them.
void CTarnixDlg::FreeStateSurfaces() {
    const std::array<QPixmap*, 4> whole = {&surfaces_.normal, &surfaces_.over, &surfaces_.down,
                                           &surfaces_.disabled};
    const std::array<const QPixmap*, 4> named = {whole[0], whole[1], whole[2], whole[3]};
    for (CPngButton* button : findChildren<CPngButton*>())
        button->KeepCutOuts(named);
    for (QPixmap* surface : whole)
        *surface = QPixmap();
    ReturnFreedMemory();
}

CPngButton* CTarnixDlg::AddButton(int id) {
    return buttons_.Add(*this, id);
}

void CTarnixDlg::PlaceControls() {
    CPngButton::TextStyle style;
    style.colors = CPngButton::StandardPalette();
    style.face = QStringLiteral("Arial Unicode MS");
    for (const MainControl& control : kMainControls) {
        if (control.kind != ControlKind::PlainControl) {
            PlaceMainButton(*AddButton(control.id), Layout(), control, surfaces_);
        }
    }
    for (int id : {control::kProfile1, control::kProfile2, control::kProfile3, control::kMacro,
                   control::kProfiles}) {
        style.drawText = true;
        style.pointSize = 10;
        Button(id)->SetTextStyle(style);
    }
    for (int id : {control::kDefault, control::kOk, control::kCancel, control::kApply}) {
        style.pointSize = 8;
        Button(id)->SetTextStyle(style);
    }
    busy_ = new BusyPicture(
        [this](int frame) {
            return LoadSkinPixmap(SkinFile("jdt" + std::to_string(frame) + ".bmp"));
        },
        this);
    PlaceControl(*busy_, Layout(), "BUTTONINFO", "CONTROL_JDTStatic");
    languages_ = new QComboBox(this);
    PlaceControl(*languages_, Layout(), "BUTTONINFO", "CONTROL_LangCombo");  // filled by SetTexts
    connect(languages_, &QComboBox::activated, this, [this](int row) {
        const std::uint32_t id = row >= 0 && row < static_cast<int>(kLanguageTable.size())
                                     ? kLanguageTable[static_cast<std::size_t>(row)].id
                                     : 1033;
        services_.language.SetLanguageId(id);
        HandleMessage(kMsgLangChange, kTagLang, row);
    });

    keyboard_.Place(Layout(), surfaces_);
    keyboard_.SetMacroButton(Button(control::kMacro));  // 1007 opens G9's assignment
}

void CTarnixDlg::PlaceLightingControls() {
    lighting_.Place(Layout(), surfaces_);
}

void CTarnixDlg::FillLanguageList() {
    // The display names are looked up in the current language, as everything else.
    languages_->clear();
    for (const LanguageRow& row : kLanguageTable)
        languages_->addItem(Text(services_.language, row.nameKey));
    languages_->setCurrentIndex(services_.language.GetLanguageIndex());
}

void CTarnixDlg::SetTexts(int languageIndex) {
    const Language& language = services_.language;
    auto text = [&](const char* key) {
        return QString::fromStdString(language.GetLangText(key, languageIndex));
    };
    setWindowTitle(text("MAIN_CAPTION"));
    const std::pair<int, const char*> kButtonTexts[] = {
        {control::kProfile1, "PROFILE_1"},       {control::kProfile2, "PROFILE_2"},
        {control::kProfile3, "PROFILE_3"},       {control::kMacro, "PROFILE_MACRO1"},
        {control::kDefault, "PROFILE_DEFAULT1"}, {control::kOk, "PROFILE_OK"},
        {control::kCancel, "PROFILE_CANCLE"},    {control::kApply, "PROFILE_APPLY"}};
    for (const auto& [id, key] : kButtonTexts) {
        if (CPngButton* button = Button(id)) button->setText(text(key));
    }
    const std::pair<int, const char*> kTips[] = {
        {control::kHelp, "MAIN_HELP_PROMPT"},         {control::kClose, "MAIN_CLOSE_PROMPT"},
        {control::kMinimize, "MAIN_MINIMIZE_PROMPT"}, {control::kMenu, "MAIN_MENU_PROMPT"},
        {control::kMacro, "PROFILE_MACRO"},           {control::kDefault, "PROFILE_DEFAULT"}};
    for (const auto& [id, key] : kTips) {
        if (CPngButton* button = Button(id)) button->SetToolTipText(text(key), true);
    }
    if (CPngButton* link = Button(control::kLink); link != nullptr && webLink_ == kHelpLink)
        link->SetToolTipText(text("ABOUT_HELP_LINK"), true);
    // The buttons that show a state and take no clicks have neither words nor tooltips; the
    // icon buttons are named by their tooltips.
    const std::pair<int, const char*> kIndicatorNames[] = {
        {1125, "MAIN_CAPS_LOCK_NAME"},
        {1126, "MAIN_NUM_LOCK_NAME"},
        {1127, "MAIN_SCROLL_LOCK_NAME"},
        {control::kVersion, "MAIN_VERSION_NAME"}};
    for (const auto& [id, key] : kIndicatorNames) {
        if (CPngButton* button = Button(id)) button->setAccessibleName(text(key));
    }
    for (WindowPart* part : parts_)
        part->SetTexts(language, languageIndex);
    // The keys' descriptions, which are their names, in the new language.
    keyboard_.RenameKeys(session_.Store(), language, session_.ShownProfile());
    tray_.SetTexts(languageIndex);
    if (languages_ != nullptr) FillLanguageList();
    if (lightingPage_) lightingPage_->RefreshLightingView();  // the modes' names
    update();
}

std::intptr_t CTarnixDlg::HandleMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    switch (message) {
        case kMsgInit:
            if (wParam != kTagInit) return 0;
            initialised_ = true;
            hide();
            return 1;
        case kMsgOpen:
            if (wParam != kTagOpen) return 0;
            Open();
            CheckFirmwareVersion();
            return 1;
        case kMsgKill:
            if (wParam != kTagKill) return 0;
            Exit();
            return 1;
        case kMsgKeyboardFound:
            if (wParam != kTagProf) return 0;
            Refresh();
            for (WindowPart* part : parts_)
                part->KeyboardFound();
            ReopenAfterReturn();
            return 1;
        case kMsgKeyboardLost:
            KeyboardLost();
            return 1;
        case kMsgGKeyLooks:
            if (wParam != kTagDel) return 0;
            RefreshGKeyLooks();
            return 1;
        case kMsgLangChange:
            if (wParam != kTagLang) return 0;
            qtTexts_.Follow(static_cast<int>(lParam));
            if (auto* about = qobject_cast<CAboutDlg*>(about_.data())) {
                about->SetTexts(static_cast<int>(lParam));
            }
            if (profileManager_->isVisible()) profileManager_->SetTexts(static_cast<int>(lParam));
            if (updateDialog_->isVisible()) updateDialog_->SetTexts(static_cast<int>(lParam));
            if (assignment_->isVisible()) assignment_->SetTexts(static_cast<int>(lParam));
            SetTexts(static_cast<int>(lParam));
            RebuildProfileMenu();  // the profiles' names are texts of the language too
            return 1;
        default:
            return 0;
    }
}

void CTarnixDlg::HandleCommand(int command) {
    for (WindowPart* part : parts_) {
        if (part->OfferCommand(command)) return;
    }
    switch (command) {
        case control::kOk:
            Apply();
            hide();
            break;
        case control::kCancel:
            hide();
            break;
        case control::kApply:
            Apply();
            break;
        case control::kTest:
            session_.SendTestCommand();
            break;
        case control::kProfileMenu:
            ShowProfileMenu();
            break;
        case control::kProfiles:
            profileManager_->Run();
            break;
        case command::kFirmwareUpdate:
            updateDialog_->Run();
            break;
        case control::kHelp:
            OpenHelp();
            break;
        case control::kLink:
            if (webLink_ == kHelpLink) {
                OpenHelp();
            } else {
                QDesktopServices::openUrl(QUrl(webLink_));
            }
            break;
        case command::kAbout:
            ShowAbout();
            break;
        case control::kDefault:
            Default();
            break;
        case control::kMinimize:
            showMinimized();
            break;
        case control::kClose:
        case command::kExit:
            Exit();
            break;
        case command::kOpen:
            Open();
            break;
        case control::kMenu:
            BackupRestoreMenu();
            break;
        case command::kRestore:
            Restore();
            break;
        case command::kBackup:
            Backup();
            break;
        case control::kProfile1:
        case control::kProfile2:
        case control::kProfile3:
            ProfileButton(command - control::kProfile1);
            break;
        default:
            if (command >= command::kFirstProfileItem && command <= 9200) {
                SwitchProfile(command - (command::kFirstProfileItem + 1));
            }
            break;
    }
}

void CTarnixDlg::StartTimer(unsigned timerId, unsigned periodMs) {
    QTimer*& timer = timers_[timerId];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timerId] { OnTimer(timerId); });
    }
    timer->start(static_cast<int>(periodMs));
}

void CTarnixDlg::OnTimer(unsigned timerId) {
    if (timerId == kTimerLightingReload || timerId == kTimerKeyboardReset) {
        timers_[timerId]->stop();  // these run once
    }
    if (timerId == kTimerKeyboardReset) KeyboardReset();
    if (timerId == kTimerLightingReload) KeyboardSwitchedProfile();
}

void CTarnixDlg::Open() {
    const DeviceSnapshot device = session_.Device();
    if (!device.present) {
        // A keyboard this user may not open is there all the same: saying it is missing would
        // send the user to the cable instead of to the permissions.
        const char* text = device.accessDenied ? "MAIN_NO_ACCESS_PROMPT" : "MAIN_NO_DEVICE_PROMPT";
        services_.prompt.ShowMessage(services_.language.Text(text), PromptButtons::Ok);
        return;
    }
    // A configuration that could not be read is read again before the user sees it.
    if (!session_.Store().MatchesKeyboard() && !session_.PendingChanges() &&
        !session_.LoadQueued()) {
        session_.Load();
    }
    showNormal();
    raise();
    activateWindow();
}

void CTarnixDlg::Loaded(bool read) {
    FollowShownProfile();
    ReportSetAsideFiles();
    ReturnFreedMemory();  // what reading and saving the keyboard's configuration took
    // A keyboard that has left again needs no message; one message at a time.
    if (read || tellingReadFailure_ || !session_.Device().present) return;
    tellingReadFailure_ = true;
    services_.prompt.ShowMessage(services_.language.Text("MAIN_PROMPT_READ_FAILED"),
                                 PromptButtons::Ok);
    tellingReadFailure_ = false;
}

// Files of ours that could not be read were renamed rather than written over: the user hears
// where they went, without the program waiting for an answer.
void CTarnixDlg::ReportSetAsideFiles() {
    for (const std::string& kept : TakeSetAsideFiles()) {
        services_.prompt.Notify(FormatWithString(services_.language.Text("FILE_SET_ASIDE"), kept));
    }
}

void CTarnixDlg::Refresh() {
    // Decided once a write has ended: changes made while it ran stay pending, and a load now
    // would throw them away unasked.
    if (session_.Writing()) {
        RetryAfterQueuedJobs([this] { Refresh(); });
        return;
    }
    if (session_.PendingChanges()) {
        // Asked once the monitor's message has returned: the monitor does not wait on a
        // question.
        QTimer::singleShot(0, this, [this] { KeepOrDiscardChangesOnReturn(); });
        return;
    }
    session_.Load([this] { lightingPage_->ReloadLightingAtConnection(); });
}

void CTarnixDlg::KeepOrDiscardChangesOnReturn() {
    if (askingToKeepChanges_ || !session_.Device().present) return;
    askingToKeepChanges_ = true;
    // Escape and closing the box answer Cancel: the edits stay, unwritten, for a later Apply.
    const PromptAnswer answer = services_.prompt.ShowMessage(
        services_.language.Text("MAIN_PROMPT_KEEP_CHANGES"), PromptButtons::YesNoCancel);
    askingToKeepChanges_ = false;
    if (answer != PromptAnswer::Yes && answer != PromptAnswer::Cancel) {
        session_.Load([this] { lightingPage_->ReloadLightingAtConnection(); });
        return;
    }
    session_.Store().fullWriteRequest = true;
    if (answer == PromptAnswer::Cancel) {
        session_.ReadActiveProfile([this](int) {
            FollowShownProfile();
            lightingPage_->ReloadLightingAtConnection();
        });
        return;
    }
    // The edits stay and are written with everything the window shows, which the keyboard may
    // no longer hold (it was elsewhere); the window follows the profile the keyboard runs now.
    session_.ReadActiveProfile([this](int) {
        FollowShownProfile();
        lightingPage_->ReloadLightingAtConnection();
    });
    Apply();
}

void CTarnixDlg::KeyboardLost() {
    // The window hides while the keyboard is away, and its dialogs close: the user hears why,
    // and a window that was open comes back with the keyboard. The update dialog sends the
    // keyboard away on purpose and says so itself.
    if ((isVisible() || assignment_->isVisible() || profileManager_->isVisible()) &&
        !updateDialog_->isVisible()) {
        reopenOnReturn_ = true;
        TellKeyboardLeft();
    }
    // Away, the keyboard may be written elsewhere (on another computer): edits still owed are
    // then written whole, so that the profiles not edited here do not keep the other change
    // while the window shows its own.
    if (session_.PendingChanges()) session_.Store().fullWriteRequest = true;
    // The firmware update dialog stays open: it sends the keyboard into its boot loader on
    // purpose and waits for the updater.
    if (about_) about_->close();
    if (profileManager_->isVisible()) profileManager_->reject();
    if (assignment_->isVisible()) assignment_->reject();
    for (WindowPart* part : parts_)
        part->KeyboardLost();
    if (CPngButton* first = Button(control::kProfile1)) first->setFocus();
}

void CTarnixDlg::TellKeyboardLeft() {
    // Changes being written when the keyboard left stay pending too.
    const bool kept = session_.PendingChanges() || session_.Writing();
    const std::string text = services_.language.Text(kept ? "MAIN_PROMPT_KEYBOARD_LEFT_KEPT"
                                                          : "MAIN_PROMPT_KEYBOARD_LEFT");
    if (tray_.Icon().Notify(QStringLiteral("Tarnix"), QString::fromStdString(text))) return;
    tellOnReturn_ = text;
}

void CTarnixDlg::ReopenAfterReturn() {
    if (!std::exchange(reopenOnReturn_, false)) return;
    Open();
    if (!tellOnReturn_.empty()) services_.prompt.Notify(std::exchange(tellOnReturn_, {}));
}

void CTarnixDlg::SelectProfileButton(int profile) {
    for (int p = 0; p <= 2; ++p)
        Button(control::kProfile1 + p)->SetSelected(p == profile);
}

void CTarnixDlg::FollowShownProfile() {
    const int profile = session_.ShownProfile();
    SelectProfileButton(profile);
    lightingPage_->SetPageProfile(profile);
    keyboard_.RedrawAssignments(session_.Store(), services_.language, profile);
    RebuildProfileMenu();
}

void CTarnixDlg::KeyboardSwitchedProfile() {
    session_.ReadActiveProfile([this](int profile) {
        if (profile >= 0) FollowShownProfile();
        lightingPage_->ReloadLighting();
    });
}

void CTarnixDlg::KeyboardChangedElsewhere() {
    if (!session_.Device().present) return;  // it is read anew when it comes back
    // Decided once a write, load or restore has ended: each may leave changes pending or not.
    if (session_.Writing() || session_.Replacing()) {
        RetryAfterQueuedJobs([this] { KeyboardChangedElsewhere(); });
        return;
    }
    if (!session_.PendingChanges()) {
        session_.Load([this] { lightingPage_->ReloadLighting(); });
        return;
    }
    // The lighting and the active profile are written at once, never pending: they follow. The
    // next Apply reads the keyboard first and asks before writing.
    changedElsewhere_ = true;
    session_.NoteChangedElsewhere();
    KeyboardSwitchedProfile();
}

void CTarnixDlg::RetryAfterQueuedJobs(std::function<void()> retry) {
    session_.AfterQueuedJobs([this, retry = std::move(retry)] {
        if (session_.Device().present) retry();
    });
}

void CTarnixDlg::Apply() {
    busy_->Begin();
    // The write runs on the device thread: the window keeps painting and answering while the
    // busy picture turns (also while another program holds the keyboard and the write waits),
    // and the keyboard's questions reach it like any other.
    const auto done = [this] { busy_->EndSoon([this] { return session_.Writing(); }); };
    if (!session_.Apply([this, done](const ApplyResult& result) {
            done();
            Applied(result);
        })) {
        done();
    }
}

void CTarnixDlg::Applied(const ApplyResult& result) {
    if (result.outcome == ApplyResult::Outcome::Busy) {
        services_.prompt.ShowMessage(
            FormatWithString(services_.language.Text("MAIN_PROMPT_KEYBOARD_BUSY"),
                             DescribeProcesses(result.holders)),
            PromptButtons::Ok);
        return;
    }
    if (result.outcome != ApplyResult::Outcome::ChangedElsewhere || !result.current) return;
    // A load or restore asked for after the Apply replaces the edits with what the user chose
    // then: what the keyboard held before it is no longer the question.
    if (session_.Replacing() || session_.Store().Generation() != result.generation) return;
    const PromptAnswer answer =
        services_.prompt.ShowMessage(services_.language.Text("MAIN_PROMPT_CHANGED_ELSEWHERE"),
                                     PromptButtons::YesNoCancel, {.defaultNo = true});
    // Cancel (Escape, or the box closed): nothing is written and nothing discarded; the next
    // Apply asks again.
    if (answer == PromptAnswer::Cancel || !session_.PendingChanges()) return;
    changedElsewhere_ = false;
    if (answer != PromptAnswer::Yes) {
        // No: the other change stays, and the window shows it.
        session_.Load([this] { lightingPage_->ReloadLighting(); });
        return;
    }
    // Yes: the edits now stand on the other change; the keys show both, and the write goes on.
    // Without a record of what the edits were made on (a write of them failed before) they
    // cannot be told from the rest: what the window shows is written whole.
    if (!session_.KeepBoth(*result.current)) session_.WriteOver();
    keyboard_.RedrawAssignments(session_.Store(), services_.language, session_.ShownProfile());
    Apply();
}

void CTarnixDlg::Exit() {
    if (exited_) return;
    exited_ = true;
    hide();
    for (QDialog* child : findChildren<QDialog*>())
        child->reject();
    sink_.Close();
    // A question from the device thread answers Cancel now, so the device thread can end.
    services_.prompt.Close();
    session_.Stop();
    tray_.Delete();
    if (clock_ != nullptr) clock_->Stop();
    emit Exited();
}

void CTarnixDlg::BackupRestoreMenu() {
    QMenu menu(this);
    menu.addAction(Text(services_.language, "MENU_1"), this,
                   [this] { HandleCommand(command::kRestore); });
    menu.addAction(Text(services_.language, "MENU_2"), this,
                   [this] { HandleCommand(command::kBackup); });
    menu.addSeparator();
    AddHelpAndAbout(menu);
    menu.exec(QCursor::pos());
}

// The About box has no other way in from the window than these menus: the desktop's own window
// menu cannot be given items.
void CTarnixDlg::AddHelpAndAbout(QMenu& menu) {
    QAction* help =
        menu.addAction(Text(services_.language, "MENU_4"), this, [this] { OpenHelp(); });
    help->setShortcut(QKeySequence(Qt::Key_F1));  // shown beside it; the window handles F1
    menu.addAction(Text(services_.language, "MENU_3"), this,
                   [this] { HandleCommand(command::kAbout); });
}

void CTarnixDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    AddHelpAndAbout(menu);
    menu.exec(event->globalPos());
}

void CTarnixDlg::Backup() {
    const QString path = services_.fileChoice.save(this, QStringLiteral("Profile.fwc"));
    if (path.isEmpty()) return;
    if (!session_.Backup(path.toStdString())) {
        services_.prompt.ShowMessage(services_.language.Text("MAIN_PROMPT_BACKUP_FAILED"),
                                     PromptButtons::Ok);
        return;
    }
    services_.prompt.Notify(FormatWithString(services_.language.Text("MAIN_PROMPT_BACKUP_DONE"),
                                             QDir::toNativeSeparators(path).toStdString()));
}

void CTarnixDlg::Restore() {
    const QString path = services_.fileChoice.open(this, QString());
    if (path.isEmpty()) return;
    // A restore that failed has said why (the file, or the write); one that reached the
    // keyboard says so too.
    session_.Restore(path.toStdString(), [this, path](bool written) {
        if (!written) return;
        services_.prompt.Notify(
            FormatWithString(services_.language.Text("MAIN_PROMPT_RESTORE_DONE"),
                             QDir::toNativeSeparators(path).toStdString()));
    });
}

void CTarnixDlg::ProfileButton(int profile) {
    // Settled first: a cancelled switch leaves the lighting page on the profile it shows.
    if (session_.Device().activeProfile != profile && !assignment_->IsOpen() &&
        !SettleChangesBeforeSwitching())
        return;
    lightingPage_->SetPageProfile(profile);
    lightingPage_->ReloadLighting([this, profile] {
        if (lightingPage_->OffersPerKeyColours()) {
            lightingPage_->FillLayoutList(profile, 3);
            lightingPage_->LoadAndSendKeyColors(profile);
        }
        lightingPage_->TurnLightingViewOff();
    });
    if (session_.Device().activeProfile == profile) return;
    static_cast<void>(SwitchProfile(profile));  // the buttons follow once the keyboard took it
}

bool CTarnixDlg::SwitchProfile(int profile) {
    if (profile >= 3) profile = 0;
    // The assignment being edited belongs to the active profile.
    if (assignment_->IsOpen()) {
        services_.prompt.ShowMessage(services_.language.Text("PROFILE_SEELCT_PROMPT2"),
                                     PromptButtons::Ok);
        return false;
    }
    const bool waiting = ChangesWaiting();
    if (!SettleChangesBeforeSwitching()) return false;
    // After any write that Apply queued: the device thread runs its jobs in order. The buttons
    // and keys show the new profile only when the keyboard took the switch.
    session_.ActivateProfile(profile, [this, waiting, profile](bool switched) {
        if (switched && !waiting && profileManager_->IsOpen())
            profileManager_->ShowActiveProfile(profile);
        FollowShownProfile();
    });
    return true;
}

bool CTarnixDlg::ChangesWaiting() const {
    // Changes that Apply is already writing need no question.
    return (session_.PendingChanges() && !session_.Writing()) || profileManager_->ApplyEnabled();
}

bool CTarnixDlg::SettleChangesBeforeSwitching() {
    return !ChangesWaiting() || ApplyOrDiscardChanges();
}

bool CTarnixDlg::ApplyOrDiscardChanges() {
    // The question is already on screen: a switch asked for meanwhile goes on, as it always has.
    if (askingToSwitch_) return true;
    askingToSwitch_ = true;
    const PromptAnswer answer =
        services_.prompt.ShowMessage(services_.language.Text("PROFILE_SELECT_PROMPT"),
                                     PromptButtons::YesNoCancel, {.defaultNo = true});
    if (answer == PromptAnswer::Cancel) {
        askingToSwitch_ = false;
        return false;
    }
    if (answer == PromptAnswer::Yes) {
        HandleCommand(control::kApply);
    } else if (changedElsewhere_) {
        // The working archive is older than what another program wrote: read the keyboard.
        session_.Load();
    } else {
        // A working archive that does not load leaves the configuration and its pending
        // changes as they were.
        static_cast<void>(session_.DiscardChanges());
    }
    askingToSwitch_ = false;
    return true;
}

void CTarnixDlg::RebuildProfileMenu() {
    profileMenu_.clear();
    QAction* none = profileMenu_.addAction(Text(services_.language, "DEFAULT_PROFILE_NAME"));
    connect(none, &QAction::triggered, this, [this] { HandleCommand(command::kFirstProfileItem); });
    profileMenu_.addSeparator();
    const std::string& dataFolder = session_.Files().DataFolder();
    std::vector<QAction*> items = {none};
    for (int p = 0; p <= 2; ++p) {
        QAction* item = profileMenu_.addAction(QString::fromStdString(
            ArchiveDisplayName(services_.language, WorkingArchivePath(dataFolder), dataFolder, p)));
        connect(item, &QAction::triggered, this,
                [this, p] { HandleCommand(command::kFirstProfileItem + 1 + p); });
        items.push_back(item);
    }
    const int active = session_.Device().activeProfile;
    QAction* checked =
        active >= 0 && active <= 2 ? items[static_cast<std::size_t>(active) + 1] : none;
    checked->setCheckable(true);
    checked->setChecked(true);
    if (CPngButton* button = Button(control::kProfiles)) {
        button->setText(checked->text());
        button->SetToolTipText(Text(services_.language, "PROFILE_TIP") + checked->text(), true);
    }
}

void CTarnixDlg::ShowProfileMenu() {
    activateWindow();
    profileMenu_.exec(QCursor::pos());
}

void CTarnixDlg::CheckFirmwareVersion() {
    session_.CheckFirmware([this](bool needed) {
        if (!needed) return;
        // The short pauses let the window settle; they are timers, not sleeps.
        QTimer::singleShot(kFirmwarePauseMs, this, [this] { OfferFirmwareUpdate(); });
    });
}

void CTarnixDlg::OfferFirmwareUpdate() {
    if (services_.prompt.ShowMessage("The current version is too low!", PromptButtons::OkCancel,
                                     {.topmost = true}) != PromptAnswer::Ok) {
        services_.endProgram();
        return;
    }
    QTimer::singleShot(kFirmwarePauseMs, this, [this] {
        const QString help = QString::fromStdString(services_.paths.helpFolder);
        QProcess::startDetached(help + QStringLiteral("tarnix-update"),
                                {QStringLiteral("In the upgrade")}, help);
    });
}

void CTarnixDlg::RefreshGKeyLooks() {
    ConfigStore& store = session_.Store();
    std::lock_guard lock(store.ConfigLock());
    const AssignmentLayer layer = LayerOf(store.Config().Table(), session_.ShownProfile());
    keyboard_.RefreshGKeyLooks(layer);
    lightingPage_->KeyLooksChanged();
}

void CTarnixDlg::ShowAbout() {
    if (about_) return;
    const QIcon icon(SkinFile(TrayIconFile(kIconPresent)));
    about_ = new CAboutDlg(
        services_.language, services_.paths.helpFolder, icon, [this] { OpenHelp(); }, this);
    about_->show();
}

void CTarnixDlg::Default() {
    // Default edits the configuration: while a load or restore is on its way the edit would be
    // made to the configuration about to be replaced, so it is offered once that has arrived.
    if (session_.Replacing()) {
        RetryAfterQueuedJobs([this] { Default(); });
        return;
    }
    if (services_.prompt.ShowMessage(services_.language.Text("MAIN_PROMPT_DEFAULT"),
                                     PromptButtons::YesNo,
                                     {.defaultNo = true}) == PromptAnswer::Yes) {
        ConfigStore& store = session_.Store();
        session_.RecordEdit();
        {
            std::lock_guard lock(store.ConfigLock());
            ResetProfileKeys(store, services_.language, *this, session_.ShownProfile());
        }
        if (lightingPage_->ViewOn()) lightingPage_->ResetLightingDefaults();
        Apply();
    }
    ProfileButton(0);
}

void CTarnixDlg::KeyboardReset() {
    // The keyboard went back to its factory configuration. The window shows what it now holds,
    // read from it: neither the old working archive (which a discard would bring back) nor a
    // write of one profile over the reset keyboard. The load follows the keyboard's profile.
    session_.Load();
    session_.ReadLighting([this](const LightingRead& read) {
        const int active = read.status ? (*read.status)[StatusFields::kActiveProfile] : -1;
        if (active >= 0 && active <= 2) {
            lightingPage_->SetPageProfile(active);
            lightingPage_->TurnLightingViewOff();
            LightingState offered;
            if (offered.TakeRead(read) && offered.OffersMode(kPerKeyColourMode))
                lightingPage_->ResetAllColourLayouts();
        }
        lightingPage_->ReloadLighting();
    });
}

void CTarnixDlg::OpenHelp() {
    OpenHelpPage(services_.paths, services_.language, services_.prompt);
}

void CTarnixDlg::EditAssignment(int controlId, int recordIndex, bool macroOnly) {
    // An editor copies the configuration: while a load or restore is on its way the copy would
    // be of the one about to be replaced, so the editor opens once it has arrived.
    if (session_.Replacing()) {
        if (editWaiting_) return;
        editWaiting_ = true;
        RetryAfterQueuedJobs([this, controlId, recordIndex, macroOnly] {
            editWaiting_ = false;
            EditAssignment(controlId, recordIndex, macroOnly);
        });
        return;
    }
    const CPngButton* button =
        controlId == control::kMacro ? Button(control::kMacro) : keyboard_.Button(controlId);
    CompositeTarget target{recordIndex, controlId, macroOnly, {}};
    if (button != nullptr) target.keyOnScreen = {button->mapToGlobal(QPoint(0, 0)), button->size()};
    assignment_->Open(target);
}

void CTarnixDlg::TakeBackEdit(bool redo) {
    if (assignment_->IsOpen()) return;
    if (!(redo ? session_.RedoEdit() : session_.UndoEdit())) return;
    keyboard_.RedrawAssignments(session_.Store(), services_.language, session_.ShownProfile());
    SetPendingChanges(true);
}

void CTarnixDlg::ShowAssignment(int controlId, const ButtonDescription& description) {
    keyboard_.ShowAssignment(controlId, description);
    lightingPage_->KeyLooksChanged();
}

void CTarnixDlg::SetPendingChanges(bool pending) {
    session_.SetPendingChanges(pending);
}

void CTarnixDlg::keyPressEvent(QKeyEvent* event) {
    // Undo and redo of the key assignments and macros edited since the last Apply.
    const QKeyCombination pressed = event->keyCombination();
    if (event->matches(QKeySequence::Undo)) {
        TakeBackEdit(false);
        return;
    }
    if (event->matches(QKeySequence::Redo) ||
        pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) {
        TakeBackEdit(true);
        return;
    }
    // Neither Enter nor Escape closes or hides the window.
    switch (event->key()) {
        case Qt::Key_F1:
            OpenHelp();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            CBaseDialog::keyPressEvent(event);
    }
}

void CTarnixDlg::showEvent(QShowEvent* event) {
    CBaseDialog::showEvent(event);
    lightingPage_->SetKeysOnScreen(!isMinimized());
}

void CTarnixDlg::hideEvent(QHideEvent* event) {
    CBaseDialog::hideEvent(event);
    lightingPage_->SetKeysOnScreen(false);  // closed into the tray, or minimised
}

void CTarnixDlg::changeEvent(QEvent* event) {
    CBaseDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        lightingPage_->SetKeysOnScreen(isVisible() && !isMinimized());
}

void CTarnixDlg::reject() {
    // Escape arrives here too; the window only hides through Cancel.
}

void CTarnixDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

}  // namespace tarnix
