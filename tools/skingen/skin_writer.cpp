/*
 * Draws the pictures of the four windows once per scale and hands them to SkinOutput together with
 * the files that exist only once. Each window becomes an ordered list of file name and image
 * pairs, and WriteWindow turns that list into the background, the state pictures and, in the 1×
 * pass, the layout file, the shape and the review sheet. The order matters, because the first pair
 * supplies the background. Nothing here returns a result: the caller asks SkinOutput::Ok() after
 * WriteSkin.
 */
#include "skin_writer.h"

#include "art/dialog_art.h"
#include "art/icons.h"
#include "art/lighting_pictures.h"
#include "art/main_art.h"
#include "art/window_frame.h"
#include "layout/color_template.h"
#include "layout/window_layouts.h"
#include "ui/skin/skin_keys.h"

namespace tarnix::skingen {
namespace {

using Looks = std::vector<std::pair<QString, QImage>>;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The scales every picture is drawn at: 1× and the high-density one.
constexpr int kScales[] = {1, kSkinHighDensityScale};

// The background and the state pictures of one window, at the scale they were drawn at.
void WriteLooks(const WindowLayout& layout, const Looks& states, SkinOutput& output) {
    // The list must not be empty, since front() is read unconditionally. The first look is written
    // twice: here as it was drawn, under the layout's background name, and in the loop below as a
    // StatePicture under its own name.
    output.Jpeg(Q(layout.background), states.front().second);
    for (const auto& [name, look] : states)
        output.Jpeg(name, StatePicture(look));
}

// What a window has once, whatever the scale: its layout file, its shape and the review sheet
// of its 1× looks.
void WriteWindowOnce(const WindowLayout& layout, const Looks& states, SkinOutput& output,
                     const QString& previewName) {
    output.Text(Q(layout.LayoutFile()), LayoutIniText(layout));
    const QImage shape = ShapePicture(layout.Width(), layout.Height());
    output.Bitmap(Q(layout.mask), shape);
    output.Preview(previewName, PreviewSheet(states, shape, 2));
}

void WriteWindow(const WindowLayout& layout, const Looks& states, int scale, SkinOutput& output,
                 const QString& previewName) {
    WriteLooks(layout, states, output);
    // The shape is made from the layout's width and height with no scale, so only the 1× looks
    // match it in size on the review sheet.
    if (scale == 1) WriteWindowOnce(layout, states, output, previewName);
}

void WriteMainWindow(const WindowLayout& layout, const SkinInputs& inputs, int scale,
                     SkinOutput& output) {
    // The art keeps a pointer to the layout, so the layout has to outlive it. The legends start
    // empty and must be filled in before the first RenderMainWindow call.
    MainArt art{MainParts(), &layout, {}, inputs.version};
    const CIniFile english(inputs.englishTexts.toStdString());
    for (const KeyCap& cap : art.parts.keyboard.caps)
        art.legends[cap.layoutKey] = LegendOf(cap, english);
    WriteWindow(layout,
                {{"main_normal.jpg", RenderMainWindow(art, MainPicture::Normal, scale)},
                 {"main_over.jpg", RenderMainWindow(art, MainPicture::Over, scale)},
                 {"main_down.jpg", RenderMainWindow(art, MainPicture::Down, scale)},
                 {"main_disable.jpg", RenderMainWindow(art, MainPicture::Disable, scale)}},
                scale, output, "main.png");
    output.Jpeg(kSkinArrowPictureFile, RenderArrowTiles(scale));
    // The lighting view's two looks are part of the skin, but no window shows them: they are
    // drawn at 1× only.
    if (scale != 1) return;
    // These two looks bypass WriteWindow, which would write the layout's background again, this
    // time from the unlit picture.
    const Looks lighting = {{"main_color0.jpg", RenderMainWindow(art, MainPicture::Unlit, 1)},
                            {"main_color1.jpg", RenderMainWindow(art, MainPicture::Lit, 1)}};
    for (const auto& [name, look] : lighting)
        output.Jpeg(name, StatePicture(look));
    output.Preview("main-lighting.png",
                   PreviewSheet(lighting, ShapePicture(layout.Width(), layout.Height()), 2));
}

void WriteDialogs(const SkinDescription& description, int scale, SkinOutput& output) {
    const WindowLayout& profile = description.profile;
    WriteWindow(profile,
                {{"Profile_normal.jpg", RenderProfileDialog(profile, Look::Normal, scale)},
                 {"Profile_over.jpg", RenderProfileDialog(profile, Look::Over, scale)},
                 {"Profile_down.jpg", RenderProfileDialog(profile, Look::Down, scale)}},
                scale, output, "profile.png");
    const WindowLayout& update = description.update;
    WriteWindow(update,
                {{"update_normal.jpg", RenderUpdateDialog(update, Look::Normal, scale)},
                 {"update_over.jpg", RenderUpdateDialog(update, Look::Over, scale)}},
                scale, output, "update.png");
}

void WriteCompositeDialog(const WindowLayout& layout, int scale, SkinOutput& output) {
    const std::pair<const char*, CompositeSet> sets[] = {{"key", CompositeSet::Key},
                                                         {"macro", CompositeSet::Macro},
                                                         {"macro2", CompositeSet::MacroOnly},
                                                         {"media", CompositeSet::Media},
                                                         {"function", CompositeSet::Function}};
    const std::pair<const char*, Look> states[] = {{"normal", Look::Normal},
                                                   {"over", Look::Over},
                                                   {"down", Look::Down},
                                                   {"disable", Look::Disabled}};
    Looks looks;
    // The order of the sets and of their states decides which picture comes first, and with it the
    // background.
    for (const SkinPictureSet& set : SkinPictureSets(SkinWindow::Composite)) {
        // A prefix with no row in the table keeps this value and is drawn as the key page, so a
        // new set needs its own row above.
        CompositeSet kind = CompositeSet::Key;
        // Whole strings are compared, so "macro2" matches only its own row and not "macro".
        for (const auto& [prefix, value] : sets)
            if (set.prefix == prefix) kind = value;
        for (const std::string& state : set.states) {
            Look look = Look::Normal;
            for (const auto& [suffix, value] : states)
                if (state == suffix) look = value;
            // The file name uses the state's word, not the enumerator: prefix "macro2" with state
            // "disable" gives macro2_disable.jpg, drawn with MacroOnly and Look::Disabled.
            looks.push_back({Q(set.prefix + "_" + state + ".jpg"),
                             RenderCompositeDialog(layout, kind, look, scale)});
        }
    }
    // The background is the key page in its normal look, the first of the list.
    WriteWindow(layout, looks, scale, output, "composite.png");
}

void WriteLightingPictures(int scale, SkinOutput& output) {
    Looks sheet = LightingPictures(scale);
    for (const auto& [name, picture] : sheet)
        output.Bitmap(name, picture);
    if (scale != 1) return;
    // The arrow picture and the tray icons join the list only after the loop above has written its
    // bitmaps, so they appear on the review sheet without being written as bitmaps too.
    sheet.push_back({kSkinArrowPictureFile, RenderArrowTiles(1)});
    for (int id : kTrayIconIds)
        sheet.push_back({Q(TrayIconFile(id)), TrayIcon(id)});
    output.Preview("pictures.png", PictureSheet(sheet, 8));
}

// The notification-area icons are 64 × 64 already, larger than any tray shows them, and the
// application icon comes as SVG and in the icon theme's sizes: they have no 2× pictures, nor
// has the shape picture, which cuts the window in logical pixels.
void WriteFilesBesideTheSkin(const SkinDescription& description, SkinOutput& output) {
    output.Text(kSkinColorTemplateFile, ColorTemplateText(MainParts().keyboard));
    output.Text(kSkinSettingsFile,
                "; Settings of this skin. The program knows where this file is and reads no\n"
                "; value from it yet.\n[SKIN]\nName=Tarnix Dark\n");
    for (int id : kTrayIconIds)
        output.Png(Q(TrayIconFile(id)), TrayIcon(id));
    output.Text(kApplicationIconFile, ApplicationIconSvg());
    // The name is the same for each size, so the image's own dimensions are all that tells these
    // calls apart.
    for (int size : kApplicationIconSizes)
        output.ThemeIcon("tarnix.png", ApplicationIcon(size));
    (void)description;
}

}  // namespace

void WriteSkin(const SkinDescription& description, const SkinInputs& inputs, SkinOutput& output) {
    // The passes use the same picture names and pass no scale to SkinOutput; only the image
    // differs. The list of scales must keep 1, because the layout files, shapes and review sheets
    // are written in that pass alone.
    for (int scale : kScales) {
        WriteMainWindow(description.main, inputs, scale, output);
        WriteDialogs(description, scale, output);
        WriteCompositeDialog(description.composite, scale, output);
        WriteLightingPictures(scale, output);
    }
    WriteFilesBesideTheSkin(description, output);
}

}  // namespace tarnix::skingen
