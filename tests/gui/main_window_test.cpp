// The main window against the simulator's keyboard in the same process, on a small skin made for
// the test, with scripted message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/main_window_controls.h"
#include "app/profile_dialog.h"
#include "app/qt_prompt.h"
#include "app/tarnix_dlg.h"
#include "app/update_dialog.h"
#include "editors/composite_dialog.h"
#include "model/archive_file.h"
#include "model/key_button_table.h"
#include "recording_prompt.h"
#include "support/in_process_simulator.h"
#include "ui/skin/skin_keys.h"
#include "ui/text/text_format.h"
#include "window_fixture.h"

namespace tarnix {

using testing::ColourOf;
using testing::kTrayColours;

// Records the children a window gains while a folder does not exist yet.
class ChildrenBeforeFolder : public QObject {
  public:
    // The path is kept rather than a yes or no answer, because the folder is looked up afresh at
    // each added child. The cut-off is therefore the moment the folder appears on disk.
    explicit ChildrenBeforeFolder(std::string folder) : folder_(std::move(folder)) {}
    // The pointers serve as identities for a later contains() check. They are neither owned nor
    // dereferenced here.
    QSet<QObject*> added;

  protected:
    // Qt sends ChildAdded while the child's base constructor is still running, so the child can be
    // taken here as a plain QObject address but not yet cast to its real widget type. The disk is
    // asked only after the event type has matched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && !std::filesystem::exists(folder_)) {
            added.insert(static_cast<QChildEvent*>(event)->child());
        }
        // The base class answers false, so the event goes on to the window. The filter watches and
        // does not swallow anything.
        return QObject::eventFilter(watched, event);
    }

  private:
    std::string folder_;
};

// The lighting labels and the key of their text in the "LIGHT" section.
constexpr std::pair<int, const char*> kLightingLabels[] = {
    {1204, "Usb"},    {1171, "Deng"},  {1172, "Light"}, {1148, "FX"},
    {1166, "Speed"},  {1151, "Color"}, {1154, "Color"}, {1159, "Color"},
    {1161, "JColor"}, {1173, "DC"},    {1176, "DC"},    {1163, "Tool"}};

