/*
 * Compares a window description with the list of keys the program reads and returns the
 * differences as messages. CheckLayout builds a Checker for one call; its three passes look at the
 * placed items one by one, then in pairs, then from the side of the program's keys. Every pass
 * appends to the same problem list and none stops at the first finding, so one run shows them all.
 */
#include "layout/layout_check.h"

#include <set>
#include <utility>

namespace tarnix::skingen {
namespace {

using SectionKey = std::pair<std::string, std::string>;

class Checker {
  public:
    Checker(const WindowLayout& layout, const std::vector<SkinKey>& programKeys)
        : layout_(layout), programKeys_(programKeys) {
        // Optional keys and settings go in too. Section and key count together, so a required key
        // placed in the wrong section is reported twice: here as not read, and in CheckMissing as
        // having no rectangle.
        for (const SkinKey& key : programKeys)
            known_.insert({key.section, key.key});
    }

    std::vector<std::string> Run() {
        CheckItems();
        CheckOverlaps();
        CheckMissing();
        // Moving the member out avoids a copy but gives up the list, so a Checker is meant for a
        // single Run.
        return std::move(problems_);
    }

  private:
    void Report(const std::string& key, const std::string& what) {
        problems_.push_back(layout_.LayoutFile() + ": " + key + " " + what);
    }

    void CheckItems() {
        std::set<SectionKey> seen;
        for (const LayoutItem& item : layout_.Items()) {
            // insert returns false in second when the pair is already there, so a key placed three
            // times gives two messages.
            if (!seen.insert({item.section, item.key}).second) {
                Report(item.key, "has more than one rectangle");
            }
            if (known_.count({item.section, item.key}) == 0) {
                Report(item.key, "is not read by the program (section " + item.section + ")");
            }
            CheckPlace(item);
        }
    }

    void CheckPlace(const LayoutItem& item) {
        // Picture items are measured against the picture area and not the window, so a layout with
        // pictures must set both of its picture sizes.
        const bool picture = item.section == kSkinPictureSection;
        const int width = picture ? layout_.pictureAreaWidth : layout_.Width();
        const int height = picture ? layout_.pictureAreaHeight : layout_.Height();
        if (!item.rect.Inside(width, height)) {
            Report(item.key, "lies outside the " + std::to_string(width) + "x" +
                                 std::to_string(height) + (picture ? " picture" : " window"));
        }
        // A skin button at 1,1 counts as left out and is disabled.
        if (!picture && item.rect.left == 1 && item.rect.top == 1) {
            Report(item.key, "is placed at 1,1, which hides it");
        }
    }

    void CheckOverlaps() {
        const std::vector<LayoutItem>& items = layout_.Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].section != kSkinButtonSection) continue;
            // Starting at i + 1 visits each pair once and never compares an item with itself. Only
            // button items count, so pictures may overlap freely.
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                if (items[j].section != kSkinButtonSection) continue;
                if (!items[i].rect.Overlaps(items[j].rect)) continue;
                if (layout_.OverlapAllowed(items[i].key, items[j].key)) continue;
                Report(items[i].key, "overlaps " + items[j].key);
            }
        }
    }

    void CheckMissing() {
        std::set<SectionKey> placed;
        for (const LayoutItem& item : layout_.Items())
            placed.insert({item.section, item.key});
        for (const SkinKey& key : programKeys_) {
            if (key.mayBeAbsent) continue;
            // Settings have no rectangle; their values sit in fields of the layout, so they are
            // looked up there and not among the placed items.
            if (key.use == SkinKeyUse::Setting) {
                if (SettingValue(key.key).empty()) Report(key.key, "has no value in [SCREEN]");
            } else if (placed.count({key.section, key.key}) == 0) {
                Report(key.key,
                       "is read by the program but has no rectangle in [" + key.section + "]");
            }
        }
    }

    // Returns a reference, which is why the fallback is a static string. A required setting with a
    // name not listed here comes back empty and is reported, so a new setting needs a line here.
    const std::string& SettingValue(const std::string& key) const {
        static const std::string kNone;
        if (key == "Main") return layout_.background;
        if (key == "Mask") return layout_.mask;
        if (key == "Link") return layout_.link;
        return kNone;
    }

    const WindowLayout& layout_;
    const std::vector<SkinKey>& programKeys_;
    std::set<SectionKey> known_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckLayout(const WindowLayout& layout,
                                     const std::vector<SkinKey>& programKeys) {
    return Checker(layout, programKeys).Run();
}

}  // namespace tarnix::skingen
