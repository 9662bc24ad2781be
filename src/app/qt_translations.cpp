/*
 * Keeps at most one Qt translator installed and swaps it when the program's language changes.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "ui/text/language.h"

namespace tarnix {

QtTranslations::~QtTranslations() {
    Remove();
}

bool QtTranslations::Follow(int languageIndex) {
    const std::string_view code = LanguageRowAt(languageIndex).code;
    if (code == code_) return true;
    Remove();
    if (code == "en") return true;  // Qt's own texts are English
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") +
                         QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
    // Remove has already run, so a failed load leaves English in code_ and a later call tries
    // again.
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    // Qt holds the plain pointer, which stays valid because the move keeps the object's address.
    translator_ = std::move(translator);
    code_ = code;
    return true;
}

void QtTranslations::Remove() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
    code_ = "en";
}

}  // namespace tarnix
