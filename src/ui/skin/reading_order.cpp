#include "ui/skin/reading_order.h"

#include <algorithm>

namespace tarnix {

namespace {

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
            const int centre = rectOf(items[i]).center().y();
            if (taken[i] || centre < row.top() || centre > row.bottom()) continue;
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
        if (member->geometry().isValid()) blockRect = blockRect.united(member->geometry());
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
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace tarnix
