// The engine layer knows nothing of the game, and only the engine layer touches the wrapped
// libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Returns the names between the brackets or quotes, in file order; a file that cannot be opened
// gives an empty list.
std::vector<std::string> includes(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  // Static, so the pattern is compiled once and not for each file walked.
  static const std::regex inc(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, inc)) out.push_back(m[1]);
  return out;
}

bool isSource(const fs::path& p) {
  return p.extension() == ".cpp" || p.extension() == ".h";
}

TEST(Layering, EngineIncludesNoGameFolderAndGameIncludesNoWrappedLibrary) {
  const fs::path src = fs::path(ORBELLE_SOURCE_DIR) / "src";
  const std::vector<std::string> game = {"display/", "effects/",  "text/",    "sound/",
                                         "data/",    "platform/", "levels/",  "board/",
                                         "windows/", "shell/",    "prefabs/", "app/"};
  // Anchored at the start and matched as a prefix, so SDL also covers SDL_image.h.
  const std::regex wrapped(
      R"(^(SDL|curl/|sqlite3|pugixml|nlohmann/|png\.h|webp/|gif_lib\.h|cairo))");
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || !isSource(entry.path())) continue;
    // The generic form uses forward slashes on every platform, which the folder prefixes rely on.
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    // Everything outside scene/ is held to the game's rule, even a folder the list above does not
    // name.
    const bool engine = rel.starts_with("scene/");
    for (const std::string& inc : includes(entry.path())) {
      ++checked;
      if (engine) {
        for (const std::string& g : game) EXPECT_FALSE(inc.starts_with(g)) << rel << ": " << inc;
      } else {
        EXPECT_FALSE(std::regex_search(inc, wrapped)) << rel << ": " << inc;
      }
    }
  }
  // With no includes found, the loops would pass without checking anything; this makes a wrong
  // source folder fail.
  EXPECT_GT(checked, 20);
}

}  // namespace
