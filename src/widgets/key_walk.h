// Walking the keyboard picture with the arrow keys, from the keys' places alone: left and right go
// to the nearest key of the same row, up and down to the nearest key (by its centre) of the
// nearest row above or below. A key is in the row of another when its centre lies within the
// other's height.
#pragma once

#include <QRect>
#include <optional>
#include <span>

namespace tarnix {

enum class WalkDirection { Left, Right, Up, Down };

// The index in `keys` of the key that `direction` leads to from keys[from]; none at the edge.
// Empty rectangles (keys that are not shown) are never chosen.
std::optional<std::size_t> NextKey(std::span<const QRect> keys, std::size_t from,
                                   WalkDirection direction);

}  // namespace tarnix
