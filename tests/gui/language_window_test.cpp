// The windows in the user's language: every text a German user sees in the main window, its
// dialogs, menus and message boxes is German (or the same in both languages), Qt's own buttons
// speak the chosen language, and the help opens in it.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "app/profile_dialog.h"
#include "app/update_dialog.h"
#include "editors/composite_dialog.h"
#include "widgets/skin_picture.h"
#include "window_fixture.h"

namespace tarnix {

namespace {

constexpr int kEnglish = 0;
constexpr int kGerman = 1;
constexpr int kKeyA = 1058;  // the key button of A, record index 30
constexpr int kLightingSwitch = 1167;

// A desktop without any program that opens web pages or the on-screen keyboard: an empty PATH.
class EmptyPath {
  public:
    EmptyPath() : path_(qgetenv("PATH")), browser_(qgetenv("BROWSER")) {
        qputenv("PATH", folder_.path().toUtf8());
        qunsetenv("BROWSER");
    }
    ~EmptyPath() {
        qputenv("PATH", path_);
        if (!browser_.isEmpty()) qputenv("BROWSER", browser_);
    }

  private:
    QTemporaryDir folder_;
    QByteArray path_;
    QByteArray browser_;
};

// A text as the user reads it: without the markup of rich text and the mnemonic marks.
QString Plain(QString text) {
    if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text.trimmed();
}

// The texts of one item view: its column headings and its cells.
void AddViewTexts(const QAbstractItemView& view, QStringList& texts) {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) return;
    for (int column = 0; column < model->columnCount(); ++column) {
        texts << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
    }
}

// Every text `window` shows: its title, and of each of its visible widgets the label, button
// name, tooltip, accessible name and description, list entries and headings, field text and
// menu items.
QStringList VisibleTexts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible()) continue;
        texts << widget->toolTip();
        // What a screen reader reads is seen too, in its way.
        texts << widget->accessibleName() << widget->accessibleDescription();
        for (const QAction* action : widget->actions())
            texts << action->text() << action->toolTip();
        if (const auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (const auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        if (const auto* button = qobject_cast<CPngButton*>(widget)) texts << button->ToolTipText();
        if (const auto* field = qobject_cast<QLineEdit*>(widget))
            texts << field->text() << field->placeholderText();
        if (const auto* list = qobject_cast<QComboBox*>(widget)) {
            for (int row = 0; row < list->count(); ++row)
                texts << list->itemText(row);
        }
        if (const auto* view = qobject_cast<QAbstractItemView*>(widget)) AddViewTexts(*view, texts);
    }
    QStringList plain;
    for (const QString& text : texts) {
        if (!Plain(text).isEmpty()) plain << Plain(text);
    }
    return plain;
}

// Runs `trigger`, which opens a message box or a pop-up menu and waits for it to close; the texts
// of what opened are taken and it is closed. Empty when nothing opened.
QStringList TextsOfWhatOpens(const std::function<void()>& trigger) {
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* opened = QApplication::activePopupWidget();
        if (opened == nullptr)
            opened = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (opened == nullptr || !texts.isEmpty()) return;
        texts = VisibleTexts(*opened);
        if (auto* box = qobject_cast<QMessageBox*>(opened)) {
            box->reject();
        } else {
            opened->close();
        }
    });
    poll.start(20);
    trigger();
    poll.stop();
    return texts;
}

}  // namespace

class LanguageWindowTest : public QObject, protected testing::WindowFixture {
    Q_OBJECT

