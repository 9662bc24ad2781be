// Hands memory that the program has freed back to the system. The C library keeps freed blocks
// for later allocations; after start-up (decoded skin pictures, the keyboard's first load) most
// of them are never needed again, and a program that lives in the notification area all day
// should not hold them.
#pragma once

namespace tarnix {

void ReturnFreedMemory();

}  // namespace tarnix
