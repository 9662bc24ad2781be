// A person and the keyboard, interleaved: random sequences of what a person does in the window
// (edits, undo and redo, Apply, profile switches answered either way, Default, restore, backup)
// and of what the keyboard and the desktop do meanwhile (leaving and coming back, refusing or
// losing a reply, answering late, switching its profile, being reset, being written by another
// program, another process's whole operations under the real lock, killed at any request), with
// random latencies, against the program's window and keyboard session on the simulator's
// firmware. A small reference model, kept apart from the program's code, follows the user's
// edits, the other process's reported writes and the questions the user answered; at each quiet
// point it checks that
//   - the window shows the profile the keyboard runs,
//   - with nothing pending, the keyboard holds what the window shows,
//   - no edit the user did not discard has gone from the window,
//   - every write the other process reported done is on the keyboard, unless the user chose
//     to replace it since,
//   - nothing is left running or waiting.
// A failing sequence is shrunk to a short one and printed, with its seed, for replay.
//
// Seeds: TARNIX_INTERLEAVE_SEEDS="FIRST-LAST,SEED,..." (default below). TARNIX_INTERLEAVE_SECONDS=N
// runs fresh seeds, from the first one on, for N seconds instead (tools/interleave does).
// TARNIX_INTERLEAVE_REPLAY plays one printed sequence; TARNIX_INTERLEAVE_TRACE=1 shows each step.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QThread>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "model/archive_file.h"
#include "model/assignment_description.h"
#include "model/key_assignment.h"
#include "model/write_intent.h"
#include "other_process.h"
#include "window_fixture.h"

