/*
 * Describes the main window: title bar, keyboard, lighting panel and bottom bar, each filled by
 * its own Place function. MainParts and MainArrowTiles compute the large areas and the arrow
 * picture tiles from constants, and MainWindowLayout draws on both while it builds the layout. The
 * lighting panel puts the controls of several modes in the same places, so ShareLightingSpace must
 * list each group that overlaps another. Positions are absolute pixels, so moving an area in
 * MainParts moves the keyboard's controls but not those of the other areas.
 */
#include "layout/window_layouts.h"

namespace tarnix::skingen {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kArrowTile = 16;

// Lighting panel columns: label row, control row, second label row, second control row.
constexpr int kLabelTop = 474;
// Labels are 18 high, so a label row ends at 474 + 18 = 492, 6 pixels above its controls. The
// second pair of rows repeats this at 548 and 572.
constexpr int kControlTop = 498;
constexpr int kLabel2Top = 548;
constexpr int kControl2Top = 572;
constexpr int kModeColumn = 44;
constexpr int kSliderColumn = 308;
constexpr int kDirectionColumn = 540;
constexpr int kColorColumn = 772;
constexpr int kSwitchColumn = 908;

void PlaceTitleBar(WindowLayout& layout) {
    layout.Place("TOLVIR_LINK", {20, 14, 168, 36});
    // The profile buttons touch each other at 236, 356 and 476, while their keys count from 1.
    for (int i = 0; i < 3; ++i) {
        layout.Place("FUNC_PROFILE" + std::to_string(i + 1), {236 + 120 * i, 14, 120, 36});
    }
    layout.Place("FUNC_PROFILES", {612, 14, 228, 36});
    layout.Place("FUNC_MACRO", {852, 14, 136, 36});
    const char* windowButtons[] = {"CONTROL_MENU", "CONTROL_HELP", "CONTROL_MINIMIZE",
                                   "CONTROL_CLOSE"};
    for (int i = 0; i < 4; ++i)
        layout.Place(windowButtons[i], {1076 + 48 * i, 14, 44, 36});
}

void PlaceKeyboard(WindowLayout& layout, const KeyboardGeometry& keyboard) {
    // The keys have to be placed first, because the switch below asks the layout for the
    // rectangles of two of them.
    for (const KeyCap& cap : keyboard.caps)
        layout.Place(cap.layoutKey, cap.rect);
    const int top = keyboard.frame.top;
    // MakeKeyboardGeometry adds the G-keys before all other caps, so the first cap gives the left
    // edge of the G column. Changing that order would move LOCK_AB.
    const int gColumn = keyboard.caps.front().rect.left;
    layout.Place("LOCK_AB", {gColumn, top + 6, keyboard.unit, 24});
    // The top-row switch sits in the bezel above F1-F4.
    const Rect f1 = layout.At("KEY_03B");
    const Rect f4 = layout.At("KEY_03E");
    layout.Place("FLIP_1", {f1.left, top + 6, 24, 24});
    layout.Place("LEFT_ARROW", {f1.left + 28, top + 10, kArrowTile, kArrowTile});
    // Each side takes 48 pixels: a 24 pixel end, a 4 pixel gap, a 16 pixel arrow and another 4
    // pixel gap. The middle gets the rest, so four keys of 48 pixels leave 192 - 96 = 96.
    layout.Place("FLIP_0", {f1.left + 48, top + 6, f4.Right() - f1.left - 96, 24});
    layout.Place("RIGHT_ARROW", {f4.Right() - 44, top + 10, kArrowTile, kArrowTile});
    layout.Place("FLIP_2", {f4.Right() - 24, top + 6, 24, 24});
    const Rect pad = keyboard.numpadTop;
    const char* locks[] = {"LOCK_NUM", "LOCK_CAPS", "LOCK_SCROLL"};
    // Three fields of 64 pixels fill the 192 pixels, four key units of 48, above the numpad.
    for (int i = 0; i < 3; ++i)
        layout.Place(locks[i], {pad.left + 64 * i, pad.top, 64, pad.height});
}

void PlaceArrowPictures(WindowLayout& layout) {
    const ArrowTiles tiles = MainArrowTiles();
    layout.pictureAreaWidth = tiles.width;
    layout.pictureAreaHeight = tiles.height;
    // A picture is copied from one pixel up and left of the position, so the position is the
    // tile's corner plus one.
    auto position = [](Rect tile) {
        // The last tile starts at 62, so its position is 63 and its right end 79, still inside the
        // 80 pixel picture. The 2 pixel margin around the tiles is what leaves room for this
        // shift.
        return Rect{tile.left + 1, tile.top + 1, tile.width, tile.height};
    };
    layout.PlacePicture("UP_ARROW_LEFT1", position(tiles.upLeft));
    layout.PlacePicture("DOWN_ARROW_LEFT1", position(tiles.downLeft));
    layout.PlacePicture("UP_ARROW_RIGHT1", position(tiles.upRight));
    layout.PlacePicture("DOWN_ARROW_RIGHT1", position(tiles.downRight));
}

void PlaceDirection(WindowLayout& layout, const std::string& suffix) {
    // The suffix changes only the key. All three sets get identical rectangles, which
    // ShareLightingSpace has to permit.
    layout.Place("CONTROL_BLFXStatic" + suffix, {kDirectionColumn, kLabelTop, 200, 18});
    layout.Place("CONTROL_BLFXLStaPic" + suffix, {kDirectionColumn, kControlTop, 56, 32});
    layout.Place("CONTROL_BLFXRStaPic" + suffix, {kDirectionColumn + 64, kControlTop, 56, 32});
}

// Colour controls of one kind: label and colour button, label and switch picture.
void PlaceColorSet(WindowLayout& layout, const char* const (&keys)[4]) {
    // The order of the four keys decides their place: colour label, colour button, switch label,
    // switch picture. The parameter is a reference to an array of exactly four, so a list of
    // another length does not compile.
    layout.Place(keys[0], {kColorColumn, kLabelTop, 124, 18});
    layout.Place(keys[1], {kColorColumn, kControlTop, 120, 30});
    layout.Place(keys[2], {kSwitchColumn, kLabelTop, 150, 18});
    // The picture is 28 high beside a button of 30, so one pixel down centres it.
    layout.Place(keys[3], {kSwitchColumn, kControlTop + 1, 56, 28});
}

constexpr const char* kFirstColors[4] = {"CONTROL_HXysStatic", "CONTROL_HXysButton",
                                         "CONTROL_HXsjsStatic", "CONTROL_HXsjsStaPic"};
constexpr const char* kSecondColors[4] = {"CONTROL_FYYSStatic", "CONTROL_FYYSButton",
                                          "CONTROL_FYSJSStatic", "CONTROL_FYSJSStaPic"};
constexpr const char* kChoices[4] = {"CONTROL_HONGPIC", "CONTROL_HUANGPIC", "CONTROL_LVPIC",
                                     "CONTROL_LANPIC"};

void PlaceLightingPanel(WindowLayout& layout) {
    layout.Place("CONTROL_DengStaPic", {kModeColumn, 470, 56, 28});
    layout.Place("CONTROL_DengStatic", {kModeColumn + 66, 474, 190, 20});
    layout.Place("CONTROL_XGcombox", {kModeColumn, 516, 232, 30});
    layout.Place("CONTROL_LightStatic", {kSliderColumn, kLabelTop, 200, 18});
    layout.Place("CONTROL_LightSlider", {kSliderColumn, kControlTop, 200, 28});
    layout.Place("CONTROL_SpeedStatic", {kSliderColumn, kLabel2Top, 200, 18});
    layout.Place("CONTROL_SpeedSlider", {kSliderColumn, kControl2Top, 200, 28});
    for (const char* suffix : {"", "2", "3"})
        PlaceDirection(layout, suffix);
    PlaceColorSet(layout, kFirstColors);
    PlaceColorSet(layout, kSecondColors);
    // The four choices start at 772, 816, 860 and 904. The last one reaches 938 and so runs into
    // the switch column at 908, which makes the choices overlap the switch controls as well as the
    // colour button.
    for (int i = 0; i < 4; ++i)
        layout.Place(kChoices[i], {kColorColumn + 44 * i, kControlTop - 2, 34, 34});
    // Per-key colours: the layout list and tools take the direction column, the two colour
    // buttons the colour column.
    layout.Place("CONTROL_umCombo", {kDirectionColumn, kControlTop, 200, 30});
    layout.Place("CONTROL_USERgjStatic", {kDirectionColumn, kLabel2Top, 200, 18});
    layout.Place("CONTROL_USERgjStaPic1", {kDirectionColumn, kControl2Top, 56, 32});
    layout.Place("CONTROL_USERgjStaPic2", {kDirectionColumn + 64, kControl2Top, 56, 32});
    layout.Place("CONTROL_USERysStatic", {kColorColumn, kLabelTop, 124, 18});
    layout.Place("CONTROL_USERysButton", {kColorColumn, kControlTop, 120, 30});
    layout.Place("CONTROL_USERjsStatic", {kSwitchColumn, kLabelTop, 150, 18});
    layout.Place("CONTROL_USERjsButton", {kSwitchColumn, kControlTop, 120, 30});
    const char* components[] = {"COLOR_R", "COLOR_G", "COLOR_B"};
    // These fields start at x = 1164, right of the switch column, whose widest label ends at 1058.
    // They overlap no other control and so appear in no shared group.
    for (int i = 0; i < 3; ++i)
        layout.Place(components[i], {1164, kLabelTop + 34 * i, 72, 28});
}

// Only one lighting mode shows at a time, so its controls take turns in the same places.
void ShareLightingSpace(WindowLayout& layout) {
    std::vector<std::string> directions;
    for (const char* suffix : {"", "2", "3"}) {
        // The list is assigned afresh on each pass, so each direction set is paired with the combo
        // box on its own. The combo box covers x 540 to 740 in the control row, where both
        // direction pictures lie.
        directions = {"CONTROL_BLFXStatic" + std::string(suffix),
                      "CONTROL_BLFXLStaPic" + std::string(suffix),
                      "CONTROL_BLFXRStaPic" + std::string(suffix)};
        layout.ShareSpace({directions, {"CONTROL_umCombo"}});
    }
    // The three placements of the direction controls are alternatives of each other.
    for (const char* kind : {"CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic", "CONTROL_BLFXRStaPic"}) {
        const std::string base = kind;
        // Pairing equal kinds is enough: the left picture ends at 596 and the right one starts at
        // 604, so different kinds never meet, whatever their suffix.
        layout.ShareSpace({{base}, {base + "2"}, {base + "3"}});
    }
    // Four alternatives use the colour and switch columns. A new control placed there must join
    // one of these groups, or CheckLayout reports the overlap.
    layout.ShareSpace({{std::begin(kFirstColors), std::end(kFirstColors)},
                       {std::begin(kSecondColors), std::end(kSecondColors)},
                       {std::begin(kChoices), std::end(kChoices)},
                       {"CONTROL_USERysStatic", "CONTROL_USERysButton", "CONTROL_USERjsStatic",
                        "CONTROL_USERjsButton"}});
}

void PlaceBottomBar(WindowLayout& layout) {
    layout.Place("CONTROL_UsbStatic", {24, 668, 120, 20});
    // The four buttons touch each other from 148 to 372, and their keys count from 1.
    for (int i = 0; i < 4; ++i) {
        layout.Place("FUNC_REPORT" + std::to_string(i + 1), {148 + 56 * i, 660, 56, 36});
    }
    layout.Place("CONTROL_LangCombo", {396, 664, 160, 28});
    layout.Place("TOLVIR_VER", {572, 664, 96, 28});
    layout.Place("CONTROL_JDTStatic", {716, 666, 24, 24});
    layout.Place("FUNC_DEFAULT", {756, 660, 120, 36});
    layout.Place("CONTROL2_APPLY", {888, 660, 120, 36});
    layout.Place("CONTROL_OK", {1020, 660, 112, 36});
    layout.Place("CONTROL_CANCEL", {1144, 660, 112, 36});
}

}  // namespace

