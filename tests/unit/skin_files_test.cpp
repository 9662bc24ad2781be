// The generated Skins folder against what the program reads: every layout key with a rectangle
// inside its window, state pictures that agree with the layout under the copy rule, shapes that
// cut out only the corners, the lighting pictures, the colour template and the icons. And the
// generator's own check, which must refuse a broken window description.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "layout/layout_check.h"
#include "layout/window_layouts.h"
#include "model/key_button_table.h"
#include "platform/ini_file.h"
#include "ui/skin/main_controls.h"
#include "ui/skin/skin_keys.h"

namespace tarnix {
namespace {

using skingen::Rect;

// TARNIX_SKINS_DIR must expand to something a string can be built from; PathOf adds the slash, so
// it needs none at its end.
const std::string kSkins = TARNIX_SKINS_DIR;

std::string PathOf(const std::string& name) {
    return kSkins + "/" + name;
}

// A missing or unreadable file gives a null image of size 0x0 instead of an error, so the tests
// find it through isNull or a size comparison.
QImage Picture(const std::string& name) {
    return QImage(QString::fromStdString(PathOf(name)));
}

// Gives a rectangle only when all four numbers convert: "10,20,30" stops after three and yields
// nullopt, just as a missing key does. The numbers themselves are not judged here, so range checks
// are left to the caller.
std::optional<Rect> ReadRect(const CIniFile& layout, const std::string& section,
                             const std::string& key) {
    const std::optional<std::string> value = layout.Read(section, key);
    Rect rect;
    if (!value || std::sscanf(value->c_str(), "%d,%d,%d,%d", &rect.left, &rect.top, &rect.width,
                              &rect.height) != 4) {
        return std::nullopt;
    }
    return rect;
}

// One window's layout together with the background picture that layout names. The background may
// be null, which the rectangle test asserts against before it uses the picture's size.
struct WindowFiles {
    SkinWindow window;
    CIniFile layout;
    QImage background;
};

// Reads the files from disk on every call, so each test gets its own copies. The picture name is
// taken from the layout's own [SCREEN] Main value, so a wrong name there shows up as a null
// background.
std::vector<WindowFiles> AllWindows() {
    std::vector<WindowFiles> windows;
    for (SkinWindow window : kSkinWindows) {
        CIniFile layout(PathOf(SkinLayoutFileName(window)));
        const QImage background = Picture(layout.ReadString("SCREEN", "Main", ""));
        windows.push_back({window, layout, background});
    }
    return windows;
}

// Mean absolute difference of the colour channels of two equally sized areas.
double Difference(const QImage& a, QPoint atA, const QImage& b, QPoint atB, QSize size) {
    // The result is in colour levels from 0 to 255, averaged over three channels: two areas that
    // differ by 30 in red alone give 10. Both areas must lie inside their images, because the
    // pixels are read without a bounds check.
    double sum = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = a.pixel(atA + QPoint(x, y));
            const QRgb q = b.pixel(atB + QPoint(x, y));
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * size.width() * size.height());
}

// Walks the list of keys the program reads, not the keys in the file, so a key left out of the
// layout fails here. A Setting is checked as text and as a loadable picture, everything else as a
// rectangle.
TEST(SkinFiles, EveryProgramKeyHasARectangleInsideItsWindow) {
    const QImage arrows = Picture(kSkinArrowPictureFile);
    ASSERT_FALSE(arrows.isNull());
    for (const WindowFiles& files : AllWindows()) {
        SCOPED_TRACE(SkinLayoutFileName(files.window));
        ASSERT_FALSE(files.background.isNull()) << "background picture";
        for (const SkinKey& key : SkinLayoutKeys(files.window)) {
            if (key.mayBeAbsent) continue;
            if (key.use == SkinKeyUse::Setting) {
                const std::string value = files.layout.ReadString(key.section, key.key, "");
                EXPECT_FALSE(value.empty()) << key.key;
                // Link is the one setting that does not name a picture, so it only has to be
                // non-empty.
                if (key.key != "Link") {
                    EXPECT_FALSE(Picture(value).isNull()) << value;
                }
                continue;
            }
            const std::optional<Rect> rect = ReadRect(files.layout, key.section, key.key);
            // The assertion ends the whole test when a rectangle is missing, which keeps the
            // dereferences below valid.
            ASSERT_TRUE(rect) << key.key;
            // A picture position refers to a place in the shared arrow picture, so its limits are
            // that picture's size and not the window's.
            const QImage& area = key.use == SkinKeyUse::PicturePosition ? arrows : files.background;
            // Pictures are copied from one pixel up and left of the position.
            const int shift = key.use == SkinKeyUse::PicturePosition ? 1 : 0;
            EXPECT_TRUE(Rect({rect->left - shift, rect->top - shift, rect->width, rect->height})
                            .Inside(area.width(), area.height()))
                << key.key;
            // Both coordinates at 1 mark a control as hidden, so a visible control must not be
            // placed there. Only the pair counts; 10,1 is an ordinary position.
            EXPECT_FALSE(rect->left == 1 && rect->top == 1) << key.key << " would be hidden";
        }
    }
}

TEST(SkinFiles, StatePicturesHaveTheWindowSizeAndFollowTheCopyRule) {
    for (const WindowFiles& files : AllWindows()) {
        SCOPED_TRACE(SkinLayoutFileName(files.window));
        for (const std::string& name : SkinStatePictureFiles(files.window)) {
            // The same rectangles are used for the background and the state pictures, which only
            // works while their sizes match.
            EXPECT_EQ(Picture(name).size(), files.background.size()) << name;
        }
    }
    // A key of the normal picture, taken one pixel up and left, is the key of the background.
    const CIniFile main(PathOf("Main.ini"));
    const QImage background = Picture("main_bg.jpg");
    const QImage normal = Picture("main_normal.jpg");
    // For a key at 100,50 the pixels at 99,49 of the normal picture are compared with those at
    // 100,50 of the background. An average of up to 2 levels is let through because the two JPEG
    // files are compressed separately and need not match exactly.
    for (const KeyButton& button : KeyButtonTable()) {
        const std::optional<Rect> r = ReadRect(main, "BUTTONINFO", LayoutKeyOf(button));
        ASSERT_TRUE(r);
        const QSize size(r->width, r->height);
        const QPoint place(r->left, r->top);
        EXPECT_LT(Difference(normal, place - QPoint(1, 1), background, place, size), 2.0)
            << LayoutKeyOf(button);
    }
}

// Compares the normal and hover pictures of every button that must be present, over the button's
// whole rectangle. Both are sampled at the same source point, so the difference comes from the
// state alone.
TEST(SkinFiles, HoverChangesEveryButton) {
    for (const WindowFiles& files : AllWindows()) {
        SCOPED_TRACE(SkinLayoutFileName(files.window));
        for (const SkinKey& key : SkinLayoutKeys(files.window)) {
            if (key.use != SkinKeyUse::Button || key.mayBeAbsent) continue;
            const QImage normal = Picture(key.pictureSet + "_normal.jpg");
            const QImage over = Picture(key.pictureSet + "_over.jpg");
            const std::optional<Rect> r = ReadRect(files.layout, key.section, key.key);
            ASSERT_TRUE(r) << key.key;
            // The source is one pixel up and left of the layout position, as the copy rule
            // demands, so the area measured is the one the program would show.
            const QPoint source(r->left - 1, r->top - 1);
            // The average covers the unchanged pixels of the button too, so a small highlight has
            // to be strong to pass 1.5 levels, which also keeps mere JPEG noise from easily
            // counting as a change.
            EXPECT_GT(Difference(normal, source, over, source, QSize(r->width, r->height)), 1.5)
                << key.key;
        }
    }
}

TEST(SkinFiles, AssignedKeysLookDifferentFromDisabledButtons) {
    // The selected look of a key (the disabled picture) is warmer than its normal look, where
    // a disabled window button is darker.
    const CIniFile main(PathOf("Main.ini"));
    const QImage normal = Picture("main_normal.jpg");
    const QImage assigned = Picture("main_disable.jpg");
    // Average of red minus blue over a key, read one pixel up and left of its rectangle. Larger
    // values mean a warmer colour, and a grey pixel adds nothing however bright it is, so
    // brightness alone does not decide the result.
    auto redMinusBlue = [](const QImage& image, const Rect& r) {
        double sum = 0;
        for (int y = r.top; y < r.Bottom(); ++y) {
            for (int x = r.left; x < r.Right(); ++x) {
                sum += qRed(image.pixel(x - 1, y - 1)) - qBlue(image.pixel(x - 1, y - 1));
            }
        }
        return sum / (r.width * r.height);
    };
    for (const char* key : {"KEY_01E", "FUNC_G1", "KEY_FN", "KEY_039"}) {
        const Rect r = *ReadRect(main, "BUTTONINFO", key);
        // The margin is 10 levels of the average: a key with 5 in its normal look must have more
        // than 15 when assigned.
        EXPECT_GT(redMinusBlue(assigned, r), redMinusBlue(normal, r) + 10) << key;
    }
}

// White in the shape picture marks what is cut away. The four outermost pixels must be white, and
// no white may appear outside the corner squares.
TEST(SkinFiles, ShapePicturesCutOutOnlyTheRoundedCorners) {
    constexpr int kCorner = 16;  // larger than the corner radius
    for (const WindowFiles& files : AllWindows()) {
        SCOPED_TRACE(SkinLayoutFileName(files.window));
        const QImage shape = Picture(files.layout.ReadString("SCREEN", "Mask", ""));
        // Equal sizes let the shape be laid over the window pixel by pixel; a missing shape
        // picture has size 0x0 and stops the test here, before any pixel is read.
        ASSERT_EQ(shape.size(), files.background.size());
        const int w = shape.width();
        const int h = shape.height();
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
            EXPECT_EQ(shape.pixel(corner), qRgb(255, 255, 255));
        }
        // Counted over the whole picture and reported once, so a badly wrong shape gives one
        // failure with a number instead of one for every pixel.
        int whiteInside = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // A pixel is in a corner only when it is near a side and near the top or bottom.
                // In a 200 pixel wide shape x must be below 16 or at least 184, so 20,0 on the top
                // edge is not in a corner and must not be white.
                const bool inCorner =
                    (x < kCorner || x >= w - kCorner) && (y < kCorner || y >= h - kCorner);
                if (!inCorner && shape.pixel(x, y) == qRgb(255, 255, 255)) ++whiteInside;
            }
        }
        EXPECT_EQ(whiteInside, 0);
    }
}

