#include "ui/skin/reading_order.h"

#include <algorithm>

namespace tarnix {

namespace {

bool Holds(const QRect& rect, int y) {
    return y >= rect.top() && y <= rect.bottom();
}

// Two widgets are in one row when each one's height holds the other's centre: a tall widget
// (the keyboard picture) does not gather the rows beside it.
bool SameRow(const QRect& a, const QRect& b) {
    return Holds(a, b.center().y()) && Holds(b, a.center().y());
}

// A widget the skin gives no place is a one-pixel button in the corner, or never shown.
bool Placed(const QWidget& widget) {
    return !widget.isHidden() && widget.width() > 1 && widget.height() > 1;
}

// One place in the order: a widget, or the whole block at its bounding rectangle.
struct Place {
    QRect rect;
    QWidget* widget = nullptr;  // null: the block
};

template <typename Item, typename RectOf>
std::vector<Item> Ordered(std::vector<Item> items, RectOf rectOf) {
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        return rectOf(a).top() < rectOf(b).top();
    });
    std::vector<Item> ordered;
    std::vector<bool> taken(items.size(), false);
    for (std::size_t first = 0; first < items.size(); ++first) {
        if (taken[first]) continue;
        const QRect row = rectOf(items[first]);
        std::vector<Item> members;
        for (std::size_t i = first; i < items.size(); ++i) {
            if (taken[i] || !SameRow(row, rectOf(items[i]))) continue;
            taken[i] = true;
            members.push_back(items[i]);
        }
        if (members.empty()) {  // an empty rectangle holds not even its own centre
            taken[first] = true;
            members.push_back(items[first]);
        }
        std::stable_sort(members.begin(), members.end(), [&](const Item& a, const Item& b) {
            return rectOf(a).left() < rectOf(b).left();
        });
        ordered.insert(ordered.end(), members.begin(), members.end());
    }
    return ordered;
}

}  // namespace

std::vector<QWidget*> InReadingOrder(std::vector<QWidget*> widgets) {
    return Ordered(std::move(widgets), [](QWidget* widget) { return widget->geometry(); });
}

void SetReadingTabOrder(QWidget& window, std::span<QWidget* const> block) {
    std::vector<Place> places;
    QRect blockRect;
    for (QWidget* member : block) {
        if (Placed(*member)) blockRect = blockRect.united(member->geometry());
    }
    if (!block.empty()) places.push_back({blockRect, nullptr});
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool inBlock = std::ranges::find(block, child) != block.end();
        if (child->isWindow() || inBlock || (child->focusPolicy() & Qt::TabFocus) == 0) continue;
        places.push_back({child->geometry(), child});
    }
    std::vector<QWidget*> chain;
    for (const Place& place : Ordered(std::move(places), [](const Place& p) { return p.rect; })) {
        if (place.widget != nullptr) {
            chain.push_back(place.widget);
            continue;
        }
        const std::vector<QWidget*> keys =
            InReadingOrder(std::vector<QWidget*>(block.begin(), block.end()));
        chain.insert(chain.end(), keys.begin(), keys.end());
    }
    // Qt leaves widgets that take no focus out of the chain it is given: the block's members
    // take it while they are chained, so that whichever of them is the stop later stands here.
    std::vector<Qt::FocusPolicy> policies;
    for (QWidget* member : block) {
        policies.push_back(member->focusPolicy());
        member->setFocusPolicy(Qt::TabFocus);
    }
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i]->setFocusPolicy(policies[i]);
}

}  // namespace tarnix
