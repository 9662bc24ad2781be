// Writing and reading whole configurations against the simulator's firmware, in process.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>

#include "fake_texts.h"
#include "model/archive_file.h"
#include "model/default_key_block.h"
#include "model/key_map_writer.h"
#include "model/keyboard_sync.h"
#include "model/macro_store.h"
#include "recording_prompt.h"
#include "support/in_process_keyboard.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using testing::InProcessKeyboard;

// Stands in for the window's key buttons and keeps what it was last told, so that tests can ask
// whether changes are pending.
class NullView final : public KeyButtonView {
  public:
    void ShowAssignment(int, const ButtonDescription& description) override {
        lastShown = description;
    }
    void SetPendingChanges(bool value) override { pending = value; }
    ButtonDescription lastShown;
    // Starts as true, so a test that expects false after a load or restore also proves that
    // SetPendingChanges was called.
    bool pending = true;
};

// Builds a macro whose size in the image follows from its arguments: each name character takes 2
// bytes and each action 4. The memory tests rely on this to hit the capacity exactly.
MacroRecord Macro(std::uint16_t id, std::size_t nameLength, std::size_t actions) {
    MacroRecord macro;
    macro.id = id;
    macro.cycleCount = 1;
    macro.SetName(std::u16string(nameLength, u'm'));
    macro.actionCount = static_cast<std::uint16_t>(actions);
    for (std::size_t i = 0; i < actions; ++i)
        macro.actions[i] = {10, 30, static_cast<std::uint16_t>(i % 2)};
    return macro;
}

// Joins a configuration store to the simulated keyboard through a real DeviceLink. Tests change
// the store, commit or load, and then look at the requests the keyboard received, the memory it
// holds and the prompts that were shown.
class KeyMaps : public ::testing::Test {
  protected:
    explicit KeyMaps(const tarnix_sim::FirmwareConfig& firmware = {})
        : keyboard_(firmware),
          link_(keyboard_),
          files_(folder_.File("data"), folder_.File("Skins/UserDengColor_")) {}

    // Connects and then clears the request log, so that the counts in a test do not include the
    // traffic of connecting.
    void SetUp() override {
        ASSERT_TRUE(ConnectInProcess(link_, keyboard_, BuiltInDefaultKeyBlock()));
        // Without this mark Commit would first ask the user whether to write a configuration that
        // was not read.
        store_.SetMatchesKeyboard(true);  // as after the load that follows a connection
        keyboard_.ClearRequests();
    }
    // The 1-based places of the requests with this command byte among those since the last
    // ClearRequests.
    std::vector<std::size_t> PlacesOf(const std::string& command) {
        std::vector<std::size_t> places;
        const std::vector<std::string> requests = keyboard_.Requests();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            // Requests are logged as hex text with two characters a byte, so offset 6 is the
            // fourth byte, the command. Places count from 1 because the keyboard's fault command
            // counts requests that way.
            if (requests[i].substr(6, 2) == command) places.push_back(i + 1);
        }
        return places;
    }
    // The requests that write key blocks, in the order sent. One 512-byte block takes ten of them,
    // so three profiles make 30.
    std::vector<std::string> KeyBlockWrites() {
        std::vector<std::string> writes;
        for (const std::string& request : keyboard_.Requests()) {
            if (request.substr(6, 2) == "08") writes.push_back(request);
        }
        return writes;
    }
    KeyMapWriter Writer() { return {store_, link_, prompt_, texts_, files_.DataFolder()}; }
    ModelServices Services() { return {store_, link_, texts_, prompt_, view_, files_}; }
    // CommitConfig is called with ConfigLock held, as the guard takes it first and lets go on
    // return.
    bool Commit(bool allProfiles) {
        std::lock_guard lock(store_.ConfigLock());
        return Writer().CommitConfig(allProfiles);
    }

    // The order of these members matters: link_ is built on keyboard_ and files_ takes its paths
    // from folder_, so keyboard_ and folder_ have to come first. Members are destroyed in reverse,
    // which keeps both alive for their users.
    testing::TempFolder folder_;
    InProcessKeyboard keyboard_;
    DeviceLink link_;
    ConfigStore store_;
    testing::RecordingPrompt prompt_;
    NullView view_;
    ProfileSettingsFiles files_;
    const testing::FakeTexts texts_{testing::ModelMessages()};
};