TEST(SkinFiles, LightingPicturesAreBitmapsOfTheirControlsSize) {
    for (const std::string& name : LightingPictureFiles()) {
        std::ifstream file(PathOf(name), std::ios::binary);
        // Zeroed first, so that a missing or empty file compares as two zero bytes and fails
        // instead of reading undefined memory.
        char magic[2] = {};
        file.read(magic, 2);
        // The leading bytes are checked because image readers can recognise a format by its
        // content, so another kind of picture saved under a .bmp name could still load.
        EXPECT_EQ(std::string(magic, 2), "BM") << name;
    }
    const CIniFile main(PathOf("Main.ini"));
    // Pairs a picture with the control that shows it. The sizes must agree exactly, so changing
    // such a rectangle in the layout means generating its picture anew.
    const std::pair<const char*, const char*> shown[] = {
        {"dengup.bmp", "CONTROL_DengStaPic"},     {"0.bmp", "CONTROL_LightSlider"},
        {"11.bmp", "CONTROL_SpeedSlider"},        {"leftdown.bmp", "CONTROL_BLFXLStaPic"},
        {"kuosan.bmp", "CONTROL_BLFXRStaPic3"},   {"sjsdown.bmp", "CONTROL_HXsjsStaPic"},
        {"sjsup.bmp", "CONTROL_FYSJSStaPic"},     {"lanok.bmp", "CONTROL_LANPIC"},
        {"user2up.bmp", "CONTROL_USERgjStaPic2"}, {"jdt7.bmp", "CONTROL_JDTStatic"}};
    for (const auto& [picture, key] : shown) {
        const Rect r = *ReadRect(main, "BUTTONINFO", key);
        EXPECT_EQ(Picture(picture).size(), QSize(r.width, r.height)) << picture << " in " << key;
    }
}

