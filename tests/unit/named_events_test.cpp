/*
 * Checks that Create makes numbered semaphores that the whole system can see and that Close
 * removes them, asking both the object and the system.
 */
#include "platform/named_events.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>

namespace tarnix {
namespace {

bool Exists(int number) {
    // Without O_CREAT, sem_open only opens an existing name, so the probe cannot create what it
    // looks for.
    sem_t* handle = ::sem_open(std::string(1, '/').append(NamedEvents::NameOf(number)).c_str(), 0);
    if (handle == SEM_FAILED) return false;
    ::sem_close(handle);
    return true;
}

TEST(NamedEvents, ExistFromCreateToClose) {
    // Numbers are padded to two digits, not three.
    EXPECT_EQ(NamedEvents::NameOf(1), "Tarnix_Event_Main_01");
    EXPECT_EQ(NamedEvents::NameOf(212), "Tarnix_Event_Main_212");
    NamedEvents events;
    events.Create();
    for (int number : {1, 99, 212}) {
        EXPECT_TRUE(events.Holds(number)) << number;
        EXPECT_TRUE(Exists(number)) << number;
    }
    EXPECT_FALSE(Exists(213));
    events.Close();
    for (int number : {1, 99, 212}) {
        EXPECT_FALSE(events.Holds(number)) << number;
        EXPECT_FALSE(Exists(number)) << number;
    }
}

}  // namespace
}  // namespace tarnix
