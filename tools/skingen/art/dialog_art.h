// The pictures of the profile manager, the firmware update dialog and the key assignment
// dialog, one look at a time, at `scale` pixels per unit.
#pragma once

#include <QImage>

#include "art/drawing.h"
#include "layout/skin_layout.h"

namespace tarnix::skingen {

QImage RenderProfileDialog(const WindowLayout& layout, Look look, int scale);
QImage RenderUpdateDialog(const WindowLayout& layout, Look look, int scale);

// The key assignment dialog's picture sets: each shows its page on the page picture.
enum class CompositeSet { Key, Macro, MacroOnly, Media, Function };

QImage RenderCompositeDialog(const WindowLayout& layout, CompositeSet set, Look look, int scale);

}  // namespace tarnix::skingen