// The pictures the windows show: each window's background and state pictures (not the lighting
// view's two looks, which none shows), the arrows and the lighting panel's pictures.
std::vector<std::string> ShownPictures() {
    // The names are 1x names without a folder. A name used by several windows is not removed; it
    // is merely checked again.
    std::vector<std::string> names = LightingPictureFiles();
    names.push_back(kSkinArrowPictureFile);
    for (const WindowFiles& files : AllWindows()) {
        names.push_back(files.layout.ReadString("SCREEN", "Main", ""));
        for (const std::string& name : SkinStatePictureFiles(files.window)) {
            // Leaves out the lighting view's looks by the start of their file name, so a new
            // picture called main_color... would be left out as well.
            if (!name.starts_with("main_color")) names.push_back(name);
        }
    }
    return names;
}

TEST(SkinFiles, EveryShownPictureHasA2xPictureOfTwiceItsSize) {
    for (const std::string& name : ShownPictures()) {
        const std::string dense = SkinFileAtScale(name, kSkinHighDensityScale);
        EXPECT_EQ(Picture(dense).size(), Picture(name).size() * 2) << dense;
    }
}

// Mean squared difference of neighbouring pixels' brightness: how much fine detail a picture has.
double Detail(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        // Starts at 1 because each pixel is compared with its left neighbour. Only steps along a
        // row count, not those between rows.
        for (int x = 1; x < grey.width(); ++x) {
            const double step = qGray(grey.pixel(x, y)) - qGray(grey.pixel(x - 1, y));
            // Squaring favours sharp edges over soft ones: a single step of 100 adds 10000, while
            // the same rise in ten steps of 10 adds only 1000. That is what tells a drawn legend
            // from an enlarged one.
            sum += step * step;
        }
    }
    return sum / (grey.width() * grey.height());
}