  private:
    // The keys of every section of the English language file, as [section, key].
    std::vector<std::pair<std::string, std::string>> EnglishKeys() const {
        std::vector<std::pair<std::string, std::string>> keys;
        std::ifstream file(Folder() + "program/Lang0409.ini");
        std::string section;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.starts_with('[')) {
                section = line.substr(1, line.find(']') - 1);
            } else if (!line.starts_with(';') && line.find('=') != std::string::npos) {
                keys.emplace_back(section, line.substr(0, line.find('=')));
            }
        }
        return keys;
    }

    // The texts of ours in one language only: the value of each key of the English file that the
    // German file gives another value, in `language`, unless the other uses that very text too.
    QSet<QString> TextsOnlyIn(int only, const Language& language) const {
        const auto lookUp = [&](const std::string& section, const std::string& key, int index) {
            const std::string text = section == "LIGHT"  ? language.GetLangLightText(key, index)
                                     : section == "MODE" ? language.GetLangModeText(key, index)
                                                         : language.GetLangText(key, index);
            return QString::fromStdString(text).trimmed();
        };
        QSet<QString> inOnly;
        QSet<QString> inOther;
        const int other = only == kEnglish ? kGerman : kEnglish;
        for (const auto& [section, key] : EnglishKeys()) {
            const QString text = lookUp(section, key, only);
            const QString otherText = lookUp(section, key, other);
            inOther.insert(otherText);
            if (text != otherText) inOnly.insert(text);
        }
        return inOnly - inOther;
    }

    struct Scene {
        std::unique_ptr<testing::InProcessSimulator> sim;
        std::unique_ptr<Program> program;
        CTarnixDlg& Window() { return *program->window; }
    };

    // The main window in German on a loaded keyboard, showing, with the program's own message
    // boxes.
    std::unique_ptr<Scene> StartInGerman() {
        Program(Folder()).language.SetLanguageId(kLanguageTable[kGerman].id);
        auto scene = std::make_unique<Scene>();
        scene->sim = std::make_unique<testing::InProcessSimulator>();
        scene->program = StartWithRealPrompt(*scene->sim);
        if (!scene->program || !Loaded(*scene->program)) return nullptr;
        scene->Window().show();
        return scene;
    }

    static Tarnix_DlgComposite& OpenKeyDialog(CTarnixDlg& window, int page) {
        Tarnix_DlgComposite& dialog = window.AssignmentDialog();
        if (!dialog.isVisible()) {
            dialog.SetTarget({30, kKeyA, false, QRect(100, 100, 30, 30)});
            dialog.OnInitDialog();
            dialog.show();
        }
        dialog.HandleCommand(page);
        return dialog;
    }

  private slots:
    void initTestCase() { PrepareTestCase(); }

    void init() { StartInEnglish(); }

    // What each window, menu and common message box shows in German, against the English texts
    // of the language files: a text added to the English file and forgotten (or left English)
    // in the German one shows up here wherever a window shows it.
    void theGermanWindowsShowNoEnglishTextOfOurs() {
        auto scene = StartInGerman();
        QVERIFY(scene);
        CTarnixDlg& window = scene->Window();
        const QSet<QString> english = TextsOnlyIn(kEnglish, scene->program->language);
        const QSet<QString> german = TextsOnlyIn(kGerman, scene->program->language);
        QVERIFY(english.contains(QStringLiteral("Cancel")));
        // A German text of ours, or a message made from one (the part before its placeholder).
        const auto isGerman = [&](const QString& text) {
            return std::any_of(german.begin(), german.end(), [&](const QString& known) {
                return text == known || (known.contains(QLatin1Char('%')) &&
                                         text.startsWith(known.section('%', 0, 0)));
            });
        };
        EmptyPath noHelpers;  // the help and the on-screen keyboard fail and say so

        const std::pair<const char*, std::function<QStringList()>> kViews[] = {
            {"main window", [&] { return VisibleTexts(window); }},
            {"window menu (right click)",
             [&] {
                 return TextsOfWhatOpens([&] {
                     QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                             window.mapToGlobal(QPoint(5, 5)));
                     QApplication::sendEvent(&window, &event);
                 });
             }},
            {"back up and restore menu",
             [&] { return TextsOfWhatOpens([&] { window.HandleCommand(control::kMenu); }); }},
            {"tray menu",
             [&] {
                 window.Tray().PrepareMenu();
                 QStringList texts;
                 for (const QAction* action : window.Tray().Menu().actions())
                     texts << Plain(action->text());
                 return texts;
             }},
            {"key dialog, key page",
             [&] { return VisibleTexts(OpenKeyDialog(window, Tarnix_DlgComposite::kKeyTab)); }},
            {"key dialog, multimedia page",
             [&] { return VisibleTexts(OpenKeyDialog(window, Tarnix_DlgComposite::kMediaTab)); }},
            {"key dialog, function page",
             [&] {
                 return VisibleTexts(OpenKeyDialog(window, Tarnix_DlgComposite::kFunctionTab));
             }},
            {"key dialog, macro page",
             [&] {
                 Tarnix_DlgComposite& dialog =
                     OpenKeyDialog(window, Tarnix_DlgComposite::kMacroTab);
                 dialog.HandleCommand(MacroPage::kAdd);
                 return VisibleTexts(dialog);
             }},
            {"message: the on-screen keyboard is missing",
             [&] {
                 return TextsOfWhatOpens([&] {
                     window.AssignmentDialog().HandleCommand(
                         Tarnix_DlgComposite::kOnScreenKeyboard);
                 });
             }},
            {"message: no profile switch while the key dialog is open",
             [&] { return TextsOfWhatOpens([&] { window.HandleCommand(control::kProfile2); }); }},
            {"lighting view",
             [&] {
                 window.AssignmentDialog().HandleCommand(Tarnix_DlgComposite::kCancel);
                 emit window.Lighting().As<SkinPicture>(kLightingSwitch)->Clicked();
                 return VisibleTexts(window);
             }},
            {"profile manager",
             [&] {
                 CTarnix_DlgProfile& profiles = window.ProfileManager();
                 profiles.OnInitDialog();
                 profiles.show();
                 QStringList texts = VisibleTexts(profiles);
                 profiles.HandleCommand(2);  // Cancel
                 return texts;
             }},
            {"update dialog",
             [&] {
                 CTarnix_DlgUpdate& update = window.UpdateDialog();
                 update.OnInitDialog();
                 update.show();
                 return VisibleTexts(update);
             }},
            {"message: no update file chosen",
             [&] {
                 return TextsOfWhatOpens(
                     [&] { window.UpdateDialog().HandleCommand(CTarnix_DlgUpdate::kUpdate); });
             }},
            {"About box",
             [&] {
                 window.UpdateDialog().HandleCommand(CTarnix_DlgUpdate::kCancelUpdate);
                 window.HandleCommand(command::kAbout);
                 return window.About() ? VisibleTexts(*window.About()) : QStringList();
             }},
            {"message: the help cannot be shown",
             [&] { return TextsOfWhatOpens([&] { window.HandleCommand(control::kHelp); }); }},
            {"question: restore the defaults",
             [&] { return TextsOfWhatOpens([&] { window.HandleCommand(control::kDefault); }); }},
        };
        for (const auto& [view, texts] : kViews) {
            const QStringList shown = texts();
            // Something German shows: the view is open, and in German.
            QVERIFY2(std::any_of(shown.begin(), shown.end(), isGerman), view);
            for (const QString& text : shown) {
                const bool ours = english.contains(text) || text.contains(QStringLiteral("#Error"));
                QVERIFY2(!ours, qPrintable(QStringLiteral("%1 shows \"%2\"").arg(view, text)));
            }
        }
    }

    // Qt's own buttons follow the language chosen in the window, back and forth.
    void qtsOwnButtonsSpeakTheChosenLanguage() {
        const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(translations + QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's German translation is not installed (package qt6-translations-l10n)");
        auto scene = StartInGerman();
        QVERIFY(scene);
        const auto yes = [] {
            QMessageBox box;
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return Plain(box.button(QMessageBox::Yes)->text());
        };
        QCOMPARE(yes(), QStringLiteral("Ja"));
        QComboBox& languages = scene->Window().LanguageList();
        languages.setCurrentIndex(kEnglish);
        emit languages.activated(kEnglish);
        QCOMPARE(yes(), QStringLiteral("Yes"));
        languages.setCurrentIndex(kGerman);
        emit languages.activated(kGerman);
        QCOMPARE(yes(), QStringLiteral("Ja"));
    }

    // F1, the window's menu and the About box's link open the help page of the language the
    // window speaks; without a program for web pages the user is told where the page lies.
    void theHelpOpensInTheWindowsLanguageOrSaysWhereItLies() {
        std::filesystem::create_directories(Folder() + "program/Help");
        for (const char* page : {"index.html", "index.de.html"})
            std::ofstream(Folder() + "program/Help/" + page) << "<html></html>";
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        const QString help = QString::fromStdString(program->paths.helpFolder);
        {
            testing::OpenedFiles files;
            QTest::keyClick(&window, Qt::Key_F1);
            window.LanguageList().setCurrentIndex(kGerman);
            emit window.LanguageList().activated(kGerman);
            QTest::keyClick(&window, Qt::Key_F1);
            window.HandleCommand(command::kAbout);
            QLabel* link = nullptr;
            for (QLabel* label : window.About()->findChildren<QLabel*>()) {
                if (label->text().contains(QStringLiteral("href"))) link = label;
            }
            QVERIFY(link != nullptr);
            QVERIFY(link->text().contains(QUrl::fromLocalFile(help + "index.de.html").toString()));
            emit link->linkActivated(QUrl::fromLocalFile(help + "index.de.html").toString());
            QCOMPARE(files.opened, (QStringList{help + "index.html", help + "index.de.html",
                                                help + "index.de.html"}));
        }
        EmptyPath noBrowser;
        QTest::keyClick(&window, Qt::Key_F1);
        QCOMPARE(program->prompt.Shown().size(), std::size_t{1});
        const std::string said = program->prompt.Shown().back();
        QVERIFY2(said.find((help + "index.de.html").toStdString()) != std::string::npos,
                 said.c_str());
        QVERIFY(said.starts_with(program->language.Text("HELP_CANNOT_OPEN").substr(0, 20)));
    }

    // The profile manager and the update dialog write their headings and button names in the
    // language the window speaks: their pictures carry no words.
    void theDialogsNameTheirHeadingsAndButtonsInTheLanguage() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        CTarnix_DlgProfile& profiles = window.ProfileManager();
        CTarnix_DlgUpdate& update = window.UpdateDialog();
        struct Named {
            CSkinnedDialog* dialog;
            int button;  // 0: the heading
            const char* key;
        };
        const Named kNames[] = {
            {&profiles, 0, "PROFILE_TITLE"},
            {&profiles, 1, "PROFILE_OK"},
            {&profiles, 2, "PROFILE_CANCLE"},
            {&profiles, CTarnix_DlgProfile::kAdd, "PROFILE_BUTTON_ADD"},
            {&profiles, CTarnix_DlgProfile::kLoad, "PROFILE_BUTTON_LOAD"},
            {&profiles, CTarnix_DlgProfile::kDelete, "PROFILE_BUTTON_DELETE"},
            {&profiles, CTarnix_DlgProfile::kApply, "PROFILE_APPLY"},
            {&update, 0, "UPDATE_TITLE"},
            {&update, CTarnix_DlgUpdate::kOpen, "UPDATE_BUTTON_OPEN"},
            {&update, CTarnix_DlgUpdate::kBackup, "UPDATE_BUTTON_BACKUP"},
            {&update, CTarnix_DlgUpdate::kUpdate, "UPDATE_BUTTON_UPDATE"},
            {&update, CTarnix_DlgUpdate::kCancelUpdate, "UPDATE_BUTTON_CANCEL"}};
        for (const int language : {kGerman, kEnglish}) {
            window.LanguageList().setCurrentIndex(language);
            emit window.LanguageList().activated(language);
            QVERIFY(profiles.OnInitDialog() && update.OnInitDialog());
            for (const Named& name : kNames) {
                const QString expected =
                    QString::fromStdString(program->language.GetLangText(name.key, language));
                const QString shown = name.button == 0 ? name.dialog->windowTitle()
                                                       : name.dialog->Button(name.button)->text();
                QVERIFY2(shown == expected, name.key);
                if (name.button != 0) continue;
                const auto labels = name.dialog->findChildren<QLabel*>();
                QVERIFY2(
                    std::any_of(labels.begin(), labels.end(),
                                [&](const QLabel* label) { return label->text() == expected; }),
                    name.key);
            }
        }
    }

    // The window's right-click menu leads to the help and the About box.
    void aRightClickOnTheWindowOffersHelpAndAbout() {
        testing::InProcessSimulator sim({"--unplugged"});
        auto program = Start(sim, true);
        QVERIFY(program);
        CTarnixDlg& window = *program->window;
        window.show();
        QStringList items;
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (const QAction* action : menu->actions())
                items << action->text();
            if (!menu->actions().isEmpty()) menu->actions().back()->trigger();
            menu->close();
        });
        chooser.start(20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                window.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&window, &event);
        chooser.stop();
        const auto text = [&](const char* key) {
            return QString::fromStdString(program->language.Text(key));
        };
        QCOMPARE(items, (QStringList{text("MENU_4"), text("MENU_3")}));
        QVERIFY(window.About() != nullptr && window.About()->isVisible());
    }
};

}  // namespace tarnix

QTEST_MAIN(tarnix::LanguageWindowTest)
#include "language_window_test.moc"
