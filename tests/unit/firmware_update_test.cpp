/*
 * Checks the rule that decides when a firmware update is offered: vendor 0x320F with product
 * 0x5000 and a version from 1 to 260. Version 0, version 261 and other id pairs get none.
 */
#include "device/firmware_update.h"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

TEST(FirmwareUpdate, OfferedOnlyToTheFullKeyboardWithVersionsOneTo260) {
    struct Case {
        std::uint16_t vendor, product, version;
        bool offered;
    };
    for (const Case& c : {Case{0x320F, 0x5000, 1, true}, Case{0x320F, 0x5000, 260, true},
                          Case{0x320F, 0x5000, 261, false}, Case{0x320F, 0x5000, 0, false},
                          Case{0x320F, 0x0000, 5, false}, Case{0x1234, 0x5000, 5, false}}) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(UpdateOffered(c.vendor, c.product, c.version), c.offered);
    }
}

}  // namespace
}  // namespace tarnix
