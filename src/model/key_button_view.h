// What the configuration model asks of the main window's key buttons: show a key's assignment
// (tooltip text and the assigned look) and enable or disable Apply. The keyboard picture shows
// the assignments; the window, which owns Apply, implements the whole view. Tests record the
// calls.
#pragma once

#include <string>

namespace tarnix {

struct ButtonDescription {
    std::string text;     // the tooltip
    bool marked = false;  // drawn as assigned
    bool operator==(const ButtonDescription&) const = default;
};

// The key buttons' side alone: a key's assignment as a tooltip and a look.
class AssignmentView {
  public:
    virtual ~AssignmentView() = default;
    virtual void ShowAssignment(int controlId, const ButtonDescription& description) = 0;
};

class KeyButtonView : public AssignmentView {
  public:
    // PendingChanges: the Apply button is enabled exactly while it is true.
    virtual void SetPendingChanges(bool pending) = 0;
};

}  // namespace tarnix
