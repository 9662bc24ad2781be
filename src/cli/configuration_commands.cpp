// export and import: the whole configuration of the keyboard as one text file.
#include <cstdio>

#include "cli/commands.h"
#include "lighting/key_colour_table.h"
#include "model/archive_file.h"
#include "model/configuration_file.h"
#include "model/key_map_writer.h"
#include "model/macro_store.h"
#include "platform/file_io.h"
#include "platform/text_encoding.h"

namespace tarnix {
namespace {

// The records of one profile that export and import handle. The table itself steps by
// kLayerRecordCount from profile to profile, so this is a count within a layer and not the
// distance between layers.
constexpr int kRecordsPerProfile = kKeySlotCount + kGKeyCount;

// A word that starts with '-' is refused, so a mistyped option is not taken for a file name. A
// file with such a name can still be given as "./-name".
std::optional<std::string> SingleFile(Arguments arguments) {
    if (arguments.size() != 1 || arguments[0].starts_with("-")) return std::nullopt;
    return std::string(arguments[0]);
}

// Returns the exit code so that a command can end with `return Failed(...)`. The message is
// escaped because it can hold file names and text from the parser.
int Failed(const std::string& message) {
    std::fprintf(stderr, "tarnixctl: %s\n", EscapeControls(message).c_str());
    return kExitFailed;
}

// Prints its own message for each failure, so the caller only has to return kExitFailed when
// nothing comes back. The read is bounded, which keeps a huge file from being loaded whole.
std::optional<Configuration> ReadConfigurationFile(const std::string& file,
                                                   const TextLookup& texts) {
    const FileRead read = ReadFileBounded(file, kMaxConfigurationBytes);
    ConfigurationError error;
    switch (read.status) {
        case FileRead::Status::Ok: {
            std::optional<Configuration> configuration =
                ParseConfiguration(read.bytes, texts, error);
            // With a path P and a reason R this prints "FILE: P: R"; an error without a place in
            // the document prints "FILE: R".
            if (!configuration)
                Failed(file + ": " + (error.path.empty() ? "" : error.path + ": ") + error.reason);
            return configuration;
        }
        case FileRead::Status::Missing:
            Failed(file + ": no such file");
            break;
        case FileRead::Status::Unreadable:
            Failed(file + ": cannot be read as a file");
            break;
        case FileRead::Status::TooLarge:
            // The size is spelled out in the text and has to be kept in step with
            // kMaxConfigurationBytes.
            Failed(file + ": larger than 8 MiB: not a configuration");
            break;
    }
    return std::nullopt;
}

}  // namespace

// Takes lighting and key colours straight from the keyboard, and key assignments and macros from
// the store after LoadConfiguration. The file is written as the last step, so a failed read
// returns before an existing file is touched.
int ExportCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl export FILE\n";
    const std::optional<std::string> file = SingleFile(arguments);
    if (!file) return UsageError("export takes one file name", kUsage);
    if (const int failed = environment.Connect()) return failed;
    if (!environment.LoadConfiguration()) return kExitFailed;
    DeviceLink& link = environment.link;
    const LightingRead lighting = ReadLighting(link);
    if (!lighting.records)
        return Failed("cannot read the lighting from the keyboard; no file written");
    const int keyCount = static_cast<int>(link.State().keyCount);
    Configuration configuration;
    for (int profile = 0; profile < 3; ++profile) {
        ConfiguredProfile& out = configuration.profiles[static_cast<std::size_t>(profile)];
        out.lighting = ConfiguredLightingOf((*lighting.records)[static_cast<std::size_t>(profile)]);
        const auto colours = ReadKeyColours(link, profile, keyCount);
        if (!colours) {
            return Failed("cannot read the key colours of profile " + std::to_string(profile + 1) +
                          " from the keyboard; no file written");
        }
        // Only positions with a name go into the file; the other bytes of the block are left out.
        for (int position : NamedColourPositions()) {
            // Three bytes per position, red first: position 5 is at bytes 15, 16 and 17.
            const auto at = static_cast<std::size_t>(position) * 3;
            out.colours.emplace_back(position,
                                     Rgb{(*colours)[at], (*colours)[at + 1], (*colours)[at + 2]});
        }
    }
    {
        // Held only while the store is copied; the block ends before the file is formatted and
        // written.
        std::lock_guard lock(environment.store.ConfigLock());
        const KeyboardConfig& config = environment.store.Config();
        for (int profile = 0; profile < 3; ++profile) {
            for (int index = 0; index < kRecordsPerProfile; ++index) {
                // The profiles lie one after another in the table: index 4 of the second profile
                // is record kLayerRecordCount + 4.
                const auto record = static_cast<std::size_t>(profile * kLayerRecordCount + index);
                const KeyAssignment& assignment = config.Table()[record];
                // A default key is left out of the file. Import relies on this: it sets every
                // handled key to default first, so a missing key means default.
                if (assignment.type == AssignDefault) continue;
                configuration.profiles[static_cast<std::size_t>(profile)].keys.push_back(
                    {index, assignment, config.texts[record].text});
            }
        }
        // One macro list serves all three profiles.
        configuration.macros = config.macros;
    }
    if (!WriteFileAtomically(*file, FormatConfiguration(configuration)))
        return Failed("cannot write " + *file);
    return kExitOk;
}

