/*
 * Computes a lighting mode in software, without a keyboard, and shows it on stdout. Parse fills
 * PreviewOptions, PreviewCommand starts a LightingPreview from them, and the frames go out in one
 * of three ways: as JSON lines, as an animation on a terminal, or as a single still frame
 * elsewhere. Each call of Step gives the next frame, so a later frame is reached by stepping
 * through the earlier ones. The animation ends early through stopRequested, which the signal
 * handler sets and the drawing loop, the sleep and WriteAll check.
 */
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/terminal_keyboard.h"
#include "lighting/lighting_preview.h"
#include "model/key_words.h"

namespace tarnix {
namespace {

constexpr std::string_view kUsage =
    "usage: tarnixctl preview MODE [--direction 0|255] [--color RRGGBB] [--multicolor on|off]\n"
    "                              [--steps N] [--seed N] [--json]\n"
    "  MODE is 1 to 18 or 20; N steps is 1 to 100000, the seed 0 to 4294967295.\n";

constexpr int kMaxSteps = 100000;
constexpr long kFrameNanoseconds = 50'000'000;  // 20 frames a second

// The optional fields stay empty until given because their defaults depend on something else: no
// step count means endless for the animation but 1 for the other outputs, and multicolour depends
// on whether a colour was given.
struct PreviewOptions {
    PreviewSettings settings;
    std::optional<bool> multicolour;
    std::optional<int> steps;
    std::uint32_t seed = 1;
    bool json = false;
};

// Parses straight into 32 unsigned bits, so 4294967295 fits and 4294967296 is refused as out of
// range. The test of `end` refuses trailing characters, as in "12x".
std::optional<std::uint32_t> SeedOf(std::string_view word) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc{} || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// Returns the error message, or nullopt when all went well. After an error `options` may be partly
// filled.
std::optional<std::string> Parse(Arguments arguments, PreviewOptions& options) {
    if (arguments.empty()) return std::string("a mode is needed");
    const std::optional<int> mode = NumberIn(arguments[0], 0, 255);
    if (!mode || !IsPreviewMode(*mode))
        return "the preview knows modes 1 to 18 and 20, not '" + std::string(arguments[0]) + "'";
    options.settings.mode = *mode;
    // Decides the multicolour default at the end: --color FF0000 alone turns it off, --color with
    // --multicolor on keeps it on, and with neither option it is on.
    bool colourGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option == "--json") {
            options.json = true;
            continue;
        }
        // All options but --json take a value. An unknown word in last place also ends here, hence
        // the wording of the message.
        if (i + 1 >= arguments.size())
            return "'" + std::string(option) + "' needs a value or is unknown";
        const std::string_view value = arguments[++i];
        const std::string quoted = "'" + std::string(value) + "'";
        if (option == "--direction") {
            if (value != "0" && value != "255") return "--direction takes 0 or 255, not " + quoted;
            options.settings.direction = value == "0" ? 0 : 255;
        } else if (option == "--color") {
            const std::optional<std::array<std::uint8_t, 3>> colour = ColourOf(value);
            if (!colour) return "--color takes six hexadecimal digits RRGGBB, not " + quoted;
            options.settings.colour = {(*colour)[0], (*colour)[1], (*colour)[2]};
            colourGiven = true;
        } else if (option == "--multicolor") {
            if (value != "on" && value != "off")
                return "--multicolor takes on or off, not " + quoted;
            options.multicolour = value == "on";
        } else if (option == "--steps") {
            options.steps = NumberIn(value, 1, kMaxSteps);
            if (!options.steps)
                return "--steps takes 1 to " + std::to_string(kMaxSteps) + ", not " + quoted;
        } else if (option == "--seed") {
            const std::optional<std::uint32_t> seed = SeedOf(value);
            if (!seed) return "--seed takes a number 0 to 4294967295, not " + quoted;
            options.seed = *seed;
        } else {
            return "unknown option '" + std::string(option) + "'";
        }
    }
    // As in the lighting view, a colour of one's own turns multicolour off.
    options.settings.multicolour = options.multicolour.value_or(!colourGiven);
    return std::nullopt;
}

// {"step": N, "keys": {"<control id>": "RRGGBB", ...}}, the keys whose outline is on.
void PrintJsonLine(int step, const PreviewFrame& frame) {
    std::string line = "{\"step\": " + std::to_string(step) + ", \"keys\": {";
    bool first = true;
    for (const PreviewKey& key : frame.keys) {
        if (!key.outline) continue;
        // The longest entry, with separator, an eleven-character id and six colour digits, takes
        // 25 characters and the terminator.
        char entry[32];
        std::snprintf(entry, sizeof entry, "%s\"%d\": \"%02X%02X%02X\"", first ? "" : ", ",
                      key.controlId, key.outline->red, key.outline->green, key.outline->blue);
        line += entry;
        first = false;
    }
    line += "}}\n";
    std::fputs(line.c_str(), stdout);
}

