#include "widgets/key_walk.h"

#include <cstdlib>
#include <limits>

namespace tarnix {

namespace {

bool SameRow(const QRect& row, const QRect& key) {
    const int centre = key.center().y();
    return centre >= row.top() && centre <= row.bottom();
}

// The nearest key of the row `row` stands for, by horizontal distance between centres.
std::optional<std::size_t> NearestInRow(std::span<const QRect> keys, const QRect& row, int x) {
    std::optional<std::size_t> best;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty() || !SameRow(row, keys[i])) continue;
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
    // The nearest row is the one of the key whose centre is vertically closest beyond this row.
    std::optional<std::size_t> rowKey;
    int rowDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty()) continue;
        const int centre = keys[i].center().y();
        const bool beyond = down ? centre > here.bottom() : centre < here.top();
        const int distance = std::abs(centre - here.center().y());
        if (beyond && distance < rowDistance) {
            rowDistance = distance;
            rowKey = i;
        }
    }
    if (!rowKey) return std::nullopt;
    return NearestInRow(keys, keys[*rowKey], here.center().x());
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
