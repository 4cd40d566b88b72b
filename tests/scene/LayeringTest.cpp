// The engine layer knows nothing of the game, only the engine layer touches the wrapped
// libraries, and the engine's services include each other only downwards and never each
// other's internals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

struct Include {
  std::string file;  // relative to src/
  std::string header;
};

// Every include under src/, read once for all the tests.
const std::vector<Include>& sourceIncludes() {
  static const std::vector<Include> all = [] {
    const fs::path src = fs::path(ORBELLE_SOURCE_DIR) / "src";
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
      if (!entry.is_regular_file() || !isSource(entry.path())) continue;
      const std::string rel = fs::relative(entry.path(), src).generic_string();
      for (std::string& inc : includes(entry.path())) out.push_back({rel, std::move(inc)});
    }
    return out;
  }();
  return all;
}

// "scene/render/browser/X.cpp" -> "render"; "" outside the engine.
std::string serviceOf(const std::string& path) {
  if (!path.starts_with("scene/")) return "";
  const std::string rest = path.substr(6);
  const auto slash = rest.find('/');
  return slash == std::string::npos ? "" : rest.substr(0, slash);
}

// A service's internals: a header named *Internal.h, or anything under a detail/ folder. Only
// its own service includes them.
bool isInternal(const std::string& header) {
  return header.ends_with("Internal.h") || header.find("/detail/") != std::string::npos;
}

// Every outside library the engine wraps. `included` says the engine includes its headers (the
// others are loaded by name or come under another library), so its pattern must match there.
struct Wrapped {
  const char* library;
  const char* pattern;
  bool included;
};
const Wrapped kWrapped[] = {
    {"SDL2_image", R"(^(SDL2/)?SDL_image\.h$)", true},
    {"SDL2", R"(^(SDL2/)?SDL(_[a-z]+)?\.h$)", true},
    {"libcurl", R"(^curl/)", true},
    {"libpulse", R"(^pulse/)", true},
    {"SQLite", R"(^sqlite3(ext)?\.h$)", true},
    {"cairo", R"(^cairo(/|-|\.h))", true},
    {"FreeType", R"(^(ft2build\.h|freetype/))", true},
    {"pixman", R"(^(pixman-1/)?pixman\.h$)", true},
    {"libsndfile", R"(^sndfile\.h)", true},
    {"giflib", R"(^gif_lib\.h$)", true},
    {"libwebp", R"(^webp/)", true},
    {"libpng", R"(^png(conf)?\.h$)", true},
    {"pugixml", R"(^pugixml\.hpp$)", true},
    {"nlohmann-json", R"(^nlohmann/)", true},
    {"zlib", R"(^zlib\.h$)", false},
    {"GIO / GLib", R"(^(gio/|glib|glib-object\.h$))", false},
};

// The first library whose pattern matches (SDL2_image before SDL2), or null.
const Wrapped* wrappedLibrary(const std::string& header) {
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> out;
    for (const Wrapped& w : kWrapped) out.emplace_back(w.pattern);
    return out;
  }();
  for (std::size_t i = 0; i < patterns.size(); ++i)
    if (std::regex_search(header, patterns[i])) return &kWrapped[i];
  return nullptr;
}

// Which services each service may include: the libraries it links (src/CMakeLists.txt).
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"system", {"system"}},
    {"core", {"system", "core"}},
    {"storage", {"system", "storage"}},
    {"formats", {"formats"}},
    {"render", {"system", "core", "storage", "render"}},
    {"sound", {"system", "core", "storage", "sound"}},
    {"web", {"system", "core", "storage", "render", "web"}},
    {"host", {"system", "core", "storage", "render", "host"}},
};

TEST(Layering, EngineIncludesNoGameFolderAndGameIncludesNoWrappedLibrary) {
  const std::vector<std::string> game = {"display/", "effects/",  "text/",    "sound/",
                                         "data/",    "platform/", "levels/",  "board/",
                                         "windows/", "shell/",    "prefabs/", "app/"};
  std::set<std::string> seenInEngine;
  int checked = 0;
  for (const Include& inc : sourceIncludes()) {
    ++checked;
    const Wrapped* lib = wrappedLibrary(inc.header);
    if (inc.file.starts_with("scene/")) {
      for (const std::string& g : game)
        EXPECT_FALSE(inc.header.starts_with(g)) << inc.file << ": " << inc.header;
      if (lib != nullptr) seenInEngine.insert(lib->library);
    } else {
      EXPECT_EQ(lib, nullptr) << inc.file << " includes " << inc.header << " ("
                              << (lib ? lib->library : "") << ")";
    }
  }
  EXPECT_GT(checked, 20);
  // A pattern that matches nothing the engine includes could never catch game code.
  for (const Wrapped& w : kWrapped) {
    if (w.included) {
      EXPECT_TRUE(seenInEngine.contains(w.library)) << w.library;
    }
  }
}

TEST(Layering, EveryEngineFileSitsInAServiceFolder) {
  const fs::path scene = fs::path(ORBELLE_SOURCE_DIR) / "src" / "scene";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(scene)) {
    if (!entry.is_regular_file() || !isSource(entry.path())) continue;
    ++files;
    const std::string rel = "scene/" + fs::relative(entry.path(), scene).generic_string();
    EXPECT_TRUE(kMayInclude.contains(serviceOf(rel))) << rel;
  }
  EXPECT_GT(files, 40);
}

TEST(Layering, ServicesIncludeOnlyTheServicesBelowThemAndNoOtherServicesInternals) {
  int crossings = 0;
  for (const Include& inc : sourceIncludes()) {
    const std::string from = serviceOf(inc.file);
    const std::string to = serviceOf(inc.header);
    if (to.empty()) continue;
    if (isInternal(inc.header)) {
      EXPECT_EQ(from, to) << inc.file << " includes another service's internal " << inc.header;
    }
    if (from.empty()) continue;
    const auto allowed = kMayInclude.find(from);
    if (allowed == kMayInclude.end()) continue;  // reported by EveryEngineFileSitsInAServiceFolder
    if (from != to) ++crossings;
    EXPECT_TRUE(allowed->second.contains(to))
        << inc.file << " (" << from << ") includes " << inc.header << " (" << to << ")";
  }
  EXPECT_GT(crossings, 10);
}

// The object model and the frame build on the standard library alone: no outside library, no
// system header, no other service.
TEST(Layering, ObjectModelIncludesOnlyTheStandardLibrary) {
  static const std::regex standard(R"(^(experimental/)?[a-z_]+$)");
  int checked = 0;
  for (const Include& inc : sourceIncludes()) {
    if (serviceOf(inc.file) != "core") continue;
    ++checked;
    const std::string to = serviceOf(inc.header);
    const bool ours = to == "core" || to == "system";
    EXPECT_TRUE(ours || std::regex_match(inc.header, standard))
        << inc.file << " includes " << inc.header;
    EXPECT_EQ(wrappedLibrary(inc.header), nullptr) << inc.file << ": " << inc.header;
  }
  EXPECT_GT(checked, 20);
}

// The base under it (log, platform, loaded libraries, child processes) wraps no library either.
TEST(Layering, SystemBaseIncludesNoWrappedLibrary) {
  int checked = 0;
  for (const Include& inc : sourceIncludes()) {
    if (serviceOf(inc.file) != "system") continue;
    ++checked;
    EXPECT_EQ(wrappedLibrary(inc.header), nullptr) << inc.file << ": " << inc.header;
  }
  EXPECT_GT(checked, 5);
}

}  // namespace