namespace tarnix {

namespace {

// The keys the sequences edit: A and S.
constexpr std::array<KeyCode, 2> kKeys = {30, 31};
// The key the other process writes: D.
constexpr KeyCode kOtherKey = 32;
// What an edit gives them: their default, or B, Z or W.
constexpr std::array<std::uint32_t, 4> kValues = {0, 48, 44, 17};

enum class Act {
    Edit,
    Undo,
    Redo,
    Apply,
    Switch,
    Default,
    Restore,
    Backup,
    Unplug,
    Plug,
    Refuse,
    LoseReply,
    LateReply,
    UnplugAtRequest,
    KeyboardSwitches,
    KeyboardReset,
    OtherProgramWrites,
    Latency,
    Wait,
    OtherProcessAssigns,
};
constexpr int kActCount = static_cast<int>(Act::OtherProcessAssigns) + 1;

const char* NameOf(Act act) {
    constexpr const char* kNames[] = {"edit",
                                      "undo",
                                      "redo",
                                      "apply",
                                      "switch",
                                      "default",
                                      "restore",
                                      "backup",
                                      "unplug",
                                      "plug",
                                      "refuse",
                                      "lose-reply",
                                      "late-reply",
                                      "unplug-at",
                                      "keyboard-switches",
                                      "keyboard-reset",
                                      "other-program-writes",
                                      "latency",
                                      "wait",
                                      "other-process-assigns"};
    return kNames[static_cast<int>(act)];
}

// Each was once the shortest form of a failure: keeping both with another program's change
// after Apply was asked for by the profile switch, after edits made while it wrote, after a
// cut write, or with a restore queued behind it; a discard after another program saved the
// working archive; another program's cut write; a Default taken back; a write of what was never
// read, agreed to.
constexpr const char* kSequencesThatOnceFailed[] = {
    "edit 16 2 yes;undo 28 1 no;wait 32 3 no;wait 30 0 yes;switch 22 2 yes;plug 14 3 no;"
    "redo 35 3 yes;edit 29 1 no;edit 3 1 no;other-program-writes 3 3 yes;apply 6 3 yes",
    "edit 24 1 yes;apply 30 3 yes;undo 32 1 no;other-program-writes 37 1 no;edit 6 2 no;"
    "switch 22 2 yes",
    "default 29 3 yes;refuse 13 1 no;other-process-assigns 12 3 no;apply 16 3 no;wait 19 0 no;"
    "apply 29 3 no;wait 8 1 yes;edit 25 2 yes;apply 23 0 yes",
    "other-process-assigns 6 0 yes;edit 36 3 no;switch 25 1 yes",
    "late-reply 2 3 yes;edit 34 3 yes;keyboard-reset 13 0 yes;apply 25 2 yes;switch 25 3 yes;"
    "unplug-at 2 2 no;apply 37 0 no;lose-reply 5 3 yes;edit 2 0 yes;other-program-writes 6 1 no;"
    "apply 0 0 yes",
    "backup 7 1 yes;wait 18 3 no;apply 25 0 no;restore 0 2 no;switch 14 2 no;apply 21 1 yes;"
    "apply 26 3 yes;wait 26 2 no;unplug 18 2 no;edit 6 0 yes;other-program-writes 31 0 yes;"
    "edit 14 1 no;keyboard-switches 16 3 yes",
    "default 4 3 yes;other-process-assigns 12 1 no;refuse 21 1 no;apply 29 0 yes;apply 35 2 yes;"
    "edit 4 0 yes;other-program-writes 32 2 no;wait 35 3 yes;apply 9 3 no;restore 25 3 yes",
    "other-program-writes 13 2 yes;other-process-assigns 3 2 no;restore 20 0 no;latency 16 0 yes;"
    "switch 7 3 no;undo 8 1 yes;wait 28 0 yes;apply 31 2 no;edit 0 3 no;default 0 0 no",
    "other-process-assigns 11 2 yes;other-process-assigns 37 0 no",
    "apply 2 2 yes;wait 26 0 no;other-process-assigns 27 0 yes;undo 13 3 yes;restore 12 1 yes;"
    "apply 35 0 yes;redo 27 2 yes;apply 20 0 no;edit 7 2 no;undo 11 0 yes;plug 4 3 no;"
    "refuse 34 1 no;wait 39 2 no;edit 23 3 no;other-process-assigns 3 3 no;"
    "other-process-assigns 36 1 no;other-process-assigns 24 2 yes;apply 39 0 yes",
    "restore 2 0 yes;latency 0 0 no;default 31 3 yes;wait 31 2 yes;other-program-writes 38 1 no;"
    "lose-reply 30 0 no;wait 12 1 yes;default 8 1 yes;undo 39 3 no;undo 13 0 no;"
    "other-program-writes 29 2 yes;apply 34 2 yes",
    "switch 23 0 no;backup 11 2 no;wait 10 0 yes;undo 10 1 yes;wait 2 3 yes;"
    "other-process-assigns 34 3 yes;other-program-writes 32 3 no;plug 18 2 yes;"
    "keyboard-reset 27 3 no;apply 17 0 yes;apply 5 2 yes;refuse 17 3 no;"
    "other-process-assigns 8 2 no;apply 11 2 no;other-process-assigns 24 1 yes;switch 11 2 no;"
    "edit 26 0 no;apply 14 1 yes;other-process-assigns 14 0 yes",
    "restore 25 3 no;other-process-assigns 7 2 yes;redo 5 2 no;latency 8 2 yes;redo 2 3 yes;"
    "edit 38 0 no;restore 2 1 yes;plug 23 3 yes;unplug-at 27 2 no;default 33 3 yes;"
    "other-program-writes 13 1 yes;undo 12 3 yes"};

struct Step {
    Act act = Act::Wait;
    int a = 0;  // a profile, key, request number, latency or wait, as the act needs
    int b = 0;
    bool yes = true;  // the answer to any question the step brings
};

std::string Describe(const std::vector<Step>& steps) {
    std::ostringstream out;
    for (const Step& step : steps)
        out << "  " << NameOf(step.act) << " " << step.a << " " << step.b
            << (step.yes ? " yes" : " no") << "\n";
    return out.str();
}

// A sequence as Describe prints it, one step a line or separated by ';'.
std::vector<Step> ParseSteps(const std::string& text) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    const char separator = text.find(';') != std::string::npos ? ';' : '\n';
    while (std::getline(lines, line, separator)) {
        std::istringstream words(line);
        std::string name, answer;
        Step step;
        if (!(words >> name >> step.a >> step.b >> answer)) continue;
        for (int act = 0; act < kActCount; ++act) {
            if (name == NameOf(static_cast<Act>(act))) step.act = static_cast<Act>(act);
        }
        step.yes = answer == "yes";
        steps.push_back(step);
    }
    return steps;
}

std::vector<Step> RandomSteps(std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::vector<Step> steps(static_cast<std::size_t>(12 + below(20)));
    for (Step& step : steps) {
        // Edits, Apply and waits come most often, as in a person's use.
        const int roll = below(kActCount + 8);
        step.act = roll >= kActCount ? (roll % 3 == 0   ? Act::Apply
                                        : roll % 3 == 1 ? Act::Edit
                                                        : Act::Wait)
                                     : static_cast<Act>(roll);
        step.a = below(40);
        step.b = below(4);
        step.yes = below(2) == 0;
    }
    return steps;
}

// What the user meant: the record each edited key must show, by profile and key, until the
// user discards it (answers a question with No) or a configuration the user chose replaces it.
// Edits the window showed written (nothing pending) are settled: another program's later change
// may replace them, as it replaces anything on the keyboard.
class ReferenceModel {
  public:
    using Records = std::map<std::pair<int, KeyCode>, KeyAssignment>;
    // `before`: what the key showed before the edit.
    void Edited(int profile, KeyCode key, const KeyAssignment& record,
                const KeyAssignment& before) {
        intents_[{profile, key}] = record;
        Showed(profile, key, before);
        settled_.erase({profile, key});
    }
    // What a key showed before a change that may come (the first since nothing was pending).
    void Showed(int profile, KeyCode key, const KeyAssignment& record) {
        unedited_.emplace(std::make_pair(profile, key), record);
    }
    void Settled() {
        for (auto& [where, record] : intents_)
            settled_[where] = record;
        intents_.clear();
        unedited_.clear();
    }
    void Discarded() {
        intents_.clear();
        settled_.clear();
        unedited_.clear();
    }
    void DefaultedProfile(int profile) {
        for (KeyCode key : kKeys) {
            intents_[{profile, key}] = KeyAssignment{};
            settled_.erase({profile, key});
        }
        others_.erase(profile);
    }
    // The other process reported its write of D done, or what became of it is not known.
    void OtherWrote(int profile, const KeyAssignment& record) { others_[profile] = record; }
    void OtherUnknown(int profile) { others_.erase(profile); }
    // The keyboard's content was replaced (a reset, a restore): the other's writes and the
    // settled edits went with it.
    void KeyboardReplaced() {
        others_.clear();
        settled_.clear();
    }
    // After an undo or redo the records are what the history held: they are taken as shown.
    void TookBack(const std::function<KeyAssignment(int, KeyCode)>& shown) {
        for (Records* records : {&intents_, &settled_}) {
            for (auto& [where, record] : *records)
                record = shown(where.first, where.second);
        }
    }
    // The user answered a question: what it means for the edits.
    void Answered(std::string_view key, bool yes, int shownProfile) {
        // A read that failed leaves an empty configuration in the window, and says so.
        if (key == "MAIN_PROMPT_READ_FAILED") Discarded();
        if (!yes && (key == "PROFILE_SELECT_PROMPT" || key == "MAIN_PROMPT_KEEP_CHANGES" ||
                     key == "MAIN_PROMPT_CHANGED_ELSEWHERE")) {
            Discarded();
        }
        if (yes && key == "MAIN_PROMPT_DEFAULT") DefaultedProfile(shownProfile);
        // The user chose to write what the window shows over whatever the keyboard holds.
        if (yes && key == "MAIN_PROMPT_WRITE_UNREAD") others_.clear();
        // Keeping both replays what the edits changed: a key edited back to what it showed
        // before is no change, and another program's change to it stands.
        if (yes && key == "MAIN_PROMPT_CHANGED_ELSEWHERE") {
            std::erase_if(intents_, [&](const auto& intent) {
                const auto before = unedited_.find(intent.first);
                return before != unedited_.end() && SameRecord(before->second, intent.second);
            });
            unedited_.clear();  // the edits now stand on what the keyboard held
        }
    }
    static bool SameRecord(const KeyAssignment& a, const KeyAssignment& b) {
        return a.type == b.type && (a.type != AssignKey || a.value == b.value);
    }
    Records Intents() const {
        Records all = settled_;
        for (const auto& [where, record] : intents_)
            all[where] = record;
        return all;
    }
    const std::map<int, KeyAssignment>& Others() const { return others_; }

