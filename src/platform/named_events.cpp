/*
 * Holds a table of POSIX named semaphores, numbers 1 to 212 in slots 0 to 211. Create fills it,
 * leaving null where opening failed; Holds reads it, and Close, which the destructor also calls,
 * empties it.
 */
#include "platform/named_events.h"

#include <fcntl.h>

#include <cstdio>

namespace tarnix {
namespace {

// POSIX names of named semaphores start with a slash.
std::string SemaphoreName(int number) {
    std::string name(1, '/');
    name += NamedEvents::NameOf(number);
    return name;
}

}  // namespace

NamedEvents::~NamedEvents() {
    Close();
}

std::string NamedEvents::NameOf(int number) {
    char name[48];
    std::snprintf(name, sizeof name, "%sMain_%02d", "Tarnix_Event_", number);
    return name;
}

void NamedEvents::Create() {
    for (int number = 1; number <= kCount; ++number) {
        // Without O_EXCL an existing semaphore is opened as it stands; the mode and the value 0
        // apply only to a new one.
        sem_t* handle = ::sem_open(SemaphoreName(number).c_str(), O_CREAT, 0600, 0);
        handles_[static_cast<std::size_t>(number - 1)] = handle == SEM_FAILED ? nullptr : handle;
    }
}

void NamedEvents::Close() {
    for (int number = 1; number <= kCount; ++number) {
        sem_t*& handle = handles_[static_cast<std::size_t>(number - 1)];
        if (handle == nullptr) continue;
        ::sem_close(handle);
        ::sem_unlink(SemaphoreName(number).c_str());
        // A cleared slot is skipped when Close runs again.
        handle = nullptr;
    }
}

bool NamedEvents::Holds(int number) const {
    return number >= 1 && number <= kCount &&
           handles_[static_cast<std::size_t>(number - 1)] != nullptr;
}

}  // namespace tarnix
