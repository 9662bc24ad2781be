// The fault table: every operation that talks to the keyboard is run once cleanly, which counts
// its requests, and then once for every request index k and every fault the simulated keyboard
// can put there (it leaves at k, the reply to k is lost, late beyond the read timeout or within
// it, k is refused with 0xFF or 0xFE, k is answered with the previous reply, the program is
// killed once it has sent k). Every run starts
// from the same state of the keyboard and the program, and afterwards:
//   - a result that says "done" means the keyboard holds exactly what the clean run left;
//   - every reply the program took answers the request it was taken for;
//   - every write carries what the clean run's writes carried, and for the operations that write
//     what they read, nothing is written after a read failed;
//   - the working archive is the old or the new file, whole;
//   - the model's flags (matches the keyboard, changes pending, full write owed) are right;
//   - with the fault cleared and the keyboard back, a fresh connection load succeeds and shows
//     exactly what the keyboard holds;
//   - a write of key maps and macros that failed left every key on its old macro, its new one or
//     none, and the keyboard holding the old key maps, the new ones, or a part-write whose
//     recorded intent, sent again, gives the new ones.
// One simulator serves the whole table; the size and the time are printed at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/device_link.h"
#include "device/keyboard_arrival.h"
#include "fake_texts.h"
#include "lighting/key_colour_table.h"
#include "lighting/lighting_record.h"
#include "lighting/lighting_state.h"
#include "model/archive_file.h"
#include "model/default_key_block.h"
#include "model/key_map_writer.h"
#include "model/key_map_plan.h"
#include "model/keyboard_sync.h"
#include "model/write_intent.h"
#include "recording_prompt.h"
#include "scoped_env.h"
#include "simulator_process.h"
#include "temp_folder.h"
#include "wait_until.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;
using testing::SimulatorProcess;
using Bytes = std::vector<std::uint8_t>;

// Short timeouts keep the table quick; the attempts are the program's own. The exchange check
// below counts on them.
constexpr ExchangeTimeouts kTimeouts{.writeMs = 200, .readMs = 40, .attempts = 4};
constexpr int kLateWithinMs = 15;  // arrives while its read still waits
constexpr int kLateBeyondMs = 60;  // arrives after its read gave up, during later exchanges

bool IsReadCommand(std::uint8_t command) {
    return command == 3 || command == 5 || command == 7 || command == 9 || command == 15 ||
           command == 16;
}
bool IsWriteCommand(std::uint8_t command) {
    return command == 4 || command == 6 || command == 8 || command == 10 || command == 17;
}
constexpr std::uint8_t kBootCommand = 0xEE;

// A reply answers a request when it echoes its command, length and address.
bool Answers(const CommandReport& reply, const CommandReport& request) {
    return std::equal(reply.begin() + ReportOffsets::kCommand,
                      reply.begin() + ReportOffsets::kStatus,
                      request.begin() + ReportOffsets::kCommand);
}

std::string Hex(const CommandReport& report) {
    return testing::HexOf(report.data(), 8) + "...";
}

// The command interface as the device link uses it, with every write and read kept in order.
class RecordingTransport final : public CommandTransport {
  public:
    struct Event {
        bool write = false;
        int timeoutMs = -1;
        bool ok = false;
        CommandReport report{};
    };

    void Attach(HidDevice& device) { device_ = &device; }
    // The program is killed once its `killAt`-th request is written: it sends and reads nothing
    // more, and cleans nothing up.
    void KillAt(std::size_t killAt) { killAt_ = killAt; }
    bool Killed() const { return killAt_ > 0 && writes_ >= killAt_; }
    bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
              std::optional<int> timeoutMs) override {
        if (Killed()) return false;
        const bool ok = device_->Read(buffer, bytesRead, timeoutMs);
        Event event{false, timeoutMs.value_or(-1), ok, {}};
        if (ok) {
            std::copy_n(buffer.begin(), std::min({bytesRead, buffer.size(), event.report.size()}),
                        event.report.begin());
        }
        events_.push_back(event);
        return ok;
    }
    bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
               std::optional<int> timeoutMs) override {
        if (Killed()) return false;
        ++writes_;
        const bool ok = device_->Write(report, bytesWritten, timeoutMs);
        Event event{true, timeoutMs.value_or(-1), ok, {}};
        std::copy_n(report.begin(), std::min(report.size(), event.report.size()),
                    event.report.begin());
        events_.push_back(event);
        return ok;
    }
    const std::string& Path() const override { return device_->Path(); }
    const std::vector<Event>& Events() const { return events_; }

  private:
    HidDevice* device_ = nullptr;
    std::vector<Event> events_;
    std::size_t killAt_ = 0;
    std::size_t writes_ = 0;
};

