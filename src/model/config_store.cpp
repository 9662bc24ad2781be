/*
 * Starts with a fresh configuration; replacing it clears the edit marks and advances the
 * generation.
 */
#include "model/config_store.h"

namespace tarnix {

ConfigStore::ConfigStore() : config_(FreshConfig()) {}

void ConfigStore::Replace(std::unique_ptr<KeyboardConfig> config) {
    config_ = std::move(config);
    editedProfiles_ = 0;
    ++generation_;
}

void ConfigStore::MarkEdited(int profile) {
    // Profile 2 sets bit 4.
    if (profile >= 0 && profile <= 2) editedProfiles_ |= 1u << profile;
}

}  // namespace tarnix
