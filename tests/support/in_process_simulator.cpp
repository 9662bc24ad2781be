/*
 * Turns the simulator's option strings into a firmware configuration and builds the in-process
 * keyboard from it. Options that fail to parse leave a default configuration and Ready() false, so
 * a test can check before going on.
 */
#include "support/in_process_simulator.h"

#include <string_view>

#include "firmware/options.h"

namespace tarnix::testing {

InProcessSimulator::Parsed InProcessSimulator::Parse(const std::vector<std::string>& options) {
    // The simulator program wants the folder it serves nodes under; here there is none.
    std::vector<std::string_view> args = {"in-process"};
    args.insert(args.end(), options.begin(), options.end());
    std::string error;
    const std::optional<tarnix_sim::Options> parsed = tarnix_sim::ParseOptions(args, error);
    if (!parsed) return {};
    return {true, parsed->firmware, parsed->start_unplugged};
}

InProcessSimulator::InProcessSimulator(const std::vector<std::string>& options)
    : parsed_(Parse(options)), keyboard_(parsed_.firmware) {
    // Unplugging is a control command, so it has to wait until keyboard_ is constructed.
    if (parsed_.startUnplugged && !keyboard_.Control("unplug").starts_with("ok"))
        parsed_.ready = false;
}

}  // namespace tarnix::testing