// The part `area` (in units) of a 2x picture, moved by `shift` units and shrunk to 1x, against the
// same part of the 1x picture.
double ShrunkDifference(const QImage& dense, const QImage& plain, const QRect& area, QPoint shift) {
    // The shift is applied in 1x units before doubling, so one unit is two pixels of the dense
    // picture. A 40x40 area at 100,50 moved by 1,0 is cut from 202,100 with 80x80 pixels.
    const QRect moved = area.translated(shift);
    const QImage part =
        dense.copy(moved.x() * 2, moved.y() * 2, moved.width() * 2, moved.height() * 2);
    // Smooth scaling blends neighbouring pixels on the way down, where plain scaling would drop
    // some and add differences that have nothing to do with position.
    const QImage shrunk = part.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The shrunk part holds nothing but the area, so it is read from 0,0 while the 1x picture is
    // read from the area's own corner.
    return Difference(shrunk, {}, plain, area.topLeft(), area.size());
}

// The 2x pictures are drawn at their own resolution, not enlarged from the 1x ones: a key's legend
// has finer edges than the 1x key enlarged. Shrunk back, a key matches the 1x key best in its own
// place, not a unit beside it.
TEST(SkinFiles, The2xPicturesAreDrawnAtTheirOwnResolutionInTheSamePlaces) {
    const CIniFile main(PathOf("Main.ini"));
    for (const char* picture : {"main_bg.jpg", "main_over.jpg", "main_disable.jpg"}) {
        const QImage plain = Picture(picture);
        const QImage dense = Picture(SkinFileAtScale(picture, 2));
        // The later cuts double every 1x coordinate, which is valid only at exactly this size.
        ASSERT_EQ(dense.size(), plain.size() * 2);
        for (const char* key : {"KEY_01E", "FUNC_G1", "KEY_03B", "KEY_039", "LEFT_ARROW"}) {
            SCOPED_TRACE(std::string(picture) + " " + key);
            const Rect r = *ReadRect(main, "BUTTONINFO", key);
            // The one-pixel copy shift is not applied, even for the state pictures. Both
            // resolutions are cut at the same place, so leaving it out affects them alike.
            const QRect area(r.left, r.top, r.width, r.height);
            // The baseline for the six shifted comparisons below. Each has to be strictly worse,
            // so a 2x picture drawn one unit off in a tested direction fails, because the shift
            // that makes up for it would match better.
            const double inPlace = ShrunkDifference(dense, plain, area, {});
            for (const QPoint shift : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1),
                                       QPoint(-1, -1), QPoint(1, 1)}) {
                EXPECT_LT(inPlace, ShrunkDifference(dense, plain, area, shift))
                    << shift.x() << "," << shift.y();
            }
            const QImage densePart =
                dense.copy(area.x() * 2, area.y() * 2, area.width() * 2, area.height() * 2);
            // Enlarged to the same pixel count as the dense part, since Detail is an average per
            // pixel and can only be compared between pictures of equal scale.
            const QImage enlarged = plain.copy(area).scaled(area.size() * 2, Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation);
            // Enlarging spreads each edge over more pixels and so lowers the squared steps. A 2x
            // picture made by enlarging would come out near the same value and miss the factor of
            // 1.5.
            EXPECT_GT(Detail(densePart), 1.5 * Detail(enlarged));
        }
    }
}

