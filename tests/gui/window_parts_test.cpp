// The main window's parts on a bare window: the keyboard picture and the lighting panel, placed
// from a small layout made on the spot.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "model/key_button_table.h"
#include "platform/settings_store.h"
#include "ui/skin/main_controls.h"
#include "widgets/keyboard_picture.h"
#include "widgets/lighting_panel.h"

namespace tarnix {

// Key A, G1, G6, Fn and the bank indicator in the layout; every other button is left out.
constexpr const char* kLayout =
    "[BUTTONINFO]\nKEY_01E=10,80,30,30\nFUNC_G1=10,10,30,20\nFUNC_G6=50,10,30,20\n"
    "KEY_FN=50,80,30,30\nLOCK_AB=90,10,20,20\nCONTROL_XGcombox=10,150,100,20\n"
    "CONTROL_UsbStatic=10,180,100,20\n";

constexpr int kKeyA = 1058;
constexpr int kDecorationFlip = 1130;

class WindowPartsTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir folder_;
    MainSurfaces surfaces_;

    std::string Folder() const { return folder_.path().toStdString() + "/"; }

    CIniFile Layout() const {
        const std::string path = Folder() + "Main.ini";
        std::ofstream(path) << kLayout;
        return CIniFile(path);
    }

  private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        for (QPixmap* surface :
             {&surfaces_.normal, &surfaces_.over, &surfaces_.down, &surfaces_.disabled}) {
            *surface = QPixmap(400, 300);
            surface->fill(Qt::gray);
        }
    }

    void thePictureIsPlacedFromTheLayoutWithG6ToG9Disabled() {
        QWidget window;
        KeyboardPicture picture(window);
        picture.Place(Layout(), surfaces_);
        CPngButton* a = picture.Button(kKeyA);
        QVERIFY(a != nullptr);
        QCOMPARE(a->parentWidget(), &window);
        QCOMPARE(a->geometry(), QRect(10, 80, 30, 30));
        QCOMPARE(picture.Button(kFnControlId)->geometry(), QRect(50, 80, 30, 30));
        QCOMPARE(picture.Button(1128)->geometry(), QRect(90, 10, 20, 20));
        QVERIFY2(!picture.Button(1128)->isEnabled(), "the bank indicator never reacts");
        for (int n = 1; n <= kGKeyButtonCount; ++n) {
            QVERIFY(picture.Button(GKeyControlId(n)) != nullptr);
        }
        QVERIFY(picture.Button(GKeyControlId(1))->isEnabled());
        QCOMPARE(picture.Button(GKeyControlId(6))->geometry(), QRect(50, 10, 30, 20));
        for (int n = 6; n <= 9; ++n) {
            QVERIFY(!picture.Button(GKeyControlId(n))->isEnabled());
        }
        for (const KeyButton& row : KeyButtonTable()) {
            QVERIFY(picture.Button(row.controlId) != nullptr);
        }
        QVERIFY2(picture.Button(control::kApply) == nullptr, "the window's own buttons stay");
    }

    void clicksAreReportedByModeAndButton() {
        enum Outcome { kNotTaken, kDropped, kAssign, kPaint };
        struct Case {
            KeyboardPicture::Mode mode;
            int id;
            Outcome outcome;
        };
        using Mode = KeyboardPicture::Mode;
        const Case cases[] = {
            {Mode::Assign, kKeyA, kAssign},
            {Mode::Assign, GKeyControlId(1), kAssign},
            {Mode::Assign, kFnControlId, kDropped},  // Fn has no assignment
            {Mode::Assign, GKeyControlId(6), kDropped},
            {Mode::Assign, GKeyControlId(9), kDropped},
            {Mode::Assign, kDecorationFlip, kNotTaken},
            {Mode::Assign, control::kApply, kNotTaken},
            {Mode::Paint, kKeyA, kPaint},
            {Mode::Paint, kFnControlId, kPaint},
            {Mode::Paint, GKeyControlId(1), kAssign},  // G-keys ignore the lighting view
            {Mode::Paint, GKeyControlId(7), kDropped},
            {Mode::Paint, control::kApply, kNotTaken},
        };
        QWidget window;
        KeyboardPicture picture(window);
        picture.Place(Layout(), surfaces_);
        for (const Case& c : cases) {
            const QByteArray what = QByteArray::number(c.id) + " in mode " +
                                    QByteArray::number(static_cast<int>(c.mode));
            picture.SetMode(c.mode);
            QCOMPARE(picture.CurrentMode(), c.mode);
            QSignalSpy assigned(&picture, &KeyboardPicture::KeyClicked);
            QSignalSpy painted(&picture, &KeyboardPicture::KeyPainted);
            QVERIFY2(picture.OfferCommand(c.id) == (c.outcome != kNotTaken), what);
            QVERIFY2(assigned.count() == (c.outcome == kAssign ? 1 : 0), what);
            QVERIFY2(painted.count() == (c.outcome == kPaint ? 1 : 0), what);
            const QSignalSpy& spy = c.outcome == kAssign ? assigned : painted;
            if (c.outcome == kAssign || c.outcome == kPaint) {
                QVERIFY2(spy.front().front().toInt() == c.id, what);
            }
        }
    }

    void aClickOnAButtonIsReportedAsItsKey() {
        QWidget window;
        KeyboardPicture picture(window);
        picture.Place(Layout(), surfaces_);
        QSignalSpy assigned(&picture, &KeyboardPicture::KeyClicked);
        picture.Button(kKeyA)->click();
        picture.Button(GKeyControlId(7))->click();  // disabled: no click at all
        QCOMPARE(assigned.count(), 1);
        QCOMPARE(assigned.front().front().toInt(), kKeyA);
    }

    void assignmentsShowAsLookAndTooltip() {
        QWidget window;
        KeyboardPicture picture(window);
        picture.Place(Layout(), surfaces_);
        AssignmentView& view = picture;
        view.ShowAssignment(kKeyA, {"A: macro 1", true});
        QVERIFY(picture.Button(kKeyA)->Selected());
        QCOMPARE(picture.Button(kKeyA)->ToolTipText(), QStringLiteral("A: macro 1"));
        view.ShowAssignment(kKeyA, {"A", false});
        QVERIFY(!picture.Button(kKeyA)->Selected());
        QCOMPARE(picture.Button(kKeyA)->ToolTipText(), QStringLiteral("A"));
        view.ShowAssignment(control::kApply, {"not a key", true});  // not the picture's: ignored
    }

    void theGKeyLooksFollowTheirRecords() {
        QWidget window;
        KeyboardPicture picture(window);
        picture.Place(Layout(), surfaces_);
        std::vector<KeyAssignment> layer(kLayerRecordCount);
        layer[256].type = AssignMacro;   // G1
        layer[264].type = AssignMacro;   // G9
        layer[265].type = AssignMacro;   // the second bank's G1 has no button
        layer[0x1E].type = AssignMacro;  // key A is not a G-key
        picture.Button(GKeyControlId(2))->SetSelected(true);
        picture.RefreshGKeyLooks(std::span<const KeyAssignment, kLayerRecordCount>(layer));
        for (int n = 1; n <= kGKeyButtonCount; ++n) {
            QVERIFY2(picture.Button(GKeyControlId(n))->Selected() == (n == 1 || n == 9),
                     QByteArray::number(n));
        }
        QVERIFY(!picture.Button(kKeyA)->Selected());
    }

    void theLightingPanelIsPlacedHiddenAndLabelled() {
        SettingsStore settings(Folder() + "settings.ini");
        std::ofstream(Folder() + "Lang0409.ini") << "[LIGHT]\nUsb=Report rate\n";
        std::ofstream(Folder() + "Lang0407.ini") << "[LIGHT]\nUsb=Abfragerate\n";
        Language language(Folder(), settings, [] { return std::uint16_t{0x0409}; });
        QWidget window;
        LightingPanel panel(window);
        panel.Place(Layout(), surfaces_);
        for (const LightingControl& control : kLightingControls) {
            QWidget* widget = panel.Control(control.id);
            QVERIFY2(widget != nullptr, control.layoutKey);
            QCOMPARE(widget->parentWidget(), &window);
            QVERIFY2(widget->isHidden(), control.layoutKey);
        }
        QVERIFY(panel.Control(kKeyA) == nullptr);
        QCOMPARE(panel.Control(control::kModeList)->geometry(), QRect(10, 150, 100, 20));
        QVERIFY(qobject_cast<CPngButton*>(panel.Control(1147)) != nullptr);  // report rate
        auto* usb = qobject_cast<QLabel*>(panel.Control(1204));
        QVERIFY(usb != nullptr);
        WindowPart& part = panel;
        part.SetTexts(language, 1);
        QCOMPARE(usb->text(), QStringLiteral("Abfragerate"));
        part.SetTexts(language, 0);
        QCOMPARE(usb->text(), QStringLiteral("Report rate"));
        QVERIFY(!part.OfferCommand(1147));
    }
};

}  // namespace tarnix

QTEST_MAIN(tarnix::WindowPartsTest)
#include "window_parts_test.moc"