  private:
    Records intents_;
    Records settled_;
    Records unedited_;  // what each key showed before its first edit since nothing was pending
    std::map<int, KeyAssignment> others_;  // D of each profile, as the other process wrote it
};

constexpr const char* kQuestionKeys[] = {
    "PROFILE_SELECT_PROMPT", "MAIN_PROMPT_KEEP_CHANGES", "MAIN_PROMPT_CHANGED_ELSEWHERE",
    "MAIN_PROMPT_DEFAULT",   "MAIN_PROMPT_WRITE_UNREAD", "MAIN_PROMPT_READ_FAILED"};

// One whole operation of the other process, on a thread of its own.
struct OtherRun {
    int profile = 0;
    KeyAssignment record;
    std::atomic<bool> written{false};
    bool overlapped = false;  // the keyboard was replaced meanwhile: its outcome is not known
    std::thread thread;
};

}  // namespace

class InterleavingTest : public QObject, protected testing::WindowFixture {
    Q_OBJECT

  private:
    struct Run {
        std::unique_ptr<testing::InProcessSimulator> sim;
        std::unique_ptr<Program> program;
        ReferenceModel model;
        std::size_t promptsSeen = 0;
        bool yes = true;  // the answer every question gets now
        // A reply may be on its way later than the read timeout. It may land in a later read of
        // the same kind, and the reports carry no request number to tell them apart: after a
        // change made outside the program it would bring back what the keyboard held before. So
        // until the next quiet point has let it land, the keyboard is changed only by the
        // program.
        bool lateReplySent = false;
        std::unique_ptr<OtherRun> other;
        std::string failure;
        ~Run() {
            if (other && other->thread.joinable()) other->thread.join();
        }
    };