std::string Title(const PreviewSettings& settings, int step) {
    return "mode " + std::to_string(settings.mode) + "  step " + std::to_string(step);
}

// A type that a signal handler may write; volatile makes the loops read it afresh each time.
volatile std::sig_atomic_t stopRequested = 0;

// Sets the flag and nothing more, since few functions may be called from a signal handler. Animate
// restores the terminal itself.
extern "C" void RequestStop(int) {
    stopRequested = 1;
}

// While it lives, SIGINT, SIGTERM and SIGHUP only ask the animation to stop; they interrupt a
// pending sleep or write (no restart), so a stop is seen at once.
class StopSignals {
  public:
    StopSignals() {
        // Cleared before the handlers are in place; clearing it afterwards could lose a signal
        // that had just arrived.
        stopRequested = 0;
        // The empty braces zero sa_flags too, which leaves SA_RESTART off.
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    // The former handlers, in the order of kSignals, for the destructor to put back.
    std::array<struct sigaction, 3> previous_{};
};

// Writes all of `text` unless a stop is requested or the terminal is gone.
bool WriteAll(std::string_view text) {
    while (!text.empty()) {
        // write may take only part of the text; the rest goes out in the next round.
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR && !stopRequested) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// One carry is enough because a frame is shorter than a second: 970,000,000 ns plus 50,000,000
// becomes 20,000,000 ns of the next second.
void AddFrameTime(timespec& when) {
    when.tv_nsec += kFrameNanoseconds;
    if (when.tv_nsec >= 1'000'000'000) {
        when.tv_nsec -= 1'000'000'000;
        ++when.tv_sec;
    }
}

// Animates in place at 20 frames a second until the steps are done or a stop is requested;
// the cursor and the colours come back either way.
int Animate(LightingPreview& preview, const PreviewOptions& options) {
    // Must be in place before the cursor is hidden, or a signal could end the program with the
    // cursor still gone.
    const StopSignals signals;
    // WriteAll bypasses stdio, so anything still buffered has to go out first to keep the order.
    std::fflush(stdout);
    WriteAll("\x1b[?25l");
    timespec next{};
    // Frames are due at absolute times counted from here, so the time spent drawing does not add
    // up from frame to frame.
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int step = 1; !stopRequested && (!options.steps || step <= *options.steps); ++step) {
        // From the second frame on, the cursor first goes back up over the previous drawing, so
        // DrawKeyboard has to fill exactly kTerminalKeyboardLines lines.
        std::string text = step == 1 ? "" : "\x1b[" + std::to_string(kTerminalKeyboardLines) + "F";
        text += DrawKeyboard(preview.Step(), Title(options.settings, step) + "  (Ctrl+C ends)");
        if (!WriteAll(text)) break;
        AddFrameTime(next);
        // After an unrelated signal the sleep resumes towards the same absolute time, so the frame
        // is not lengthened.
        while (!stopRequested &&
               clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
    // With the flag still set, WriteAll would give up on an interrupted write and the cursor could
    // stay hidden.
    stopRequested = 0;
    WriteAll("\x1b[0m\x1b[?25h");
    return kExitOk;
}

}  // namespace

int PreviewCommand(CliEnvironment&, Arguments arguments) {
    PreviewOptions options;
    if (const std::optional<std::string> error = Parse(arguments, options))
        return UsageError(*error, kUsage);
    LightingPreview preview;
    preview.Restart(options.settings, options.seed);
    if (options.json) {
        const int steps = options.steps.value_or(1);
        for (int step = 1; step <= steps; ++step)
            PrintJsonLine(step, preview.Step());
        // Buffered output may fail only here, for example on a full disk, so the flush decides the
        // exit code.
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
    }
    if (::isatty(STDOUT_FILENO)) return Animate(preview, options);
    // Not a terminal: one still frame, the last of the steps.
    const int steps = options.steps.value_or(1);
    // Runs one step fewer than asked, as the last is taken when drawing: with --steps 5, four
    // frames are dropped and the fifth is shown.
    for (int step = 1; step < steps; ++step)
        preview.Step();
    std::fputs(DrawKeyboard(preview.Step(), Title(options.settings, steps)).c_str(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

}  // namespace tarnix
