// skingen: writes the Skins folder (layout files, pictures, the colour template, icons), the
// application icon in the icon theme's sizes, and review sheets from one description of the
// program's windows. It refuses a description in which a key the program reads has no rectangle, a
// rectangle leaves its window, or two controls overlap where the description does not allow it.
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "art/fonts.h"
#include "art/output.h"
#include "layout/layout_check.h"
#include "layout/window_layouts.h"
#include "skin_writer.h"
#include "ui/skin/skin_keys.h"

namespace {

using namespace tarnix;
using namespace tarnix::skingen;

struct Options {
    QString skins;
    QString previews;
    QString icons;
    QString texts;
    QString fonts;
    QString version;
    QString link;
};

std::optional<Options> ParseOptions(const QStringList& arguments) {
    Options options;
    const std::pair<const char*, QString*> names[] = {
        {"--skins", &options.skins}, {"--preview", &options.previews},
        {"--icons", &options.icons}, {"--texts", &options.texts},
        {"--fonts", &options.fonts}, {"--version", &options.version},
        {"--link", &options.link}};
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        bool known = false;
        for (const auto& [name, value] : names) {
            if (arguments[i] == name) {
                *value = arguments[i + 1];
                known = true;
            }
        }
        if (!known) return std::nullopt;
    }
    for (const auto& [name, value] : names) {
        if (value->isEmpty()) return std::nullopt;
    }
    return options;
}

// Every window's description checked against the keys the program reads.
bool Check(const SkinDescription& description) {
    const std::pair<const WindowLayout*, SkinWindow> windows[] = {
        {&description.main, SkinWindow::Main},
        {&description.profile, SkinWindow::Profile},
        {&description.composite, SkinWindow::Composite},
        {&description.update, SkinWindow::Update}};
    bool ok = true;
    for (const auto& [layout, window] : windows) {
        for (const std::string& problem : CheckLayout(*layout, SkinLayoutKeys(window))) {
            std::fprintf(stderr, "skingen: %s\n", problem.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::optional<Options> options = ParseOptions(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr,
                     "usage: skingen --skins DIR --preview DIR --icons DIR --texts Lang0409.ini "
                     "--fonts DEJAVU_DIR --version TEXT --link ADDRESS\n");
        return 2;
    }
    const SkinDescription description{MainWindowLayout(options->link.toStdString()),
                                      ProfileLayout(), CompositeLayout(), UpdateLayout()};
    if (!Check(description)) return 1;
    if (!LoadSkinFonts(options->fonts)) return 1;
    SkinOutput output(options->skins, options->previews, options->icons);
    WriteSkin(description, {options->texts, options->version}, output);
    return output.Ok() ? 0 : 1;
}