// One request as the link sent it, possibly several times, and the reply it took.
struct SeenExchange {
    CommandReport request{};
    int attempts = 0;
    bool written = true;
    std::optional<CommandReport> reply;  // the last attempt's reply, when it took one
    bool Refused() const {
        return reply && ((*reply)[ReportOffsets::kStatus] == 0xFF ||
                         (*reply)[ReportOffsets::kStatus] == 0xFE);
    }
    bool Ok() const {
        // The boot request is answered only when it is refused.
        if (request[ReportOffsets::kCommand] == kBootCommand) return written && !Refused();
        return written && reply && !Refused();
    }
};

// Rebuilds the exchanges from the transport's events: a write opens an attempt, the reads with
// a timeout that follow it are its reads (the last one, when it brought a report, is the reply
// taken), and a read without a timeout is the link clearing stale reports before its next
// request. An attempt that was written but took no reply is followed by the same request again,
// up to the number of attempts.
std::vector<SeenExchange> ExchangesOf(const std::vector<RecordingTransport::Event>& events) {
    std::vector<SeenExchange> exchanges;
    bool reading = false;
    for (const RecordingTransport::Event& event : events) {
        if (event.write) {
            const bool again = !exchanges.empty() && exchanges.back().written &&
                               !exchanges.back().reply &&
                               exchanges.back().attempts < kTimeouts.attempts &&
                               exchanges.back().request == event.report &&
                               event.report[ReportOffsets::kCommand] != kBootCommand;
            if (!again) exchanges.push_back({event.report, 0, true, std::nullopt});
            ++exchanges.back().attempts;
            exchanges.back().written = event.ok;
            reading = event.ok;
            continue;
        }
        if (event.timeoutMs == 0) {
            reading = false;
        } else if (reading) {
            exchanges.back().reply =
                event.ok ? std::optional<CommandReport>(event.report) : std::nullopt;
        }
    }
    return exchanges;
}

// Replies taken for a request they do not answer.
std::vector<std::string> WrongReplies(const std::vector<SeenExchange>& exchanges) {
    std::vector<std::string> wrong;
    for (const SeenExchange& exchange : exchanges) {
        if (exchange.reply && !Answers(*exchange.reply, exchange.request))
            wrong.push_back(Hex(*exchange.reply) + " for " + Hex(exchange.request));
    }
    return wrong;
}

// The keyboard's memory as the simulator shows it, and whether it is plugged in.
struct Memory {
    Bytes status, lighting, keyBlocks, macro, colours, defaultBlock;
    bool present = true;
    bool operator==(const Memory&) const = default;
};

Memory DumpMemory(const SimulatorProcess& sim) {
    return {sim.Dump("status"), sim.Dump("lighting"), sim.Dump("keyblock"),      sim.Dump("macro"),
            sim.Dump("colors"), sim.Dump("default"),  !sim.CommandNode().empty()};
}

bool SameContent(const Memory& a, const Memory& b) {
    return a.status == b.status && a.lighting == b.lighting && a.keyBlocks == b.keyBlocks &&
           a.macro == b.macro && a.colours == b.colours;
}

std::string Differences(const Memory& a, const Memory& b) {
    std::string text;
    const auto compare = [&](const char* name, const Bytes& x, const Bytes& y) {
        if (x == y) return;
        const auto at = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
        text += std::string(text.empty() ? "" : ", ") + name + " from byte " +
                std::to_string(at.first - x.begin());
    };
    compare("status", a.status, b.status);
    compare("lighting", a.lighting, b.lighting);
    compare("key blocks", a.keyBlocks, b.keyBlocks);
    compare("macro image", a.macro, b.macro);
    compare("colours", a.colours, b.colours);
    if (a.present != b.present) text += std::string(text.empty() ? "" : ", ") + "presence";
    return text;
}

std::string ReadFile(const std::string& path) {
    return testing::TempFolder::Read(path);
}

