// The whole-window state pictures of a skinned window, decoded once into ready surfaces that the
// skin buttons copy their rectangles from. A surface is the window's client size plus 100 pixels
// each way; the picture sits unscaled at 0,0. A picture that cannot be decoded leaves its surface
// empty (black): the window still opens. On a high-density screen a surface holds the 2× picture
// and has its device pixel ratio (skin_image.h); sizes and places stay in logical pixels.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <array>

namespace tarnix {

enum class ButtonState { Normal = 0, Over, Down, Disabled, Selected };

// The five surfaces a skin button draws from, in ButtonState order. They point into surfaces
// owned by the window, which live as long as it does.
using SurfaceSet = std::array<const QPixmap*, 5>;

// Decodes one picture into a surface for a window of `clientSize`.
QPixmap LoadStateSurface(const QString& path, QSize clientSize);

// The usual set: normal, over, down and disabled pictures, the selected state given separately.
inline SurfaceSet MakeSurfaceSet(const QPixmap& normal, const QPixmap& over, const QPixmap& down,
                                 const QPixmap& disabled, const QPixmap& selected) {
    return {&normal, &over, &down, &disabled, &selected};
}

}  // namespace tarnix
