#include "widgets/key_walk.h"

#include <cstdlib>
#include <limits>

namespace tarnix {

namespace {

bool SameRow(const QRect& row, const QRect& key) {
    const int centre = key.center().y();
    return centre >= row.top() && centre <= row.bottom();
}

// Of the keys that `wanted` accepts, the one in the row `row` stands for that is nearest to x,
// by the horizontal distance between centres.
template <typename Wanted>
std::optional<std::size_t> NearestInRow(std::span<const QRect> keys, const QRect& row, int x,
                                        Wanted wanted) {
    std::optional<std::size_t> best;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty() || !SameRow(row, keys[i]) || !wanted(keys[i])) continue;
        const int distance = std::abs(keys[i].center().x() - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

std::optional<std::size_t> AlongRow(std::span<const QRect> keys, std::size_t from, bool right) {
    const QRect& here = keys[from];
    std::optional<std::size_t> best;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i == from || keys[i].isEmpty() || !SameRow(here, keys[i])) continue;
        const int distance = right ? keys[i].center().x() - here.center().x()
                                   : here.center().x() - keys[i].center().x();
        if (distance > 0 && distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

std::optional<std::size_t> AcrossRows(std::span<const QRect> keys, std::size_t from, bool down) {
    const QRect& here = keys[from];
    // Only keys whose centres lie beyond this key count: a taller neighbour's row may reach
    // back over this key itself.
    const auto beyond = [&](const QRect& key) {
        return down ? key.center().y() > here.bottom() : key.center().y() < here.top();
    };
    // The nearest row is the one of the key whose centre is vertically closest beyond this key.
    std::optional<std::size_t> rowKey;
    int rowDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty() || !beyond(keys[i])) continue;
        const int distance = std::abs(keys[i].center().y() - here.center().y());
        if (distance < rowDistance) {
            rowDistance = distance;
            rowKey = i;
        }
    }
    if (!rowKey) return std::nullopt;
    return NearestInRow(keys, keys[*rowKey], here.center().x(), beyond);
}

}  // namespace

std::optional<std::size_t> NextKey(std::span<const QRect> keys, std::size_t from,
                                   WalkDirection direction) {
    if (from >= keys.size() || keys[from].isEmpty()) return std::nullopt;
    switch (direction) {
        case WalkDirection::Left:
        case WalkDirection::Right:
            return AlongRow(keys, from, direction == WalkDirection::Right);
        case WalkDirection::Up:
        case WalkDirection::Down:
            return AcrossRows(keys, from, direction == WalkDirection::Down);
    }
    return std::nullopt;
}

}  // namespace tarnix
