/*
 * Turns the command-line arguments into an Options value, stopping at the first mistake with a
 * message for the user. ParseOptions walks the arguments once: a word without leading dashes is
 * the folder, two options are bare switches, and the others take a value, either after an equals
 * sign or as the next argument. Values are range-checked before they are narrowed into the
 * FirmwareConfig fields, and options not given keep the defaults of the structs. When an option is
 * repeated, the last one wins. The error text is written only on failure, so callers should read
 * it only when no Options come back.
 */
#include "options.h"

#include "parse.h"

namespace tarnix_sim {

namespace {

std::optional<std::vector<std::uint8_t>> ParseModes(std::string_view list, std::string& error) {
    std::vector<std::uint8_t> modes;
    // An empty list is valid and means a keyboard with no modes, which differs from leaving the
    // option out and getting DefaultModes.
    if (list.empty()) return modes;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = list.find(',', at);
        const std::string_view item =
            list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        // Empty items fail here because ParseNumber refuses empty text, so both "1,,2" and "1,"
        // are errors. Order and duplicates are kept as typed.
        const auto mode = ParseNumber(item, 255);
        if (!mode || *mode == 0 || *mode == 0xFE) {
            error = "--modes: '" + std::string(item) + "' is not a mode number (1..253, 255)";
            return std::nullopt;
        }
        modes.push_back(static_cast<std::uint8_t>(*mode));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    if (modes.size() > Firmware::kMaxModes) {
        error = "--modes: at most 32 modes";
        return std::nullopt;
    }
    return modes;
}

}  // namespace

std::string Usage() {
    return "usage: tarnix-sim DIR [--product 0x5000|0] [--firmware N] [--profile P]\n"
           "                  [--macro-capacity-units N] [--modes LIST] [--latency-ms N]\n"
           "                  [--reply-echo full|command|none] [--state FILE] [--unplugged]\n"
           "                  [--uhid]\n";
}

std::optional<Options> ParseOptions(std::span<const std::string_view> args, std::string& error) {
    Options options;
    bool have_dir = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!arg.starts_with("--")) {
            if (have_dir) {
                error = "more than one folder given: '" + std::string(arg) + "'";
                return std::nullopt;
            }
            options.dir = std::string(arg);
            have_dir = true;
            continue;
        }
        if (arg == "--unplugged") {
            options.start_unplugged = true;
            continue;
        }
        if (arg == "--uhid") {
            options.uhid = true;
            continue;
        }
        std::string_view name = arg;
        // Tells a missing value from an empty one: "--modes=" holds an empty value and goes on,
        // while "--modes" as the last argument holds none.
        std::optional<std::string_view> value;
        // Only the first equals sign splits, so "--state=a=b" names the file "a=b".
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // Moving the index on here keeps the loop from reading the value again as a folder or
            // an option.
            value = args[++i];
        }
        if (!value) {
            error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        // Parses the current value and fills in the error itself, so the branches below only have
        // to return. The maximum each one passes also makes its narrowing cast lossless.
        auto number = [&](std::uint64_t max) -> std::optional<std::uint64_t> {
            auto parsed = ParseNumber(*value, max);
            if (!parsed) {
                error = std::string(name) + ": '" + std::string(*value) +
                        "' is not a number from 0 to " + std::to_string(max);
            }
            return parsed;
        };
        if (name == "--product") {
            const auto product = ParseNumber(*value, 0xFFFF);
            // The range check has to come before the cast: 0x15000 cut to 16 bits would be 0x5000
            // and pass as the full variant.
            if (!product || !VariantForProduct(static_cast<std::uint16_t>(*product))) {
                error = "--product: the keyboard comes as product 0x5000 or 0";
                return std::nullopt;
            }
            options.firmware.product_id = static_cast<std::uint16_t>(*product);
        } else if (name == "--firmware") {
            const auto version = number(0xFFFF);
            if (!version) return std::nullopt;
            options.firmware.firmware_version = static_cast<std::uint16_t>(*version);
        } else if (name == "--profile") {
            const auto profile = number(Firmware::kProfiles - 1);
            if (!profile) return std::nullopt;
            options.firmware.active_profile = static_cast<std::uint8_t>(*profile);
            // Recorded separately because an explicit 0 would look the same as the default
            // profile.
            options.profile_given = true;
        } else if (name == "--macro-capacity-units") {
            const auto units = number(255);
            if (!units) return std::nullopt;
            options.firmware.macro_capacity_units = static_cast<std::uint8_t>(*units);
        } else if (name == "--modes") {
            auto modes = ParseModes(*value, error);
            if (!modes) return std::nullopt;
            // The given list replaces the default modes whole; it does not add to them.
            options.firmware.modes = std::move(*modes);
        } else if (name == "--latency-ms") {
            const auto latency = number(60000);
            if (!latency) return std::nullopt;
            options.firmware.latency = std::chrono::milliseconds(*latency);
        } else if (name == "--reply-echo") {
            const auto echo = ReplyEchoByName(*value);
            if (!echo) {
                error = "--reply-echo: 'full', 'command' or 'none'";
                return std::nullopt;
            }
            options.firmware.reply_echo = *echo;
        } else if (name == "--state") {
            if (value->empty()) {
                error = "--state needs a file name";
                return std::nullopt;
            }
            options.state_file = std::string(*value);
        } else {
            error = "unknown option " + std::string(name);
            return std::nullopt;
        }
    }
    if (!have_dir) {
        error = "no folder given";
        return std::nullopt;
    }
    return options;
}

}  // namespace tarnix_sim