    // Waits for the other process's operation and takes its report into the model.
    static void FinishOther(Run& run) {
        if (!run.other) return;
        run.other->thread.join();
        if (run.other->written && !run.other->overlapped)
            run.model.OtherWrote(run.other->profile, run.other->record);
        else
            run.model.OtherUnknown(run.other->profile);
        run.other.reset();
    }
    // The keyboard's content is being replaced: the other process's write, if one runs, may come
    // before or after it.
    static void Replacing(Run& run) {
        run.model.KeyboardReplaced();
        if (run.other) run.other->overlapped = true;
    }

    static KeyAssignment RecordOf(CTarnixDlg& window, int profile, KeyCode key) {
        return WindowFixture::RecordOf(window, profile, KeyIndexOf(key));
    }

    // The questions shown since the last look, each with the answer it got.
    static void FollowQuestions(Run& run) {
        const std::vector<std::string> shown = run.program->prompt.Shown();
        const std::vector<int> shownProfiles = run.program->prompt.Notes();
        for (; run.promptsSeen < shown.size(); ++run.promptsSeen) {
            if (qEnvironmentVariableIsSet("TARNIX_INTERLEAVE_TRACE")) {
                std::fprintf(stderr, "    asked (%s): %.60s\n", run.yes ? "yes" : "no",
                             shown[run.promptsSeen].c_str());
            }
            for (const char* key : kQuestionKeys) {
                if (shown[run.promptsSeen] == run.program->language.Text(key)) {
                    run.model.Answered(key, run.yes, shownProfiles[run.promptsSeen]);
                    // A Default, or a write of what was never read, agreed to while the other
                    // process writes D may land before it.
                    const std::string_view asked = key;
                    if (run.yes && run.other &&
                        (asked == "MAIN_PROMPT_DEFAULT" || asked == "MAIN_PROMPT_WRITE_UNREAD"))
                        run.other->overlapped = true;
                }
            }
        }
    }

