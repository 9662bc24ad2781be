// The Tab order of a skinned window: its controls as a page is read, rows from top to bottom and
// each row from left to right, so that the keyboard walks the window as the eye does.
#pragma once

#include <QWidget>
#include <span>
#include <vector>

namespace tarnix {

// `widgets` in reading order: a widget belongs to the row of the first (topmost) widget whose
// height holds its centre while its own height holds that widget's centre.
std::vector<QWidget*> InReadingOrder(std::vector<QWidget*> widgets);

// Chains the Tab order of the window's own controls (its direct children that take the focus by
// Tab) in reading order. The widgets of `block` (the keys of the keyboard picture, of which one
// at a time takes Tab) stay together, in their own reading order, where the rectangle around
// those of them that the skin places falls.
void SetReadingTabOrder(QWidget& window, std::span<QWidget* const> block = {});

}  // namespace tarnix