TEST_F(KeyMaps, ApplyWritesTheActiveProfileOnlyUnlessAllAreAsked) {
    // Profiles count from 0 here, so 1 is the second profile.
    link_.DevSetActiveProfile(1);
    // The table holds 512 records for each profile, one after the other, so key 30 of the second
    // profile is at 512 + 30 = 542.
    store_.Config().Table()[512 + 30] = {AssignKey, 0, 48, 0, 0};  // A plays B in profile 2
    keyboard_.ClearRequests();
    ASSERT_TRUE(Commit(false));
    std::vector<std::string> writes = KeyBlockWrites();
    ASSERT_EQ(writes.size(), 10u) << "one 512-byte block";
    // The address is sent low byte first: 512 is 0x0200 and reads as 00 02.
    EXPECT_EQ(writes[0].substr(10, 4), "0002") << "at 512: profile 2";
    const std::vector<std::uint8_t> block = keyboard_.Dump("keyblock 1");
    // Each position takes three bytes, so position 64 starts at byte 192. The last byte, 0x05, is
    // the keyboard usage of B.
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 64 * 3, block.begin() + 64 * 3 + 3),
              (std::vector<std::uint8_t>{2, 2, 0x05}))
        << "position 64 (A) sends B";

    // An owed full write overrides the request for one profile: all three blocks go out, and the
    // success clears the debt.
    store_.fullWriteRequest = true;
    keyboard_.ClearRequests();
    ASSERT_TRUE(Commit(false));
    EXPECT_EQ(KeyBlockWrites().size(), 30u) << "three blocks";
    EXPECT_FALSE(store_.fullWriteRequest);
}

TEST_F(KeyMaps, AWriteWithoutChangesLeavesTheFactoryBlocksAsTheyWere) {
    // Taken before the load, so that it shows the blocks as the keyboard came with them.
    const std::vector<std::uint8_t> factory = keyboard_.Dump("keyblock");
    ModelServices services = Services();
    ASSERT_TRUE(LoadFromKeyboard(services));
    ASSERT_TRUE(Commit(true));
    EXPECT_EQ(keyboard_.Dump("keyblock"), factory);

    // On the factory layout position 99 is Up and position 107 left Alt (KeyCode 56).
    ASSERT_EQ(link_.DevGetActiveProfile(), 0);
    // Record 56 belongs to the first profile, which is why that one has to be active:
    // Commit(false) writes the active profile alone.
    store_.Config().Table()[56] = {AssignKey, 0, 48, 0, 0};
    ASSERT_TRUE(Commit(false));
    const std::vector<std::uint8_t> block = keyboard_.Dump("keyblock 0");
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 107 * 3, block.begin() + 107 * 3 + 3),
              (std::vector<std::uint8_t>{2, 2, 0x05}))
        << "left Alt sends B";
    // Up is checked as well, because a write that found the wrong position for left Alt could
    // change another key and still pass the check above.
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 99 * 3, block.begin() + 99 * 3 + 3),
              (std::vector<std::uint8_t>{2, 2, 0x52}))
        << "Up stays Up";
}

TEST_F(KeyMaps, TheBuiltInDefaultKeyBlockIsTheFactoryKeyboards) {
    const KeyBlock builtIn = BuiltInDefaultKeyBlock();
    // Compares 512 bytes, the length of one profile's block.
    EXPECT_EQ(std::vector<std::uint8_t>(builtIn.begin(), builtIn.begin() + 512),
              keyboard_.Dump("default"));
}