// What a load of the keyboard holding `memory` must give: its key blocks decoded against its
// default block and its macro image, as the program reads them.
std::unique_ptr<KeyboardConfig> ConfigOf(const Memory& memory, const TextLookup& texts) {
    auto config = std::make_unique<KeyboardConfig>();
    config->block.descriptor = StandardDescriptor();
    const KeyboardVariant variant = VariantOf(kProductFull);
    const std::span<const std::uint8_t> blocks(memory.keyBlocks);
    for (int profile = 0; profile < 3; ++profile) {
        DecodeKeyBlock(LayerOf(config->Table(), profile),
                       blocks.subspan(static_cast<std::size_t>(profile) * variant.keyBlockLength,
                                      variant.keyBlockLength),
                       memory.defaultBlock, variant.keyCount);
    }
    const Bytes& macro = memory.macro;
    if (macro.size() >= kMacroImageHeaderSize && (macro[0] | macro[1] << 8) == kMacroImageMagic) {
        const std::size_t size = static_cast<std::size_t>(macro[2] | macro[3] << 8);
        if (size >= kMacroImageHeaderSize && size <= macro.size())
            config->macros = DecodeMacroImage(std::span(macro).first(size), texts);
    }
    return config;
}

bool SameConfig(const KeyboardConfig& a, const KeyboardConfig& b) {
    return a.Table() == b.Table() &&
           BuildMacroImage(a.macros, true) == BuildMacroImage(b.macros, true);
}

MacroRecord Macro(std::uint16_t id, std::u16string_view name, int actions) {
    MacroRecord macro;
    macro.id = id;
    macro.cycleCount = 1;
    macro.SetName(name);
    macro.actionCount = static_cast<std::uint16_t>(actions);
    for (int i = 0; i < actions; ++i) {
        macro.actions[i] = {static_cast<std::uint32_t>(10 + i),
                            static_cast<std::uint16_t>(30 + (i / 2) % 20),
                            static_cast<std::uint16_t>(i % 2)};
    }
    return macro;
}

// The configuration the writing operations send and the loads read back: different keys in
// each profile and two macros, so that no chunk of a key block or of the macro image looks like
// another.
std::unique_ptr<KeyboardConfig> NewConfig() {
    auto config = FreshConfig();
    AssignmentTable& table = config->Table();
    table[30] = {AssignKey, 0, 48, 0, 0};                           // profile 1: A types B
    table[44] = {AssignDisabled, 0, 0, 0, 0};                       // profile 1: Z does nothing
    table[kLayerRecordCount + 30] = {AssignMacro, 1, 1, 0, 0};      // profile 2: A plays macro 1
    table[kLayerRecordCount + 59] = {AssignKey, 0, 46, 0, 0};       // profile 2: F1 types C
    table[2 * kLayerRecordCount + 48] = {AssignMacro, 1, 2, 0, 0};  // profile 3: B plays macro 2
    table[2 * kLayerRecordCount + 16] = {AssignKey, 0, 17, 0, 0};   // profile 3: Q types W
    config->macros.push_back(Macro(1, u"first", 24));
    config->macros.push_back(Macro(2, u"second macro", 40));
    return config;
}

// The configuration the program held before: one change of its own.
std::unique_ptr<KeyboardConfig> OldConfig() {
    auto config = FreshConfig();
    config->Table()[31] = {AssignKey, 0, 32, 0, 0};
    return config;
}

class NullView final : public KeyButtonView {
  public:
    void ShowAssignment(int, const ButtonDescription&) override {}
    void SetPendingChanges(bool value) override { pending = value; }
    bool pending = false;
};

// The program's side of one run: a link over a recording transport, the configuration store
// and the files. The link keeps the program's own timeouts while it is prepared and checked, so
// that a busy machine does not fail those; the operation runs with the short ones.
struct Program {
    explicit Program(const std::string& dataFolder, const std::string& templatePrefix)
        : link(transport), files(dataFolder, templatePrefix) {
        transport.Attach(link.CommandDevice());
    }
    RecordingTransport transport;
    DeviceLink link;
    ConfigStore store;
    NullView view;
    ProfileSettingsFiles files;
};

enum class Operation { Load, ApplyProfile, ApplyAll, Restore, Switch, Lighting, Colours, Boot };

struct OperationRow {
    Operation operation;
    const char* name;
    // Its writes carry what it read: after a read fails, nothing may be written.
    bool writesWhatItReads;
};

constexpr OperationRow kOperations[] = {
    {Operation::Load, "connection load", false},
    {Operation::ApplyProfile, "Apply of the active profile", true},
    {Operation::ApplyAll, "Apply of all profiles", false},
    {Operation::Restore, "restore", false},
    {Operation::Switch, "profile switch", true},
    {Operation::Lighting, "lighting write", false},
    {Operation::Colours, "per-key colour send", false},
    {Operation::Boot, "boot request", false},
};