TEST(SkinFiles, ColorTemplateHasTenLayoutsForEveryKey) {
    // Opened in binary mode so the CR bytes reach the check below unchanged.
    std::ifstream file(PathOf(kSkinColorTemplateFile), std::ios::binary);
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function instead of a string.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    // Compares where the first LF and the first CR LF stand: in "a\r\n" they are at 2 and 1, which
    // fits. With bare LF endings the second search finds nothing, npos + 1 wraps to 0, and the
    // check fails.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "lines end in CR LF";
    const CIniFile colors(PathOf(kSkinColorTemplateFile));
    EXPECT_EQ(colors.ReadString("PRESENTMODE", "mode", ""), "0");
    // The Fn and G-key positions are added by hand, and the button table supplies the rest. A
    // position that occurs twice is simply checked twice.
    std::vector<int> positions = {kFnKeyPosition, kGKeyKeyPosition};
    for (const KeyButton& button : KeyButtonTable())
        positions.push_back(button.keyPosition);
    std::set<std::string> names;
    // Layouts are numbered from 0, so the sections run from Mode0 to Mode9 and the names are
    // stored under the keys 0 to 9 of MODENAME.
    for (int layout = 0; layout < 10; ++layout) {
        const std::string section = "Mode" + std::to_string(layout);
        names.insert(colors.ReadString("MODENAME", std::to_string(layout), ""));
        for (int position : positions) {
            int r = -1, g = -1, b = -1, follow = -1;
            const std::string value = colors.ReadString(section, std::to_string(position), "");
            // Each position needs red, green, blue and a fourth number that is 0 or 1. A missing
            // key reads as an empty string, converts nothing and ends the test with its section
            // and position named.
            ASSERT_EQ(std::sscanf(value.c_str(), "%d,%d,%d,%d", &r, &g, &b, &follow), 4)
                << section << " " << position;
            for (int c : {r, g, b})
                EXPECT_TRUE(c >= 0 && c <= 255) << section << " " << position;
            EXPECT_TRUE(follow == 0 || follow == 1);
        }
        EXPECT_EQ(colors.ReadString(section, "tool", ""), "0");
        int r = -1, g = -1, b = -1;
        EXPECT_EQ(
            std::sscanf(colors.ReadString(section, "jcolor", "").c_str(), "%d,%d,%d", &r, &g, &b),
            3);
    }
    // A layout without a name reads as an empty string. Left in the set, it would let nine real
    // names and one missing name pass as ten.
    names.erase("");
    EXPECT_EQ(names.size(), 10u) << "ten different layout names";
}

