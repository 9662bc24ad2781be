// tarnix-hid-interface SYSFS_PATH: run by udev for each of the keyboard's hidraw nodes (the
// rule passes %S%p); prints which interface the node is, as udev properties. It only reads.
#include <cstdio>
#include <string>

#include "device/udev_interface.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnix-hid-interface SYSFS_PATH\n");
        return 2;
    }
    std::fputs(tarnix::UdevInterfacePropertiesOfNode(argv[1]).c_str(), stdout);
    return 0;
}