TEST_F(KeyMaps, AWriteThatFailsAnywhereFailsAndOwesAFullWrite) {
    ASSERT_TRUE(Commit(true));  // the first reads what the keyboard holds; the next do not
    keyboard_.ClearRequests();
    // This write is recorded to learn at which places the image and the block requests go out. It
    // changes nothing, yet still sends all three blocks, so every stage has a request to refuse.
    ASSERT_TRUE(Commit(true));
    const std::vector<std::size_t> image = PlacesOf("0a");
    const std::vector<std::size_t> blocks = PlacesOf("08");
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(blocks.size(), 30u);
    // One failure for each stage: the start of the macro image, the first block's first request,
    // the middle of the second block (15 lies in 10 to 19) and the last request of the third.
    for (const std::size_t at : {image.front(), blocks[0], blocks[15], blocks[29]}) {
        // Reset for each round, so that the flag found afterwards comes from this failure and not
        // from the one before.
        store_.fullWriteRequest = false;
        keyboard_.Control("fault refuse 0xFF " + std::to_string(at));
        EXPECT_FALSE(Commit(true)) << "refused at request " << at;
        keyboard_.Control("fault clear");
        EXPECT_TRUE(store_.fullWriteRequest) << "refused at request " << at;
    }
    keyboard_.ClearRequests();
    // One profile is asked for, but the failures above still owe a full write, so all three blocks
    // are sent.
    ASSERT_TRUE(Commit(false));
    EXPECT_EQ(KeyBlockWrites().size(), 30u) << "the owed full write";
    EXPECT_FALSE(store_.fullWriteRequest);
}

TEST_F(KeyMaps, AConfigurationThatWasNotReadIsWrittenOnlyWithTheUsersWord) {
    store_.Config().Table()[48] = {AssignKey, 0, 46, 0, 0};  // B types C
    ASSERT_TRUE(Commit(true));
    const std::vector<std::uint8_t> written = keyboard_.Dump("keyblock");
    // Has the active profile known before the fault is set. The fault hits the next request, which
    // must be the key block read and not a status read.
    ASSERT_GE(link_.DevGetActiveProfile(), 0);

    keyboard_.Control("fault refuse 0xFF 1");  // the key block of profile 1
    ModelServices services = Services();
    // A failed read names the part and the profile, counted from 0, and leaves an empty
    // configuration that is marked as not matching. Writing that unasked would wipe the user's
    // keys, which the next steps check.
    const KeyboardRead read = LoadFromKeyboard(services);
    EXPECT_EQ(read.failure, KeyboardReadFailure::ProfileKeys);
    EXPECT_EQ(read.profile, 0);
    EXPECT_FALSE(store_.MatchesKeyboard());
    EXPECT_EQ(store_.Config().Table()[48].type, AssignDefault) << "an empty configuration";

    keyboard_.ClearRequests();
    // The prompt has not been given a Yes yet, so the commit must stop before the first request.
    EXPECT_FALSE(Commit(true)) << "the user did not agree";
    EXPECT_TRUE(keyboard_.Requests().empty());
    EXPECT_EQ(keyboard_.Dump("keyblock"), written);
    ASSERT_EQ(prompt_.Shown().size(), 1u);
    EXPECT_EQ(prompt_.Shown()[0], "write unread?");

    // Agreed, even an Apply of one profile writes them all: the window then claims the keyboard
    // holds what it shows, which the profiles not written would not.
    prompt_.SetAnswer(PromptAnswer::Yes);
    keyboard_.ClearRequests();
    EXPECT_TRUE(Commit(false));
    EXPECT_TRUE(store_.MatchesKeyboard());
    EXPECT_EQ(KeyBlockWrites().size(), 30u) << "all three profiles";
    // The empty configuration has replaced the one in which B typed C, so the blocks must differ
    // from the earlier dump.
    EXPECT_NE(keyboard_.Dump("keyblock"), written);
}