// Works in stages: check the file, read the keyboard, plan lighting and colours, change the store,
// then send everything through one KeyMapWriter. The earlier returns all come before that writer
// exists, so nothing from the file has been sent by then. Keep new checks ahead of the colour
// painting, which is where the layouts begin to change.
int ImportCommand(CliEnvironment& environment, Arguments arguments) {
    constexpr std::string_view kUsage = "usage: tarnixctl import FILE\n";
    const std::optional<std::string> file = SingleFile(arguments);
    if (!file) return UsageError("import takes one file name", kUsage);
    // The whole file is checked before the keyboard is touched.
    const std::optional<Configuration> configuration =
        ReadConfigurationFile(*file, environment.language);
    if (!configuration) return kExitFailed;
    if (const int failed = environment.Connect(true)) return failed;
    if (!environment.LoadConfiguration()) return kExitFailed;
    DeviceLink& link = environment.link;
    const LightingRead lighting = ReadLighting(link);
    // Unlike export, this needs the status as well: the modes the keyboard offers are worked out
    // from it below.
    if (!lighting.records || !lighting.status)
        return Failed("cannot read the lighting from the keyboard; nothing was written");
    // Everything is planned before anything is written: a mode the keyboard does not offer, or
    // macros that do not fit, stop the whole import.
    std::vector<SettingsBatch> lightingWrites;
    for (int profile = 0; profile < 3; ++profile) {
        const auto p = static_cast<std::size_t>(profile);
        // The plan starts from the record the keyboard holds now, so both the record and the
        // wanted lighting go in.
        const LightingChange change =
            ChangeTo(configuration->profiles[p].lighting, (*lighting.records)[p]);
        const LightingChangeResult plan = PlanLightingChange(
            (*lighting.records)[p], profile, change, OfferedModes(*lighting.status));
        if (plan.error) {
            // The place in the file counts from 0, so profiles[0] is what the other messages call
            // profile 1.
            return Failed(*file + ": profiles[" + std::to_string(profile) +
                          "].lighting.mode: the keyboard offers no selectable mode " +
                          std::to_string(configuration->profiles[p].lighting.mode) +
                          "; nothing was written");
        }
        // Only collected here, in profile order; the writer sends the batches later.
        lightingWrites.insert(lightingWrites.end(), plan.batches.begin(), plan.batches.end());
    }
    // A key the file leaves out keeps the colour it has on the keyboard: every profile's colours
    // are read before anything is written.
    const int keyCount = static_cast<int>(link.State().keyCount);
    // Filled for all three profiles before the painting loop starts. If reading and painting
    // shared a loop, a failed read of profile 3 would come after the layouts of profiles 1 and 2
    // had been painted.
    std::array<KeyColourBytes, 3> heldColours{};
    for (int profile = 0; profile < 3; ++profile) {
        const std::optional<KeyColourBytes> held = ReadKeyColours(link, profile, keyCount);
        if (!held) {
            return Failed("cannot read the key colours of profile " + std::to_string(profile + 1) +
                          " from the keyboard; nothing was written");
        }
        heldColours[static_cast<std::size_t>(profile)] = *held;
    }
    // The colours go into each profile's layout in use, and the keyboard takes the whole layout.
    environment.files.EnsureDataFolder();
    std::vector<KeyColourBatch> colourWrites;
    for (int profile = 0; profile < 3; ++profile) {
        const auto p = static_cast<std::size_t>(profile);
        // A new table for each profile, so nothing loaded for one carries over to the next.
        KeyColourTable table(environment.files);
        colourWrites.push_back(table.PaintOverKeyboard(profile, heldColours[p],
                                                       configuration->profiles[p].colours,
                                                       keyCount));
    }

    // The macros as the window installs a list (keys of other layers that played a macro that is
    // gone return to their default), then the three key maps as the file gives them.
    ConfigStore& store = environment.store;
    {
        // One lock covers the macro list, the key maps and the saved archive, so that others who
        // take it do not see a half-replaced configuration. It is released before the writer runs.
        std::lock_guard lock(store.ConfigLock());
        // Has to run before the keys are laid in: done afterwards, its resets could hit
        // assignments that came from the file.
        ReplaceMacroList(store, environment.view, environment.language, link.DevGetActiveProfile(),
                         configuration->macros);
        KeyboardConfig& config = store.Config();
        for (int profile = 0; profile < 3; ++profile) {
            for (int index = 0; index < kRecordsPerProfile; ++index) {
                const auto record = static_cast<std::size_t>(profile * kLayerRecordCount + index);
                // Back to default with an empty text, so a key the file does not list keeps
                // neither its old assignment nor its old text.
                config.Table()[record] = {AssignDefault, GKeyCodeOfIndex(index), 0, 0, 0};
                config.texts[record] = TextSlot{};
            }
            for (const ConfiguredKey& key :
                 configuration->profiles[static_cast<std::size_t>(profile)].keys) {
                // key.index counts within one profile, in the same numbering that export writes.
                const auto record =
                    static_cast<std::size_t>(profile * kLayerRecordCount + key.index);
                config.Table()[record] = key.record;
                // Only launch and text assignments take a text from the file; the others keep the
                // empty slot set above.
                if (key.record.type == AssignLaunch || key.record.type == AssignText)
                    config.texts[record] = {true, key.text};
            }
            // Marked for each profile, even one the file gives no keys for, because the reset
            // above touched it too.
            store.MarkEdited(profile);
        }
        // The result is dropped on purpose: a working archive that cannot be saved does not stop
        // the import.
        static_cast<void>(
            SaveWorkingArchive(WorkingArchivePath(environment.files.DataFolder()), config));
    }
    // Key maps, macros, lighting and colours go as one write: the macros' size is checked
    // before the first request, and a write that is cut can be finished by tarnixctl repair.
    KeyMapWriter writer{store,
                        link,
                        environment.prompt,
                        environment.language,
                        environment.files.DataFolder(),
                        "tarnixctl import",
                        std::move(lightingWrites),
                        std::move(colourWrites)};
    // The returned value is not needed, as the outcome is taken from writer.report, which
    // ReportWrite turns into the exit code.
    static_cast<void>(writer.CommitConfig(true));
    return environment.ReportWrite(writer.report, writer.namesDropped);
}

}  // namespace tarnix
