// The main window against tarnix-sim, on a small skin made for the test, with scripted message
// boxes.
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/main_window_controls.h"
#include "app/tarnix_dlg.h"
#include "recording_prompt.h"
#include "simulator_process.h"

namespace tarnix {

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir folder_;
    std::string Folder() const { return folder_.path().toStdString() + "/"; }

    void WriteSkin() const {
        std::filesystem::create_directories(Folder() + "program/Skins");
        std::ofstream(Folder() + "program/Skins/Main.ini")
            << "[SCREEN]\nMain=main_bg.bmp\n[BUTTONINFO]\n"
               "CONTROL2_APPLY=10,10,60,20\nFUNC_PROFILE1=10,40,60,20\nFUNC_PROFILE2=80,40,60,20\n"
               "FUNC_PROFILE3=150,40,60,20\nKEY_01E=10,80,30,30\nCONTROL_JDTStatic=200,10,20,20\n";
        int shade = 40;
        for (const char* name : {"main_bg.bmp", "main_normal.jpg", "main_over.jpg", "main_down.jpg",
                                 "main_disable.jpg"}) {
            QImage picture(320, 200, QImage::Format_RGB32);
            picture.fill(qRgb(shade, shade, shade + 20));
            shade += 30;
            QVERIFY(picture.save(QString::fromStdString(Folder() + "program/Skins/" + name)));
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
        std::unique_ptr<CTarnixDlg> window;
    };

    std::unique_ptr<Program> Start(const testing::SimulatorProcess& sim, bool quietly) {
        auto program = std::make_unique<Program>(Folder());
        program->window = std::make_unique<CTarnixDlg>(
            MainWindowServices{program->paths, program->settings, program->language,
                               program->prompt, sim.Roots(), Folder() + "data/", quietly});
        if (!program->window->OnInitDialog()) return nullptr;
        return program;
    }

  private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", folder_.path().toUtf8());
        WriteSkin();
    }

    void withoutTheKeyboardOpenAnswersThatNoneIsConnected() {
        testing::SimulatorProcess sim({"--unplugged"});
        QVERIFY(sim.Ready());
        auto program = Start(sim, false);
        QVERIFY(program);
        QTRY_VERIFY(program->window->Initialised());
        program->window->HandleCommand(command::kOpen);
        QCOMPARE(program->prompt.Shown(),
                 std::vector<std::string>{program->language.Text("MAIN_NO_DEVICE_PROMPT")});
        QVERIFY(!program->window->isVisible());
    }

    void theFirstConnectionShowsTheWindowAndLoadsTheKeyboard() {
        testing::SimulatorProcess sim;
        QVERIFY(sim.Ready());
        auto program = Start(sim, false);
        QVERIFY(program);
        QTRY_VERIFY_WITH_TIMEOUT(program->window->isVisible(), 10000);
        QTRY_VERIFY(program->window->Button(control::kProfile1)->Selected());
        QVERIFY(!program->window->PendingChanges());
        QVERIFY(!program->window->Button(control::kApply)->isEnabled());
    }

    void aQuietStartStaysHidden() {
        testing::SimulatorProcess sim;
        auto program = Start(sim, true);
        QVERIFY(program);
        QTRY_VERIFY(program->window->Link().State().devicePresent);
        QTest::qWait(300);
        QVERIFY(!program->window->isVisible());
    }

    void messagesWithAWrongTagAreIgnored() {
        testing::SimulatorProcess sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        QCOMPARE(window.HandleMessage(kMsgKeyboardFound, 0, 0), std::intptr_t{0});
        QCOMPARE(window.HandleMessage(kMsgOpen, kTagProf, 0), std::intptr_t{0});
        QCOMPARE(window.HandleMessage(kMsgKill, kTagOpen, 0), std::intptr_t{0});
        QVERIFY(program->prompt.Shown().empty());
    }

    void enterAndEscapeDoNotCloseTheWindow() {
        testing::SimulatorProcess sim;
        auto program = Start(sim, false);
        QVERIFY(program);
        QTRY_VERIFY_WITH_TIMEOUT(program->window->isVisible(), 10000);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(program->window.get(), key);
            QVERIFY(program->window->isVisible());
        }
    }

    void applyWithoutChangesWritesNothing() {
        testing::SimulatorProcess sim;
        auto program = Start(sim, true);
        QVERIFY(program);
        QTRY_VERIFY(program->window->Link().State().devicePresent);
        QTest::qWait(500);  // the load after connecting is over
        sim.ClearRequests();
        program->window->HandleCommand(control::kApply);
        QTest::qWait(200);
        QVERIFY(sim.Requests().empty());
    }

    void killEndsTheProgram() {
        testing::SimulatorProcess sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        bool exited = false;
        connect(program->window.get(), &CTarnixDlg::Exited, this, [&] { exited = true; });
        QCOMPARE(program->window->HandleMessage(kMsgKill, kTagKill, 0), std::intptr_t{1});
        QVERIFY(exited);
        QVERIFY(!program->window->Tray().Created());
    }
};

}  // namespace tarnix

QTEST_MAIN(tarnix::MainWindowTest)
#include "main_window_test.moc"
