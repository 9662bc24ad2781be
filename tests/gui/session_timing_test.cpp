// The user's timing against the keyboard's: edits, undo, editors, profile switches, unplugging
// and the keyboard's own events while a load, a restore or a switch is on its way. Each case
// checks what the keyboard holds and what the window shows and edits afterwards.
#include <QKeyEvent>
#include <QTest>

#include "app/profile_dialog.h"
#include "editors/composite_dialog.h"
#include "model/archive_file.h"
#include "model/assignment_description.h"
#include "model/key_assignment.h"
#include "other_process.h"
#include "window_fixture.h"

namespace tarnix {

namespace {

constexpr int kKeyA = 1058;  // the key button of A
constexpr int kIndexA = 30;  // its record index
constexpr std::size_t kEntryOfA = 64 * 3;

MacroRecord Macro(std::uint16_t id, std::u16string_view name) {
    MacroRecord macro;
    macro.id = id;
    macro.cycleCount = 1;
    macro.SetName(name);
    macro.actionCount = 2;
    macro.actions[0] = {10, 30, 0};
    macro.actions[1] = {10, 30, 1};
    return macro;
}

}  // namespace

class SessionTimingTest : public QObject, protected testing::WindowFixture {
    Q_OBJECT

  private:
    static std::size_t MacroCount(CTarnixDlg& window) {
        ConfigStore& store = window.Session().Store();
        std::lock_guard lock(store.ConfigLock());
        return store.Config().macros.size();
    }
    // An edit as the key assignment dialog makes it: A sends `key` in `profile`.
    static void EditA(Program& program, int profile, std::uint32_t key) {
        CTarnixDlg& window = *program.window;
        window.Session().RecordEdit();
        StoreKeyAssignment(window.Session().Store(), program.language, window, profile, kIndexA,
                           {AssignKey, 0, key, 0, 0});
    }
    struct EditorRun {
        bool pressedOk = false;
        bool openedWhileReplacing = false;  // shown while a load or restore was on its way
    };
    // Clicks A and presses the key assignment dialog's OK once `ready` says so. The dialog is
    // modal: a timer acts inside its own event loop.
    static EditorRun ClickAAndOk(CTarnixDlg& window, const std::function<bool()>& ready = {}) {
        Tarnix_DlgComposite& dialog = window.AssignmentDialog();
        EditorRun run;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!dialog.isVisible() || run.pressedOk) return;
            run.openedWhileReplacing = run.openedWhileReplacing || window.Session().Replacing();
            if (ready && !ready()) return;
            run.pressedOk = true;
            dialog.HandleCommand(Tarnix_DlgComposite::kOk);
        });
        poll.start(5);
        window.HandleCommand(kKeyA);
        static_cast<void>(QTest::qWaitFor([&] { return run.pressedOk; }, 20000));
        return run;
    }
    static bool WasAsked(Program& program, std::string_view key) {
        const std::vector<std::string> shown = program.prompt.Shown();
        return std::find(shown.begin(), shown.end(), program.language.Text(key)) != shown.end();
    }
    static bool Quiet(CTarnixDlg& window) {
        return QTest::qWaitFor(
            [&] { return !window.Session().Replacing() && !window.Session().Writing(); });
    }
    // Waits until every job queued so far has ended and its result was handled.
    static bool JobsDone(CTarnixDlg& window) {
        bool done = false;
        window.Session().AfterQueuedJobs([&done] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 20000);
    }
    static int SelectedProfileButton(CTarnixDlg& window) {
        for (int p = 0; p <= 2; ++p) {
            if (window.Button(control::kProfile1 + p)->Selected()) return p;
        }
        return -1;
    }

  private slots:
    void initTestCase() { PrepareTestCase(); }

    void init() { StartInEnglish(); }

    void anEditorOpensOnlyOnTheConfigurationALoadBrings() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        {
            std::lock_guard lock(window.Session().Store().ConfigLock());
            window.Session().Store().Config().macros = {Macro(1, u"one"), Macro(2, u"two")};
        }
        window.SetPendingChanges(true);
        window.HandleCommand(control::kApply);
        QVERIFY(Quiet(window));
        // As before the connection's load: the window holds no macros yet.
        {
            std::lock_guard lock(window.Session().Store().ConfigLock());
            window.Session().Store().Config().macros.clear();
        }
        sim.Control("latency 20");
        window.Session().Load();
        // OK once the load has ended: a copy taken before it would bring the old list back.
        EditorRun run = ClickAAndOk(window, [&] { return !window.Session().Replacing(); });
        QVERIFY(run.pressedOk);
        QVERIFY2(!run.openedWhileReplacing, "no editor copies a configuration being replaced");
        QCOMPARE(MacroCount(window), std::size_t{2});
        QVERIFY(Quiet(window));
        window.HandleCommand(control::kApply);
        QVERIFY(Quiet(window));

        // A load that starts while the editor is open: its OK commits nothing and says so.
        bool loadStarted = false;
        run = ClickAAndOk(window, [&] {
            if (loadStarted) return !window.Session().Replacing();
            loadStarted = true;
            window.Session().Load();
            return false;
        });
        QVERIFY(run.pressedOk);
        QVERIFY(WasAsked(*program, "KEY_PROMPT_CONFIG_REPLACED"));
        QVERIFY2(!window.Session().PendingChanges(), "nothing was committed");
        QCOMPARE(MacroCount(window), std::size_t{2});
    }

    void undoDuringARestoreLeavesTheRestoredConfiguration() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        std::unique_ptr<KeyboardConfig> backup = FreshConfig();
        backup->Table()[kIndexA] = {AssignKey, 0, 48, 0, 0};  // A sends B
        chosen_ = folder_.filePath("backup.fwc");
        QVERIFY(WriteArchive(chosen_.toStdString(), *backup));
        EditA(*program, 0, 44);  // A sends Z, not applied
        sim.Control("latency 20");
        window.HandleCommand(command::kRestore);
        QVERIFY(window.Session().Replacing());
        // Once the restored configuration is installed and while it is being written.
        QVERIFY(QTest::qWaitFor([&] { return RecordOf(window, 0, kIndexA).value == 48; }));
        QVERIFY(window.Session().Replacing());
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Quiet(window));
        QCOMPARE(RecordOf(window, 0, kIndexA).value, 48u);
        QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], std::uint8_t{0x05});
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(RecordOf(window, 0, kIndexA).value, 48u);  // the history ended at the restore
    }

    void editsAndButtonsFollowTheProfileTheKeyboardRuns() {
        testing::InProcessSimulator sim({"--profile", "1"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        QTRY_VERIFY_WITH_TIMEOUT(SelectedProfileButton(window) == 1, 20000);
        QVERIFY(JobsDone(window));

        // A switch the keyboard refuses (its status write): the window stays on profile 2,
        // and the edits and Apply go there.
        ClearRequests(sim);
        sim.Control("fault refuse 0xFF 2");
        window.HandleCommand(command::kFirstProfileItem + 1 + 2);  // the profile menu's third
        QVERIFY(JobsDone(window));
        QCOMPARE(CommandList(sim), std::string("03 04"));
        QCOMPARE(SelectedProfileButton(window), 1);
        QCOMPARE(window.Session().ShownProfile(), 1);
        QCOMPARE(window.Session().Device().activeProfile, -1);
        QVERIFY(ClickAAndOk(window).pressedOk);  // A stays itself: an edit all the same
        QVERIFY(window.Session().PendingChanges());
        ClearRequests(sim);
        window.HandleCommand(control::kApply);
        QVERIFY(Quiet(window));
        const std::vector<std::string> requests = sim.Requests();
        const auto firstBlockWrite =
            std::find_if(requests.begin(), requests.end(),
                         [](const std::string& r) { return r.substr(6, 2) == "08"; });
        QVERIFY(firstBlockWrite != requests.end());
        QCOMPARE(firstBlockWrite->substr(10, 4), std::string("0002"));  // at 512: profile 2's block
        QCOMPARE(std::count_if(requests.begin(), requests.end(),
                               [](const std::string& r) { return r.substr(6, 2) == "08"; }),
                 10);  // that block only
        EditA(*program, 1, 48);
        QCOMPARE(RecordOf(window, 0, kIndexA).type, AssignDefault);
        window.HandleCommand(control::kApply);
        QVERIFY(Quiet(window));
        QCOMPARE(sim.Dump("keyblock 1")[kEntryOfA + 2], std::uint8_t{0x05});
        QVERIFY(!window.Session().PendingChanges());

        // The keyboard switches on its own (its profile event): the window follows.
        sim.Control("set profile 2");
        window.Sink().SetTimer(kTimerLightingReload, 0);
        QTRY_COMPARE(SelectedProfileButton(window), 2);
        QCOMPARE(window.Session().ShownProfile(), 2);
        EditA(*program, window.Session().ShownProfile(), 46);
        window.HandleCommand(control::kApply);
        QVERIFY(Quiet(window));
        QCOMPARE(sim.Dump("keyblock 2")[kEntryOfA + 2], std::uint8_t{0x06});
    }

    void theProfileManagerAsksAndTheWindowFollowsItsSwitch() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        EditA(*program, 0, 44);
        CTarnix_DlgProfile& manager = window.ProfileManager();
        QTimer::singleShot(0, &manager, [&manager] {
            manager.List().topLevelItem(2)->setCheckState(0, Qt::Checked);
            manager.HandleCommand(control::kOk);  // the dialog's OK has the id 1 too
        });
        program->prompt.SetAnswer(PromptAnswer::Yes);
        window.HandleCommand(control::kProfiles);
        QVERIFY(JobsDone(window));
        QVERIFY(WasAsked(*program, "PROFILE_SELECT_PROMPT"));
        QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], std::uint8_t{0x1D});  // Yes applied A
        QCOMPARE(sim.Dump("status")[10], std::uint8_t{2});
        QCOMPARE(SelectedProfileButton(window), 2);
        QCOMPARE(window.Session().ShownProfile(), 2);
    }

    void aReturningKeyboardKeepsTheEditsUntilTheUserSays() {
        // Cancel (Escape) keeps the edits in the window, unwritten, for a later Apply.
        for (const PromptAnswer answer :
             {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel}) {
            testing::InProcessSimulator sim;
            auto program = Start(sim, true);
            QVERIFY(program && Loaded(*program));
            CTarnixDlg& window = *program->window;
            EditA(*program, 0, 17);  // A sends W
            sim.Control("unplug");
            QTRY_VERIFY_WITH_TIMEOUT(!window.Session().Device().present, 10000);
            program->prompt.SetAnswer(answer);
            program->prompt.Clear();
            sim.Control("plug");
            QTRY_VERIFY_WITH_TIMEOUT(WasAsked(*program, "MAIN_PROMPT_KEEP_CHANGES"), 10000);
            QVERIFY(Quiet(window));
            QVERIFY(JobsDone(window));
            const bool kept = answer != PromptAnswer::No;
            const bool written = answer == PromptAnswer::Yes;
            QCOMPARE(RecordOf(window, 0, kIndexA).type, kept ? AssignKey : AssignDefault);
            QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], std::uint8_t(written ? 0x1A : 0x04));
            QCOMPARE(window.Session().PendingChanges(), answer == PromptAnswer::Cancel);
        }
    }

    // Another program of this user (tarnixctl) changed the keyboard: here a reset stands for it.
    void anotherProgramsChangeIsShownOrAskedAbout() {
        struct Case {
            bool pending;
            PromptAnswer answer;
            std::uint8_t entryOfA;  // on the keyboard at the end
        };
        for (const Case& c :
             {Case{false, PromptAnswer::Yes, 0x04}, Case{true, PromptAnswer::No, 0x04},
              Case{true, PromptAnswer::Yes, 0x1D}, Case{true, PromptAnswer::Cancel, 0x04}}) {
            testing::InProcessSimulator sim;
            auto program = Start(sim, true);
            QVERIFY(program && Loaded(*program));
            CTarnixDlg& window = *program->window;
            EditA(*program, 0, 48);
            window.HandleCommand(control::kApply);
            QVERIFY(Quiet(window));
            if (c.pending) EditA(*program, 0, 44);
            sim.Control("reset");
            program->prompt.SetAnswer(c.answer);
            window.KeyboardChangedElsewhere();
            QVERIFY(JobsDone(window));
            QCOMPARE(window.Session().PendingChanges(), c.pending);
            QCOMPARE(RecordOf(window, 0, kIndexA).value, c.pending ? 44u : 0u);
            window.HandleCommand(control::kApply);
            QVERIFY(Quiet(window));
            QVERIFY(JobsDone(window));
            QCOMPARE(WasAsked(*program, "MAIN_PROMPT_CHANGED_ELSEWHERE"), c.pending);
            QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], c.entryOfA);
            // Cancel writes nothing and keeps the edit for a later Apply.
            const bool cancelled = c.answer == PromptAnswer::Cancel;
            QCOMPARE(RecordOf(window, 0, kIndexA).type,
                     c.entryOfA == 0x04 && !cancelled ? AssignDefault : AssignKey);
            QCOMPARE(window.Session().PendingChanges(), cancelled);
        }
    }

    // Another program writes while an edit waits, and the user clicks Apply during its write:
    // Apply waits for it, writes nothing over it, and asks. Keeping both puts the edit on top of
    // the other change; No shows the other change alone.
    void anotherProgramWritingWhileApplyWaitsIsNeverWrittenOver() {
        constexpr KeyCode kD = 32;
        for (const PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
            testing::InProcessSimulator sim;
            auto program = Start(sim, true);
            QVERIFY(program && Loaded(*program));
            CTarnixDlg& window = *program->window;
            EditA(*program, 0, 44);  // A types Z, not yet applied
            testing::OtherProcess other(sim, program->language, Folder() + "other");
            std::atomic<bool> holding{false};
            bool written = false;
            std::thread writer([&] {
                written = other.Assign(0, kD, {AssignMacro, 1, 0, 0, 0}, &holding,
                                       std::chrono::milliseconds(300));
            });
            QVERIFY(QTest::qWaitFor([&] { return holding.load(); }, 10000));
            program->prompt.SetAnswer(answer);
            window.HandleCommand(control::kApply);  // while the other program holds the keyboard
            writer.join();
            QVERIFY(written);
            QVERIFY(Quiet(window));
            QVERIFY(JobsDone(window));
            QVERIFY(Quiet(window));
            QVERIFY(JobsDone(window));
            QVERIFY(WasAsked(*program, "MAIN_PROMPT_CHANGED_ELSEWHERE"));
            const bool kept = answer == PromptAnswer::Yes;
            QCOMPARE(testing::MacroPlayedBy(sim, program->language, 0, kD),
                     std::u16string(u"Other"));
            QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], std::uint8_t(kept ? 0x1D : 0x04));
            QCOMPARE(RecordOf(window, 0, kIndexA).value, kept ? 44u : 0u);
            QCOMPARE(RecordOf(window, 0, kD).type, std::uint16_t(AssignMacro));
            QVERIFY(!window.Session().PendingChanges());
        }
    }

    // A second program writes while the user reads that question, and the window's device
    // thread takes the lock in between (its read of the active profile): keeping both writes
    // over neither program's change, because the keyboard is read again before the write.
    void aWriteWhileTheQuestionIsReadIsKeptWhenBothAreKept() {
        constexpr KeyCode kD = 32;
        constexpr KeyCode kS = 31;
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        EditA(*program, 0, 44);  // A types Z, not yet applied
        testing::OtherProcess other(sim, program->language, Folder() + "other");
        QVERIFY(other.Assign(0, kD, {AssignMacro, 1, 0, 0, 0}));
        bool secondWritten = false;
        bool asked = false;
        bool read = false;  // outlives the question: the read's answer may come late
        program->prompt.NoteWhenAsked([&] {
            if (std::exchange(asked, true)) return 0;
            secondWritten = other.Assign(0, KeyIndexOf(kS), {AssignKey, 0, 17, 0, 0});
            window.Session().ReadActiveProfile([&](int) { read = true; });
            static_cast<void>(QTest::qWaitFor([&] { return read; }, 10000));
            return 0;
        });
        program->prompt.SetAnswer(PromptAnswer::Yes);
        window.HandleCommand(control::kApply);
        QVERIFY(Quiet(window));
        QVERIFY(JobsDone(window));
        QVERIFY(Quiet(window));
        QVERIFY(JobsDone(window));
        QVERIFY(secondWritten);
        QCOMPARE(testing::MacroPlayedBy(sim, program->language, 0, kD), std::u16string(u"Other"));
        QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], std::uint8_t{0x1D});
        const std::vector<std::uint8_t> defaults = sim.Dump("default");
        const std::vector<std::uint8_t> block = sim.Dump("keyblock 0");
        bool sWritten = false;
        for (std::size_t at = 0; at + 2 < defaults.size(); at += 3) {
            if (DecodeKeyEntry({defaults[at], defaults[at + 1], defaults[at + 2]}) == kS)
                sWritten = !std::equal(block.begin() + at, block.begin() + at + 3, &defaults[at]);
        }
        QVERIFY2(sWritten, "the second program's S was written over");
        QVERIFY(!window.Session().PendingChanges());
    }

    void aKeyboardResetShowsWhatTheKeyboardHolds() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        EditA(*program, 0, 48);
        window.HandleCommand(control::kApply);
        QVERIFY(Quiet(window));
        EditA(*program, 0, 44);  // not applied when the keyboard is reset
        sim.Control("reset");
        ClearRequests(sim);
        window.Sink().SetTimer(kTimerKeyboardReset, 0);
        QVERIFY(QTest::qWaitFor([&] { return window.Session().Replacing(); }));
        QVERIFY(Quiet(window));
        QVERIFY(JobsDone(window));
        QCOMPARE(RecordOf(window, 0, kIndexA).type, AssignDefault);
        QVERIFY(!window.Session().PendingChanges());
        QVERIFY2(!Has(Commands(sim), 8), "nothing is written over the reset keyboard");
    }

    void aDiscardAfterAFailedApplyShowsWhatTheKeyboardHolds() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        EditA(*program, 0, 44);
        ClearRequests(sim);
        sim.Control("fault refuse 0xFF 3");  // the key block's first part, after the macros
        window.HandleCommand(control::kApply);
        QVERIFY(Quiet(window));
        QVERIFY(window.Session().PendingChanges());
        QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], std::uint8_t{0x04});
        // The working archive was saved with A sending Z before the write failed.
        program->prompt.SetAnswer(PromptAnswer::No);
        window.HandleCommand(control::kProfile2);
        QVERIFY(JobsDone(window));
        QVERIFY(Quiet(window));
        QVERIFY(!window.Session().PendingChanges());
        QCOMPARE(RecordOf(window, 0, kIndexA).type, AssignDefault);
        QCOMPARE(sim.Dump("keyblock 0")[kEntryOfA + 2], std::uint8_t{0x04});
    }

    void aDiscardThatCannotReloadKeepsTheEditsPending() {
        testing::InProcessSimulator sim;
        auto program = Start(sim, true);
        QVERIFY(program && Loaded(*program));
        CTarnixDlg& window = *program->window;
        EditA(*program, 0, 44);
        const std::string working = WorkingArchivePath(Folder() + "data/");
        std::ofstream(working, std::ios::trunc) << "not an archive";
        program->prompt.SetAnswer(PromptAnswer::No);
        window.HandleCommand(control::kProfile2);
        QVERIFY(JobsDone(window));
        QVERIFY(window.Session().PendingChanges());
        QCOMPARE(RecordOf(window, 0, kIndexA).value, 44u);
    }
};

}  // namespace tarnix

QTEST_MAIN(tarnix::SessionTimingTest)
#include "session_timing_test.moc"
