// What the window tests share: a small skin written for them (with the program's own key
// assignment dialog skin), the program's objects around a main window on the simulator's
// keyboard in the test's own process, and answers for the file dialogs.
#pragma once

#include <QDesktopServices>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window_controls.h"
#include "app/qt_prompt.h"
#include "app/tarnix_dlg.h"
#include "recording_prompt.h"
#include "support/in_process_simulator.h"
#include "ui/skin/skin_keys.h"

namespace tarnix::testing {

// The colour of each tray picture in the test skin.
constexpr std::pair<int, QRgb> kTrayColours[] = {{kIconAbsent, qRgb(200, 0, 0)},
                                                 {kIconPresent, qRgb(0, 200, 0)}};

inline QRgb ColourOf(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage().pixel(8, 8);
}

// Stands in for the desktop's "open" of local files, so that a test sees what would be opened.
class OpenedFiles : public QObject {
    Q_OBJECT

  public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url.toLocalFile()); }
    QStringList opened;
};

class WindowFixture {
  protected:
    QTemporaryDir folder_;
    QString chosen_;  // what the file dialogs answer
    std::string Folder() const { return folder_.path().toStdString() + "/"; }

    void WriteSkin() const {
        std::filesystem::create_directories(Folder() + "program/Skins");
        std::ofstream(Folder() + "program/Skins/Main.ini")
            << "[SCREEN]\nMain=main_bg.bmp\n[BUTTONINFO]\n"
               "CONTROL2_APPLY=10,10,60,20\nFUNC_PROFILE1=10,40,60,20\nFUNC_PROFILE2=80,40,60,20\n"
               "FUNC_PROFILE3=150,40,60,20\nKEY_01E=10,80,30,30\nCONTROL_JDTStatic=200,10,20,20\n";
        int shade = 40;
        std::ofstream(Folder() + "program/Skins/Profile.ini")
            << "[SCREEN]\nMain=profile_bg.bmp\n[BUTTONINFO]\nCONTROL_OK=10,150,60,20\n"
               "CONTROL_CANCEL=80,150,60,20\nFUNC_ADD=10,10,60,20\nFUNC_LOAD=80,10,60,20\n"
               "FUNC_DELETE=150,10,60,20\nCONTROL2_APPLY=220,10,60,20\n"
               "PROGRAM_LIST=10,40,300,100\n";
        std::ofstream(Folder() + "program/Skins/UpdateDlg.ini")
            << "[SCREEN]\nMain=profile_bg.bmp\n[BUTTONINFO]\nCONTROL_UPButton=10,10,60,20\n"
               "CONTROL_CUPButton=80,10,60,20\nCONTROL_OPENButton=150,10,60,20\n"
               "CONTROL_BACKUPButton=220,10,60,20\nCONTROL_UPStatic=10,40,200,20\n";
        for (const char* name :
             {"main_bg.bmp", "main_normal.jpg", "main_over.jpg", "main_down.jpg",
              "main_disable.jpg", "profile_bg.bmp", "Profile_normal.jpg", "Profile_over.jpg",
              "Profile_down.jpg", "update_normal.jpg", "update_over.jpg"}) {
            QImage picture(320, 200, QImage::Format_RGB32);
            picture.fill(qRgb(shade, shade, shade + 20));
            shade += 30;
            QVERIFY(picture.save(QString::fromStdString(Folder() + "program/Skins/" + name)));
        }
        // The tray pictures, each of one colour so that a test can tell which one shows.
        for (const auto& [icon, colour] : kTrayColours) {
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(colour);
            QVERIFY(picture.save(
                QString::fromStdString(Folder() + "program/Skins/" + TrayIconFile(icon))));
        }
        // The key assignment dialog and the arrows in the program's own skin.
        for (const auto& entry : std::filesystem::directory_iterator(TARNIX_SKINS_DIR)) {
            const std::string name = entry.path().filename().string();
            for (const char* prefix : {"Composite.ini", "composite_", "key_", "macro", "media_",
                                       "function_", "Arrow.jpg"}) {
                if (!name.starts_with(prefix)) continue;
                std::filesystem::copy_file(entry.path(), Folder() + "program/Skins/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        for (const char* language : {"Lang0409.ini", "Lang0407.ini"}) {
            std::filesystem::copy_file(std::string(TARNIX_DATA_DIR) + "/" + language,
                                       Folder() + "program/" + language,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    struct Program {
        explicit Program(const std::string& folder)
            : paths(AppPaths::ForProgramFolder(folder + "program/", "tarnix")),
              settings(folder + "settings.ini"),
              language(folder + "program/", settings, [] { return std::uint16_t{1033}; }) {}
        AppPaths paths;
        SettingsStore settings;
        Language language;
        testing::RecordingPrompt prompt{PromptAnswer::Ok};
        QtPrompt realPrompt;  // the program's own message boxes, where a test needs them
        std::unique_ptr<CTarnixDlg> window;
    };

    bool ended_ = false;        // the program asked to end at once
    bool realPrompt_ = false;   // Start gives the window the program's own message boxes
    MonitorIntervals looks_{};  // how often the window's session looks for the keyboard

    // Start, with the program's own message boxes in place of the recording prompt.
    std::unique_ptr<Program> StartWithRealPrompt(testing::InProcessSimulator& sim) {
        realPrompt_ = true;
        auto program = Start(sim, true);
        realPrompt_ = false;
        return program;
    }

    // `dataName` names the per-user data folder; `beforeInit` sees the window before it
    // initialises.
    std::unique_ptr<Program> Start(testing::InProcessSimulator& sim, bool quietly,
                                   const std::string& dataName = "data",
                                   const std::function<void(CTarnixDlg&)>& beforeInit = {}) {
        auto program = std::make_unique<Program>(Folder());
        UserPrompt& prompt = realPrompt_ ? static_cast<UserPrompt&>(program->realPrompt)
                                         : static_cast<UserPrompt&>(program->prompt);
        MainWindowServices services{program->paths,
                                    program->settings,
                                    program->language,
                                    prompt,
                                    {sim.NoNodes(), &sim.Keyboard(), &sim.Finder(), looks_},
                                    Folder() + dataName + "/",
                                    quietly};
        services.fileChoice = {[this](QWidget*, const QString&) { return chosen_; },
                               [this](QWidget*, const QString&) { return chosen_; }};
        services.updaterChoice = services.fileChoice;
        services.applyOnClockSet = false;
        services.endProgram = [this] { ended_ = true; };
        program->window = std::make_unique<CTarnixDlg>(services);
        if (beforeInit) beforeInit(*program->window);
        if (!program->window->OnInitDialog()) return nullptr;
        return program;
    }

    // The record of the key at record index `index` in `profile`'s layer, as the window holds it.
    static KeyAssignment RecordOf(CTarnixDlg& window, int profile, int index) {
        ConfigStore& store = window.Session().Store();
        std::lock_guard lock(store.ConfigLock());
        return LayerOf(store.Config().Table(), profile)[static_cast<std::size_t>(index)];
    }

    // Waits until the keyboard was found and its configuration and lighting loaded.
    static bool Loaded(Program& program) {
        CTarnixDlg& window = *program.window;
        return QTest::qWaitFor([&] { return window.Session().Device().present; }) &&
               QTest::qWaitFor([&] {
                   return window.Button(control::kProfile1)->Selected() &&
                          !window.Lighting().Control(1167)->isHidden();
               });
    }
    // Lets the requests already on their way arrive (the keyboard is quiet for 60 ms), then
    // forgets them.
    static void ClearRequests(testing::InProcessSimulator& sim) {
        std::size_t seen = sim.Requests().size();
        for (int round = 0; round < 50; ++round) {
            QTest::qWait(60);
            const std::size_t now = sim.Requests().size();
            if (now == seen) break;
            seen = now;
        }
        sim.ClearRequests();
    }
    static std::vector<int> Commands(const testing::InProcessSimulator& sim) {
        std::vector<int> commands;
        for (const std::string& line : sim.Requests())
            commands.push_back(std::stoi(line.substr(6, 2), nullptr, 16));
        return commands;
    }
    // The commands as hex numbers, in the order they came.
    static std::string CommandList(const testing::InProcessSimulator& sim) {
        std::string list;
        char hex[4];
        for (const int command : Commands(sim)) {
            std::snprintf(hex, sizeof hex, "%02x", command);
            list += (list.empty() ? "" : " ") + std::string(hex);
        }
        return list;
    }
    static bool Has(const std::vector<int>& commands, int command) {
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

    // Once per test program: the skin and a private runtime folder.
    void PrepareTestCase() {
        AbortOnSkinFailure();
        qputenv("XDG_RUNTIME_DIR", folder_.path().toUtf8());
        WriteSkin();
    }

    // Every test starts in English, whatever a failed one left.
    void StartInEnglish() { Program(Folder()).language.SetLanguageId(1033); }

    // A skin failure ends the program with exit code 0, which would look like a passed test.
    static void AbortOnSkinFailure() {
        CBaseDialog::SetSkinFailureHandler([](const std::string& file) {
            std::fprintf(stderr, "unexpected skin failure: %s\n", file.c_str());
            std::abort();
        });
    }
};

}  // namespace tarnix::testing
