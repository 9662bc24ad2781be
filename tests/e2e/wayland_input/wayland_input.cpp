// tarnix-wl-input: a virtual pointer and a virtual keyboard on a wlroots compositor, driven by
// commands on standard input, for the desktop tests under Wayland. A headless compositor has no
// input devices of its own, and tools that type text upload keymaps of their own, so that the key
// codes a client sees are not a real keyboard's; this one gives the compositor the standard
// keymap (evdev rules, pc105, us) and sends Linux input key codes, as a real keyboard does.
//
//   tarnix-wl-input WIDTH HEIGHT     (the size of the compositor's output, for absolute motion)
//
// One command a line; each is answered with "ok" once the compositor has taken it (a round trip),
// or with "error ..." on a line of its own:
//   move X Y         the pointer to X, Y
//   click            a left click where the pointer is
//   press CODE       a key down (CODE: a Linux input key code, such as 30 for A)
//   release CODE     the key up again
//   key CODE         press and release
//   sleep MS         waits (at most 10 s), so that pauses between keys are real pauses
// Every event carries the time it is sent, in milliseconds of the monotonic clock.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "virtual-keyboard-client-protocol.h"
#include "virtual-pointer-client-protocol.h"

namespace {

constexpr std::size_t kLongestLine = 200;
constexpr std::uint32_t kLongestSleepMs = 10000;
constexpr std::uint32_t kLargestKeyCode = KEY_MAX;

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
    auto& globals = *static_cast<Globals*>(data);
    const std::string_view offered(interface);
    if (offered == wl_seat_interface.name && globals.seat == nullptr) {
        globals.seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (offered == zwlr_virtual_pointer_manager_v1_interface.name) {
        globals.pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (offered == zwp_virtual_keyboard_manager_v1_interface.name) {
        globals.keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

std::uint32_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

std::optional<std::uint32_t> Number(std::string_view text, std::uint32_t largest) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > largest)
        return std::nullopt;
    return value;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const std::size_t end = std::min(line.find(' '), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// The standard keymap as text, in a sealed memory file the compositor can map.
int StandardKeymapFile(std::uint32_t& size) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context == nullptr) return -1;
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text =
        keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    int fd = -1;
    if (text != nullptr) {
        size = static_cast<std::uint32_t>(std::strlen(text) + 1);  // the compositor wants the NUL
        fd = ::memfd_create("tarnix-keymap", MFD_CLOEXEC);
        if (fd >= 0 && ::write(fd, text, size) != static_cast<ssize_t>(size)) {
            ::close(fd);
            fd = -1;
        }
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return fd;
}

class Devices {
  public:
    Devices(zwlr_virtual_pointer_v1* pointer, zwp_virtual_keyboard_v1* keyboard,
            std::uint32_t width, std::uint32_t height)
        : pointer_(pointer), keyboard_(keyboard), width_(width), height_(height) {}

    // Sends the events of one command; false when the command is not understood.
    bool Run(const std::vector<std::string_view>& words) {
        if (words.empty()) return false;
        const std::string_view verb = words[0];
        if (verb == "click" && words.size() == 1) {
            Button(WL_POINTER_BUTTON_STATE_PRESSED);
            Button(WL_POINTER_BUTTON_STATE_RELEASED);
            return true;
        }
        if (verb == "move" && words.size() == 3) {
            const auto x = Number(words[1], width_ - 1);
            const auto y = Number(words[2], height_ - 1);
            if (!x || !y) return false;
            zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMs(), *x, *y, width_, height_);
            zwlr_virtual_pointer_v1_frame(pointer_);
            return true;
        }
        if (words.size() != 2) return false;
        if (verb == "sleep") {
            const auto ms = Number(words[1], kLongestSleepMs);
            if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(*ms));
            return ms.has_value();
        }
        const auto code = Number(words[1], kLargestKeyCode);
        if (!code) return false;
        if (verb == "press" || verb == "key") Key(*code, WL_KEYBOARD_KEY_STATE_PRESSED);
        if (verb == "release" || verb == "key") Key(*code, WL_KEYBOARD_KEY_STATE_RELEASED);
        return verb == "press" || verb == "release" || verb == "key";
    }

  private:
    void Button(wl_pointer_button_state state) {
        zwlr_virtual_pointer_v1_button(pointer_, NowMs(), BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer_);
    }
    void Key(std::uint32_t code, wl_keyboard_key_state state) {
        zwp_virtual_keyboard_v1_key(keyboard_, NowMs(), code, state);
    }

    zwlr_virtual_pointer_v1* pointer_;
    zwp_virtual_keyboard_v1* keyboard_;
    std::uint32_t width_;
    std::uint32_t height_;
};

int Fail(const char* why) {
    std::cout << "error " << why << std::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto width = argc == 3 ? Number(argv[1], 1 << 15) : std::nullopt;
    const auto height = argc == 3 ? Number(argv[2], 1 << 15) : std::nullopt;
    if (!width || !height || *width == 0 || *height == 0) {
        std::cerr << "usage: tarnix-wl-input WIDTH HEIGHT (commands on standard input)\n";
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return Fail("no Wayland display");
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    if (wl_display_roundtrip(display) < 0) return Fail("the compositor did not answer");
    if (globals.seat == nullptr || globals.pointers == nullptr || globals.keyboards == nullptr)
        return Fail("the compositor offers no virtual pointer or virtual keyboard");

    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
    std::uint32_t keymapSize = 0;
    const int keymap = StandardKeymapFile(keymapSize);
    if (keymap < 0) return Fail("the standard keymap could not be compiled");
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap, keymapSize);
    ::close(keymap);
    if (wl_display_roundtrip(display) < 0) return Fail("the compositor refused the devices");
    std::cout << "ready" << std::endl;

    Devices devices(pointer, keyboard, *width, *height);
    for (std::string line; std::getline(std::cin, line);) {
        if (line.size() > kLongestLine || !devices.Run(Words(line))) {
            std::cout << "error not understood" << std::endl;
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return Fail("the compositor closed the connection");
        std::cout << "ok" << std::endl;
    }
    wl_display_disconnect(display);
    return 0;
}