TEST(SkinFiles, IconsAreThere) {
    for (int id : kTrayIconIds) {
        const QImage icon = Picture(TrayIconFile(id));
        EXPECT_EQ(icon.size(), QSize(64, 64)) << id;
        // This asks whether the image format carries an alpha channel, not whether any pixel is
        // actually transparent.
        EXPECT_TRUE(icon.hasAlphaChannel()) << id;
    }
    std::ifstream svg(PathOf(kApplicationIconFile));
    std::string first;
    std::getline(svg, first);
    // rfind with position 0 can only match at the very start, so a blank line or other bytes
    // before the XML declaration fail. A missing file leaves the line empty and fails too.
    EXPECT_EQ(first.rfind("<?xml", 0), 0u);
}

// A small window with four buttons the "program" reads; E may be absent.
std::vector<SkinKey> SmallWindowKeys() {
    // The fields are section, key, use, picture set and whether the key may be absent. E is the
    // spare key: SmallWindow leaves it out without a problem, and the cases below place it
    // wherever they need one.
    std::vector<SkinKey> keys = {{"SCREEN", "Main", SkinKeyUse::Setting, "", false},
                                 {"SCREEN", "Mask", SkinKeyUse::Setting, "", false}};
    for (const char* key : {"A", "B", "C", "D"})
        keys.push_back({"BUTTONINFO", key, SkinKeyUse::Button, "w", false});
    keys.push_back({"BUTTONINFO", "E", SkinKeyUse::Control, "", true});
    return keys;
}

// A description that passes, used as the starting point for every case. Its rectangles are chosen
// so that each change breaks a single rule.
skingen::WindowLayout SmallWindow() {
    skingen::WindowLayout layout("Small.ini", 200, 100);
    layout.background = "bg.jpg";
    layout.mask = "mask.bmp";
    layout.Place("A", {10, 10, 40, 20});
    // A covers x from 10 up to but not including 50, where B begins, so a shared edge must not
    // count as an overlap.
    layout.Place("B", {50, 10, 40, 20});  // touches A without overlapping it
    layout.Place("C", {10, 40, 40, 20});
    layout.Place("D", {10, 40, 80, 40});  // lies under C, as allowed below
    layout.AllowUnder("D", {"C"});
    return layout;
}

// Each case changes one thing in a valid description and expects exactly one problem. The
// positions matter: 100,60 is free because D ends at x 90, while 60,15 lies within B alone.
TEST(SkinLayoutCheck, RefusesBrokenDescriptionsNamingTheKey) {
    struct Case {
        const char* what;
        std::function<void(skingen::WindowLayout&)> change;
        const char* expected;  // empty: the description passes
    };
    const Case cases[] = {
        {"as described", [](skingen::WindowLayout&) {}, ""},
        {"a control that may be absent",
         [](skingen::WindowLayout& l) {
             l.Place("E", {100, 60, 10, 10});
         },
         ""},
        {"an unintended overlap",
         [](skingen::WindowLayout& l) {
             l.Place("E", {60, 15, 10, 10});
         },
         "B overlaps E"},
        {"a rectangle past the right edge",
         [](skingen::WindowLayout& l) {
             l.Place("E", {195, 60, 10, 10});
         },
         "E lies outside"},
        {"a rectangle above the window",
         [](skingen::WindowLayout& l) {
             l.Place("E", {100, -5, 10, 10});
         },
         "E lies outside"},
        {"a button at 1,1",
         [](skingen::WindowLayout& l) {
             // At 5x5 this rectangle ends at 6,6, clear of A at 10,10, so the position is the only
             // thing wrong with it.
             l.Place("E", {1, 1, 5, 5});
         },
         "E is placed at 1,1"},
        {"a key the program does not read",
         [](skingen::WindowLayout& l) {
             l.Place("F", {100, 60, 10, 10});
         },
         "F is not read"},
        {"a key placed twice",
         [](skingen::WindowLayout& l) {
             l.Place("A", {100, 60, 10, 10});
         },
         "A has more than one"},
        {"no shape picture", [](skingen::WindowLayout& l) { l.mask.clear(); }, "Mask has no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, so one change cannot carry over into the next.
        skingen::WindowLayout layout = SmallWindow();
        c.change(layout);
        const std::vector<std::string> problems = skingen::CheckLayout(layout, SmallWindowKeys());
        if (std::string(c.expected).empty()) {
            // The message is evaluated only when the expectation fails, and then there is at least
            // one problem, so front() is never called on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems.front().find(c.expected), std::string::npos) << problems.front();
            // Every message starts with the layout's file name, which tells the windows apart when
            // several are checked.
            EXPECT_EQ(problems.front().rfind("Small.ini: ", 0), 0u);
        }
    }
    // The opposite of the unread key F: here the program reads a key the description never places.
    // It has to be a key that may not be absent, or the check would stay silent as it does for E.
    std::vector<SkinKey> withMissing = SmallWindowKeys();
    withMissing.push_back({"BUTTONINFO", "KEY_FN", SkinKeyUse::Button, "w", false});
    const std::vector<std::string> problems = skingen::CheckLayout(SmallWindow(), withMissing);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().find("KEY_FN is read by the program but has no rectangle"),
              std::string::npos);
}

