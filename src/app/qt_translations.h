// Qt's own texts (the standard buttons of message boxes, the file and colour dialogs) in the
// language the user chose in the program, which may differ from the desktop's.
#pragma once

#include <QTranslator>
#include <memory>
#include <string_view>

namespace tarnix {

class QtTranslations {
  public:
    QtTranslations() = default;
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;
    ~QtTranslations();

    // Puts Qt's translation of the language of `languageIndex` in place of the one before;
    // English needs none. False when that translation is not installed: Qt then speaks English.
    bool Follow(int languageIndex);

  private:
    void Remove();

    std::unique_ptr<QTranslator> translator_;
    std::string_view code_ = "en";  // the language Qt speaks now
};

}  // namespace tarnix