MainWindowParts MainParts() {
    MainWindowParts parts;
    parts.width = kWidth;
    parts.height = kHeight;
    parts.titleBar = {0, 0, kWidth, 64};
    // The case is 36 + 6 * 48 + 16 + 24 = 364 high, so from 76 it ends at 440, 12 pixels above the
    // lighting panel. A taller keyboard would need the panel and its row constants moved down.
    parts.keyboard = MakeKeyboardGeometry(24, 76);
    parts.lightingPanel = {24, 452, 1232, 188};
    // The height is taken from the window, so the bar always reaches the bottom edge: 720 - 648 =
    // 72.
    parts.bottomBar = {0, 648, kWidth, kHeight - 648};
    return parts;
}

ArrowTiles MainArrowTiles() {
    ArrowTiles tiles;
    // Each tile gets a cell of 20 pixels, the 16 pixel arrow plus 2 on each side, so the picture
    // is 80 by 20. The left edges below, 2, 22, 42 and 62, are written out and must follow if
    // kArrowTile changes.
    tiles.width = 4 * (kArrowTile + 4);
    tiles.height = kArrowTile + 4;
    tiles.upLeft = {2, 2, kArrowTile, kArrowTile};
    tiles.downLeft = {22, 2, kArrowTile, kArrowTile};
    tiles.upRight = {42, 2, kArrowTile, kArrowTile};
    tiles.downRight = {62, 2, kArrowTile, kArrowTile};
    return tiles;
}

WindowLayout MainWindowLayout(const std::string& link) {
    WindowLayout layout("Main.ini", kWidth, kHeight);
    layout.background = "main_bg.jpg";
    layout.mask = "main_mask.bmp";
    // The link is the one value that comes from the caller; CheckLayout reads it as the setting
    // named Link.
    layout.link = link;
    PlaceTitleBar(layout);
    PlaceKeyboard(layout, MainParts().keyboard);
    PlaceArrowPictures(layout);
    PlaceLightingPanel(layout);
    ShareLightingSpace(layout);
    PlaceBottomBar(layout);
    return layout;
}

}  // namespace tarnix::skingen