TEST_F(KeyMaps, NothingIsSentWithoutAKnownActiveProfile) {
    // The keyboard is there and answers, but refuses the status read that would name the
    // active profile.
    link_.StateWriter().activeProfile = -1;
    // A real change is waiting, so the lack of block writes below cannot come from there being
    // nothing to write.
    store_.Config().Table()[30] = {AssignKey, 0, 48, 0, 0};
    ASSERT_EQ(keyboard_.Control("fault refuse 0xFF 1"), "ok");
    EXPECT_FALSE(Commit(false));
    const std::vector<std::string> requests = keyboard_.Requests();
    ASSERT_EQ(requests.size(), 1u) << "the status read only";
    EXPECT_EQ(requests[0].substr(6, 2), "03");

    // The fault refused a single request and is spent, so this time the status read succeeds and
    // names the profile.
    ASSERT_TRUE(Commit(false)) << "with the profile known again, Apply writes";
    EXPECT_FALSE(KeyBlockWrites().empty());
}

// Keys on the keyboard play macros by position: whatever moves a stored macro rewrites every
// profile, and a key whose macro is gone is written as its default entry.
TEST_F(KeyMaps, KeysOfEveryProfileFollowTheirMacrosWhenTheListChanges) {
    // Reads the three bytes of A's entry from the keyboard's own memory, not from the store. The
    // profile counts from 0.
    const auto entryOfA = [&](int profile) {
        const std::vector<std::uint8_t> block =
            keyboard_.Dump("keyblock " + std::to_string(profile));
        return std::vector<std::uint8_t>(block.begin() + 64 * 3, block.begin() + 64 * 3 + 3);
    };
    // A of profile 2 plays "second"; the keyboard runs profile 1.
    store_.Config().Table()[512 + 30] = {AssignMacro, 1, 2, 0, 0};
    store_.Config().macros = {Macro(1, 1, 2), Macro(2, 2, 2), Macro(3, 3, 2)};
    ASSERT_TRUE(Commit(true));
    // The store names a macro by id and the keyboard by its place in the list: id 2 stands second,
    // so the entry ends in 1.
    ASSERT_EQ(entryOfA(1), (std::vector<std::uint8_t>{5, 1, 1}));

    struct Case {
        const char* what;
        std::vector<std::uint16_t> keptIds;  // the new list, by the ids of the stored macros
        std::vector<std::uint8_t> entryOfA;  // profile 2's entry for A after Apply
    };
    // Traced for id 2: in the list 2, 3 it is first and the entry ends in 0. In 3, 2 it is second
    // again and ends in 1, though another macro now comes before it. In the list 3 it is gone, and
    // A goes back to its default, usage 0x04.
    const Case cases[] = {
        {"delete the unplayed first", {2, 3}, {5, 1, 0}},
        {"move the played one last", {3, 2}, {5, 1, 1}},
        {"delete the played one", {3}, {2, 2, 0x04}},
    };
    for (const Case& c : cases) {
        // Each case starts again from the full list on both sides, since the case before it has
        // changed the store and the keyboard.
        store_.Config().Table()[512 + 30] = {AssignMacro, 1, 2, 0, 0};
        store_.Config().macros = {Macro(1, 1, 2), Macro(2, 2, 2), Macro(3, 3, 2)};
        ASSERT_TRUE(Commit(true)) << c.what;
        // The first profile is active while the key under test is in the second. The Apply below
        // asks for the active profile alone, so the entry is right only if a changed list makes it
        // write the others too.
        ASSERT_EQ(link_.DevGetActiveProfile(), 0);
        std::vector<MacroRecord> list;
        for (std::uint16_t id : c.keptIds)
            list.push_back(Macro(id, id, 2));
        ReplaceMacroList(store_, view_, texts_, 0, list);
        ASSERT_TRUE(Commit(false)) << c.what;
        EXPECT_EQ(entryOfA(1), c.entryOfA) << c.what;
    }

    // A key whose macro id is in no list (from an archive, say) plays no macro at all.
    store_.Config().Table()[512 + 30] = {AssignMacro, 1, 9, 0, 0};
    ASSERT_TRUE(Commit(true));
    EXPECT_EQ(entryOfA(1), (std::vector<std::uint8_t>{2, 2, 0x04})) << "A's own entry";
}