// Qt Test runs the private slots in the order they are declared. Each test makes its simulator
// before the program, so the program, destroyed first, never outlives the keyboard it talks to.
// Start's second argument asks for a quiet start, in which the window stays hidden. A failed
// QVERIFY or QCOMPARE returns from the test at once, which is why QVERIFY(program) comes before
// the pointer is used and why clean-up has to stand before the checks that may fail.
class MainWindowTest : public QObject, protected testing::WindowFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { PrepareTestCase(); }

    // Qt Test calls init() before each test function, while initTestCase() runs once before the
    // first, so no test has to rely on the language an earlier one ended with.
    void init() { StartInEnglish(); }

    void withoutTheKeyboardOpenAnswersThatNoneIsConnected() {
        testing::InProcessSimulator sim({"--unplugged"});
        QVERIFY(sim.Ready());
        auto program = Start(sim, false);
        QVERIFY(program);
        // Initialisation goes on after Start has returned, so it is polled with the event loop
        // running, for up to five seconds, QTRY_VERIFY's default.
        QTRY_VERIFY(program->window->Initialised());
        program->window->HandleCommand(command::kOpen);
        // The whole list is compared, so a second message box would fail the test just as a wrong
        // text would.
        QCOMPARE(program->prompt.Shown(),
                 std::vector<std::string>{program->language.Text("MAIN_NO_DEVICE_PROMPT")});
        QVERIFY(!program->window->isVisible());
    }

    // A keyboard this user may not open is not called missing: the message names the doctor.
    void aKeyboardThatMayNotBeOpenedIsToldFromAMissingOne() {
        testing::InProcessSimulator sim;
        QVERIFY(sim.Ready());
        // Access is denied before the program starts, so that its first search for a keyboard
        // already meets the refusal.
        sim.Finder().DenyAccess(true);
        auto program = Start(sim, false);
        QVERIFY(program);
        QTRY_VERIFY(program->window->Initialised());
        // The refusal becomes known some time after the start. A command sent before the flag is
        // set could still answer that no keyboard is connected.
        QTRY_VERIFY(program->window->Session().Device().accessDenied);
        program->window->HandleCommand(command::kOpen);
        QCOMPARE(program->prompt.Shown(),
                 std::vector<std::string>{program->language.Text("MAIN_NO_ACCESS_PROMPT")});
        // The comparison above takes both sides from the same language entry and would pass with
        // any wording, so the entry itself is searched for the command the user is to run.
        QVERIFY(program->language.Text("MAIN_NO_ACCESS_PROMPT").find("tarnixctl doctor") !=
                std::string::npos);
        QVERIFY(!program->window->isVisible());
    }

    void theFirstConnectionShowsTheWindowAndLoadsTheKeyboard() {
        testing::InProcessSimulator sim;
        QVERIFY(sim.Ready());
        auto program = Start(sim, false);
        QVERIFY(program);
        // No command is sent here: the connection alone has to bring up the window. Finding and
        // opening the keyboard gets ten seconds instead of the default five.
        QTRY_VERIFY_WITH_TIMEOUT(program->window->isVisible(), 10000);
        QTRY_VERIFY(program->window->Button(control::kProfile1)->Selected());
        // Filling the window from the keyboard must not count as an edit, so nothing is pending
        // and Apply stays disabled after the load.
        QVERIFY(!program->window->Session().PendingChanges());
        QVERIFY(!program->window->Button(control::kApply)->isEnabled());
    }

    // A working archive that does not parse is renamed, not written over by the keyboard's copy,
    // and the user is told where it went.
    void aDamagedWorkingArchiveIsKeptAsideAndTold() {
        testing::InProcessSimulator sim;
        QVERIFY(sim.Ready());
        const std::string data = Folder() + "damaged/";
        std::filesystem::create_directories(data);
        const std::string junk(3000, '\x7f');
        // The stream is a temporary, destroyed at the end of the statement, so the junk is flushed
        // and the file closed before the program starts and reads it.
        std::ofstream(data + "$Profile0", std::ios::binary) << junk;
        auto program = Start(sim, false, "damaged");
        QVERIFY(program);
        QVERIFY(Loaded(*program));
        // The working name must hold a readable archive again after the load, so the junk was
        // moved away and a good copy put in its place.
        QVERIFY(LoadArchive(data + "$Profile0") != nullptr);
        std::vector<std::string> kept;
        // The ending after "corrupt-" is not known to the test, so the kept file is found by its
        // prefix. Exactly one is expected, and its bytes must equal the 3000 that were written.
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            if (entry.path().filename().string().starts_with("$Profile0.corrupt-"))
                kept.push_back(entry.path().string());
        }
        QCOMPARE(kept.size(), std::size_t{1});
        std::ifstream file(kept[0], std::ios::binary);
        QCOMPARE(std::string(std::istreambuf_iterator<char>(file), {}), junk);
        const std::vector<std::string> told = program->prompt.Notified();
        // Two fragments are looked for in the same message, since the full file name has an ending
        // the test cannot predict.
        QVERIFY(std::any_of(told.begin(), told.end(), [&](const std::string& text) {
            return text.find("was kept as") != std::string::npos &&
                   text.find("$Profile0.corrupt-") != std::string::npos;
        }));
    }

    void aQuietStartStaysHidden() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        // The first connection's 'OPEN' is posted before this flag is set, so it is handled
        // before anything posted afterwards.
        QTRY_VERIFY(program->window->Session().Device().firstConnectionHandled);
        // A call queued now is delivered after the posted 'OPEN', so when it has run, an 'OPEN'
        // that wrongly showed the window would already have done so.
        QVERIFY(HandledPostedMessages(*program->window));
        QVERIFY(!program->window->isVisible());
    }

    void atStartNothingIsPendingAndApplyIsDisabled() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        QVERIFY(!program->window->Session().PendingChanges());
        QVERIFY(!program->window->Button(control::kApply)->isEnabled());
    }

    void theDataFolderExistsBeforeTheLightingControlsAreMade() {
        testing::InProcessSimulator sim({"--unplugged"});
        // No other test uses this folder name, so the folder does not exist until this program
        // makes it.
        ChildrenBeforeFolder watcher(Folder() + "fresh-data/");
        // The filter has to be on the window before the window makes its children, as ChildAdded
        // is not sent again for children that are already there. It is sent to the direct parent,
        // so only the window's own children are recorded, not those nested deeper.
        auto program = Start(sim, true, "fresh-data",
                             [&](CTarnixDlg& window) { window.installEventFilter(&watcher); });
        QVERIFY(program);
        // This guards the loop below. If the folder had existed from the beginning, the set would
        // be empty and the loop would pass without having shown anything.
        QVERIFY2(!watcher.added.isEmpty(), "the folder was missing when the window started");
        for (const LightingControl& control : kLightingControls) {
            QWidget* widget = program->window->Lighting().Control(control.id);
            QVERIFY(widget != nullptr);
            QVERIFY2(!watcher.added.contains(widget), control.layoutKey);
        }
    }

    void messagesWithAWrongTagAreIgnored() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        // HandleMessage answers 1 for a message it acted on and 0 for one it ignored. A message
        // counts only with the tag that belongs to it, so here one comes without a tag and two
        // come with the tag of something else.
        QCOMPARE(window.HandleMessage(kMsgKeyboardFound, 0, 0), std::intptr_t{0});
        QCOMPARE(window.HandleMessage(kMsgOpen, kTagProf, 0), std::intptr_t{0});
        QCOMPARE(window.HandleMessage(kMsgKill, kTagOpen, 0), std::intptr_t{0});
        // With no keyboard plugged in, an accepted 'OPEN' would have left a message here.
        QVERIFY(program->prompt.Shown().empty());
    }

    void theGKeyLooksFollowTheirRecordsOnRequest() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        // The record is changed directly in the table, without telling the window, so the picture
        // is out of date until it is asked to catch up.
        LayerOf(window.Session().Store().Config().Table(), 0)[256].type =
            AssignMacro;  // G1 plays a macro
        // Without its tag the request is ignored, and G1 must still look unassigned. The same
        // message with kTagDel is acted on.
        QCOMPARE(window.HandleMessage(kMsgGKeyLooks, 0, 0), std::intptr_t{0});
        QVERIFY(!window.Keyboard().Button(GKeyControlId(1))->Selected());
        QCOMPARE(window.HandleMessage(kMsgGKeyLooks, kTagDel, 0), std::intptr_t{1});
        QVERIFY(window.Keyboard().Button(GKeyControlId(1))->Selected());
        // G2's record was not touched, so its look shows that each key follows its own record.
        QVERIFY(!window.Keyboard().Button(GKeyControlId(2))->Selected());
    }

    void keyCommandsAndClicksReachTheKeyboardPicture() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        constexpr int kKeyA = 1058;
        QSignalSpy clicked(&window.Keyboard(), &KeyboardPicture::KeyClicked);
        // Each click opens the key assignment dialog, which the test then cancels.
        Tarnix_DlgComposite& dialog = window.AssignmentDialog();
        QSignalSpy closed(&dialog, &Tarnix_DlgComposite::Closed);
        QTimer cancel;
        // The timer has to be running before the first command: the command comes back only after
        // the dialog has closed, so the cancelling happens from inside the dialog's own event
        // loop.
        connect(&cancel, &QTimer::timeout, &dialog, [&dialog] {
            if (dialog.isVisible()) dialog.HandleCommand(Tarnix_DlgComposite::kCancel);
        });
        cancel.start(20);
        window.HandleCommand(kKeyA);
        window.HandleCommand(GKeyControlId(6));  // never takes clicks
        window.HandleCommand(GKeyControlId(1));  // the test skin hides it, which disables it
        window.Keyboard().Button(kKeyA)->click();
        // Of the four actions two count: the command for A gives one click, G6 and the disabled G1
        // give none, and pressing the button for A gives the second.
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.at(0).front().toInt(), kKeyA);
        QCOMPARE(clicked.at(1).front().toInt(), kKeyA);
        // Counted without waiting, so both dialogs were already closed when the calls that opened
        // them returned.
        QCOMPARE(closed.count(), 2);
        QCOMPARE(closed.at(0).front().toInt(), kKeyA);
    }

    void enterAndEscapeDoNotCloseTheWindow() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, false);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 10000);
        // The keys reach the focused child first, which passes them on to the window.
        QComboBox& list = window.LanguageList();
        list.setFocus();
        // Focus is given only once the window system has made the window active, so it is waited
        // for; until then focusWidget() may be null or another widget.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&list));
        // Key_Return is the main key and Key_Enter the one on the number pad. Qt reports them as
        // different keys, so both are tried.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY(window.isVisible());
            // The keys must not act on the list either, since another entry would mean another
            // language.
            QCOMPARE(list.currentIndex(), 0);
        }
    }

    void applyWithoutChangesWritesNothing() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        // Loading has already filled the simulator's list of requests. Emptying it here makes
        // everything found later the work of Apply.
        ClearRequests(sim);
        program->window->HandleCommand(control::kApply);
        QVERIFY2(!program->window->Session().Writing(), "no write was started");
        QVERIFY(sim.Requests().empty());
    }

    void theTestCommandSendsCommand13() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        ClearRequests(sim);
        program->window->HandleCommand(control::kTest);
        // The list has to become exactly {13}, so a different command sent ahead of it would fail
        // the test as well.
        QTRY_COMPARE(Commands(sim), std::vector<int>{13});
    }

    void killEndsTheProgram() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        // The first and the last event are checked as held beforehand, otherwise the loop after
        // the exit could pass without anything having been released. The numbers run from 1 to
        // kCount inclusive.
        QVERIFY(window.Session().Events().Holds(1) &&
                window.Session().Events().Holds(NamedEvents::kCount));
        bool exited = false;
        connect(&window, &CTarnixDlg::Exited, this, [&] { exited = true; });
        // The signal comes from the same thread and is therefore delivered directly, so the flag
        // can be checked as soon as the call returns.
        QCOMPARE(window.HandleMessage(kMsgKill, kTagKill, 0), std::intptr_t{1});
        QVERIFY(exited);
        for (int number = 1; number <= NamedEvents::kCount; ++number)
            QVERIFY2(!window.Session().Events().Holds(number), qPrintable(QString::number(number)));
        // The device threads and other instances no longer reach the window: an 'OPEN' would
        // otherwise answer that no keyboard is connected.
        QCOMPARE(window.Sink().SendMessage(kMsgOpen, kTagOpen, 0), std::intptr_t{0});
        QVERIFY(program->prompt.Shown().empty());
        QVERIFY(!window.isVisible());
    }

    // Waits until everything posted to the window so far has been handled.
    static bool HandledPostedMessages(QObject& window) {
        // The flag is shared rather than a plain local because the wait can time out with the call
        // still in the queue. Were it to run later, it would otherwise write to a variable that no
        // longer exists.
        auto handled = std::make_shared<bool>(false);
        // The window is the receiver, so the call joins the events already posted to it and comes
        // after them; Qt delivers events of equal priority to one receiver in the order they were
        // posted.
        QMetaObject::invokeMethod(
            &window, [handled] { *handled = true; }, Qt::QueuedConnection);
        // The event loop runs until the flag is set. After five seconds, qWaitFor's default, the
        // answer is false.
        return QTest::qWaitFor([&] { return *handled; });
    }

  private slots:
    void backupThenRestoreThroughTheMenu() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        // The program's file choices are answered with chosen_, so it has to be set before the
        // command that asks for a file.
        chosen_ = folder_.filePath("backup.fwc");
        program->window->HandleCommand(command::kBackup);
        QVERIFY(QFileInfo::exists(chosen_));
        // The path is read when the lambda is called, not when it is made, so it must be used
        // while chosen_ still names the backup.
        const auto said = [&](const char* key) {
            return FormatWithString(program->language.Text(key), chosen_.toStdString());
        };
        QCOMPARE(program->prompt.Notified(), std::vector{said("MAIN_PROMPT_BACKUP_DONE")});
        ClearRequests(sim);
        program->window->HandleCommand(command::kRestore);
        // Command 2 closes the batch, so once it has been seen, the key blocks must already be in
        // the list and can be checked without another wait.
        QTRY_VERIFY2(Has(Commands(sim), 2), "the write's batch ended");
        QVERIFY2(Has(Commands(sim), 8), "the key blocks were written");
        QVERIFY(program->prompt.Shown().empty());
        // The notice of the restore may come a little after the last request. The list then holds
        // two entries, the backup's and the restore's.
        QTRY_COMPARE(program->prompt.Notified().size(), std::size_t{2});
        QCOMPARE(program->prompt.Notified().back(), said("MAIN_PROMPT_RESTORE_DONE"));

        std::ofstream(folder_.filePath("broken.fwc").toStdString()) << "not an archive";
        chosen_ = folder_.filePath("broken.fwc");
        ClearRequests(sim);
        program->window->HandleCommand(command::kRestore);
        QTRY_VERIFY(!program->prompt.Shown().empty());
        // A file that cannot be parsed is turned down before anything is sent, so the keyboard
        // keeps what it holds.
        QVERIFY(sim.Requests().empty());
        QCOMPARE(program->prompt.Shown().back(), program->language.Text("MAIN_PROMPT_INPORT"));
    }

    void switchingProfilesWithChangesAsksFirst() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;

        // The flag alone is set, without an edit: it is enough to make the program ask before
        // switching.
        window.SetPendingChanges(true);
        program->prompt.SetAnswer(PromptAnswer::No);
        ClearRequests(sim);
        window.HandleCommand(control::kProfile2);
        // The buttons are numbered from 1 and activeProfile from 0, so the button for profile 2
        // leads to 1 and the one for profile 3 to 2.
        QTRY_COMPARE(window.Session().Device().activeProfile, 1);
        QVERIFY(!window.Session().PendingChanges());
        QVERIFY2(!Has(Commands(sim), 8), "No discards the changes");

        window.SetPendingChanges(true);
        program->prompt.SetAnswer(PromptAnswer::Yes);
        ClearRequests(sim);
        window.HandleCommand(control::kProfile3);
        QTRY_COMPARE(window.Session().Device().activeProfile, 2);
        // Said in full when it fails: which requests came, and what the window thought.
        const std::string seen = "requests " + CommandList(sim) + "; pending " +
                                 std::to_string(window.Session().PendingChanges()) + ", asked " +
                                 std::to_string(program->prompt.Shown().size());
        // Both searches need the same copy of the list, as iterators from two separate calls could
        // not be compared.
        const std::vector<int> commands = Commands(sim);
        const auto keyBlock = std::find(commands.begin(), commands.end(), 8);
        const auto status = std::find(commands.begin(), commands.end(), 4);
        QVERIFY2(keyBlock != commands.end() && status != commands.end(), seen.c_str());
        // The first key block has to come before the first command 4. A list of 8, 8, 4 gives
        // positions 0 and 2 and passes, while 4, 8 would mean that the old profile's changes were
        // written after the switch.
        QVERIFY2(keyBlock < status, "Yes writes the old profile before switching");
        // The list was not cleared between the two switches, so two entries mean one question for
        // each.
        QCOMPARE(program->prompt.Shown().size(), std::size_t{2});
    }

    void escapeInTheSwitchQuestionKeepsTheChangesAndTheProfile() {
        testing::InProcessSimulator sim;
        auto program = StartWithRealPrompt(sim);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        QTimer escape;
        escape.setInterval(20);
        QString asked;
        // The real message box waits in an event loop of its own, where this timer goes on firing.
        // Ticks that find no open box do nothing, so it does not matter when the box appears.
        connect(&escape, &QTimer::timeout, this, [&] {
            if (QMessageBox* box = OpenMessageBox()) {
                asked = box->text();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        escape.start();
        window.SetPendingChanges(true);
        ClearRequests(sim);
        window.HandleCommand(control::kProfile2);
        QTRY_VERIFY(!asked.isEmpty());
        QCOMPARE(asked.toStdString(), program->language.Text("PROFILE_SELECT_PROMPT"));
        // There is no event to wait for when nothing should happen. The pause gives a mistaken
        // write or switch time to show itself before the checks.
        QTest::qWait(300);
        QCOMPARE(window.Session().Device().activeProfile, 0);
        QVERIFY2(window.Session().PendingChanges(), "the changes stay to be applied");
        QVERIFY2(!Has(Commands(sim), 8) && !Has(Commands(sim), 4),
                 "nothing is written or switched");
    }

    void theProfilesHaveNamesAPersonReads() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnix_DlgProfile& manager = program->window->ProfileManager();
        QVERIFY(manager.OnInitDialog());
        const std::string format = program->language.Text("PROFILE_WORKING_NAME");
        // Rows count from 0 and the names people read from 1, so row 0 carries the number 1. The
        // window's button shows that same name, as the first profile is active.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(manager.List().topLevelItem(row)->text(1).toStdString(),
                     FormatWithNumber(format, row + 1));
        }
        QCOMPARE(program->window->Button(control::kProfiles)->text().toStdString(),
                 FormatWithNumber(format, 1));
        manager.HandleCommand(CTarnix_DlgProfile::kApply);
        // The settings number profiles from 1 and the files from 0, so PROFILE01 belongs to
        // $Profile0.fwc. An absent entry becomes an empty string and fails the check below with a
        // readable message.
        const std::string stored =
            program->settings.ReadString(kProfileStoreKey, "PROFILE01").value_or("");
        QVERIFY2(stored.ends_with("/$Profile0.fwc"), stored.c_str());
    }

    void theProfileManagerRecordsItsRowsAndActivatesOnlyRealProfiles() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnix_DlgProfile& manager = program->window->ProfileManager();
        QVERIFY(manager.OnInitDialog());
        QCOMPARE(manager.List().topLevelItemCount(), 3);
        QCOMPARE(manager.List().topLevelItem(0)->checkState(0), Qt::Checked);

        chosen_ = folder_.filePath("extra.fwc");
        manager.HandleCommand(CTarnix_DlgProfile::kAdd);
        QCOMPARE(manager.List().topLevelItemCount(), 4);
        QVERIFY(manager.ApplyEnabled());
        // The check mark names the one active profile, so ticking the new row has to clear the
        // first row's mark.
        manager.List().topLevelItem(3)->setCheckState(0, Qt::Checked);
        QCOMPARE(manager.List().topLevelItem(0)->checkState(0), Qt::Unchecked);
        ClearRequests(sim);
        manager.HandleCommand(CTarnix_DlgProfile::kApply);
        // The renewed reading is waited for first; only then does the absence of command 4 tell
        // something about how the activation went.
        QTRY_VERIFY2(Has(Commands(sim), 9), "the keyboard was read again");
        QVERIFY2(!Has(Commands(sim), 4), "no profile above the third is sent");
        // PROFILE00 holds the active row counted from 1, so row index 3 is stored as "4". The
        // row's path is kept under the same number, in PROFILE04.
        QCOMPARE(program->settings.ReadString(kProfileStoreKey, "PROFILE00"),
                 std::optional<std::string>("4"));
        QCOMPARE(program->settings.ReadString(kProfileStoreKey, "PROFILE04"),
                 std::optional<std::string>(folder_.filePath("extra.fwc").toStdString()));
        QVERIFY(!manager.ApplyEnabled());

        manager.List().topLevelItem(1)->setCheckState(0, Qt::Checked);
        manager.HandleCommand(CTarnix_DlgProfile::kApply);
        QTRY_COMPARE(program->window->Session().Device().activeProfile, 1);
        // Delete works on the selected row, not on the ticked one, which is now row 1. With rows 0
        // to 3, removing row 3 leaves row 2 as the last, and the selection moves there.
        manager.List().setCurrentItem(manager.List().topLevelItem(3));
        manager.HandleCommand(CTarnix_DlgProfile::kDelete);
        QCOMPARE(manager.List().topLevelItemCount(), 3);
        QVERIFY2(manager.List().currentItem() == manager.List().topLevelItem(2),
                 "the row before the removed last one is selected");
    }

    void theFirmwareCheckOffersUpdatesUpTo260() {
        const std::string tooLow = "The current version is too low!";
        // The simulator and the program are made anew for each version and are gone before the
        // next round, so the messages counted belong to one version. 260 is still offered the
        // update, and 261 is the first to be left alone.
        for (const auto& [version, offered] : {std::pair{"260", true}, std::pair{"261", false}}) {
            testing::InProcessSimulator sim({"--firmware", version});
            auto program = Start(sim, false);
            QVERIFY(program);
            QTRY_VERIFY_WITH_TIMEOUT(program->window->isVisible(), 10000);
            QTRY_COMPARE(std::ranges::count(program->prompt.Shown(), tooLow), offered ? 1 : 0);
        }
        // The flag belongs to the fixture and outlives a single program, so it is reset before the
        // run that has to set it.
        ended_ = false;
        testing::InProcessSimulator sim({"--firmware", "260"});
        auto program = Start(sim, false);
        // The answer is set before the event loop runs again, and so before the question comes.
        // Cancelling it has to end the program.
        program->prompt.SetAnswer(PromptAnswer::Cancel);
        QTRY_VERIFY_WITH_TIMEOUT(ended_, 10000);
    }

    void updateNeedsAFileAndAKeyboard() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnix_DlgUpdate& dialog = program->window->UpdateDialog();
        QVERIFY(dialog.OnInitDialog());
        dialog.HandleCommand(CTarnix_DlgUpdate::kUpdate);
        // No file has been chosen yet, and this is found out first, although there is no keyboard
        // either.
        QCOMPARE(program->prompt.Shown().back(), program->language.Text("UPDATE_CHOOSE_FILE"));

        chosen_ = QStringLiteral("/bin/true");
        dialog.HandleCommand(CTarnix_DlgUpdate::kOpen);
        QCOMPARE(dialog.ChosenPath(), chosen_);
        dialog.HandleCommand(CTarnix_DlgUpdate::kUpdate);
        // The earlier message is still in the list, so back() has an entry from the first look on.
        // The wait lasts until the new message has taken its place.
        QTRY_COMPARE(program->prompt.Shown().back(), program->language.Text("UPDATE_NO_BOOT_MODE"));
        QVERIFY2(
            std::filesystem::exists(CTarnix_DlgUpdate::AutomaticBackupPath(Folder() + "data/")),
            "the configuration was saved before the attempt");
        QVERIFY(sim.Requests().empty());
        // The failed attempt keeps the chosen file, so the user can try again without picking it
        // once more.
        QCOMPARE(dialog.ChosenPath(), chosen_);
    }

    void defaultAsksAndAlwaysReturnsToTheFirstProfile() {
        testing::InProcessSimulator sim({"--profile", "1"});
        auto program = Start(sim, true);
        QVERIFY(program);
        // The simulator starts with profile 1, counted from 0, so it is the button for profile 2
        // that lights up. Starting away from the first profile is what makes the return to it
        // visible.
        QTRY_VERIFY(program->window->Button(control::kProfile2)->Selected());
        program->prompt.SetAnswer(PromptAnswer::No);
        ClearRequests(sim);
        program->window->HandleCommand(control::kDefault);
        QTRY_COMPARE(program->window->Session().Device().activeProfile, 0);
        QVERIFY2(!Has(Commands(sim), 8), "No clears nothing");

        program->prompt.SetAnswer(PromptAnswer::Yes);
        ClearRequests(sim);
        program->window->HandleCommand(control::kDefault);
        // The cleared map goes to the keyboard without a press on Apply, so nothing may be left
        // pending afterwards.
        QTRY_VERIFY(!program->window->Session().PendingChanges());
        QVERIFY2(Has(Commands(sim), 8), "Yes writes the cleared key map");
    }

    void theAboutBoxOpensOnce() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        program->window->HandleCommand(command::kAbout);
        QDialog* about = program->window->About();
        QVERIFY(about != nullptr && about->isVisible());
        program->window->HandleCommand(command::kAbout);
        // The same pointer comes back, so the second command used the open box and did not make
        // another.
        QCOMPARE(program->window->About(), about);
        QCOMPARE(about->windowTitle(),
                 QString::fromStdString(program->language.Text("LANG_ABOUT_TITLE")));
    }

    void f1AndTheLogoOpenTheHelpFromTheWindowAndFromTheAboutBox() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        const QString help = QString::fromStdString(program->paths.helpFolder + "index.html");
        // The recorder has to exist before the first key press so that the opened file ends up in
        // its list.
        testing::OpenedFiles files;
        QTest::keyClick(program->window.get(), Qt::Key_F1);
        QCOMPARE(files.opened, QStringList{help});
        program->window->HandleCommand(command::kAbout);
        QTest::keyClick(program->window->About(), Qt::Key_F1);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(files.opened, (QStringList{help, help}));
        QVERIFY(program->window->About() != nullptr);
        // The logo of a skin without a web address of its own opens the help too.
        program->window->HandleCommand(control::kLink);
        QCOMPARE(files.opened, (QStringList{help, help, help}));
    }

    void theTrayIconSpeaksTheUsersLanguageAndFollowsTheKeyboard() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        CTrayIcon& tray = window.Tray();
        const auto labels = [&] {
            // The menu is prepared before its texts are read, as it would be before it is shown,
            // so that a language chosen in between is taken up.
            tray.PrepareMenu();
            QStringList texts;
            for (const QAction* action : tray.Menu().actions())
                texts.push_back(action->text());
            return texts;
        };
        for (const int index : {0, 1}) {
            window.LanguageList().setCurrentIndex(index);
            // Setting the index from code does not emit activated(), which Qt keeps for a choice
            // made by the user, so the test emits it.
            emit window.LanguageList().activated(index);
            const auto text = [&](const char* key) {
                return QString::fromStdString(program->language.GetLangText(key, index));
            };
            QCOMPARE(labels(), (QStringList{text("MENU_11"), text("MENU_22"), text("MENU_33")}));
            // The tip is cut to kMaxTipChars, so the expected text is cut in the same way; a
            // longer translation would otherwise never match.
            QCOMPARE(tray.Tip(), text("KEYBOARD_TRAY_DESC").left(CTrayIcon::kMaxTipChars));
        }

        // Open, About and Exit reach the window; a double click brings up the profile menu, in
        // the language chosen last (German).
        const QList<QAction*> actions = tray.Menu().actions();
        QCOMPARE(actions.size(), 3);
        actions[1]->trigger();
        QVERIFY(window.About() != nullptr);
        QString popped;
        QTimer closer;
        // DoubleClicked() does not return while the menu is open, so the timer reads and closes
        // the menu from inside the menu's loop.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                popped = menu->actions().front()->text();
                menu->close();
            }
        });
        closer.start(20);
        tray.DoubleClicked();  // returns when the menu closes
        closer.stop();
        QCOMPARE(popped,
                 QString::fromStdString(program->language.GetLangText("DEFAULT_PROFILE_NAME", 1)));
        window.LanguageList().setCurrentIndex(0);
        emit window.LanguageList().activated(0);

        // The test's icons are plain colours, so one colour tells which is shown: red without a
        // keyboard and green with one.
        QCOMPARE(ColourOf(tray.ShownIcon()), qRgb(200, 0, 0));
        sim.Control("plug");
        QTRY_COMPARE_WITH_TIMEOUT(ColourOf(tray.ShownIcon()), qRgb(0, 200, 0), 10000);
        sim.Control("unplug");
        QTRY_COMPARE_WITH_TIMEOUT(ColourOf(tray.ShownIcon()), qRgb(200, 0, 0), 10000);

        bool exited = false;
        connect(&window, &CTarnixDlg::Exited, this, [&] { exited = true; });
        actions[2]->trigger();
        QVERIFY(exited);
    }

    void theDialogsShowTheirTextsInTheUsersLanguage() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        // German comes first and English last, so the program is left in English when the loop
        // ends.
        for (const int index : {1, 0}) {
            program->language.SetLanguageId(kLanguageTable[static_cast<std::size_t>(index)].id);
            const auto text = [&](const char* key) {
                return QString::fromStdString(program->language.GetLangText(key, index));
            };
            CTarnix_DlgProfile& manager = program->window->ProfileManager();
            // Both dialogs live on in the window from one round to the next, so initialising them
            // again is what has to bring in the new language.
            QVERIFY(manager.OnInitDialog());
            QTreeWidgetItem* header = manager.List().headerItem();
            QCOMPARE(header->text(0), text("PROFILE_LIST_ACTIVE"));
            QCOMPARE(header->text(1), text("PROFILE_LIST_NAME"));
            QCOMPARE(header->text(2), text("PROFILE_LIST_PATH"));
            manager.HandleCommand(2);

            CTarnix_DlgUpdate& update = program->window->UpdateDialog();
            QVERIFY(update.OnInitDialog());
            const std::pair<int, const char*> kButtons[] = {
                {CTarnix_DlgUpdate::kUpdate, "UPDATE_BUTTON_UPDATE"},
                {CTarnix_DlgUpdate::kCancelUpdate, "UPDATE_BUTTON_CANCEL"},
                {CTarnix_DlgUpdate::kOpen, "UPDATE_BUTTON_OPEN"},
                {CTarnix_DlgUpdate::kBackup, "UPDATE_BUTTON_BACKUP"}};
            for (const auto& [id, key] : kButtons)
                QCOMPARE(update.Button(id)->text(), text(key));
            update.HandleCommand(CTarnix_DlgUpdate::kCancelUpdate);
            // No file is chosen in this test, so the command stops at the request to choose one,
            // and the message box can be checked in the same language as the buttons.
            update.HandleCommand(CTarnix_DlgUpdate::kUpdate);
            QCOMPARE(QString::fromStdString(program->prompt.Shown().back()),
                     text("UPDATE_CHOOSE_FILE"));
        }
    }

    void choosingGermanRelabelsTheWindowAndTheAboutBox() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        // The about box is opened before the language changes, so its title can be right only if
        // the open box is relabelled too.
        window.HandleCommand(command::kAbout);
        QComboBox& list = window.LanguageList();
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.currentIndex(), 0);
        list.setCurrentIndex(1);
        emit list.activated(1);
        const auto german = [&](const char* key) {
            return QString::fromStdString(program->language.GetLangText(key, 1));
        };
        // 1031 is the Windows language identifier for German and 1033 the one for US English.
        QCOMPARE(program->language.GetLanguageId(), 1031u);
        QCOMPARE(window.Button(control::kApply)->text(), german("PROFILE_APPLY"));
        QCOMPARE(window.About()->windowTitle(), german("LANG_ABOUT_TITLE"));
        for (const auto& [id, key] : kLightingLabels) {
            auto* label = qobject_cast<QLabel*>(window.Lighting().Control(id));
            QVERIFY2(label != nullptr, key);
            QCOMPARE(label->text(),
                     QString::fromStdString(program->language.GetLangLightText(key, 1)));
            // The window itself is hidden after this quiet start, so isVisible() would be false
            // for every child. isHidden() asks for the label's own state.
            QVERIFY2(label->isHidden(), "shown only with the lighting view");
        }
        QCOMPARE(list.itemText(1), german("GERMAN_7"));
        program->language.SetLanguageId(1033);
    }

    void aKeyboardLeavingDuringApplyKeepsTheChangesAndComesBack() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        window.SetPendingChanges(true);
        // The fault is armed before Apply, so that the keyboard leaves while the write is under
        // way.
        sim.Control("fault unplug 3");
        window.HandleCommand(control::kApply);
        // A write cut short must still come to an end. If Writing() stayed set, the window would
        // go on believing it was busy.
        QTRY_VERIFY(!window.Session().Writing());
        QVERIFY2(window.Session().PendingChanges(), "what was not written stays to be applied");
        QTRY_VERIFY(!window.Session().Device().present);
        sim.Control("plug");
        QTRY_VERIFY_WITH_TIMEOUT(window.Session().Device().present, 10000);
    }

    void aWindowClosedByAnUnplugSaysWhyAndComesBackWithTheKeyboard() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, false);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        QTRY_VERIFY(window.isVisible());
        // The changes choose the message checked below, which tells the user that they were kept.
        window.SetPendingChanges(true);
        sim.Control("unplug");
        QTRY_VERIFY(!window.Session().Device().present);
        QTRY_VERIFY(!window.isVisible());
        sim.Control("plug");
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 10000);
        // No tray host here: the message waits for the window's return.
        QVERIFY(!program->prompt.Notified().empty());
        QCOMPARE(program->prompt.Notified().front(),
                 program->language.Text("MAIN_PROMPT_KEYBOARD_LEFT_KEPT"));

        // A window in the tray stays there.
        program->prompt.Clear();
        window.hide();
        sim.Control("unplug");
        QTRY_VERIFY(!window.Session().Device().present);
        sim.Control("plug");
        QTRY_VERIFY_WITH_TIMEOUT(window.Session().Device().present, 10000);
        // The keyboard may be marked present before the window would be shown, so a short pause
        // comes before the check that it stayed hidden.
        QTest::qWait(200);
        QVERIFY(!window.isVisible());
        QVERIFY(program->prompt.Notified().empty());
    }

    void aKeyboardThatCannotBeReadIsNotWrittenOverUnasked() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        // On arrival: ten reads of the default key block, the status block, the active profile,
        // then the first key block, which the keyboard refuses.
        sim.Control("fault refuse 0xFF 13");
        sim.Control("plug");
        const std::string readFailed = program->language.Text("MAIN_PROMPT_READ_FAILED");
        QTRY_VERIFY_WITH_TIMEOUT(!program->prompt.Shown().empty(), 10000);
        QCOMPARE(program->prompt.Shown(), std::vector<std::string>{readFailed});
        // This state is what makes Apply ask first: what the program holds did not come from the
        // keyboard, and writing it would replace contents nobody has seen.
        QVERIFY(!window.Session().Store().MatchesKeyboard());

        window.SetPendingChanges(true);
        program->prompt.SetAnswer(PromptAnswer::No);
        ClearRequests(sim);
        window.HandleCommand(control::kApply);
        QTRY_VERIFY(!window.Session().Writing());
        QVERIFY2(!Has(Commands(sim), 8) && !Has(Commands(sim), 10), "nothing was written");
        QVERIFY(window.Session().PendingChanges());
        QCOMPARE(program->prompt.Shown().back(),
                 program->language.Text("MAIN_PROMPT_WRITE_UNREAD"));

        window.SetPendingChanges(false);
        // The window has been hidden since the quiet start, so the command has to show it as well.
        // This time the reading succeeds, and from then on the store matches the keyboard.
        window.HandleCommand(command::kOpen);  // reads the keyboard again
        QTRY_VERIFY(window.Session().Store().MatchesKeyboard());
        QVERIFY(window.isVisible());
    }

    // Qt's list of top-level widgets also holds hidden ones, so a box counts only while it is
    // visible. The answer is null when none is open, which the timers take as a reason to wait for
    // the next tick.
    static QMessageBox* OpenMessageBox() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible()) return box;
        }
        return nullptr;
    }

    // The device thread's question waits for the window's thread, in a message box of its own
    // event loop: the window must go on taking ConfigLock meanwhile, and an exit must end it.
    // The steps run from a timer, as events inside that loop.
    void aQuestionFromTheDeviceThreadNeitherBlocksTheWindowNorTheExit() {
        testing::InProcessSimulator sim;
        auto program = StartWithRealPrompt(sim);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        window.Session().Store().SetMatchesKeyboard(false);  // so Apply's write asks first
        // G1's look is now out of date, and its change later shows that the window has handled the
        // posted request.
        LayerOf(window.Session().Store().Config().Table(), 0)[256].type =
            AssignMacro;  // G1 plays a macro
        QTimer steps;
        steps.setInterval(20);
        bool lookRequested = false;
        // The first tick that finds the box posts the request, and later ticks wait until G1 looks
        // selected before they press No. If the device thread held ConfigLock during its question,
        // G1 would not change, No would not be pressed, and the wait below would not succeed.
        connect(&steps, &QTimer::timeout, this, [&] {
            QMessageBox* box = OpenMessageBox();
            if (box == nullptr) return;
            if (!lookRequested) {
                lookRequested = true;
                window.Sink().PostMessage(kMsgGKeyLooks, kTagDel, 0);  // takes ConfigLock
            } else if (window.Keyboard().Button(GKeyControlId(1))->Selected()) {
                box->button(QMessageBox::No)->click();
            }
        });
        steps.start();
        window.SetPendingChanges(true);
        window.HandleCommand(control::kApply);
        QTRY_VERIFY_WITH_TIMEOUT(lookRequested && !window.Session().Writing(), 10000);
        QVERIFY(window.Keyboard().Button(GKeyControlId(1))->Selected());
        QVERIFY2(window.Session().PendingChanges(), "No writes nothing");

        // Asked again, and the program is told to end while the question waits.
        steps.disconnect();
        // The timer is still running without its old steps, which would have answered No again.
        // The new one tells the program to end instead.
        bool exited = false;
        connect(&window, &CTarnixDlg::Exited, this, [&] { exited = true; });
        connect(&steps, &QTimer::timeout, this, [&] {
            // Ticks can still come while the exit is being carried out, so the flag keeps the
            // message from being sent a second time.
            if (OpenMessageBox() != nullptr && !exited) window.HandleMessage(kMsgKill, kTagKill, 0);
        });
        // The No above changed neither the pending flag nor the mismatch with the keyboard, so
        // this Apply asks the same question again.
        window.HandleCommand(control::kApply);
        QTRY_VERIFY_WITH_TIMEOUT(exited, 10000);
        // Nobody presses a button this time, so the box can go away only because the exit closed
        // it.
        QTRY_VERIFY(OpenMessageBox() == nullptr);
        steps.stop();
    }

    void failedBackupsAreTold() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        // The folder in this path does not exist, so the backup file cannot be created.
        chosen_ = folder_.filePath("no-such-folder/backup.fwc");
        program->window->HandleCommand(command::kBackup);
        QCOMPARE(program->prompt.Shown(),
                 std::vector<std::string>{program->language.Text("MAIN_PROMPT_BACKUP_FAILED")});

        // The automatic backup before a firmware update: its place is taken by a folder.
        const std::string automatic = CTarnix_DlgUpdate::AutomaticBackupPath(Folder() + "data/");
        std::filesystem::remove(automatic);  // an earlier test's backup
        // create_directories answers true only when it makes something, so this also shows that no
        // earlier backup was left in the way.
        QVERIFY(std::filesystem::create_directories(automatic));
        CTarnix_DlgUpdate& dialog = program->window->UpdateDialog();
        QVERIFY(dialog.OnInitDialog());
        chosen_ = QStringLiteral("/bin/true");
        dialog.HandleCommand(CTarnix_DlgUpdate::kOpen);
        program->prompt.SetAnswer(PromptAnswer::No);
        ClearRequests(sim);
        dialog.HandleCommand(CTarnix_DlgUpdate::kUpdate);
        // The folder is removed before the checks, because a failed check returns at once and
        // would leave it blocking the backup path for later tests.
        std::filesystem::remove(automatic);
        QCOMPARE(program->prompt.Shown().back(),
                 program->language.Text("UPDATE_BACKUP_FAILED_PROMPT"));
        QVERIFY2(!Has(Commands(sim), 0xEE), "no boot mode without the user's word");
        QVERIFY(program->window->Session().Device().present);
    }

    void aDialogWithoutItsStatePicturesEndsTheProgram() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        const std::string picture = Folder() + "program/Skins/Profile_over.jpg";
        std::filesystem::rename(picture, picture + ".away");
        std::string failed;
        // The handler is shared by the dialogs and refers to a local variable, so it must be
        // replaced before this test returns. Here it just notes the file, which lets the test go
        // on after the failure.
        CBaseDialog::SetSkinFailureHandler([&](const std::string& file) { failed = file; });
        // The result is stored and checked later, so that the picture and the handler are put back
        // even when the check fails.
        const bool opened = program->window->ProfileManager().OnInitDialog();
        std::filesystem::rename(picture + ".away", picture);
        AbortOnSkinFailure();
        QVERIFY(!opened);
        QCOMPARE(failed, picture);
    }

    void unplugClosesOpenDialogsWithinAPollButNotTheUpdateDialog() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        CTarnix_DlgProfile& manager = window.ProfileManager();
        QVERIFY(manager.OnInitDialog());
        manager.show();
        window.HandleCommand(command::kAbout);
        // The box is deleted, not merely hidden, when the keyboard leaves. QPointer then turns
        // null by itself, where a plain pointer would dangle.
        const QPointer<QDialog> about = window.About();
        CTarnix_DlgUpdate& update = window.UpdateDialog();
        QVERIFY(update.OnInitDialog());
        update.show();
        QVERIFY(manager.isVisible() && about && update.isVisible());

        sim.Control("unplug");
        QElapsedTimer sinceUnplug;
        sinceUnplug.start();
        // The wait is far longer than the limit checked below, so a slow reaction fails with its
        // measured time instead of a bare timeout.
        QVERIFY(QTest::qWaitFor([&] { return !manager.isVisible(); }, 5000));
        // Presence is polled every 100 ms; the rest is slack for a loaded machine.
        const qint64 noticedMs = sinceUnplug.elapsed();
        qInfo("the closed keyboard was noticed after %lld ms", static_cast<long long>(noticedMs));
        // One poll of 100 ms leaves 300 ms of slack before the limit of 400.
        QVERIFY2(noticedMs <= 400, qPrintable(QStringLiteral("after %1 ms").arg(noticedMs)));
        QVERIFY(!window.Session().Device().present);
        QTRY_VERIFY(about.isNull());
        QVERIFY2(update.isVisible(), "the update sends the keyboard away on purpose");
    }
};

}  // namespace tarnix

// The macro writes a main() that makes the QApplication the widgets need and runs the slots. The
// class is declared in a source file, so its generated meta-object code has to be included after
// it.
QTEST_MAIN(tarnix::MainWindowTest)
#include "main_window_test.moc"