    void Perform(Run& run, const Step& step) {
        CTarnixDlg& window = *run.program->window;
        testing::InProcessSimulator& sim = *run.sim;
        run.yes = step.yes;
        run.program->prompt.SetAnswer(step.yes ? PromptAnswer::Yes : PromptAnswer::No);
        const int profile = step.a % 3;
        switch (step.act) {
            case Act::Edit: {
                // As the key dialog does; it opens only once a load or restore has ended, and
                // not at all while the window is hidden for want of a keyboard.
                if (window.Session().Replacing() || !window.Session().Device().present) break;
                const KeyCode key = kKeys[static_cast<std::size_t>(step.a) % kKeys.size()];
                const std::uint32_t value = kValues[static_cast<std::size_t>(step.b)];
                const KeyAssignment record =
                    value == 0 ? KeyAssignment{} : KeyAssignment{AssignKey, 0, value, 0, 0};
                // Apply is grey: what was edited before is on the keyboard.
                if (!window.Session().PendingChanges() && !window.Session().Writing())
                    run.model.Settled();
                const int shown = window.Session().ShownProfile();
                const KeyAssignment before = RecordOf(window, shown, key);
                window.Session().RecordEdit();
                StoreKeyAssignment(window.Session().Store(), run.program->language, window, shown,
                                   KeyIndexOf(key), record);
                run.model.Edited(shown, key, record, before);
                break;
            }
            case Act::Undo:
            case Act::Redo:
                QTest::keyClick(&window, Qt::Key_Z,
                                step.act == Act::Undo ? Qt::ControlModifier
                                                      : Qt::ControlModifier | Qt::ShiftModifier);
                run.model.TookBack([&](int p, KeyCode key) { return RecordOf(window, p, key); });
                break;
            case Act::Apply:
                window.HandleCommand(control::kApply);
                break;
            case Act::Switch:
                window.HandleCommand(control::kProfile1 + profile);
                break;
            case Act::Default:
                // What the keys showed before, should the user agree.
                if (!window.Session().PendingChanges() && !window.Session().Writing())
                    run.model.Settled();
                for (KeyCode key : kKeys) {
                    const int shown = window.Session().ShownProfile();
                    run.model.Showed(shown, key, RecordOf(window, shown, key));
                }
                window.HandleCommand(control::kDefault);
                break;
            case Act::Restore:
                chosen_ = QString::fromStdString(Folder() + "restore.fwc");
                window.HandleCommand(command::kRestore);
                // The user chose the archive's configuration over the edits.
                run.model.Discarded();
                Replacing(run);
                break;
            case Act::Backup:
                chosen_ = QString::fromStdString(Folder() + "backup.fwc");
                window.HandleCommand(command::kBackup);
                break;
            case Act::Unplug:
                sim.Control("unplug");
                break;
            case Act::Plug:
                sim.Control("plug");
                break;
            case Act::Refuse:
                sim.Control("fault refuse 0xFF " + std::to_string(1 + step.a));
                break;
            case Act::LoseReply:
                sim.Control("fault noreply 1 " + std::to_string(1 + step.a));
                break;
            case Act::LateReply:
                run.lateReplySent = true;
                sim.Control("fault late " + std::to_string(100 + 20 * step.a) + " " +
                            std::to_string(1 + step.b));
                break;
            case Act::UnplugAtRequest:
                sim.Control("fault unplug " + std::to_string(1 + step.a));
                break;
            case Act::KeyboardSwitches:
                // The keyboard's own doings come with an event from it: only while it is there.
                if (run.lateReplySent || !sim.Keyboard().PluggedGeneration()) break;
                sim.Control("set profile " + std::to_string(profile));
                window.Sink().SetTimer(kTimerLightingReload, 0);
                QTest::qWait(1);  // the event reaches the window before the user's next step
                break;
            case Act::KeyboardReset:
                if (run.lateReplySent || !sim.Keyboard().PluggedGeneration()) break;
                sim.Control("reset");
                Replacing(run);
                window.Sink().SetTimer(kTimerKeyboardReset, 0);
                QTest::qWait(1);
                // The keyboard went back to its factory state: the edits went with it.
                run.model.Discarded();
                break;
            case Act::OtherProgramWrites:
                if (run.lateReplySent) break;
                // Once the window's own write has ended: with nothing pending then, it shows
                // the other program's change, which replaces the edits it had applied.
                static_cast<void>(QTest::qWaitFor([&] { return !window.Session().Writing(); }));
                if (!window.Session().PendingChanges()) run.model.Discarded();
                sim.Control("reset");
                Replacing(run);
                window.KeyboardChangedElsewhere();
                break;
            case Act::Latency:
                sim.Control("latency " + std::to_string(step.a % 6));
                break;
            case Act::Wait:
                QTest::qWait(step.a % 25);
                break;
            case Act::OtherProcessAssigns: {
                // Like a command typed in a terminal beside the window: it runs while the user
                // goes on. One at a time; a third of them is killed part-way.
                if (run.lateReplySent || !sim.Keyboard().PluggedGeneration()) break;
                FinishOther(run);
                run.other = std::make_unique<OtherRun>();
                run.other->profile = profile;
                run.other->record = step.b % 2 == 0
                                        ? KeyAssignment{AssignMacro, 1, 0, 0, 0}
                                        : KeyAssignment{AssignKey, 0, kValues[step.b], 0, 0};
                const unsigned killAt =
                    step.a >= 26 ? 1 + static_cast<unsigned>(step.a - 26) * 5 : 0;
                // A restore still on its way writes its archive whole, the user's choice, before
                // or after this write.
                run.other->overlapped = window.Session().Replacing();
                OtherRun* other = run.other.get();
                const std::string folder = Folder() + "data/";
                other->thread = std::thread([&sim, &language = run.program->language, folder, other,
                                             killAt, hold = step.a % 4] {
                    testing::OtherProcess process(sim, language, folder);
                    other->written =
                        process.Assign(other->profile, kOtherKey, other->record, nullptr,
                                       std::chrono::milliseconds(40 * hold), killAt);
                });
                break;
            }
        }
        FollowQuestions(run);
    }