class SmallMemory : public KeyMaps {
  protected:
    // OneMacroUnit is static because it runs before the base class is built, when there is no
    // object yet to call it on.
    SmallMemory() : KeyMaps(OneMacroUnit()) {}
    static tarnix_sim::FirmwareConfig OneMacroUnit() {
        tarnix_sim::FirmwareConfig firmware;
        firmware.macro_capacity_units = 1;  // 128 bytes
        return firmware;
    }
};

TEST_F(SmallMemory, MacroImageSizeDecidesNamesAndWhetherAnythingGoes) {
    store_.Config().Table()[30] = {AssignMacro, 1, 1, 0, 0};
    // With names: 16 + 2 + 4 + 4 x 20 + 2 x 13 = 128, exactly the capacity.
    store_.Config().macros = {Macro(1, 13, 20)};
    ASSERT_TRUE(Commit(true));
    EXPECT_TRUE(prompt_.Shown().empty());
    EXPECT_EQ(keyboard_.Dump("macro")[6], 1) << "names sent";

    // One more name character adds 2 bytes and goes past the 128. Leaving out the 14 names'
    // characters saves 28 and gives 102, so the commit succeeds after telling the user.
    store_.Config().macros = {Macro(1, 14, 20)};  // 130 bytes with names, 102 without
    ASSERT_TRUE(Commit(true));
    ASSERT_EQ(prompt_.Shown().size(), 1u);
    EXPECT_EQ(prompt_.Shown()[0], "no names");
    // Byte 6 of the image tells whether names are in it: 1 above, 0 here.
    EXPECT_EQ(keyboard_.Dump("macro")[6], 0);

    prompt_.Clear();
    // 16 + 2 + 4 + 4 x 28 = 134, so dropping names cannot help. The commit has to fail before
    // anything is sent, leaving the keyboard as it was.
    store_.Config().macros = {Macro(1, 0, 28)};  // 134 bytes even without names
    keyboard_.ClearRequests();
    EXPECT_FALSE(Commit(true));
    ASSERT_EQ(prompt_.Shown().size(), 1u);
    EXPECT_EQ(prompt_.Shown()[0], "too long");
    EXPECT_TRUE(keyboard_.Requests().empty());
}

TEST_F(KeyMaps, LoadFromKeyboardReadsBackWhatWasWritten) {
    store_.Config().Table()[512 + 30] = {AssignKey, 0, 48, 0, 0};
    // Records from 256 on are G-keys, so G1 of the third profile is at 2 x 512 + 256 = 1280.
    store_.Config().Table()[2 * 512 + 256] = {AssignMacro, 0x0301, 2, 0, 0};  // G1 of profile 3
    store_.Config().macros = {Macro(1, 3, 2), Macro(2, 4, 4)};
    ASSERT_TRUE(Commit(true));

    ModelServices services = Services();
    // Empties the store first, so that whatever is found after the load must have come from the
    // keyboard.
    store_.Replace(FreshConfig());
    ASSERT_TRUE(LoadFromKeyboard(services));
    std::lock_guard lock(store_.ConfigLock());
    const KeyboardConfig& loaded = store_.Config();
    EXPECT_EQ(loaded.Table()[512 + 30], (KeyAssignment{AssignKey, 0, 48, 0, 0}));
    EXPECT_EQ(loaded.Table()[2 * 512 + 256], (KeyAssignment{AssignMacro, 0x0301, 2, 0, 0}));
    ASSERT_EQ(loaded.macros.size(), 2u);
    // The two macros differ in name length and action count, so four letters and four actions show
    // that the second one came back in its place.
    EXPECT_EQ(loaded.macros[1].Name(), u"mmmm");
    EXPECT_EQ(loaded.macros[1].Actions().size(), 4u);
    EXPECT_FALSE(view_.pending);
    // A load also leaves a working archive in the data folder.
    EXPECT_TRUE(std::filesystem::exists(WorkingArchivePath(files_.DataFolder())));
}

