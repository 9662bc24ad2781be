// tarnixctl: the keyboard from a terminal and from scripts.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "platform/paths.h"
#include "platform/set_aside.h"
#include "platform/single_instance.h"

namespace tarnix {
namespace {

// One row of the command table. main matches name against the first word, hands run the words
// after it, and prints help itself when the user asks for it, so a handler isn't started for a
// help request. Both texts are views of string literals: main passes help.data() to fputs, which
// reads up to a NUL, so a view cut from a longer string would print too much.
struct Command {
    std::string_view name;
    int (*run)(CliEnvironment&, Arguments);
    std::string_view help;
    // The default makes a new row subject to main's check of the runtime folder unless it opts out
    // by ending in false, as doctor does. Doctor has to run when that folder is unsound, since
    // reporting on it is part of its work.
    bool usesKeyboard = true;  // takes the keyboard's lock in the runtime folder
};

// main searches these rows from top to bottom and runs the first whose name is equal, so names
// must stay distinct while their order doesn't matter. A row that leaves out the last field gets
// usesKeyboard = true. Each help text must end in a newline, because neither main nor UsageError
// adds one after it. The summary in kOverview is a separate text, so a command added, renamed or
// given other options here needs its line there changed by hand.
constexpr Command kCommands[] = {
    {"status", StatusCommand,
     "usage: tarnixctl status [--json]\n"
     "Whether the keyboard is connected; its product id and variant (key positions, key block\n"
     "length), firmware version, active profile, macro capacity and lighting modes.\n"
     "  --json  one JSON document instead of text\n"},
    {"backup", BackupCommand,
     "usage: tarnixctl backup FILE\n"
     "Reads the keyboard's three key maps and its macros into the archive FILE (.fwc).\n"},
    {"restore", RestoreCommand,
     "usage: tarnixctl restore FILE\n"
     "Checks the archive FILE, makes it the working configuration and writes its macros and\n"
     "all three key maps to the keyboard.\n"},
    {"validate", ValidateCommand,
     "usage: tarnixctl validate FILE\n"
     "Checks the header of the archive FILE: prints \"valid\" or the check that failed (magic,\n"
     "header size, fixed values, total size, record count, macro count, flag, size sum,\n"
     "checksum, too short, cannot open).\n"},
    {"show", ShowCommand,
     "usage: tarnixctl show FILE [--json]\n"
     "Decodes an archive: per profile every key whose assignment is not the default (key,\n"
     "type, value, and the text of launch and text keys), and every macro with its steps.\n"},
    {"assign", AssignCommand,
     "usage: tarnixctl assign [--profile 1-3] KEY ACTION\n"
     "Reads the keyboard's configuration, gives one key of a profile (the active one by default)\n"
     "a new function and writes the macros and the key map to the keyboard.\n"
     "  KEY     a key name (A, F5, LCtrl, Space, S_7 for Num 7, ...), its name in the current\n"
     "          language (\"Left Ctrl\"), G1-G18, or a record index 0-511\n"
     "  ACTION  default | key:NAME | mouse:left|right|middle|wheelup|wheeldown |\n"
     "          media:NAME or 0-17 | function:0-10 | macro:ID\n"},
    {"macro", MacroCommand,
     "usage: tarnixctl macro list | export ID FILE | import FILE [--replace ID] | delete ID\n"
     "Lists the keyboard's macros, writes one to FILE as text, reads one from FILE (a new\n"
     "macro, or in place of macro ID), or deletes macro ID, and writes the macros to the\n"
     "keyboard; keys that played a deleted macro return to their default. The text is\n"
     "  name = Combo\n"
     "  cycles = 1\n"
     "  press A 50\n"
     "  release A 0\n"
     "one step a line (key, direction, pause in ms after the step), '#' for comments. A file\n"
     "with any wrong line is reported with its line number and nothing is written.\n"},
    {"profile", ProfileCommand,
     "usage: tarnixctl profile [1|2|3]\n"
     "Prints the keyboard's active profile, or makes the given profile active.\n"},
    {"preview", PreviewCommand,
     "usage: tarnixctl preview MODE [--direction 0|255] [--color RRGGBB] [--multicolor on|off]\n"
     "                              [--steps N] [--seed N] [--json]\n"
     "Plays lighting mode MODE (1-18, 20) on a keyboard drawn in the terminal, 20 frames a\n"
     "second until Ctrl+C, as the program's lighting view previews it; the keyboard is not\n"
     "needed. Direction 0 by default, colour white, multicolour on unless --color is given.\n"
     "  --steps N  stop after N steps (1-100000); when standard output is not a terminal, one\n"
     "             still frame of step N (1 by default)\n"
     "  --seed N   the seed of the random sparkles and colours (0-4294967295, 1 by default)\n"
     "  --json     one line per step (N steps, 1 by default):\n"
     "             {\"step\": N, \"keys\": {\"<control id>\": \"RRGGBB\", ...}} with every key\n"
     "             whose outline is on\n"},
    {"lighting", LightingCommand,
     "usage: tarnixctl lighting [--profile 1-3] [--mode M] [--brightness 0-5] [--speed 0-5]\n"
     "                          [--direction 0|255] [--color RRGGBB] [--multicolor on|off]\n"
     "                          [--report-rate 0-3] [--json]\n"
     "Without changes, prints the lighting of a profile (the active one by default). With\n"
     "changes, writes each changed value to the keyboard at once; a colour turns multicolour "
     "off.\n"},
    {"doctor", DoctorCommand,
     "usage: tarnixctl doctor [--json]\n"
     "Checks why the keyboard cannot be used, and prints the fix of each failed check: is the\n"
     "keyboard there and which of its interfaces; do the command and event interfaces open; are\n"
     "the udev rule and its helper installed and did udev tag the nodes uaccess; is this login\n"
     "session the active one on its seat; does another process hold the keyboard's lock; is the\n"
     "runtime folder sound. Nothing is written to the keyboard. Exit code 0 when all is well, 1\n"
     "otherwise; a check that cannot be made here (no logind, no udev) is unknown, not failed.\n"
     "TARNIX_UDEV_ROOT puts udev's folders (rules, helper, database) under another root.\n"
     "  --json  one JSON document instead of text\n",
     false},
    {"keys", KeysCommand,
     "usage: tarnixctl keys [--profile 1-3] [--json]\n"
     "Reads the keyboard's key maps and prints, for each profile (or the one given), every key\n"
     "whose assignment is not the default, as show prints an archive's.\n"},
    {"colours", ColoursCommand,
     "usage: tarnixctl colours [--profile 1-3] [--layout 1-10] [KEY=RRGGBB ...] [--json]\n"
     "Without KEY=RRGGBB, prints the per-key colours of lighting mode 20 for a profile (the\n"
     "active one by default) in its colour layout in use, or in layout N. With them, paints each\n"
     "KEY (a key name, FN, or GKEYS for the G-keys) in its colour, in the layout in use or in "
     "layout\n"
     "N, which then becomes the one in use, and sends the colours to the keyboard.\n"},
    {"export", ExportCommand,
     "usage: tarnixctl export FILE\n"
     "Reads the keyboard's whole configuration (the key maps, macros, lighting and per-key\n"
     "colours of the three profiles) into FILE, a JSON text described in tarnixctl(1).\n"},
    {"import", ImportCommand,
     "usage: tarnixctl import FILE\n"
     "Checks the whole of FILE, as export writes it, and writes it to the keyboard. A file\n"
     "with any wrong entry is reported with the entry's path (profiles[1].keys.A) and nothing\n"
     "is written.\n"},
    {"repair", RepairCommand,
     "usage: tarnixctl repair [--discard]\n"
     "Finishes a write to the keyboard that was cut off (the command or the program was killed,\n"
     "the keyboard refused a request or was unplugged), which left the keyboard holding only\n"
     "part of it: the write's intent, kept in the data folder until the keyboard holds all of\n"
     "it, is sent again. With --discard, forgets the intent and leaves the keyboard as it is.\n"},
};

// Printed to standard output for a help request, and to standard error after the message when no
// command or an unknown one is given. Scripts depend on the exit codes it lists, so a change to
// what the kExit constants mean must be repeated in this text. It has to remain a NUL-terminated
// literal, as main prints it through data().
constexpr std::string_view kOverview =
    "usage: tarnixctl COMMAND [ARGUMENTS]\n"
    "Configures a Tarnix keyboard from a terminal.\n\n"
    "Commands:\n"
    "  status [--json]      the keyboard's state\n"
    "  backup FILE          the keyboard's key maps and macros into an archive\n"
    "  restore FILE         an archive onto the keyboard\n"
    "  validate FILE        checks an archive\n"
    "  show FILE [--json]   what an archive holds\n"
    "  keys [--json]        the keyboard's key assignments\n"
    "  colours [KEY=RRGGBB] the per-key colours, or paints keys\n"
    "  export FILE          the keyboard's whole configuration into a text file\n"
    "  import FILE          a configuration file onto the keyboard\n"
    "  assign KEY ACTION    gives one key a new function\n"
    "  macro ...            lists, exports, imports and deletes macros\n"
    "  profile [N]          the active profile (1-3), or makes N active\n"
    "  lighting [OPTIONS]   a profile's lighting, or changes it\n"
    "  preview MODE [...]   plays a lighting mode in the terminal\n"
    "  doctor [--json]      why the keyboard cannot be used, and the fixes\n"
    "  repair [--discard]   finishes a write that was cut off\n\n"
    "tarnixctl COMMAND --help describes a command. Exit codes: 0 success; 1 failed, nothing\n"
    "written; 2 wrong usage; 3 no keyboard found; 4 the keyboard holds only part of a write\n"
    "(tarnixctl repair finishes it); 5 another program kept the keyboard busy. A command keeps\n"
    "the keyboard from start to end; another one waits for it, and says whom it waits for.\n"
    "While the Tarnix program runs, it hears of changes made here: it shows them, or, with\n"
    "changes of its own not yet applied, asks before writing over them. TARNIX_SYSFS_ROOT and\n"
    "TARNIX_DEV_ROOT point tarnixctl at a keyboard simulator.\n";

// The Tarnix program of this user, when it runs, hears that the keyboard was changed here: it
// reloads, or asks before its next Apply writes its older copy over the change. Nobody
// listening is not an error.
void TellRunningProgram() {
    // Receives the reason when no socket path can be had. It is not printed, because the command's
    // own work is already over and its outcome doesn't depend on this notice.
    std::string error;
    if (const std::optional<std::string> socket = InstanceSocketPath(error)) {
        // The timeout of 500 ms is passed so that a program slow to respond doesn't hold up the
        // end of the command for long. The result is dropped: main returns the status it got from
        // the command, whether or not the notice arrived.
        static_cast<void>(SendInstanceRequest(*socket, {InstanceRequestKind::KeyboardChanged, 0},
                                              std::chrono::milliseconds(500)));
    }
}

// Looks at every word after the command and not just the first, so "assign A default --help"
// prints the help and assigns nothing. The comparison is by whole word and knows nothing of what a
// word is for: "backup -h" also prints help instead of writing a file named -h.
bool WantsHelp(Arguments arguments) {
    for (std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h") return true;
    }
    return false;
}

}  // namespace

// Prints the message and then the usage text to standard error, and returns the wrong-usage exit
// code so that a caller can write "return UsageError(...)" in one step. It stands outside the
// unnamed namespace, which lets other source files link to it. The usage text must bring its own
// final newline; the message must not, since one is added here.
int UsageError(std::string_view message, std::string_view usage) {
    // A string_view need not end in a NUL, so each text is printed with an explicit length. The
    // precision that "%.*s" takes must be an int, and a std::size_t passed through the variable
    // arguments would be undefined behaviour, hence the casts.
    std::fprintf(stderr, "tarnixctl: %.*s\n%.*s", static_cast<int>(message.size()), message.data(),
                 static_cast<int>(usage.size()), usage.data());
    return kExitUsage;
}

}  // namespace tarnix

