// The help pages ship beside the program and are read offline: no scripts, no outside
// addresses, and every link leads to a page of the folder or an anchor that exists.
#include "ui/text/help_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "temp_folder.h"
#include "ui/text/language.h"

namespace tarnix {
namespace {

std::string ReadPage(const std::string& name) {
    std::ifstream in(std::string(TARNIX_DATA_DIR) + "/Help/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1].str());
    }
    return found;
}

TEST(HelpPages, AreSelfContainedAndEveryLinkResolves) {
    const std::set<std::string> pages = {"index.html", "index.de.html"};
    for (const std::string& name : pages) {
        SCOPED_TRACE(name);
        const std::string page = ReadPage(name);
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.find("<script"), std::string::npos);
        EXPECT_EQ(page.find("://"), std::string::npos) << "no outside addresses";
        const std::set<std::string> ids = Matches(page, std::regex(R"(id="([^"]+)\")"));
        for (const std::string& target : Matches(page, std::regex(R"((?:href|src)="([^"]*)\")"))) {
            SCOPED_TRACE(target);
            if (target.starts_with("#")) {
                EXPECT_TRUE(ids.contains(target.substr(1)));
            } else {
                EXPECT_TRUE(
                    std::filesystem::exists(std::string(TARNIX_DATA_DIR) + "/Help/" + target));
            }
        }
    }
}

// Each language reads its own page where the folder has one, English otherwise; every offered
// language other than English ships a page.
TEST(HelpPages, EachLanguageOpensItsOwnPageOrTheEnglishOne) {
    testing::TempFolder folder;
    const std::string english = folder.Write("index.html", "en");
    struct Case {
        int languageIndex;
        bool germanPage;
        std::string expected;
    };
    const Case cases[] = {{0, true, english},
                          {1, true, folder.File("index.de.html")},
                          {1, false, english},
                          {7, true, english}};  // outside the table: English, as the texts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageIndex);
        std::filesystem::remove(folder.File("index.de.html"));
        if (c.germanPage) folder.Write("index.de.html", "de");
        EXPECT_EQ(HelpPagePath(folder.Folder(), c.languageIndex), c.expected);
    }
    for (int index = 1; index < static_cast<int>(kLanguageTable.size()); ++index) {
        EXPECT_NE(HelpPagePath(std::string(TARNIX_DATA_DIR) + "/Help/", index),
                  std::string(TARNIX_DATA_DIR) + "/Help/index.html")
            << "no help page of its own for language " << index;
    }
}

}  // namespace
}  // namespace tarnix
