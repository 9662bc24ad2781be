#include "ui/skin/skinned_dialog.h"

#include "ui/skin/skin_placement.h"

namespace tarnix {

namespace {
constexpr int kCancel = 2;
}

CSkinnedDialog::CSkinnedDialog(int resourceId, QWidget* parent, std::string layoutPath,
                               std::string skinFolder, const Language& texts,
                               SkinnedDialogDescription description)
    : CBaseDialog(resourceId, parent, std::move(layoutPath), std::move(skinFolder)),
      texts_(texts),
      description_(std::move(description)),
      buttons_([this](int id) { HandleCommand(id); }) {}

int CSkinnedDialog::Run() {
    if (!OnInitDialog()) return kCancel;
    return exec();
}

bool CSkinnedDialog::OnInitDialog() {
    if (!InitSkin()) return false;
    if (!initialised_) {
        if (!LoadSurfaces()) return false;
        for (const SkinnedDialogDescription::Button& row : description_.buttons) {
            PlaceSkinButton(*buttons_.Add(*this, row.id), Layout(), "BUTTONINFO", row.layoutKey,
                            Surfaces(row.surfaceSet));
        }
        PlaceControls();
        initialised_ = true;
    }
    SetTexts(texts_.GetLanguageIndex());
    OnOpen();
    return true;
}

bool CSkinnedDialog::LoadSurfaces() {
    // Each picture once, in the order the sets name them; the first one missing stops the rest.
    for (const SkinnedDialogDescription::SurfaceNames& set : description_.surfaceSets) {
        for (const char* name : set) {
            if (surfaces_.contains(name)) continue;
            if (!LoadRequiredSurface(name, surfaces_[name])) {
                surfaces_.erase(name);
                return false;
            }
        }
    }
    return true;
}

SurfaceSet CSkinnedDialog::Surfaces(int index) const {
    const SkinnedDialogDescription::SurfaceNames& names =
        description_.surfaceSets.at(static_cast<std::size_t>(index));
    SurfaceSet set{};
    for (std::size_t state = 0; state < set.size(); ++state)
        set[state] = &surfaces_.at(names[state]);
    return set;
}

void CSkinnedDialog::SetTexts(int languageIndex) {
    for (const SkinnedDialogDescription::Button& row : description_.buttons) {
        CPngButton* button = Button(row.id);
        if (button != nullptr && row.textKey != nullptr) {
            button->setText(QString::fromStdString(texts_.GetLangText(row.textKey, languageIndex)));
        }
    }
    SetOwnTexts(languageIndex);
}

}  // namespace tarnix