struct FaultRow {
    std::string name;
    std::string command;  // armed with the request index after it
    // The keyboard's latency during the run. A late reply is mistaken for the reply to a later
    // request only when that one's own reply takes its time; at latency 0 it is always first.
    int latencyMs = 0;
    int lateMs = 0;  // the run lasts at least this long, so that its late reply lands in it
    bool kill = false;  // the program is killed at the request instead (command unused)
};

const std::vector<FaultRow>& Faults() {
    static const std::vector<FaultRow> faults = {
        {"unplug", "fault unplug"},
        {"no reply", "fault noreply 1"},
        {"late beyond the read timeout", "fault late " + std::to_string(kLateBeyondMs), 1,
         kLateBeyondMs},
        {"late within the read timeout", "fault late " + std::to_string(kLateWithinMs), 0,
         kLateWithinMs},
        {"refused 0xFF", "fault refuse 0xFF"},
        {"refused 0xFE", "fault refuse 0xFE"},
        {"previous reply", "fault other"},
        {"killed", "", 0, 0, true},
    };
    return faults;
}

// What one run of an operation said.
struct Claim {
    std::optional<bool> done;  // nothing: the operation reports no result
    std::string detail;
    bool defaultBlockRead = false;  // a load: the arrival read the default key block
    bool keysRead = false;          // a load: the keys and macros were read
};

// What the clean run of an operation left: the measure for every faulty run.
struct CleanRun {
    Memory before;
    Memory after;
    std::vector<std::string> requests;
    std::string archiveAfter;
};

class FaultTable : public ::testing::Test {
  protected:
    FaultTable() {
        env_.Set("TARNIX_SYSFS_ROOT", sim_.Roots().sysfs).Set("TARNIX_DEV_ROOT", sim_.Roots().dev);
        std::filesystem::create_directories(folder_.File("data"));
        std::filesystem::create_directories(folder_.File("check"));
    }

    void SetUp() override {
        TARNIX_REQUIRE_SIMULATOR(sim_);
        auto config = NewConfig();
        ASSERT_TRUE(WriteArchive(NewArchive(), *config));
        auto old = OldConfig();
        ASSERT_TRUE(WriteArchive(OldArchive(), *old));
        oldArchiveBytes_ = ReadFile(OldArchive());
        // Profile 3's colour layout in use: a colour of its own for every position.
        ProfileSettingsFiles files(folder_.File("data"), folder_.File("Skins/UserDengColor_"));
        for (int position = 0; position < 128; ++position) {
            const auto p = static_cast<unsigned>(position);
            files.WriteKeyColor(2, 0, position, {MakeColour(p * 2, 255 - p, p * 7), false});
        }
    }

    std::string NewArchive() const { return folder_.File("new.fwc"); }
    std::string OldArchive() const { return folder_.File("old.fwc"); }
    std::string WorkingArchive() const { return WorkingArchivePath(folder_.File("data")); }

    std::unique_ptr<Program> MakeProgram(const std::string& dataFolder) const {
        return std::make_unique<Program>(dataFolder, folder_.File("Skins/UserDengColor_"));
    }

    // The keyboard back and answering at once, no fault armed.
    void Recover() {
        sim_.Control("fault clear");
        sim_.Control("latency 0");
        if (sim_.CommandNode().empty()) {
            sim_.Control("plug");
            ASSERT_TRUE(testing::WaitUntil([&] { return !sim_.CommandNode().empty(); }));
        }
    }

    // The keyboard as every run of `operation` finds it.
    void PrepareKeyboard(Operation operation) {
        Recover();
        if (operation == Operation::Load) {
            // The loads read the new configuration; it is written once and stays.
            if (!loadContent_ || DumpMemory(sim_) != *loadContent_) {
                sim_.Control("reset");
                auto program = MakeProgram(folder_.File("check"));
                ASSERT_TRUE(OpenArrivedKeyboard(program->link, sim_.CommandNode()));
                program->link.StateWriter().SetDefaultKeyBlockStart(BuiltInDefaultKeyBlock());
                program->link.StateWriter().macroCapacity = 8192;
                ModelServices services{program->store, program->link, texts_,
                                       prompt_,        program->view, program->files};
                ASSERT_TRUE(RestoreArchive(services, NewArchive()));
                loadContent_ = DumpMemory(sim_);
            }
            return;
        }
        sim_.Control("reset");
        if (operation == Operation::ApplyProfile) sim_.Control("set profile 1");
    }

