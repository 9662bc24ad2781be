// The help pages ship beside the program and are read offline: no scripts, no outside
// addresses, and every link leads to a page of the folder or an anchor that exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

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

}  // namespace
}  // namespace tarnix
