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

// The layout file, background, shape and the state pictures of one window.
void WriteWindow(const WindowLayout& layout, const Looks& states, SkinOutput& output,
                 const QString& previewName) {
    output.Text(Q(layout.LayoutFile()), LayoutIniText(layout));
    const QImage shape = ShapePicture(layout.Width(), layout.Height());
    output.Bitmap(Q(layout.mask), shape);
    output.Jpeg(Q(layout.background), states.front().second);
    for (const auto& [name, look] : states)
        output.Jpeg(name, StatePicture(look));
    output.Preview(previewName, PreviewSheet(states, shape, 2));
}

void WriteMainWindow(const WindowLayout& layout, const SkinInputs& inputs, SkinOutput& output) {
    MainArt art{MainParts(), &layout, {}, inputs.version};
    const CIniFile english(inputs.englishTexts.toStdString());
    for (const KeyCap& cap : art.parts.keyboard.caps)
        art.legends[cap.layoutKey] = LegendOf(cap, english);
    WriteWindow(layout,
                {{"main_normal.jpg", RenderMainWindow(art, MainPicture::Normal)},
                 {"main_over.jpg", RenderMainWindow(art, MainPicture::Over)},
                 {"main_down.jpg", RenderMainWindow(art, MainPicture::Down)},
                 {"main_disable.jpg", RenderMainWindow(art, MainPicture::Disable)}},
                output, "main.png");
    const Looks lighting = {{"main_color0.jpg", RenderMainWindow(art, MainPicture::Unlit)},
                            {"main_color1.jpg", RenderMainWindow(art, MainPicture::Lit)}};
    for (const auto& [name, look] : lighting)
        output.Jpeg(name, StatePicture(look));
    output.Preview("main-lighting.png",
                   PreviewSheet(lighting, ShapePicture(layout.Width(), layout.Height()), 2));
    output.Jpeg(kSkinArrowPictureFile, RenderArrowTiles());
}

void WriteDialogs(const SkinDescription& description, SkinOutput& output) {
    const WindowLayout& profile = description.profile;
    WriteWindow(profile,
                {{"Profile_normal.jpg", RenderProfileDialog(profile, Look::Normal)},
                 {"Profile_over.jpg", RenderProfileDialog(profile, Look::Over)},
                 {"Profile_down.jpg", RenderProfileDialog(profile, Look::Down)}},
                output, "profile.png");
    const WindowLayout& update = description.update;
    WriteWindow(update,
                {{"update_normal.jpg", RenderUpdateDialog(update, Look::Normal)},
                 {"update_over.jpg", RenderUpdateDialog(update, Look::Over)}},
                output, "update.png");
}

void WriteCompositeDialog(const WindowLayout& layout, SkinOutput& output) {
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
    for (const SkinPictureSet& set : SkinPictureSets(SkinWindow::Composite)) {
        CompositeSet kind = CompositeSet::Key;
        for (const auto& [prefix, value] : sets)
            if (set.prefix == prefix) kind = value;
        for (const std::string& state : set.states) {
            Look look = Look::Normal;
            for (const auto& [suffix, value] : states)
                if (state == suffix) look = value;
            looks.push_back(
                {Q(set.prefix + "_" + state + ".jpg"), RenderCompositeDialog(layout, kind, look)});
        }
    }
    // The background is the key page in its normal look, the first of the list.
    WriteWindow(layout, looks, output, "composite.png");
}

void WriteLightingPictures(SkinOutput& output) {
    Looks sheet = LightingPictures();
    for (const auto& [name, picture] : sheet)
        output.Bitmap(name, picture);
    sheet.push_back({kSkinArrowPictureFile, RenderArrowTiles()});
    for (int id : kTrayIconIds)
        sheet.push_back({Q(TrayIconFile(id)), TrayIcon(id)});
    output.Preview("pictures.png", PictureSheet(sheet, 8));
}

void WriteFilesBesideTheSkin(const SkinDescription& description, SkinOutput& output) {
    output.Text(kSkinColorTemplateFile, ColorTemplateText(MainParts().keyboard));
    output.Text(kSkinSettingsFile,
                "; Settings of this skin. The program knows where this file is and reads no\n"
                "; value from it yet.\n[SKIN]\nName=Tarnix Dark\n");
    for (int id : kTrayIconIds)
        output.Png(Q(TrayIconFile(id)), TrayIcon(id));
    output.Text(kApplicationIconFile, ApplicationIconSvg());
    for (int size : kApplicationIconSizes)
        output.ThemeIcon("tarnix.png", ApplicationIcon(size));
    (void)description;
}

}  // namespace

void WriteSkin(const SkinDescription& description, const SkinInputs& inputs, SkinOutput& output) {
    WriteMainWindow(description.main, inputs, output);
    WriteDialogs(description, output);
    WriteCompositeDialog(description.composite, output);
    WriteLightingPictures(output);
    WriteFilesBesideTheSkin(description, output);
}

}  // namespace tarnix::skingen