    // The program as every run of `operation` finds it. The link is open on the keyboard with
    // what the arrival reads would have given; the loads connect for themselves.
    std::unique_ptr<Program> PrepareProgram(Operation operation) {
        auto program = MakeProgram(folder_.File("data"));
        std::filesystem::copy_file(OldArchive(), WorkingArchive(),
                                   std::filesystem::copy_options::overwrite_existing);
        program->files.EnsureDataFolder();
        const bool writesKeys =
            operation == Operation::ApplyProfile || operation == Operation::ApplyAll;
        {
            std::lock_guard lock(program->store.ConfigLock());
            program->store.Replace(writesKeys ? LoadArchive(NewArchive())
                                              : LoadArchive(OldArchive()));
            program->store.SetMatchesKeyboard(true);
        }
        program->view.pending = writesKeys || operation == Operation::Load;
        if (operation != Operation::Load) {
            DeviceLink& link = program->link;
            if (!OpenArrivedKeyboard(link, sim_.CommandNode())) return nullptr;
            link.StateWriter().SetDefaultKeyBlockStart(BuiltInDefaultKeyBlock());
            link.StateWriter().macroCapacity = 8192;
            // A switch starts from the profile the last load named; Apply of the active profile
            // has to ask the keyboard for it.
            link.StateWriter().activeProfile = operation == Operation::Switch ? 0 : -1;
        }
        if (operation == Operation::Lighting) {
            lighting_ = LightingState{};
            lighting_.pageProfile = 1;
            if (!lighting_.TakeRead(ReadLighting(program->link))) return nullptr;
        }
        if (operation == Operation::Colours) {
            colours_ = std::make_unique<KeyColourTable>(program->files);
            colours_->Load(2, true);
        }
        return program;
    }

    Claim Run(Operation operation, Program& program) {
        ModelServices services{program.store, program.link, texts_,
                               prompt_,       program.view, program.files};
        DeviceLink& link = program.link;
        switch (operation) {
            case Operation::Load: {
                const auto connection = ConnectKeyboard(link, BuiltInDefaultKeyBlock());
                if (!connection) return {false, "no keyboard found"};
                const KeyboardRead read = LoadFromKeyboard(services);
                return {connection->defaultBlockRead && static_cast<bool>(read),
                        "could not read " + DescribeReadFailure(read), connection->defaultBlockRead,
                        static_cast<bool>(read)};
            }
            case Operation::ApplyProfile:
            case Operation::ApplyAll: {
                KeyMapWriter writer{program.store, link, prompt_, texts_,
                                    program.files.DataFolder()};
                return {writer.CommitConfig(operation == Operation::ApplyAll), {}};
            }
            case Operation::Restore:
                return {RestoreArchive(services, NewArchive()), {}};
            case Operation::Switch: {
                link.DevSetActiveProfile(2);
                const int named = link.State().activeProfile;
                return {named == 2, "the link names profile " + std::to_string(named + 1)};
            }
            case Operation::Lighting: {
                // The lighting view reloads its page and the user then picks a mode, a
                // brightness and a colour.
                lighting_.TakeRead(ReadLighting(link));
                std::vector<SettingsBatch> batches = lighting_.SelectMode(3);
                LightingChange change;
                change.brightness = 1;
                change.colour = std::array<std::uint8_t, 3>{10, 200, 30};
                for (SettingsBatch& batch : lighting_.Edit(change))
                    batches.push_back(std::move(batch));
                static_cast<void>(SendLightingWrites(link, batches));
                return {};
            }
            case Operation::Colours: {
                SendKeyColours(link, colours_->Send(2, static_cast<int>(link.State().keyCount)));
                return {};
            }
            case Operation::Boot:
                return {link.DevEnterBootMode() == kDevOk, {}};
        }
        return {};
    }