// The keyboard behind a link that, at every report written, notes whether another thread could
// take ConfigLock then: the window's thread must never wait for it across keyboard traffic.
class ConfigLockWatch final : public CommandTransport {
  public:
    ConfigLockWatch(InProcessKeyboard& keyboard, ConfigStore& store)
        : keyboard_(keyboard), store_(store) {}
    bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
              std::optional<int> timeoutMs) override {
        return keyboard_.Read(buffer, bytesRead, timeoutMs);
    }
    bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten,
               std::optional<int> timeoutMs) override {
        // The lock is tried from a second thread because a try from the thread that may hold it
        // would not give a valid answer. get waits for the attempt to end, so the lock is free of
        // the probe before the report goes on.
        const bool free = std::async(std::launch::async, [this] {
                              if (!store_.ConfigLock().try_lock()) return false;
                              store_.ConfigLock().unlock();
                              return true;
                          }).get();
        // Failures are counted instead of refused, so the traffic runs on to its end and the test
        // looks at the count afterwards.
        if (!free) ++heldAcrossTraffic;
        return keyboard_.Write(report, bytesWritten, timeoutMs);
    }
    const std::string& Path() const override { return keyboard_.Path(); }
    std::atomic<int> heldAcrossTraffic{0};

  private:
    InProcessKeyboard& keyboard_;
    ConfigStore& store_;
};

TEST_F(KeyMaps, NoKeyboardTrafficRunsUnderConfigLock) {
    ConfigLockWatch watch(keyboard_, store_);
    // A second link that goes through the watch. The fixture's link_ talks to the keyboard
    // directly, so its traffic would not be noticed, and the services below are built by hand for
    // the same reason.
    DeviceLink link(watch);
    ASSERT_TRUE(ConnectInProcess(link, keyboard_, BuiltInDefaultKeyBlock()));
    ModelServices services{store_, link, texts_, prompt_, view_, files_};
    std::unique_ptr<KeyboardConfig> backup = FreshConfig();
    const std::string file = folder_.File("backup.fwc");
    ASSERT_TRUE(WriteArchive(file, *backup));
    // With the active profile unknown (a switch was refused), describing the keys asks the
    // keyboard for it.
    for (const char* what : {"load", "restore"}) {
        // Set again for each round, because the operation before it may have learned the profile
        // and would hide the extra status read.
        link.StateWriter().activeProfile = -1;
        // Leaves out what was counted while connecting and in the round before.
        watch.heldAcrossTraffic = 0;
        const bool done = std::string(what) == "load"
                              ? static_cast<bool>(LoadFromKeyboard(services))
                              : RestoreArchive(services, file);
        EXPECT_TRUE(done) << what;
        EXPECT_EQ(watch.heldAcrossTraffic, 0) << what;
    }
}

TEST_F(KeyMaps, KeyboardWithoutMacroImageGivesNoMacros) {
    const std::string path = folder_.File("snapshot.fwc");
    // Nothing has written macros to the keyboard yet, so the snapshot has to cope with memory that
    // holds no macro image.
    ASSERT_TRUE(SnapshotKeyboard(link_, texts_, path));
    std::unique_ptr<KeyboardConfig> snapshot = LoadArchive(path);
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->macros.empty());
    EXPECT_EQ(snapshot->Table()[30].type, AssignDefault);
    EXPECT_EQ(snapshot->Table()[256].gKeyCode, 0x0301);
}