// Picks the command and runs it between a fixed preparation and a fixed ending. Help is answered
// first, then the runtime folder is checked, then the handler runs; after it the keyboard is
// released, the running program is told of any writes, and damaged files are reported. A handler
// should therefore return its status rather than exit the process, which would skip that ending.
int main(int argc, char** argv) {
    using namespace tarnix;
    // The views point into argv, whose strings last as long as the process, so no text is copied.
    // The program's own name is left out: for "tarnixctl profile 2" the words are "profile" and
    // "2".
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    // Has to come before the first use of words[0], which doesn't exist when the program is
    // started without arguments.
    if (words.empty()) return UsageError("a command is needed", kOverview);
    // Only the first word counts here, and what follows it is ignored: "help status" prints the
    // overview, while "status --help" reaches the table below and prints the text for status.
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        std::fputs(kOverview.data(), stdout);
        return kExitOk;
    }
    // Taking one word off is valid because words is known not to be empty; the rest may well be,
    // as for a plain "status". The span refers to the storage of words, which must stay unchanged
    // while the command runs.
    const Arguments arguments = Arguments(words).subspan(1);
    for (const Command& command : kCommands) {
        // The match is exact and case-sensitive, with no abbreviations: "Status" and "stat" both
        // fall through to the unknown-command error after the loop.
        if (command.name != words[0]) continue;
        // Answered before the folder check and before a CliEnvironment exists, so help is
        // available even where the command itself could not run.
        if (WantsHelp(arguments)) {
            std::fputs(command.help.data(), stdout);
            return kExitOk;
        }
        // The keyboard's lock lives in the runtime folder; in one that another user could have
        // made, that user could hold the lock and every exchange would fail.
        std::string folderError;
        // The test of usesKeyboard comes first, so RuntimeFolder isn't even called for a command
        // that opted out. When it is called and fails, folderError supplies the first line of the
        // message.
        if (command.usesKeyboard && !RuntimeFolder(folderError)) {
            std::fprintf(stderr,
                         "tarnixctl: %s\nThe runtime folder must be a folder of your own that no "
                         "one else may enter; set XDG_RUNTIME_DIR to such a folder.\n",
                         folderError.c_str());
            // The handler has not started, so exit code 1 keeps its documented meaning: failed,
            // with nothing written.
            return kExitFailed;
        }
        // Made afresh for this one command and kept in main's scope, not the handler's, because
        // its hold and its count of writes are needed after the handler has returned.
        CliEnvironment environment;
        // Kept until the end, so that none of the steps below changes the exit code a script sees.
        const int status = command.run(environment, arguments);
        // The keyboard is let go before the program hears of the change, so it can read it.
        environment.hold.Release();
        // Whatever the outcome: even a write that failed half-way may have changed the keyboard.
        if (environment.link.WritesSent() > 0) TellRunningProgram();
        // Asked for after the command, so that files set aside while it ran are included. The
        // notices go to standard error, which keeps the JSON a command printed to standard output
        // parseable, and they leave the exit code as it is.
        for (const std::string& kept : TakeSetAsideFiles()) {
            std::fprintf(stderr, "tarnixctl: a damaged file could not be read and was kept as %s\n",
                         kept.c_str());
        }
        return status;
    }
    // Reached only when no row matched, since a matching row returns from inside the loop. The
    // temporary string lives until the call has finished, long enough for the view UsageError
    // takes of it.
    return UsageError("unknown command '" + std::string(words[0]) + "'", kOverview);
}
