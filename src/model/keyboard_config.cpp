/*
 * Adds up the UTF-16 bytes of the texts in use, and builds a fresh configuration by filling the
 * archive block's header, descriptor and assignment table in place.
 */
#include "model/keyboard_config.h"

#include "model/archive_format.h"

namespace tarnix {

std::size_t KeyboardConfig::TextBytes() const {
    std::size_t total = 0;
    for (const TextSlot& slot : texts)
        total += slot.SizeBytes();
    return total;
}

std::unique_ptr<KeyboardConfig> FreshConfig() {
    auto config = std::make_unique<KeyboardConfig>();
    WriteArchiveHeader(config->block.header, 0, 0);
    config->block.descriptor = StandardDescriptor();
    ResetAssignmentTable(config->block.table);
    return config;
}

}  // namespace tarnix