TEST_F(KeyMaps, ARestoreThatDoesNotReachTheKeyboardSaysSo) {
    std::unique_ptr<KeyboardConfig> backup = FreshConfig();
    backup->Table()[30] = {AssignKey, 0, 48, 0, 0};
    const std::string file = folder_.File("backup.fwc");
    ASSERT_TRUE(WriteArchive(file, *backup));
    // The store types C (46) for A and the backup B (48), so the value found later tells which of
    // the two configurations is in place.
    store_.Config().Table()[30] = {AssignKey, 0, 46, 0, 0};
    ModelServices services = Services();

    link_.StateWriter().devicePresent = false;
    // The view starts with pending set, so it is cleared here to show that the refused restore
    // does not touch it.
    view_.pending = false;
    EXPECT_FALSE(RestoreArchive(services, file));
    link_.StateWriter().devicePresent = true;
    EXPECT_EQ(prompt_.Shown(), std::vector<std::string>{"no keyboard"});
    EXPECT_EQ(store_.Config().Table()[30].value, 46u) << "nothing changed";
    EXPECT_FALSE(view_.pending);
    EXPECT_TRUE(keyboard_.Requests().empty());

    prompt_.Clear();
    keyboard_.Control("fault refuse 0xFF 2");  // the macro image, after the batch begins
    EXPECT_FALSE(RestoreArchive(services, file));
    EXPECT_EQ(prompt_.Shown(), std::vector<std::string>{"restore failed"});
    // Unlike the case without a keyboard, a failure partway keeps the restored configuration in
    // the store and marks it pending, so the user can send it again without the file.
    EXPECT_EQ(store_.Config().Table()[30].value, 48u) << "the restored configuration stays";
    EXPECT_TRUE(view_.pending) << "Apply can finish it";
}

TEST_F(KeyMaps, RestoreWritesEverythingAndABadFileChangesNothing) {
    std::unique_ptr<KeyboardConfig> backup = FreshConfig();
    backup->Table()[2 * 512 + 30] = {AssignKey, 0, 48, 0, 0};
    const std::string good = folder_.File("good.fwc");
    ASSERT_TRUE(WriteArchive(good, *backup));
    ModelServices services = Services();
    ASSERT_TRUE(RestoreArchive(services, good));
    // Byte 2 of the entry at position 64, so byte 194 of the block. The changed key is in the
    // third profile, which is not the active one, so this also shows that a restore writes every
    // profile.
    EXPECT_EQ(keyboard_.Dump("keyblock 2")[64 * 3 + 2], 0x05) << "profile 3's A now sends B";
    EXPECT_FALSE(view_.pending);

    // A value that is in neither archive, so any use of the bad file would show.
    store_.Config().Table()[30] = {AssignKey, 0, 46, 0, 0};
    // A file whose header passes every check but whose text lies outside its pool.
    backup->Table()[40] = {AssignText, 0, 0, 0, 0};
    backup->texts[40] = {true, u"hello"};
    std::vector<std::uint8_t> bytes = SerializeArchive(*backup);
    // The records start at byte 64 and take 16 bytes each, so this is byte 4 of record 40, at 64 +
    // 640 + 4 = 708. The value 200 points past a pool that holds just "hello".
    bytes[64 + 16 * 40 + 4] = 200;
    const std::string bad = folder_.File("bad.fwc");
    folder_.Write("bad.fwc", std::string(bytes.begin(), bytes.end()));
    keyboard_.ClearRequests();
    prompt_.Clear();
    EXPECT_FALSE(RestoreArchive(services, bad));
    EXPECT_EQ(store_.Config().Table()[30].value, 46u) << "the configuration stays as it was";
    // The file has to be read and checked in full before the first request, or a bad one would
    // leave the keyboard half written.
    EXPECT_TRUE(keyboard_.Requests().empty());
    ASSERT_EQ(prompt_.Shown().size(), 1u);
    EXPECT_EQ(prompt_.Shown()[0], "not restored");
}

}  // namespace
}  // namespace tarnix
