// The main window's lighting page: the lighting view over the keyboard's lighting records, the
// per-key colours of mode 20 painted on the key buttons, and the preview that animates the
// chosen mode on them. The rules live in the lighting state and the key colour table; this page
// shows them on the panel's controls and the keyboard picture, and sends every change at once,
// through the keyboard session, off the window's thread.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "app/keyboard_session.h"
#include "lighting/key_colour_table.h"
#include "lighting/lighting_preview.h"
#include "lighting/lighting_state.h"
#include "ui/text/language.h"
#include "widgets/keyboard_picture.h"
#include "widgets/lighting_panel.h"

namespace tarnix {

struct LightingPageServices {
    LightingPanel& panel;
    KeyboardPicture& keyboard;
    KeyboardSession& session;
    const Language& language;
    std::string skinFolder;  // ends with '/'
    // The window's profile switch (it may ask about changes not applied); false when refused.
    std::function<bool(int profile)> switchProfile;
    // The key buttons' assignment looks, tooltips and top row, after the lighting colours.
    std::function<void()> restoreKeyLooks;
};

class LightingPage final : public QObject {
    Q_OBJECT

  public:
    explicit LightingPage(LightingPageServices services);

    // Once the panel is placed: the pictures and the controls' signals.
    void Connect();

    const LightingState& State() const { return state_; }
    const KeyColourTable& KeyColours() const { return keyColours_; }
    int PageProfile() const { return state_.pageProfile; }
    void SetPageProfile(int profile);
    bool ViewOn() const { return state_.viewOn; }
    bool OffersPerKeyColours() const { return state_.OffersMode(kPerKeyColourMode); }

    // Reads the offered modes and the records again and refreshes the view; `then` runs after.
    void ReloadLighting(std::function<void()> then = {});
    // The same after the keyboard was found: the per-key colours are loaded and sent, the
    // stored view switch decides whether the view shows, and the following keys are marked.
    void ReloadLightingAtConnection(std::function<void()> then = {});
    void RefreshLightingView();
    void TurnLightingViewOff();
    // Default while the view is on: mode 1 and the defaults record, the colour layouts anew.
    void ResetLightingDefaults();
    // The keyboard reset: every profile's colour layouts back to the template, ten names
    // listed per profile, each loaded without sending.
    void ResetAllColourLayouts();

    void FillLayoutList(int profile, int count);
    void LoadAndSendKeyColors(int profile);
    // A key button clicked while the view is on: painted in mode 20, otherwise the panel says
    // why nothing happens.
    void PaintKey(int controlId);
    // A slider moved (the brightness or speed slider's id and its new position).
    void SliderMoved(int id, int position);
    // One step of the preview; nothing while the view is off. The page's timer runs it every
    // 50 ms while the keys are on screen, the view is on and the mode animates; a mode that
    // does not animate gets one step after each change and no more.
    void PreviewStep();
    // Whether the window shows the keys now (shown and not minimised).
    void SetKeysOnScreen(bool onScreen);
    // The key buttons' assignment looks were drawn again: a preview that clears them (the
    // modes without a picture) takes one more step.
    void KeyLooksChanged();
    bool PreviewTimerRunning() const { return previewTimer_.isActive(); }

  private:
    void Connect(int id, void (LightingPage::*clicked)(int));
    const QPixmap& Picture(const std::string& name);
    void SetPicture(int id, const std::string& name);
    void Send(std::vector<SettingsBatch> batches);
    // Starts or stops the preview's timer as the keys on screen, the view and its mode ask.
    void FollowPreview();
    // The settings or looks changed: a still picture is drawn once more.
    void OweStep();
    void Edit(LightingChange change);

    void SelectMode(int index);
    void SetLightingView(bool on);
    void ShowModeControls();
    void HideViewControls();
    // The key buttons paint while the view is on and ask for assignments while it is off; the
    // lighting colours go off at each change and the assignment looks come back.
    void FollowViewOnKeys();
    void PlaceDirectionControls(int mode);
    void ShowDirectionPictures();
    void ShowColour();
    void ShowColourChoice();
    void ShowReportRate();
    void ShowKeyColors();
    void ShowLayoutTools();
    void ShowHelpLine();
    // Why a key clicked while the view is on did nothing.
    void ShowKeyHint();

    void PictureClicked(int id);
    void ColourPicked(int id, const QColor& colour);
    void LayoutChosen(int index);
    void LayoutRenamed(const QString& name);
    // A colour component typed: the colour with that component, written as a picked one.
    void FieldEdited(int id);

    LightingPageServices services_;
    LightingState state_;
    KeyColourTable keyColours_;
    LightingPreview preview_;
    bool read_ = false;            // the keyboard's lighting was read once
    bool previewRunning_ = false;  // a step runs: the next timer tick does not start another
    QTimer previewTimer_;
    bool keysOnScreen_ = false;
    bool stepOwed_ = true;  // something changed since the last step
    std::map<std::string, QPixmap> pictures_;
};

}  // namespace tarnix
