/*
 * Turns the user's actions on the lighting panel and the keyboard picture into changes of one
 * lighting state, sends them to the keyboard and redraws the controls. A handler usually fills a
 * LightingChange, Edit turns it into batches, Send writes them, and a Show method repaints from
 * the state. Per-key colours take a second path, through keyColours_ and SendKeyColours. After a
 * read from the keyboard, RefreshLightingView rebuilds the whole panel. The preview runs on a
 * timer that FollowPreview alone starts and stops; OweStep asks it for one more frame.
 */
#include "editors/lighting_page.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QRandomGenerator>

#include "lighting/lighting_modes.h"
#include "ui/skin/skin_image.h"
#include "ui/text/text_format.h"

namespace tarnix {
namespace {

constexpr int kSwitch = 1167;
constexpr int kSwitchLabel = 1171;
constexpr int kBrightnessSlider = 1178;
constexpr int kSpeedSlider = 1179;
constexpr int kDirectionFirst = 1149;
constexpr int kDirectionSecond = 1150;
constexpr int kFirstColour = 1155;
constexpr int kSecondColour = 1152;
constexpr int kFirstSwitch = 1156;
constexpr int kSecondSwitch = 1175;
// The position in this array and the next is the colourChoice value: choice 2 is control 1196,
// drawn with lv.bmp, or lvok.bmp while it is chosen.
constexpr int kColourChoices[] = {1194, 1195, 1196, 1197};
constexpr const char* kChoicePictures[] = {"hong", "huang", "lv", "lan"};
constexpr int kPaintColour = 1160;
constexpr int kBaseColour = 1162;
constexpr int kToolPaint = 1164;
constexpr int kToolBase = 1165;
// The order is that of state_.colour: ShowColour and FieldEdited use a field's position as the
// index of its colour component.
constexpr const int (&kFields)[3] = LightingPanel::kColourFields;
// Shown once the keyboard's lighting is known, whether the view is on or off.
constexpr int kAlwaysShown[] = {kSwitchLabel, kSwitch, 1204, 1147, 1168, 1169, 1170};
// The number of rows FillLayoutList puts in the layout list: this one for a single profile, the
// next one in ResetAllColourLayouts.
constexpr int kLayoutNames = 3;
constexpr int kLayoutNamesAfterReset = 10;
constexpr int kMaxLayoutName = 259;
// At most 20 frames a second.
constexpr int kPreviewPeriodMs = 50;

QColor QColorOf(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

Rgb RgbOf(const QColor& colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

// The arrow keys do not move through the mode list: a mode changes only by a deliberate choice.
class ArrowKeyFilter final : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Returning true ends the delivery, so the watched control gets neither the press nor the
    // release of an arrow key. Other keys pass through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_Left:
                case Qt::Key_Right:
                    return true;
                default:
                    break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// keyColours_ takes its files from services_, not from the moved argument, so services_ must stay
// declared before it in the class. The timer is only set up here; FollowPreview starts it.
LightingPage::LightingPage(LightingPageServices services)
    : services_(std::move(services)), keyColours_(services_.session.Files()) {
    previewTimer_.setInterval(kPreviewPeriodMs);
    connect(&previewTimer_, &QTimer::timeout, this, [this] {
        // The need for the timer is judged again after each step: in a mode that does not animate,
        // the owed step has now been drawn and the timer stops.
        PreviewStep();
        FollowPreview();
    });
}

// Pictures are loaded at first use and kept by name. The result of a failed load is kept too, so a
// missing file is not looked for at every repaint.
const QPixmap& LightingPage::Picture(const std::string& name) {
    auto found = pictures_.find(name);
    if (found == pictures_.end()) {
        // A picture missing from the skin leaves its control empty.
        found =
            pictures_
                .emplace(name, LoadSkinPixmap(QString::fromStdString(services_.skinFolder + name)))
                .first;
    }
    return found->second;
}

void LightingPage::SetPicture(int id, const std::string& name) {
    if (auto* picture = services_.panel.As<SkinPicture>(id)) picture->SetPicture(Picture(name));
}

// The id is bound into the connection, so one handler can serve many pictures and tell them apart.
void LightingPage::Connect(int id, void (LightingPage::*clicked)(int)) {
    if (auto* picture = services_.panel.As<SkinPicture>(id)) {
        connect(picture, &SkinPicture::Clicked, this,
                [this, clicked, id] { (this->*clicked)(id); });
        picture->setFocusPolicy(Qt::TabFocus);  // a control the keyboard reaches
    }
}

// Call this once, after the panel has its controls: sliders, colour buttons and fields are used
// without a null test, and a second call would make each handler run twice.
void LightingPage::Connect() {
    LightingPanel& panel = services_.panel;
    std::array<QPixmap, 6> brightness;
    std::array<QPixmap, 6> speed;
    for (int n = 0; n < 6; ++n) {
        // The file number is the slider position, with 6 added for speed: position 2 shows 2.bmp
        // for brightness and 8.bmp for speed.
        brightness[static_cast<std::size_t>(n)] = Picture(std::to_string(n) + ".bmp");
        speed[static_cast<std::size_t>(n)] = Picture(std::to_string(6 + n) + ".bmp");
    }
    for (const auto& [id, pictures] :
         {std::pair{kBrightnessSlider, brightness}, {kSpeedSlider, speed}}) {
        auto* slider = panel.As<PictureSlider>(id);
        slider->SetPictures(pictures);
        connect(slider, &PictureSlider::Moved, this,
                [this, id](int position) { SliderMoved(id, position); });
    }
    for (int id : {kSwitch, kDirectionFirst, kDirectionSecond, kFirstSwitch, kSecondSwitch,
                   kToolPaint, kToolBase, 1194, 1195, 1196, 1197})
        Connect(id, &LightingPage::PictureClicked);
    for (int id : {kFirstColour, kSecondColour, kPaintColour, kBaseColour}) {
        connect(panel.As<ColourButton>(id), &ColourButton::ColourPicked, this,
                [this, id](const QColor& colour) { ColourPicked(id, colour); });
    }
    // textEdited reports typing but not setText, so FieldEdited and ShowColour can rewrite a field
    // without starting another edit.
    for (int id : kFields) {
        connect(panel.As<QLineEdit>(id), &QLineEdit::textEdited, this,
                [this, id] { FieldEdited(id); });
    }
    connect(&panel, &LightingPanel::ReportRateChosen, this, [this](int level) {
        LightingChange change;
        change.reportRate = level;
        // Choosing the level that is already set writes it again; without this flag an equal value
        // is not written, as with the sliders.
        change.writeUnchanged = true;
        Edit(change);
        ShowReportRate();
    });
    QComboBox& modes = panel.ModeList();
    // The list owns its filter, which is deleted along with it.
    modes.installEventFilter(new ArrowKeyFilter(&modes));
    connect(&modes, &QComboBox::activated, this, &LightingPage::SelectMode);
    QComboBox& layouts = panel.LayoutList();
    connect(&layouts, &QComboBox::activated, this, &LightingPage::LayoutChosen);
    // lineEdit() is null unless the combo box is editable, so the panel has to make it so before
    // this runs.
    connect(layouts.lineEdit(), &QLineEdit::textEdited, this, &LightingPage::LayoutRenamed);
    connect(&services_.keyboard, &KeyboardPicture::KeyPainted, this, &LightingPage::PaintKey);
}

// Profiles run from 0 to 2; any other number is ignored and the page keeps the profile it had.
void LightingPage::SetPageProfile(int profile) {
    if (profile >= 0 && profile <= 2) state_.pageProfile = profile;
}

void LightingPage::Send(std::vector<SettingsBatch> batches) {
    services_.session.WriteLighting(std::move(batches));
    OweStep();  // every edit of the lighting state is sent
}

void LightingPage::Edit(LightingChange change) {
    Send(state_.Edit(std::move(change)));
}

// The modes are emptied at once, so no old mode can be chosen while the read is under way. The
// rest happens in the callback, where `then` runs last, whether or not the read was taken.
void LightingPage::ReloadLighting(std::function<void()> then) {
    state_.ClearModes();
    services_.panel.ModeList().clear();
    services_.session.ReadLighting([this, then = std::move(then)](const LightingRead& read) {
        // A "0" leaves the view as it was; only a "1" turns it on.
        const bool taken = state_.TakeRead(read);
        // Once a read has been taken this stays true, so a later read that is not taken does not
        // hide the switch again.
        read_ = read_ || taken;
        if (taken && services_.session.Files().ReadLightingView() && !state_.viewOn) {
            state_.viewOn = true;
            state_.previewRestart = true;
        }
        RefreshLightingView();
        if (then) then();
    });
}

// Differs from ReloadLighting in two ways: the profile's key colours are loaded and sent to the
// keyboard, and the stored view setting is followed in both directions, so a view that is on can
// also go off.
void LightingPage::ReloadLightingAtConnection(std::function<void()> then) {
    state_.ClearModes();
    services_.panel.ModeList().clear();
    services_.session.ReadLighting([this, then = std::move(then)](const LightingRead& read) {
        if (state_.TakeRead(read)) {
            read_ = true;
            if (OffersPerKeyColours()) {
                // The names are filled in before the refresh, because ShowLayoutTools then selects
                // the current layout's row in this list.
                FillLayoutList(state_.pageProfile, kLayoutNames);
                LoadAndSendKeyColors(state_.pageProfile);
            }
            state_.viewOn = services_.session.Files().ReadLightingView();
            if (state_.viewOn) state_.previewRestart = true;
        }
        RefreshLightingView();
        if (OffersPerKeyColours()) keyColours_.MarkFollowingKeys();
        if (then) then();
    });
}

// Brings the whole panel in line with state_. It serves after a read and after a reset, when any
// of the values may have changed.
void LightingPage::RefreshLightingView() {
    LightingPanel& panel = services_.panel;
    QComboBox& modes = panel.ModeList();
    // The blocker lasts until the method returns, so neither the refilling nor the setCurrentIndex
    // further down is signalled as a change.
    const QSignalBlocker quiet(modes);
    modes.clear();
    const int languageIndex = services_.language.GetLanguageIndex();
    for (const int mode : state_.Modes()) {
        modes.addItem(QString::fromStdString(
            services_.language.GetLangModeText(std::to_string(mode), languageIndex)));
    }
    ShowReportRate();
    panel.As<PictureSlider>(kBrightnessSlider)->SetPosition(state_.brightness);
    // The slider runs against the stored speed: speed 1 stands at position 4, and SliderMoved
    // turns position 4 back into speed 1.
    panel.As<PictureSlider>(kSpeedSlider)->SetPosition(5 - state_.speed);
    ShowColour();
    ShowColourChoice();
    ShowDirectionPictures();
    ShowLayoutTools();
    FollowViewOnKeys();

    const std::vector<int> offered = state_.Modes();
    const auto at = std::find(offered.begin(), offered.end(), state_.mode);
    // A row is the mode's position among the offered ones, not its number: with modes 1, 3 and 20
    // offered, mode 20 is row 2. A mode that is not offered selects no row.
    modes.setCurrentIndex(at == offered.end() ? -1 : static_cast<int>(at - offered.begin()));
    // Before the keyboard's lighting was first read there is nothing to switch.
    for (int id : kAlwaysShown) {
        if (QWidget* control = panel.Control(id)) control->setVisible(read_);
    }
    if (state_.viewOn) {
        ShowModeControls();
        SetPicture(kSwitch, "dengdown.bmp");
        if (state_.mode == kPerKeyColourMode) ShowKeyColors();
    } else {
        HideViewControls();
        SetPicture(kSwitch, "dengup.bmp");
    }
    ShowHelpLine();
    OweStep();
}

void LightingPage::ShowHelpLine() {
    // Off, the panel would show only its switch: the line says what turning it on offers.
    services_.panel.HelpLine().setVisible(read_ && !state_.viewOn);
}

// The picture's own mode tells what the keys do now, so a repeated call changes nothing. The
// lighting colours come off before the mode changes, and the assignment looks are restored only
// when painting ends.
void LightingPage::FollowViewOnKeys() {
    KeyboardPicture& keyboard = services_.keyboard;
    const bool painting = keyboard.CurrentMode() == KeyboardPicture::Mode::Paint;
    if (state_.viewOn == painting) return;
    keyboard.LightingColoursOff();
    keyboard.SetMode(state_.viewOn ? KeyboardPicture::Mode::Paint : KeyboardPicture::Mode::Assign);
    if (!state_.viewOn) services_.restoreKeyLooks();
}

void LightingPage::HideViewControls() {
    for (int id : LightingViewControls()) {
        if (QWidget* control = services_.panel.Control(id)) control->hide();
    }
    services_.panel.ShowColourFields(false);
    services_.panel.KeyHint().hide();  // a new mode or view: the clicks it explained are past
}

// Hiding everything first keeps controls of the previous mode from staying on the panel. The
// direction controls are placed again each time because their position depends on the mode.
void LightingPage::ShowModeControls() {
    HideViewControls();
    PlaceDirectionControls(state_.mode);
    for (int id : ControlsShownFor(state_.mode)) {
        if (QWidget* control = services_.panel.Control(id)) control->show();
    }
    // The colour component fields go with the colour buttons.
    services_.panel.ShowColourFields(ModeControlsOf(state_.mode).colour != ColourSet::kNone);
}

void LightingPage::PlaceDirectionControls(int mode) {
    const std::array<const char*, 3> keys = DirectionPlaceKeys(mode);
    // The ids go with the place keys by position: keys[0] places control 1148, keys[1] the first
    // direction picture and keys[2] the second.
    const int ids[] = {1148, kDirectionFirst, kDirectionSecond};
    for (std::size_t i = 0; i < keys.size(); ++i)
        services_.panel.PlaceAt(ids[i], keys[i]);
}

// The pictures depend on both the mode and the direction, so this is needed after a change of
// either.
void LightingPage::ShowDirectionPictures() {
    const std::array<const char*, 2> names =
        DirectionPictureNames(ModeControlsOf(state_.mode).direction, state_.direction);
    SetPicture(kDirectionFirst, names[0]);
    SetPicture(kDirectionSecond, names[1]);
}

// Both colour buttons and both switches show the same values, so all of them are repainted,
// whichever the current mode has on view.
void LightingPage::ShowColour() {
    LightingPanel& panel = services_.panel;
    const QColor colour = QColorOf({state_.colour[0], state_.colour[1], state_.colour[2]});
    panel.As<ColourButton>(kFirstColour)->SetColour(colour);
    panel.As<ColourButton>(kSecondColour)->SetColour(colour);
    const char* multicolour = state_.multicolour ? "sjsdown.bmp" : "sjsup.bmp";
    SetPicture(kFirstSwitch, multicolour);
    SetPicture(kSecondSwitch, multicolour);
    for (std::size_t i = 0; i < 3; ++i) {
        // A field that says its value already keeps its text, and the cursor of the user typing
        // in it stays where it is.
        auto* field = panel.As<QLineEdit>(kFields[i]);
        const QString text = QString::number(state_.colour[i]);
        if (field->text() != text) field->setText(text);
    }
}

void LightingPage::ShowColourChoice() {
    // At most one picture is marked; a colourChoice outside 0 to 3 leaves all four plain.
    for (int choice = 0; choice < 4; ++choice) {
        const std::string name = kChoicePictures[choice];
        SetPicture(kColourChoices[choice],
                   name + (choice == state_.colourChoice ? "ok.bmp" : ".bmp"));
    }
}

void LightingPage::ShowReportRate() {
    for (int level = 0; level < 4; ++level) {
        // A level for which the panel gives no button is passed over.
        if (CPngButton* button = services_.panel.ReportRateButton(level))
            button->SetSelected(level == state_.reportRate);
    }
}

void LightingPage::SelectMode(int index) {
    // The rows were filled from this same list in RefreshLightingView, so a row number is an index
    // into it. A row of -1 or past the end is ignored.
    const std::vector<int> offered = state_.Modes();
    if (index < 0 || index >= static_cast<int>(offered.size())) return;
    const int mode = offered[static_cast<std::size_t>(index)];
    // The list reports a choice even when the row stays the same. Choosing the current mode again
    // would otherwise send it to the keyboard once more.
    if (mode == state_.mode && IsSelectableMode(mode)) return;  // not a change
    services_.keyboard.LightingColoursOff();
    // The state changes before anything is drawn, because the direction pictures and the mode's
    // controls are worked out from state_.mode.
    Send(state_.SelectMode(mode));
    ShowDirectionPictures();
    if (mode == kPerKeyColourMode) ShowKeyColors();
    if (IsSelectableMode(mode)) {
        ShowModeControls();
    } else {
        // A mode the view has no controls for empties it, the mode list included.
        HideViewControls();
    }
}

// Turning the view off goes straight through, but turning it on depends on switchProfile, which
// can refuse. The setting is stored in both cases, so ReloadLightingAtConnection can bring the
// view back as it was.
void LightingPage::SetLightingView(bool on) {
    if (!on) {
        state_.viewOn = false;
        services_.session.Files().WriteLightingView(false);
        SetPicture(kSwitch, "dengup.bmp");
        FollowViewOnKeys();
        HideViewControls();
        ShowHelpLine();
        // viewOn is already false here, so this stops the timer.
        FollowPreview();
        return;
    }
    // The flag is set while the profile is switched, so a refresh of this page during the switch
    // would treat the view as on.
    state_.viewOn = true;
    if (!services_.switchProfile(services_.session.Device().activeProfile)) {
        // The view did not turn on: the preview must not run on a hidden view.
        state_.viewOn = false;
        return;
    }
    ShowHelpLine();
    // Stored only after the switch has succeeded; a refused one leaves the saved setting as it
    // was.
    services_.session.Files().WriteLightingView(true);
    SetPicture(kSwitch, "dengdown.bmp");
    // Entering paint mode takes the lighting colours off the keys, so the per-key colours have to
    // be drawn after it.
    FollowViewOnKeys();
    state_.previewRestart = true;
    ShowModeControls();
    if (state_.mode == kPerKeyColourMode) ShowKeyColors();
    services_.panel.As<ColourButton>(kBaseColour)
        ->SetColour(QColorOf(tarnix::RgbOf(keyColours_.Tools().base)));
    OweStep();
}

void LightingPage::TurnLightingViewOff() {
    // With the view already off, the setting is not written again and the keys are left alone.
    if (state_.viewOn) SetLightingView(false);
}

// Mode 1 is selected and sent first, then the default values follow in a second write. The refresh
// comes last, so the panel is rebuilt from the final state.
void LightingPage::ResetLightingDefaults() {
    Send(state_.SelectMode(1));
    services_.keyboard.LightingColoursOff();
    if (OffersPerKeyColours()) {
        // The stored settings are reset before the names and colours are read again, so that both
        // come back as the defaults.
        services_.session.Files().ResetProfileSettings(state_.pageProfile);
        FillLayoutList(state_.pageProfile, kLayoutNames);
        keyColours_.Load(state_.pageProfile, true);
        ShowLayoutTools();
    }
    Send(state_.ResetDefaults());
    RefreshLightingView();
}

// Each profile is reset before its names and colours are read back. No colours are handed to the
// session here.
void LightingPage::ResetAllColourLayouts() {
    const int page = state_.pageProfile;
    for (int profile = 0; profile <= 2; ++profile) {
        services_.session.Files().ResetProfileSettings(profile);
        FillLayoutList(profile, kLayoutNamesAfterReset);
        keyColours_.Load(profile, false);
    }
    state_.pageProfile = page;
}

// A row number is the layout's number, which LayoutChosen passes on to keyColours_. Signals are
// blocked because clearing and filling the list move its current row.
void LightingPage::FillLayoutList(int profile, int count) {
    QComboBox& layouts = services_.panel.LayoutList();
    const QSignalBlocker quiet(layouts);
    layouts.clear();
    for (int layout = 0; layout < count; ++layout) {
        layouts.addItem(
            QString::fromStdString(services_.session.Files().ReadLayoutName(profile, layout)));
    }
}

void LightingPage::LoadAndSendKeyColors(int profile) {
    // The colours must be loaded before Send builds the batch from them. The batch also depends on
    // the key count of the connected device.
    keyColours_.Load(profile, true);
    services_.session.SendKeyColours(
        keyColours_.Send(profile, static_cast<int>(services_.session.Device().keyCount)));
}

// This only draws on the keyboard picture and sends nothing. Callers first check that the per-key
// colour mode is current.
void LightingPage::ShowKeyColors() {
    for (const KeyLook& look : keyColours_.Looks(state_.pageProfile))
        services_.keyboard.ShowKeyColour(look.controlId, look.colour);
}

void LightingPage::ShowLayoutTools() {
    LightingPanel& panel = services_.panel;
    {
        // The row is set to match keyColours_, not chosen by the user, so it is not signalled.
        const QSignalBlocker quiet(panel.LayoutList());
        panel.LayoutList().setCurrentIndex(keyColours_.Layout());
    }
    const LayoutTools& tools = keyColours_.Tools();
    panel.As<ColourButton>(kBaseColour)->SetColour(QColorOf(tarnix::RgbOf(tools.base)));
    panel.As<ColourButton>(kPaintColour)->SetColour(QColorOf(tarnix::RgbOf(tools.paint)));
    // Tool 0 is the paint tool and tool 1 the base tool, the numbers PictureClicked stores; one
    // picture is down while the other is up.
    SetPicture(kToolPaint, tools.tool == 0 ? "user1down.bmp" : "user1up.bmp");
    SetPicture(kToolBase, tools.tool == 1 ? "user2down.bmp" : "user2up.bmp");
}

// A clicked key is painted only in the per-key colour mode; in other modes the click brings up the
// hint. When Paint gives no result, nothing is drawn or sent. Otherwise the picture and the
// keyboard get the same change, one key at a time.
void LightingPage::PaintKey(int controlId) {
    if (!state_.viewOn) return;
    if (state_.mode != kPerKeyColourMode) {
        ShowKeyHint();
        return;
    }
    const auto painted = keyColours_.Paint(state_.pageProfile, controlId);
    if (!painted) return;
    services_.keyboard.ShowKeyColour(painted->look.controlId, painted->look.colour);
    services_.session.SendKeyColours(painted->batch);
}

void LightingPage::SliderMoved(int id, int position) {
    // The sliders have six positions, one for each picture set in Connect. Anything else is
    // dropped before it can reach the state.
    if (position < 0 || position > 5) return;
    LightingChange change;
    if (id == kBrightnessSlider) {
        change.brightness = position;
    } else if (id == kSpeedSlider) {
        change.speed = 5 - position;
    } else {
        return;
    }
    Edit(change);  // only a value that differs from the state's is written
}

// Handles the clicks of all pictures that Connect registers. The switch and the two tools do not
// use the prepared change; the others fill in one value, send it and repaint just the part that
// shows it.
void LightingPage::PictureClicked(int id) {
    LightingChange change;
    change.writeUnchanged = true;
    switch (id) {
        case kSwitch:
            // The switch's picture is not set here, because SetLightingView can fail to turn the
            // view on and changes the picture only when it succeeds.
            SetLightingView(!state_.viewOn);
            return;
        case kDirectionFirst:
        case kDirectionSecond:
            if (ModeControlsOf(state_.mode).direction == DirectionPictures::kNone) return;
            // The first picture stands for direction 255 and the second for 0. With writeUnchanged
            // set, clicking the current direction writes it again.
            change.direction = id == kDirectionFirst ? 255 : 0;
            Edit(change);
            ShowDirectionPictures();
            return;
        case kFirstSwitch:
        case kSecondSwitch:
            change.multicolour = !state_.multicolour;
            Edit(change);
            ShowColour();
            return;
        case kToolPaint:
        case kToolBase:
            keyColours_.SetTool(state_.pageProfile, id == kToolPaint ? 0 : 1);
            ShowLayoutTools();
            return;
        default:
            break;
    }
    // Only the four colour choices get this far. The matching position becomes the value: control
    // 1195 gives choice 1.
    for (int choice = 0; choice < 4; ++choice) {
        if (kColourChoices[choice] != id) continue;
        change.colourChoice = choice;
        Edit(change);
        ShowColourChoice();
    }
}

// Three kinds of button arrive here: the paint colour and the base colour belong to the per-key
// layout, while the other two set the colour of the lighting effect.
void LightingPage::ColourPicked(int id, const QColor& picked) {
    const Rgb colour = RgbOf(picked);
    const int profile = state_.pageProfile;
    if (id == kPaintColour) {
        // Only the layout's paint colour changes, so there is nothing to draw or send yet.
        keyColours_.SetPaintColour(profile, ColourRefOf(colour));
        return;
    }
    if (id == kBaseColour) {
        const auto recoloured = keyColours_.SetBaseColour(
            profile, static_cast<int>(services_.session.Device().keyCount), ColourRefOf(colour));
        // Without a result no key has to be drawn or sent.
        if (!recoloured) return;
        // The picture is updated only while it shows per-key colours, but the batch goes to the
        // keyboard in either case.
        if (state_.viewOn && state_.mode == kPerKeyColourMode) {
            for (const KeyLook& look : recoloured->looks)
                services_.keyboard.ShowKeyColour(look.controlId, look.colour);
        }
        services_.session.SendKeyColours(recoloured->batch);
        return;
    }
    LightingChange change;
    change.colour = std::array<std::uint8_t, 3>{colour.red, colour.green, colour.blue};
    change.writeUnchanged = true;
    Edit(change);
    ShowColour();
}

void LightingPage::LayoutChosen(int index) {
    if (index < 0 || index >= services_.panel.LayoutList().count()) return;
    // The layout is made current first, since the batch, the tools and the drawn colours are all
    // taken from it afterwards.
    keyColours_.ChooseLayout(state_.pageProfile, index);
    services_.session.SendKeyColours(keyColours_.Send(
        state_.pageProfile, static_cast<int>(services_.session.Device().keyCount)));
    ShowLayoutTools();
    if (state_.viewOn && state_.mode == kPerKeyColourMode) ShowKeyColors();
}

// Runs at each edit of the name, so the stored name follows the typing and needs no confirmation.
void LightingPage::LayoutRenamed(const QString& typed) {
    QComboBox& layouts = services_.panel.LayoutList();
    // The row is taken from keyColours_, which typing in the list's field does not affect.
    const int layout = keyColours_.Layout();
    if (layout >= layouts.count()) return;
    // One line of plain text: the name is a value in an INI file.
    QString name;
    for (const QChar c : typed) {
        // Control characters such as tabs and line breaks are left out, so a pasted name of two
        // lines becomes one.
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control) name += c;
    }
    name.truncate(kMaxLayoutName);
    {
        const QSignalBlocker quiet(layouts);
        // The row is replaced by removing and inserting it, which can move the selection, so the
        // row is selected again and the cleaned name put back in the field. With signals blocked,
        // none of this looks like a new choice.
        layouts.removeItem(layout);
        layouts.insertItem(layout, name);
        layouts.setCurrentIndex(layout);
        layouts.setEditText(name);
    }
    services_.session.Files().WriteLayoutName(state_.pageProfile, layout, name.toStdString());
}

void LightingPage::ShowKeyHint() {
    // While the view is on the keys only paint, and only mode 20 paints: say so, and how to get
    // to either.
    const Language& language = services_.language;
    const int index = language.GetLanguageIndex();
    std::string hint;
    // The hint names the per-key colour mode only when the keyboard offers it; otherwise the user
    // would be sent to a mode that is not in the list.
    if (OffersPerKeyColours()) {
        hint = FormatWithString(language.GetLangText("LIGHT_KEYS_HINT", index),
                                language.GetLangModeText(std::to_string(kPerKeyColourMode), index));
    } else {
        hint = language.GetLangText("LIGHT_KEYS_HINT_NO_PAINT", index);
    }
    QLabel& label = services_.panel.KeyHint();
    label.setText(QString::fromStdString(hint));
    label.show();
}

void LightingPage::FieldEdited(int id) {
    auto* field = services_.panel.As<QLineEdit>(id);
    const std::string typed = field->text().toStdString();
    // The field is rewritten only when cleaning changed the text, since setText would move the
    // cursor while the user types.
    const QString text = QString::fromStdString(ColourFieldText(typed));
    if (text != field->text()) field->setText(text);
    // A typed component sets the colour as a picked colour does: the other two stay, and the
    // effect leaves multicolour.
    const auto* at = std::find(std::begin(kFields), std::end(kFields), id);
    if (at == std::end(kFields)) return;
    // Starts from the current colour and replaces one component: with 10, 20, 30 and 200 typed in
    // the second field, the change carries 10, 200, 30.
    std::array<std::uint8_t, 3> colour = state_.colour;
    colour[static_cast<std::size_t>(at - std::begin(kFields))] = ColourFieldValue(typed);
    LightingChange change;
    change.colour = colour;
    change.writeUnchanged = true;
    Edit(change);
    ShowColour();
}

void LightingPage::PreviewStep() {
    // previewRunning_ keeps a second step from starting inside the first, should drawing the frame
    // lead back here.
    if (!state_.viewOn || previewRunning_) return;
    previewRunning_ = true;
    const PreviewSettings settings{state_.mode,
                                   state_.direction,
                                   {state_.colour[0], state_.colour[1], state_.colour[2]},
                                   state_.multicolour};
    // A restart begins the effect anew with a fresh random number. Otherwise the running preview
    // just takes the current settings, so a new colour does not make it start over.
    if (state_.previewRestart) {
        state_.previewRestart = false;
        preview_.Restart(settings, QRandomGenerator::global()->generate());
    } else {
        preview_.SetSettings(settings);
    }
    services_.keyboard.ShowPreviewFrame(preview_.Step());
    // Cleared only after the frame is drawn, so a step asked for while drawing counts as done and
    // does not keep the timer running for nothing.
    stepOwed_ = false;
    previewRunning_ = false;
}

void LightingPage::SetKeysOnScreen(bool onScreen) {
    keysOnScreen_ = onScreen;
    // Shown again: the keys may have been drawn anew while no one saw them.
    if (onScreen) stepOwed_ = true;
    FollowPreview();
}

void LightingPage::KeyLooksChanged() {
    // With the view off the preview does not draw the keys, so a change of their looks needs no
    // new frame.
    if (state_.viewOn) OweStep();
}

// The request is kept while the view is off or the keys are hidden, and is met when the preview
// can run again.
void LightingPage::OweStep() {
    stepOwed_ = true;
    FollowPreview();
}

void LightingPage::FollowPreview() {
    // Nothing wakes the window for a preview no one sees or that would draw the same again.
    const bool run =
        keysOnScreen_ && state_.viewOn && (stepOwed_ || PreviewModeAnimates(state_.mode));
    if (!run) {
        // Stopping a timer that is not running does nothing, so this needs no test.
        previewTimer_.stop();
    } else if (!previewTimer_.isActive()) {
        // Starting a running timer would begin its 50 ms again. Calls coming every 30 ms, as when
        // a slider is dragged, would then hold back the next frame for as long as they went on.
        previewTimer_.start();
    }
}

}  // namespace tarnix