    // Everything that must hold after one run; the failures as text.
    std::vector<std::string> Check(const OperationRow& row, const Claim& claim, Program& program,
                                   std::size_t firstEvent, const CleanRun* clean) {
        std::vector<std::string> faults;
        const auto fail = [&](std::string text) { faults.push_back(std::move(text)); };
        if (row.operation == Operation::Boot && claim.done == true) {
            // The keyboard leaves for its boot loader.
            testing::WaitUntil([&] { return sim_.CommandNode().empty(); }, 300ms);
        }
        const Memory after = DumpMemory(sim_);
        const auto& events = program.transport.Events();
        const std::vector<SeenExchange> exchanges =
            ExchangesOf({events.begin() + static_cast<std::ptrdiff_t>(firstEvent), events.end()});

        for (const std::string& wrong : WrongReplies(exchanges))
            fail("took the reply " + wrong);

        if (clean != nullptr) {
            // Every write carries what the clean run's writes carried.
            for (const std::string& request : sim_.Requests()) {
                const auto command =
                    static_cast<std::uint8_t>(std::stoul(request.substr(6, 2), nullptr, 16));
                if (IsWriteCommand(command) &&
                    std::find(clean->requests.begin(), clean->requests.end(), request) ==
                        clean->requests.end()) {
                    fail("wrote " + request.substr(0, 16) + "... which the clean run did not");
                }
            }
            // A result of success means the keyboard holds what the clean run left.
            // (Whether it is still plugged in afterwards is not part of it: a keyboard that
            // leaves after the last write still holds what it was sent.)
            if (claim.done == true && row.operation != Operation::Load &&
                row.operation != Operation::Boot && !SameContent(after, clean->after)) {
                fail("reports success but the keyboard differs in " +
                     Differences(after, clean->after));
            }
            const std::string archive = ReadFile(WorkingArchive());
            if (archive != oldArchiveBytes_ && archive != clean->archiveAfter)
                fail("the working archive is neither the old nor the new file");
        }
        if (row.writesWhatItReads) {
            bool readFailed = false;
            for (const SeenExchange& exchange : exchanges) {
                const std::uint8_t command = exchange.request[ReportOffsets::kCommand];
                if (readFailed && IsWriteCommand(command) && exchange.written)
                    fail("wrote " + Hex(exchange.request) + " after a read failed");
                if (IsReadCommand(command) && !exchange.Ok()) readFailed = true;
            }
        }

        const ConfigStore& store = program.store;
        switch (row.operation) {
            case Operation::Load: {
                const KeyBlock defaultBlock = program.link.State().DefaultKeyBlock();
                if (claim.defaultBlockRead &&
                    !std::equal(after.defaultBlock.begin(), after.defaultBlock.end(),
                                defaultBlock.begin()))
                    fail("the default key block read is not the keyboard's");
                std::lock_guard lock(program.store.ConfigLock());
                const bool loaded = claim.keysRead;
                if (loaded && !SameConfig(program.store.Config(), *ConfigOf(after, texts_)))
                    fail("the load succeeded but shows other keys or macros than the keyboard's");
                if (!loaded && !SameConfig(program.store.Config(), *FreshConfig()))
                    fail("a failed load left something other than a fresh configuration");
                if (store.MatchesKeyboard() != loaded)
                    fail(std::string("matches-the-keyboard is ") +
                         (store.MatchesKeyboard() ? "true" : "false"));
                if (program.view.pending) fail("changes pending after a load");
                break;
            }
            case Operation::ApplyProfile:
            case Operation::ApplyAll:
                if (!store.MatchesKeyboard()) fail("Apply cleared matches-the-keyboard");
                if (row.operation == Operation::ApplyAll && store.fullWriteRequest != !*claim.done)
                    fail("full write owed is " + std::to_string(store.fullWriteRequest.load()));
                if (row.operation == Operation::ApplyProfile && store.fullWriteRequest)
                    fail("a full write is owed after Apply of one profile");
                break;
            case Operation::Restore:
                if (!store.MatchesKeyboard()) fail("restore cleared matches-the-keyboard");
                if (program.view.pending != !*claim.done)
                    fail(std::string("changes pending is ") +
                         (program.view.pending ? "true" : "false"));
                if (store.fullWriteRequest != !*claim.done)
                    fail("full write owed is " + std::to_string(store.fullWriteRequest.load()));
                if (ReadFile(WorkingArchive()) != ReadFile(NewArchive()))
                    fail("the working archive is not the restored file");
                break;
            case Operation::Switch: {
                // The profile the link names (when it names one) is the keyboard's.
                const int named = program.link.State().activeProfile;
                if (named >= 0 && after.status[StatusFields::kActiveProfile] != named)
                    fail(claim.detail + " but the keyboard has profile " +
                         std::to_string(after.status[StatusFields::kActiveProfile] + 1));
                break;
            }
            case Operation::Boot:
                if (claim.done == true && after.present)
                    fail("the boot request reports success but the keyboard stayed");
                break;
            case Operation::Lighting:
            case Operation::Colours:
                break;
        }
        return faults;
    }