    // Until nothing runs: the keyboard plugged in again, every job ended and every question
    // asked. False when something is left waiting.
    bool Settle(Run& run) {
        CTarnixDlg& window = *run.program->window;
        testing::InProcessSimulator& sim = *run.sim;
        FinishOther(run);
        sim.Control("fault clear");
        if (run.lateReplySent) {
            QTest::qWait(1000);  // the latest a late reply comes: 880 ms and the latency
            run.lateReplySent = false;
        }
        // Plugged in whatever came before: an unplug-at fault may have fired after a plug step
        // (plugging a keyboard that is there changes nothing).
        sim.Control("plug");
        // Jobs may queue more (a reconnection's load after its question): until a round
        // finds nothing running.
        for (int round = 0; round < 40; ++round) {
            if (!QTest::qWaitFor([&] { return window.Session().Device().present; }, 15000)) {
                run.failure = "the keyboard came back, the session did not see it";
                return false;
            }
            bool done = false;
            window.Session().AfterQueuedJobs([&done] { done = true; });
            if (!QTest::qWaitFor([&] { return done; }, 30000)) {
                run.failure = "the device thread's jobs did not end";
                return false;
            }
            QTest::qWait(30);  // questions posted for later, the monitor's poll
            FollowQuestions(run);
            // Nothing the window asked for is still on its way: a question answered in this
            // round may have asked for more.
            if (round >= 2 && !window.Session().Busy()) return true;
        }
        run.failure = "a load, restore or write is left running";
        return false;
    }