// Runs the generator's check on the real descriptions against the program's own key lists, without
// reading the Skins folder.
TEST(SkinLayoutCheck, ShippedDescriptionsPassAndListEachKeyOnce) {
    const std::pair<skingen::WindowLayout, SkinWindow> windows[] = {
        {skingen::MainWindowLayout("https://example.org"), SkinWindow::Main},
        {skingen::ProfileLayout(), SkinWindow::Profile},
        {skingen::CompositeLayout(), SkinWindow::Composite},
        {skingen::UpdateLayout(), SkinWindow::Update}};
    for (const auto& [layout, window] : windows) {
        const std::vector<SkinKey> keys = SkinLayoutKeys(window);
        const std::vector<std::string> problems = skingen::CheckLayout(layout, keys);
        EXPECT_TRUE(problems.empty()) << problems.front();
        std::set<std::pair<std::string, std::string>> unique;
        for (const SkinKey& key : keys) {
            // insert reports false for a pair that is already there. Section and key are compared
            // together, so the same key name may occur in two sections.
            EXPECT_TRUE(unique.insert({key.section, key.key}).second) << key.key;
        }
    }
}

}  // namespace
}  // namespace tarnix

namespace tarnix {
namespace {

// The mark goes before the last dot of the file's own name, and scale 1 leaves the name alone.
// Dots in folder names must not count: /opt/skin.d/Arrow has no extension, so the mark goes at the
// end and not into skin.d.
TEST(SkinKeys, The2xFileNameMarksTheFilesOwnName) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"main_bg.jpg", 1, "main_bg.jpg"},
        {"main_bg.jpg", 2, "main_bg@2x.jpg"},
        {"/home/a.b/.local/Skins/0.bmp", 2, "/home/a.b/.local/Skins/0@2x.bmp"},
        {"/opt/skin.d/Arrow", 2, "/opt/skin.d/Arrow@2x"},
    };
    for (const auto& [name, scale, expected] : cases)
        EXPECT_EQ(SkinFileAtScale(name, scale), expected) << name;
}

// Ties the main window's control tables to its key list. The rectangle test follows that list, so
// a control missing from it would go unchecked in Main.ini. Only key names are compared, not
// sections.
TEST(SkinKeys, TheMainWindowAsksOnlyForListedKeys) {
    std::set<std::string> listed;
    for (const SkinKey& key : SkinLayoutKeys(SkinWindow::Main))
        listed.insert(key.key);
    for (const MainControl& control : kMainControls) {
        EXPECT_TRUE(listed.contains(control.layoutKey)) << control.layoutKey;
    }
    for (const MainControl& control : kKeyboardDecorations) {
        EXPECT_TRUE(listed.contains(control.layoutKey)) << control.layoutKey;
    }
    for (const LightingControl& control : kLightingControls) {
        EXPECT_TRUE(listed.contains(control.layoutKey)) << control.layoutKey;
    }
}

}  // namespace
}  // namespace tarnix
