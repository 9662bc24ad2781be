/*
 * Describes three dialogs (the profile manager, the update dialog and the composite key dialog) as
 * named rectangles, plus the names of their background and mask pictures. Each layout function
 * builds a WindowLayout from constants and returns it, so calls share no state. The composite
 * dialog stacks four pages in one area: its key lists say which controls belong to which page, and
 * CompositeLayout turns those lists into permissions to overlap.
 */
#include "layout/window_layouts.h"

namespace tarnix::skingen {

namespace {
// The heading of the profile manager and the update dialog: the program writes it in the
// title bar, beside the badge the pictures carry.
constexpr Rect kHeading = {54, 12, 400, 24};
}  // namespace

WindowLayout ProfileLayout() {
    WindowLayout layout("Profile.ini", 600, 328);
    layout.background = "Profile_bg.jpg";
    layout.mask = "Profile_mask.bmp";
    layout.Place("CONTROL_HEADING", kHeading);
    layout.Place("PROGRAM_LIST", {20, 60, 560, 196});
    // The six buttons form two groups, with gaps of 6 pixels inside a group and 8 between them
    // (224 + 96 = 320, then 328). The last one ends at 500 + 80 = 580, level with the right edge
    // of the list at 20 + 560.
    layout.Place("FUNC_ADD", {20, 272, 96, 36});
    layout.Place("FUNC_LOAD", {122, 272, 96, 36});
    layout.Place("FUNC_DELETE", {224, 272, 96, 36});
    layout.Place("CONTROL2_APPLY", {328, 272, 80, 36});
    layout.Place("CONTROL_OK", {414, 272, 80, 36});
    layout.Place("CONTROL_CANCEL", {500, 272, 80, 36});
    return layout;
}

WindowLayout UpdateLayout() {
    WindowLayout layout("UpdateDlg.ini", 480, 216);
    layout.background = "update_bg.jpg";
    layout.mask = "update_mask.bmp";
    // The shared heading ends at 54 + 400 = 454, so it still fits this window, the narrower of the
    // two at 480.
    layout.Place("CONTROL_HEADING", kHeading);
    layout.Place("CONTROL_UPStatic", {24, 64, 432, 20});
    layout.Place("CONTROL_UPCombox", {24, 92, 432, 28});
    // Each button wide enough for its name on two lines in the longer of the languages.
    layout.Place("CONTROL_OPENButton", {24, 156, 100, 36});
    layout.Place("CONTROL_BACKUPButton", {130, 156, 100, 36});
    layout.Place("CONTROL_UPButton", {246, 156, 102, 36});
    layout.Place("CONTROL_CUPButton", {354, 156, 102, 36});
    return layout;
}

// The strings in this list and the three below must match those in PlaceCompositePages letter for
// letter, odd spellings included. A control placed there but missing from its page's list gets no
// permission to lie on CONTROL_MASK.
std::vector<std::string> CompositeKeyPageKeys() {
    return {"TISHI_SINGLE_STATIC", "FUNC_KEY_RADIO_KB",  "FUNC_KEY_RADIO_KB_STATIC",
            "FUNC_KEY_INPUT",      "FUNC_KEY_RADIO_MOU", "FUNC_KEY_RADIO_MOU_STATIC"};
}

std::vector<std::string> CompositeMacroPageKeys() {
    return {"MARCO_NAME_SETTING", "FUNC_MACRO_LIST",         "FUNC_MACRO_ADD",
            "FUNC_MACRO_DELETE",  "FUNC_MACRO_RECORD_DELAY", "FUNC_MACRO_RECORD_DELAY2",
            "FUNC_MACRO_RECORD",  "FUNC_MACRO_LIST2",        "FUNC_MACRO_UP_TOP",
            "FUNC_MACRO_UP",      "FUNC_MACRO_DOWN",         "FUNC_MACRO_DOWN_BOTTOM",
            "FUNC_MACRO_DELETE2", "FUNC_MACRO_CLEAR"};
}

std::vector<std::string> CompositeMediaPageKeys() {
    return {"MEDIA_SETTING_TISHI", "FUNC_MEDIA_SELECT"};
}

std::vector<std::string> CompositeFunctionPageKeys() {
    return {"FUNCTION_KEY_SETTING_TISHI", "FUNC_FUNCTION_SELECT"};
}

namespace {

void PlaceCompositeFrame(WindowLayout& layout) {
    layout.Place("CONTROL_TITLE", {18, 12, 32, 32});
    layout.Place("KEY_SETTING", {60, 18, 480, 22});
    layout.Place("CONTROL_OSK", {584, 12, 40, 32});
    const char* tabs[] = {"CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA", "CONTROL_FUNCTION"};
    // The tabs touch without a gap, at 16, 148, 280 and 412, and end at y = 94, above the page
    // picture that starts at 100.
    for (int i = 0; i < 4; ++i)
        layout.Place(tabs[i], {16 + 132 * i, 58, 132, 36});
    // The page picture covers x 16 to 624 and y 100 to 376. The bottom row starts at 388, so the
    // frame's other controls stay clear of it and need no permission to overlap.
    layout.Place("CONTROL_MASK", {16, 100, 608, 276});
    layout.Place("CONTROL_CLEAR", {16, 388, 44, 36});
    layout.Place("FUNC_MACRO_CYCLES_PROMPT", {72, 396, 140, 20});
    layout.Place("FUNC_MACRO_CYCLES", {216, 392, 72, 28});
    layout.Place("CONTROL_OK", {408, 388, 104, 36});
    layout.Place("CONTROL_CANCEL", {520, 388, 104, 36});
}

void PlaceCompositePages(WindowLayout& layout) {
    const char* intros[] = {"TISHI_SINGLE_STATIC", "MEDIA_SETTING_TISHI",
                            "FUNCTION_KEY_SETTING_TISHI"};
    // The intro texts of three pages share one rectangle ending at y = 154; the controls below
    // them start at 170. The macro page has no such text and uses the space from 114 itself.
    for (const char* intro : intros)
        layout.Place(intro, {36, 114, 568, 40});
    layout.Place("FUNC_KEY_RADIO_KB", {40, 172, 18, 18});
    layout.Place("FUNC_KEY_RADIO_KB_STATIC", {66, 170, 280, 22});
    layout.Place("FUNC_KEY_INPUT", {66, 200, 300, 44});
    layout.Place("FUNC_KEY_RADIO_MOU", {40, 266, 18, 18});
    layout.Place("FUNC_KEY_RADIO_MOU_STATIC", {66, 264, 280, 22});
    layout.Place("FUNC_MEDIA_SELECT", {36, 170, 330, 30});
    layout.Place("FUNC_FUNCTION_SELECT", {36, 170, 330, 30});

    // The macro page has three columns: x 32 to 266, 280 to 492 and 504 to 612.
    layout.Place("MARCO_NAME_SETTING", {32, 114, 232, 18});
    layout.Place("FUNC_MACRO_LIST", {32, 136, 160, 28});
    layout.Place("FUNC_MACRO_ADD", {198, 134, 32, 32});
    layout.Place("FUNC_MACRO_DELETE", {234, 134, 32, 32});
    layout.Place("FUNC_MACRO_RECORD_DELAY", {32, 190, 18, 18});
    layout.Place("FUNC_MACRO_RECORD_DELAY2", {56, 188, 210, 22});
    layout.Place("FUNC_MACRO_RECORD", {32, 300, 234, 48});
    layout.Place("FUNC_MACRO_LIST2", {280, 114, 212, 248});
    const char* steps[] = {"FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN",
                           "FUNC_MACRO_DOWN_BOTTOM"};
    // The move buttons land at 114, 154, 194 and 234. The last ends at 268, leaving 18 pixels
    // before the delete button at 286, where the other gaps in this column are 6.
    for (int i = 0; i < 4; ++i)
        layout.Place(steps[i], {504, 114 + 40 * i, 108, 34});
    layout.Place("FUNC_MACRO_DELETE2", {504, 286, 108, 34});
    layout.Place("FUNC_MACRO_CLEAR", {504, 326, 108, 34});
}

}  // namespace

WindowLayout CompositeLayout() {
    WindowLayout layout("Composite.ini", 640, 440);
    layout.background = "composite_bg.jpg";
    layout.mask = "composite_mask.bmp";
    PlaceCompositeFrame(layout);
    PlaceCompositePages(layout);
    // One page shows at a time, on the page picture, which is drawn first and redraws what
    // lies on it.
    const std::vector<std::vector<std::string>> pages = {
        CompositeKeyPageKeys(), CompositeMacroPageKeys(), CompositeMediaPageKeys(),
        CompositeFunctionPageKeys()};
    // This covers page against page, such as FUNC_MEDIA_SELECT and FUNC_FUNCTION_SELECT with their
    // identical rectangles. The loop after it covers each page against the picture beneath, so
    // both steps are needed.
    layout.ShareSpace(pages);
    for (const auto& page : pages)
        layout.AllowUnder("CONTROL_MASK", page);
    return layout;
}

}  // namespace tarnix::skingen
