// What the configuration model asks of the main window's key buttons: show a key's assignment
// (tooltip text and the assigned look) and enable or disable Apply. The window implements it;
// tests record the calls.
#pragma once

#include <string>

namespace tarnix {

struct ButtonDescription {
    std::string text;     // the tooltip
    bool marked = false;  // drawn as assigned
    bool operator==(const ButtonDescription&) const = default;
};

class KeyButtonView {
  public:
    virtual ~KeyButtonView() = default;
    virtual void ShowAssignment(int controlId, const ButtonDescription& description) = 0;
    // PendingChanges: the Apply button is enabled exactly while it is true.
    virtual void SetPendingChanges(bool pending) = 0;
};

}  // namespace tarnix
