// One window of the skin as data: its size, its picture files and the rectangle of every control,
// with the overlaps the window means to have. The layout file, the pictures and the checks are
// all made from this one description.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnix::skingen {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }  // one past the last column
    int Bottom() const { return top + height; }
    bool Overlaps(const Rect& other) const {
        return left < other.Right() && other.left < Right() && top < other.Bottom() &&
               other.top < Bottom();
    }
    bool Inside(int areaWidth, int areaHeight) const {
        return left >= 0 && top >= 0 && width > 0 && height > 0 && Right() <= areaWidth &&
               Bottom() <= areaHeight;
    }
    bool operator==(const Rect&) const = default;
};

struct LayoutItem {
    std::string section;
    std::string key;
    Rect rect;
};

class WindowLayout {
  public:
    WindowLayout(std::string layoutFile, int width, int height);

    const std::string& LayoutFile() const { return layoutFile_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // "SCREEN" values: background and shape picture names, and the web address of the link.
    std::string background;
    std::string mask;
    std::string link;
    // Size of the picture that "BUTTONINFO2" positions point into (the arrow picture).
    int pictureAreaWidth = 0;
    int pictureAreaHeight = 0;

    void Place(const std::string& key, Rect rect);
    void PlacePicture(const std::string& key, Rect rect);  // "BUTTONINFO2"
    // Controls of different groups may lie on each other: only one group shows at a time.
    void ShareSpace(const std::vector<std::vector<std::string>>& groups);
    // `key` lies under every control of `others` and is redrawn before them.
    void AllowUnder(const std::string& key, const std::vector<std::string>& others);

    const std::vector<LayoutItem>& Items() const { return items_; }
    const LayoutItem* Find(const std::string& key) const;  // in "BUTTONINFO"
    // The rectangle of a "BUTTONINFO" key; throws std::out_of_range when it has none.
    Rect At(const std::string& key) const;
    bool OverlapAllowed(const std::string& a, const std::string& b) const;

  private:
    std::string layoutFile_;
    int width_;
    int height_;
    std::vector<LayoutItem> items_;
    std::set<std::pair<std::string, std::string>> allowedOverlaps_;
};

// The layout file's text: "SCREEN", "BUTTONINFO" and, when used, "BUTTONINFO2".
std::string LayoutIniText(const WindowLayout& layout);

}  // namespace tarnix::skingen
