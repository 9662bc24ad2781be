/*
 * Opens a dialog that is described by a table. Run calls OnInitDialog and then enters the modal
 * loop. The first successful opening decodes the pictures, then makes the buttons, the heading and
 * the derived class's controls; each opening applies the skin, sets the texts and calls OnOpen.
 * The decoded pictures stay in surfaces_, and the buttons are given pointers into that map.
 */
#include "ui/skin/skinned_dialog.h"

#include <QFontMetrics>
#include <algorithm>

#include "ui/skin/reading_order.h"
#include "ui/skin/skin_placement.h"

namespace tarnix {

namespace {
// What Run returns when the dialog cannot open; it differs from QDialog::Rejected, which is 0.
constexpr int kCancel = 2;

// A button name drawn over a plain face, in the windows' palette. A name that fits on one line
// is centred on it; a longer one is wrapped and its lines centred as a block, as the button
// centres only single lines itself.
void StyleName(CPngButton& button) {
    CPngButton::TextStyle style;
    style.drawText = true;
    style.colors = CPngButton::StandardPalette();
    style.face = QStringLiteral("Arial Unicode MS");
    style.pointSize = 8;
    QFont font(style.face);
    // Converts points to pixels at the button's own resolution: 8 points at 96 dpi are 10.67,
    // rounded to 11. Qt needs a pixel size above zero, hence the lower bound.
    font.setPixelSize(std::max(1, qRound(style.pointSize * button.logicalDpiY() / 72.0)));
    const QFontMetrics metrics(font);
    const QRect area = button.rect().adjusted(4, 0, -4, 0);
    if (metrics.horizontalAdvance(button.text()) <= area.width()) {
        style.format = 1 | 4 | 32;  // centred, vertically centred, single line
        // Clears the insets that a longer name in another language may have left.
        button.SetTextInsets({});
    } else {
        style.format = 1 | 16;  // centred, word break
        const QRect lines =
            metrics.boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, button.text());
        button.SetTextInsets(
            QMargins(4, std::max(0, (button.height() - lines.height()) / 2), 4, 0));
    }
    button.SetTextStyle(style);
}

}  // namespace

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
    // The flag is set last, so an opening that failed on a picture tries again next time and
    // decodes only the pictures it does not have yet.
    if (!initialised_) {
        // Has to come before the buttons, as Surfaces throws when a picture is not in the map.
        if (!LoadSurfaces()) return false;
        for (const SkinnedDialogDescription::Button& row : description_.buttons) {
            CPngButton& button = *buttons_.Add(*this, row.id);
            PlaceSkinButton(button, Layout(), "BUTTONINFO", row.layoutKey,
                            Surfaces(row.surfaceSet));
        }
        PlaceHeading();
        PlaceControls();
        SetReadingTabOrder(*this);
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
            // The subscript creates the map entry before the picture is loaded. On failure it must
            // be erased, or the next attempt would take the empty entry for a loaded picture.
            if (!LoadRequiredSurface(name, surfaces_[name])) {
                surfaces_.erase(name);
                return false;
            }
        }
    }
    return true;
}

void CSkinnedDialog::PlaceHeading() {
    if (description_.headingLayoutKey == nullptr) return;
    heading_ = new QLabel(this);
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSizeF(11);
    font.setBold(true);
    heading_->setFont(font);
    heading_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PlaceControl(*heading_, Layout(), "BUTTONINFO", description_.headingLayoutKey);
}

// The pointers stay valid when more pictures are added, since a std::map does not move its
// elements. States that name the same file share one pixmap.
SurfaceSet CSkinnedDialog::Surfaces(int index) const {
    const SkinnedDialogDescription::SurfaceNames& names =
        description_.surfaceSets.at(static_cast<std::size_t>(index));
    SurfaceSet set{};
    for (std::size_t state = 0; state < set.size(); ++state)
        set[state] = &surfaces_.at(names[state]);
    return set;
}

// Also works before the first opening: there are no buttons and no heading label yet, so only the
// window title and the dialog's own texts are set, and OnInitDialog sets the rest later.
void CSkinnedDialog::SetTexts(int languageIndex) {
    for (const SkinnedDialogDescription::Button& row : description_.buttons) {
        CPngButton* button = Button(row.id);
        if (button != nullptr && row.textKey != nullptr) {
            button->setText(QString::fromStdString(texts_.GetLangText(row.textKey, languageIndex)));
            if (description_.buttonsDrawNames) StyleName(*button);
        }
    }
    if (description_.headingTextKey != nullptr) {
        const QString heading =
            QString::fromStdString(texts_.GetLangText(description_.headingTextKey, languageIndex));
        if (heading_ != nullptr) heading_->setText(heading);
        setWindowTitle(heading);  // what the desktop's window lists name it by
    }
    SetOwnTexts(languageIndex);
}

}  // namespace tarnix
