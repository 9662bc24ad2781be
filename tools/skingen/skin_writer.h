// Writes every file of the skin from the checked window descriptions.
#pragma once

#include <QString>

#include "art/output.h"
#include "layout/skin_layout.h"

namespace tarnix::skingen {

struct SkinDescription {
    WindowLayout main;
    WindowLayout profile;
    WindowLayout composite;
    WindowLayout update;
};

struct SkinInputs {
    QString englishTexts;  // the English language file, for the key legends
    QString version;       // shown in the version field
};

void WriteSkin(const SkinDescription& description, const SkinInputs& inputs, SkinOutput& output);

}  // namespace tarnix::skingen
