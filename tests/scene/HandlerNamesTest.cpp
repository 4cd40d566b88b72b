// Every handler name the game calls by string is declared by some component's handler table,
// so a misspelt name fails here instead of logging at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HandlerNames, EveryNameCalledIsDeclared) {
  const fs::path src = fs::path(ORBELLE_SOURCE_DIR) / "src";
  // A name as a literal, or as a constant of display/HandlerNames.h, which is spelt as its name.
  const std::string nameRe = R"re((?:"(\w+)"|pagecall::(\w+)))re";
  const std::regex declared(R"re(handler<&[\w:]+>\()re" + nameRe + R"re(\))re");
  const std::regex called(
      R"re((?:onEnterFrame|call|CallGame|tellBoard|StartIntervalOneTime|StartIntervalLoop|StartIntervalLoopInTimer)\((?:std::string\()?)re" +
      nameRe + R"re(|UpdateHandle = "(\w+)"|on(?:Start|Complete) = \{[^{}]*?"(\w+)")re");
  // Handlers of components that later work adds; remove a name here when its component lands.
  const std::set<std::string> later = {};
  std::set<std::string> names;
  std::map<std::string, std::string> uses;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const std::string text = slurp(e.path());
    for (std::sregex_iterator it(text.begin(), text.end(), declared), end; it != end; ++it)
      names.insert((*it)[1].matched ? (*it)[1] : (*it)[2]);
    for (std::sregex_iterator it(text.begin(), text.end(), called), end; it != end; ++it)
      for (size_t g = 1; g < it->size(); ++g)
        if ((*it)[g].matched) uses.emplace((*it)[g], fs::relative(e.path(), src).string());
  }
  EXPECT_GT(uses.size(), 5u);
  EXPECT_TRUE(uses.count("cellMoveHandler")) << "names called through a constant are seen";
  for (const auto& [name, file] : uses) {
    if (later.count(name)) continue;
    EXPECT_TRUE(names.count(name)) << "'" << name << "' used in " << file;
  }
}

TEST(HandlerNames, EveryConstantIsSpeltAsItsName) {
  const std::string text =
      slurp(fs::path(ORBELLE_SOURCE_DIR) / "src" / "display" / "HandlerNames.h");
  const std::regex constant(R"re(std::string_view (\w+) = "([^"]*)")re");
  int count = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it) {
    ++count;
    EXPECT_EQ((*it)[1], (*it)[2]);
  }
  EXPECT_GT(count, 10);
}

}  // namespace
