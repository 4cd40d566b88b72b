#include "app/PackMaker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/LevelChecker.h"
#include "board/GameConfig.h"
#include "board/LevelRules.h"
#include "scene/formats/Json.h"
#include "scene/storage/Files.h"

namespace fs = std::filesystem;

namespace {

// The number of levels the built-in list leaves to a downloaded one.
constexpr int kBuiltIn = 20;

// Names a level list carries as they are, and a cache keeps as a file name.
bool plainName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// The version of the pack already in the folder, if any.
int previousVersion(const fs::path& list) {
  const std::optional<std::string> text = scene::readText(list.string(), 1 << 20);
  if (!text) return 0;
  const scene::JsonParseResult parsed = scene::parseJson(*text);
  if (!parsed.ok()) return 0;
  return parsed.value.member("Version").toInt().value_or(0);
}

}  // namespace

int PackMaker::run(const std::string& dir) {
  std::string problem;
  const std::vector<LevelChecker::LevelText> levels = LevelChecker::folderLevels(dir, problem);
  if (!problem.empty() || levels.empty()) {
    std::fprintf(stderr, "make-pack: %s\n",
                 problem.empty() ? ("no level files in " + dir).c_str() : problem.c_str());
    return 1;
  }
  const int room = GameConfig::LEVELS_NUMBER - kBuiltIn;
  if (static_cast<int>(levels.size()) > room) {
    std::fprintf(stderr, "make-pack: %zu level files, a pack holds at most %d\n", levels.size(),
                 room);
    return 1;
  }
  int bad = 0;
  for (const LevelChecker::LevelText& l : levels) {
    if (!plainName(l.name)) {
      std::fprintf(stderr, "make-pack: %s.txt: a level's name is letters, digits, - and _\n",
                   l.name.c_str());
      ++bad;
    } else if (const auto why = LevelChecker::rejectReason(l.text, LevelRules::kDefaultSeed)) {
      std::fprintf(stderr, "make-pack: %s.txt: %s\n", l.name.c_str(), why->c_str());
      ++bad;
    }
  }
  if (bad) {
    std::fprintf(stderr, "make-pack: nothing written\n");
    return 1;
  }

  const fs::path out = fs::path(dir) / kPackFolder;
  if (!scene::createFolder(out.string())) {
    std::fprintf(stderr, "make-pack: cannot make %s\n", out.string().c_str());
    return 1;
  }
  const fs::path listPath = out / "levels.txt";
  const int version = std::max(previousVersion(listPath), kShippedVersion) + 1;
  // The files first, the list last: a list never names a file that is not there yet.
  std::string list = "{\n  \"Version\": " + std::to_string(version) + ",\n  \"Levels\": [\n";
  for (size_t k = 0; k < levels.size(); ++k) {
    const fs::path file = out / (levels[k].name + ".txt");
    if (!scene::writeText(file.string(), levels[k].text)) {
      std::fprintf(stderr, "make-pack: cannot write %s\n", file.string().c_str());
      return 1;
    }
    list += "    {\"W\": 1, \"F\": \"" + levels[k].name + "\"}" +
            (k + 1 < levels.size() ? ",\n" : "\n");
  }
  list += "  ]\n}\n";
  if (!scene::writeText(listPath.string(), list)) {
    std::fprintf(stderr, "make-pack: cannot write %s\n", listPath.string().c_str());
    return 1;
  }
  for (size_t k = 0; k < levels.size(); ++k)
    std::printf("level %zu: %s\n", static_cast<size_t>(kBuiltIn) + k + 1, levels[k].name.c_str());
  std::printf("make-pack: %zu levels, level list version %d in %s\n", levels.size(), version,
              out.string().c_str());
  // A game keeps the level files it has downloaded; only a new name is a new download.
  for (const LevelChecker::LevelText& l : levels)
    for (int n = kBuiltIn + 1; n <= GameConfig::LEVELS_NUMBER; ++n)
      if (l.name == "Level" + std::to_string(n))
        std::printf(
            "make-pack: %s is a shipped level's name: games that downloaded it keep "
            "their copy; give a changed level a new name\n",
            l.name.c_str());
  return 0;
}