    bool Check(Run& run) {
        CTarnixDlg& window = *run.program->window;
        testing::InProcessSimulator& sim = *run.sim;
        const std::vector<std::uint8_t> status = sim.Dump("status");
        const int running = status.size() > StatusFields::kActiveProfile
                                ? status[StatusFields::kActiveProfile]
                                : -1;
        const int shown = window.Session().ShownProfile();
        std::ostringstream failure;
        if (shown != running)
            failure << "the window shows profile " << shown + 1 << ", the keyboard runs "
                    << running + 1 << "\n";
        for (int p = 0; p <= 2; ++p) {
            if (window.Button(control::kProfile1 + p)->Selected() != (p == shown))
                failure << "profile button " << p + 1 << " is wrongly (un)selected\n";
        }
        for (const auto& [where, intended] : run.model.Intents()) {
            const KeyAssignment record = RecordOf(window, where.first, where.second);
            if (record.type != intended.type ||
                (record.type == AssignKey && record.value != intended.value)) {
                failure << "an edit went: profile " << where.first + 1 << " key " << where.second
                        << " should be type " << intended.type << " value " << intended.value
                        << ", is type " << record.type << " value " << record.value << "\n";
            }
        }
        // What the other process reported written is there, unless the user replaced it since.
        // A cut write of a later one may have taken D off its macro, which moves, until the
        // write's recorded intent is finished.
        const bool cutWriteLeft = LeftWriteIntent(Folder() + "data/").present;
        const std::vector<std::uint8_t> defaults = sim.Dump("default");
        for (const auto& [profile, record] : run.model.Others()) {
            const std::vector<std::uint8_t> block = sim.Dump("keyblock " + std::to_string(profile));
            bool held = false;
            for (unsigned position = 0; (position + 1) * 3 <= defaults.size(); ++position) {
                const DeviceKeyEntry defaultEntry = EntryAt(defaults, position);
                if (DecodeKeyEntry(defaultEntry) != kOtherKey) continue;
                held = record.type == AssignMacro
                           ? testing::MacroPlayedBy(sim, run.program->language, profile,
                                                    kOtherKey) == u"Other"
                           : EntryAt(block, position) ==
                                 EncodeAssignment(record, defaultEntry,
                                                  [](std::uint32_t) { return -1; });
                if (!held && cutWriteLeft && record.type == AssignMacro)
                    held = EntryAt(block, position) == defaultEntry;
            }
            if (!held)
                failure << "the other process's write of D in profile " << profile + 1
                        << " has gone from the keyboard\n";
        }
        // A configuration that could not be read is shown empty and not written unasked.
        if (!window.Session().PendingChanges() && window.Session().Store().MatchesKeyboard()) {
            for (int p = 0; p <= 2; ++p) {
                const std::vector<std::uint8_t> block = sim.Dump("keyblock " + std::to_string(p));
                for (std::size_t position = 0; position * 3 + 2 < defaults.size(); ++position) {
                    const DeviceKeyEntry defaultEntry{defaults[position * 3],
                                                      defaults[position * 3 + 1],
                                                      defaults[position * 3 + 2]};
                    const KeyCode key = DecodeKeyEntry(defaultEntry);
                    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) continue;
                    const DeviceKeyEntry expected = EncodeAssignment(
                        RecordOf(window, p, key), defaultEntry, [](std::uint32_t) { return -1; });
                    const DeviceKeyEntry held{block[position * 3], block[position * 3 + 1],
                                              block[position * 3 + 2]};
                    if (!(held == expected))
                        failure << "nothing pending, yet the keyboard's profile " << p + 1
                                << " key " << key << " holds " << int{held.value}
                                << " where the window shows " << int{expected.value} << "\n";
                }
            }
        }
        run.failure = failure.str();
        return run.failure.empty();
    }

    // Plays the steps on a fresh program and keyboard; the failure, empty when it held.
    std::string Play(const std::vector<Step>& steps) {
        Run run;
        run.sim = std::make_unique<testing::InProcessSimulator>();
        run.program = Start(*run.sim, true);
        if (!run.program || !Loaded(*run.program)) return "the program did not start";
        // A question is about the profile shown when it is asked (the window's questions are
        // asked on its thread); the keyboard may switch before the answer is looked at.
        run.program->prompt.NoteWhenAsked([&window = *run.program->window] {
            return QThread::currentThread() == qApp->thread() ? window.Session().ShownProfile()
                                                              : -1;
        });
        const bool trace = qEnvironmentVariableIsSet("TARNIX_INTERLEAVE_TRACE");
        for (std::size_t i = 0; i < steps.size(); ++i) {
            Perform(run, steps[i]);
            if (trace) {
                CTarnixDlg& window = *run.program->window;
                std::fprintf(stderr,
                             "%-20s shown %d pending %d replacing %d writing %d present %d |",
                             NameOf(steps[i].act), window.Session().ShownProfile(),
                             window.Session().PendingChanges(), window.Session().Replacing(),
                             window.Session().Writing(), window.Session().Device().present);
                for (int p = 0; p <= 2; ++p) {
                    std::fprintf(stderr, " P%d A %u S %u", p + 1,
                                 RecordOf(window, p, kKeys[0]).value,
                                 RecordOf(window, p, kKeys[1]).value);
                }
                std::fprintf(stderr, "\n");
            }
            // A quiet point now and then, and at the end.
            if (i % 8 == 7 || i + 1 == steps.size()) {
                if (!Settle(run) || !Check(run))
                    return "after step " + std::to_string(i + 1) + ": " + run.failure;
            }
        }
        return {};
    }

    // What went wrong, without where: shrinking keeps a shorter sequence only when it fails the
    // same way.
    static std::string KindOf(const std::string& failure) {
        const std::size_t colon = failure.find(": ");
        const std::string what = colon == std::string::npos ? failure : failure.substr(colon + 2);
        return what.substr(0, what.find_first_of(":0123456789"));
    }

    // Drops steps while the sequence still fails the same way, a few times over.
    std::vector<Step> Shrink(std::vector<Step> steps, const std::string& kind) {
        for (bool shorter = true; shorter;) {
            shorter = false;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                std::vector<Step> without = steps;
                without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
                // Failures that come from timing may need a second try to show.
                const auto failsAlike = [&] {
                    const std::string failure = Play(without);
                    return !failure.empty() && KindOf(failure) == kind;
                };
                if (failsAlike() || failsAlike()) {
                    steps = std::move(without);
                    shorter = true;
                    --i;
                }
            }
        }
        return steps;
    }

    void WriteRestoreArchive() {
        std::unique_ptr<KeyboardConfig> archive = FreshConfig();
        for (int p = 0; p <= 2; ++p)
            LayerOf(archive->Table(), p)[static_cast<std::size_t>(KeyIndexOf(kKeys[0]))] = {
                AssignKey, 0, 48, 0, 0};
        QVERIFY(WriteArchive(Folder() + "restore.fwc", *archive));
    }

  private slots:
    void initTestCase() {
        PrepareTestCase();
        WriteRestoreArchive();
    }

    void init() {
        StartInEnglish();
        // The keyboard's comings and goings are seen within 20 ms, not the program's 100 ms and
        // 1 s, so that a sequence spends its time on what it plays and not on waiting.
        looks_ = {std::chrono::milliseconds(20), std::chrono::milliseconds(20)};
    }

    void randomSequencesKeepWhatTheUserSet() {
        // Seeds as "FIRST-LAST,SEED,...": the default list holds every seed that once found a
        // fault, so that each stays mended.
        std::vector<std::uint32_t> seeds;
        const QByteArray list =
            qEnvironmentVariableIsSet("TARNIX_INTERLEAVE_SEEDS")
                ? qgetenv("TARNIX_INTERLEAVE_SEEDS")
                : QByteArray(
                      "1-30,89,5056,5068,102017,67000003,38000074,49000291,837453923,"
                      "797585776,817585790,847585750,857585775,877585784,857587912");
        for (const QByteArray& part : list.split(',')) {
            const QList<QByteArray> ends = part.split('-');
            const std::uint32_t from = ends.value(0).toUInt();
            for (std::uint32_t seed = from; seed <= ends.value(1, ends.value(0)).toUInt(); ++seed)
                seeds.push_back(seed);
        }
        const QByteArray replay = qgetenv("TARNIX_INTERLEAVE_REPLAY");
        if (!replay.isEmpty()) {
            const std::string failure = Play(ParseSteps(replay.toStdString()));
            QVERIFY2(failure.empty(), failure.c_str());
            return;
        }
        const int seconds = qEnvironmentVariableIntValue("TARNIX_INTERLEAVE_SECONDS");
        // Shortest sequences that once failed where their seeds' longer ones no longer reach.
        if (seconds == 0 && !qEnvironmentVariableIsSet("TARNIX_INTERLEAVE_SEEDS")) {
            for (const char* sequence : kSequencesThatOnceFailed) {
                const std::string failure = Play(ParseSteps(sequence));
                QVERIFY2(failure.empty(), (std::string(sequence) + ": " + failure).c_str());
            }
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::uint32_t played = 0;
        for (std::size_t i = 0;
             seconds > 0 ? std::chrono::steady_clock::now() < until : i < seeds.size(); ++i) {
            // For as long as asked: fresh seeds from the first one given on.
            const std::uint32_t seed =
                seconds > 0 ? seeds.front() + static_cast<std::uint32_t>(i) : seeds[i];
            const std::vector<Step> steps = RandomSteps(seed);
            const std::string failure = Play(steps);
            ++played;
            if (failure.empty()) continue;
            const std::vector<Step> shortest = Shrink(steps, KindOf(failure));
            const std::string shown = "seed " + std::to_string(seed) + ": " + failure +
                                      "\nthe sequence:\n" + Describe(steps) +
                                      "\nshortest failing sequence:\n" + Describe(shortest) +
                                      "it fails with: " + Play(shortest);
            QFAIL(shown.c_str());
        }
        std::printf("interleaving: %u sequences held\n", played);
    }
};

}  // namespace tarnix

QTEST_MAIN(tarnix::InterleavingTest)
#include "interleaving_test.moc"
