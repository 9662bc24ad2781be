// The named events that companion programs may open: "Tarnix_Event_Main_01" to
// "Tarnix_Event_Main_212", as POSIX named semaphores ("/Tarnix_Event_Main_NN") created with
// value 0. The program itself never waits on them or signals them.
#pragma once

#include <semaphore.h>

#include <array>
#include <string>

namespace tarnix {

class NamedEvents {
  public:
    static constexpr int kCount = 212;

    NamedEvents() = default;
    ~NamedEvents();
    NamedEvents(const NamedEvents&) = delete;
    NamedEvents& operator=(const NamedEvents&) = delete;

    // "Tarnix_Event_Main_%02d"
    static std::string NameOf(int number);

    // Creates (or opens, when another process made it) every event; one that fails stays empty.
    void Create();
    // Closes every event held and removes its name.
    void Close();
    bool Holds(int number) const;

  private:
    std::array<sem_t*, kCount> handles_{};
};

}  // namespace tarnix
