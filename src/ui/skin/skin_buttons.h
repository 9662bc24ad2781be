// A window's skin buttons by control id: each is created on the window and reports its clicks
// as its id, which the window dispatches like every other command.
#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "ui/skin/png_button.h"

namespace tarnix {

class SkinButtons {
  public:
    explicit SkinButtons(std::function<void(int id)> onClick) : onClick_(std::move(onClick)) {}

    CPngButton* Add(QWidget& window, int id);
    // The button of `id`, or null when the window has none.
    CPngButton* Find(int id) const;
    // The id of `button`, or 0 when it is none of these buttons.
    int IdOf(const QWidget* button) const;

  private:
    std::function<void(int)> onClick_;
    std::map<int, CPngButton*> buttons_;
};

}  // namespace tarnix
