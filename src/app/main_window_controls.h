// The main window's controls and the commands it takes beyond them. The controls and their
// layout keys are listed with the skin's keys (ui/skin/main_controls.h).
#pragma once

#include "ui/skin/main_controls.h"

namespace tarnix {

namespace command {
inline constexpr int kOpen = 32771;
inline constexpr int kAbout = 32773;
inline constexpr int kExit = 32774;
inline constexpr int kRestore = 32776;
inline constexpr int kBackup = 32777;
inline constexpr int kFirmwareUpdate = 32780;
inline constexpr int kFirstProfileItem = 9000;
}  // namespace command

}  // namespace tarnix