    // With the fault cleared and the keyboard back, a fresh connection load succeeds and shows
    // what the keyboard holds: keys, macros, the default block, the capacity and the lighting.
    std::vector<std::string> CheckFreshLoad() {
        std::vector<std::string> faults;
        const auto fail = [&](std::string text) {
            faults.push_back("fresh load: " + std::move(text));
        };
        Recover();
        const Memory memory = DumpMemory(sim_);
        auto program = MakeProgram(folder_.File("check"));
        ModelServices services{program->store, program->link, texts_,
                               prompt_,        program->view, program->files};
        const auto connection = ConnectKeyboard(program->link, BuiltInDefaultKeyBlock());
        if (!connection) return {"fresh load: no keyboard found"};
        if (!connection->defaultBlockRead) fail("the default key block was not read");
        const KeyboardRead read = LoadFromKeyboard(services);
        if (!read) fail("could not read " + DescribeReadFailure(read));
        const LightingRead lighting = ReadLighting(program->link);
        if (!lighting.status || !lighting.records) {
            fail("could not read the lighting");
        } else {
            if (!std::equal(lighting.status->begin(), lighting.status->end(), memory.status.begin(),
                            memory.status.end()))
                fail("the status block is not the keyboard's");
            for (std::size_t p = 0; p < 3; ++p) {
                if (!std::equal((*lighting.records)[p].begin(), (*lighting.records)[p].end(),
                                memory.lighting.begin() + static_cast<std::ptrdiff_t>(p * 42)))
                    fail("lighting record " + std::to_string(p + 1) + " is not the keyboard's");
            }
        }
        {
            std::lock_guard lock(program->store.ConfigLock());
            if (read && !SameConfig(program->store.Config(), *ConfigOf(memory, texts_)))
                fail("shows other keys or macros than the keyboard holds");
        }
        if (program->link.State().macroCapacity != memory.status[11] * 128u)
            fail("macro capacity " + std::to_string(program->link.State().macroCapacity));
        for (const std::string& wrong : WrongReplies(ExchangesOf(program->transport.Events())))
            fail("took the reply " + wrong);
        return faults;
    }

    // The macro the key at `position` of a 3-block dump plays: its entry's bytes; nothing when it
    // plays none, empty when it plays one the image does not hold.
    static std::optional<Bytes> Played(const Memory& memory, std::size_t blockLength, int profile,
                                       unsigned position) {
        const auto start = memory.keyBlocks.begin() + static_cast<std::ptrdiff_t>(profile * blockLength);
        const Bytes block(start, start + static_cast<std::ptrdiff_t>(blockLength));
        const int macro = PlayedMacro(block, position);
        if (macro < 0) return std::nullopt;
        const ImageSpan span = MacroEntrySpan(memory.macro, static_cast<unsigned>(macro));
        return Bytes(memory.macro.begin() + static_cast<std::ptrdiff_t>(span.offset),
                     memory.macro.begin() + static_cast<std::ptrdiff_t>(span.offset + span.length));
    }

    // After a write of key maps that failed: see the header.
    std::vector<std::string> CheckCutWrite(const CleanRun& clean) {
        std::vector<std::string> faults;
        Recover();
        const Memory cut = DumpMemory(sim_);
        const std::size_t blockLength = cut.keyBlocks.size() / 3;
        for (int profile = 0; profile < 3; ++profile) {
            for (unsigned position = 0; position < blockLength / 3; ++position) {
                const std::optional<Bytes> now = Played(cut, blockLength, profile, position);
                if (now && now != Played(clean.before, blockLength, profile, position) &&
                    now != Played(clean.after, blockLength, profile, position)) {
                    faults.push_back("cut: profile " + std::to_string(profile + 1) + " position " +
                                     std::to_string(position) + " plays a macro nobody gave it");
                }
            }
        }
        const auto keyMaps = [](const Memory& m) { return std::pair(m.keyBlocks, m.macro); };
        const std::string data = folder_.File("data");
        const LeftIntent left = LeftWriteIntent(data);
        if (keyMaps(cut) == keyMaps(clean.before) || keyMaps(cut) == keyMaps(clean.after)) {
            static_cast<void>(ClearWriteIntent(data));
            return faults;
        }
        if (!left.intent) {
            faults.push_back("cut: the keyboard holds a part-write and no intent was recorded");
            return faults;
        }
        auto program = MakeProgram(folder_.File("check"));
        if (!ConnectKeyboard(program->link, BuiltInDefaultKeyBlock()))
            return {"cut: the keyboard cannot be reached for the repair"};
        const HoldResult hold = program->link.HoldKeyboard(kHoldWait);
        if (!FinishWrite(program->link, data, *left.intent).Complete())
            faults.push_back("cut: the repair did not finish");
        if (keyMaps(DumpMemory(sim_)) != keyMaps(clean.after))
            faults.push_back("cut: the repaired keyboard is not what the clean run left");
        static_cast<void>(ClearWriteIntent(data));
        return faults;
    }

