// The tarnixctl commands; each takes the words after its name and returns an exit code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cli/cli_environment.h"

namespace tarnix {

using Arguments = std::span<const std::string_view>;

int StatusCommand(CliEnvironment& environment, Arguments arguments);
int BackupCommand(CliEnvironment& environment, Arguments arguments);
int RestoreCommand(CliEnvironment& environment, Arguments arguments);
int ValidateCommand(CliEnvironment& environment, Arguments arguments);
int ProfileCommand(CliEnvironment& environment, Arguments arguments);
int LightingCommand(CliEnvironment& environment, Arguments arguments);
int ShowCommand(CliEnvironment& environment, Arguments arguments);
int AssignCommand(CliEnvironment& environment, Arguments arguments);
int MacroCommand(CliEnvironment& environment, Arguments arguments);
int PreviewCommand(CliEnvironment& environment, Arguments arguments);
int DoctorCommand(CliEnvironment& environment, Arguments arguments);
int KeysCommand(CliEnvironment& environment, Arguments arguments);
int ColoursCommand(CliEnvironment& environment, Arguments arguments);
int ExportCommand(CliEnvironment& environment, Arguments arguments);
int ImportCommand(CliEnvironment& environment, Arguments arguments);
int RepairCommand(CliEnvironment& environment, Arguments arguments);

// Six hexadecimal digits RRGGBB as red, green and blue.
std::optional<std::array<std::uint8_t, 3>> ColourOf(std::string_view word);

// A usage error: prints the message and the command's usage on standard error.
int UsageError(std::string_view message, std::string_view usage);

}  // namespace tarnix