    // One run of `row` with `fault` armed at request k (none: the clean run).
    std::vector<std::string> RunOnce(const OperationRow& row, const FaultRow* fault, std::size_t k,
                                     const CleanRun* clean, CleanRun* record) {
        PrepareKeyboard(row.operation);
        if (::testing::Test::HasFatalFailure()) return {"the keyboard could not be prepared"};
        std::unique_ptr<Program> program = PrepareProgram(row.operation);
        if (!program) return {"the program could not be prepared"};
        const Memory before = DumpMemory(sim_);
        if (clean != nullptr && before != clean->before)
            return {"the run did not start where the clean run started: " +
                    Differences(before, clean->before)};
        sim_.ClearRequests();
        program->link.SetTimeouts(kTimeouts);
        const std::size_t eventsBefore = program->transport.Events().size();
        if (fault != nullptr && fault->kill) {
            sim_.Control("latency 0");
            program->transport.KillAt(k);
        } else if (fault != nullptr) {
            sim_.Control("latency " + std::to_string(fault->latencyMs));
            const std::string armed = sim_.Control(fault->command + " " + std::to_string(k));
            if (!armed.starts_with("ok")) return {"cannot arm the fault: " + armed};
        }
        const auto started = std::chrono::steady_clock::now();
        const Claim claim = Run(row.operation, *program);
        std::vector<std::string> faults = Check(row, claim, *program, eventsBefore, clean);
        const bool writesKeyMaps = row.operation == Operation::ApplyProfile ||
                                   row.operation == Operation::ApplyAll ||
                                   row.operation == Operation::Restore;
        if (clean != nullptr && writesKeyMaps && claim.done == false) {
            for (std::string& failure : CheckCutWrite(*clean))
                faults.push_back(std::move(failure));
        }
        if (record != nullptr) {
            record->before = before;
            record->after = DumpMemory(sim_);
            record->requests = sim_.Requests();
            record->archiveAfter = ReadFile(WorkingArchive());
            if (claim.done == false) faults.push_back("the clean run failed: " + claim.detail);
        }
        program.reset();
        for (std::string& failure : CheckFreshLoad())
            faults.push_back(std::move(failure));
        // A late reply still under way belongs to this run: it lands before the next starts.
        if (fault != nullptr)
            std::this_thread::sleep_until(started + std::chrono::milliseconds(fault->lateMs + 5));
        return faults;
    }

    SimulatorProcess sim_;
    testing::ScopedEnv env_;
    testing::TempFolder folder_;
    testing::RecordingPrompt prompt_;
    const testing::FakeTexts texts_{testing::ModelMessages()};
    std::string oldArchiveBytes_;
    std::optional<Memory> loadContent_;
    LightingState lighting_;
    std::unique_ptr<KeyColourTable> colours_;
};

TEST_F(FaultTable, EveryOperationEveryRequestEveryFault) {
    const auto started = std::chrono::steady_clock::now();
    std::size_t indices = 0;
    std::size_t runs = 0;
    std::size_t failedRuns = 0;
    for (const OperationRow& row : kOperations) {
        CleanRun clean;
        const std::vector<std::string> cleanFaults = RunOnce(row, nullptr, 0, nullptr, &clean);
        for (const std::string& failure : cleanFaults)
            ADD_FAILURE() << row.name << ", clean run: " << failure;
        const std::size_t n = clean.requests.size();
        ASSERT_GT(n, 0u) << row.name << " sent nothing";
        indices += n;
        for (std::size_t k = 1; k <= n; ++k) {
            for (const FaultRow& fault : Faults()) {
                ++runs;
                const std::vector<std::string> failures = RunOnce(row, &fault, k, &clean, nullptr);
                if (failures.empty()) continue;
                ++failedRuns;
                std::string text;
                for (const std::string& failure : failures)
                    text += "\n    " + failure;
                ADD_FAILURE() << row.name << ", request " << k << " of " << n << " ("
                              << clean.requests[k - 1].substr(6, 2) << "), " << fault.name << ":"
                              << text;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ostringstream size;
    size << std::size(kOperations) << " operations x their " << indices << " request indices x "
         << Faults().size() << " faults = " << runs << " runs";
    RecordProperty("table", size.str());
    RecordProperty("failed_runs", static_cast<int>(failedRuns));
    std::cout << "fault table: " << size.str() << ", " << failedRuns << " failed, " << seconds
              << " s\n";
}

}  // namespace
}  // namespace tarnix
