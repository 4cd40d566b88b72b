#include "app/LevelChecker.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <regex>
#include <set>

#include "board/GameConfig.h"
#include "board/LevelRules.h"
#include "levels/LevelCatalog.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace fs = std::filesystem;

std::optional<std::string> LevelChecker::rejectReason(std::string_view text, uint64_t seed,
                                                      LevelFacts* facts) {
  std::string why;
  const std::optional<std::vector<CellData>> data = GameConfig::getLevelData(text, &why);
  if (!data) return why;
  const std::vector<LevelRules::Problem> problems = LevelRules::check(*data, seed);
  if (!problems.empty()) return LevelRules::describe(problems.front());
  if (facts) {
    LevelFacts f;
    for (const CellData& d : *data) {
      if (d.B == -1) ++f.holes;
      if (d.B > 0) f.bricks += d.B;
      if (d.C != GameConfig::EMPTY) ++f.presets;
    }
    *facts = f;
  }
  return std::nullopt;
}

namespace {

using Entry = LevelChecker::LevelText;

std::vector<Entry> builtInLevels(std::string& problem) {
  // levelList is shared static state, so it is emptied before the parse and again once its entries
  // are copied.
  GameConfig::levelList = {};
  if (!LevelCatalog::AnalysisJson(GameConfig::LocalConfig, true)) {
    problem = "the built-in level list does not parse";
    return {};
  }
  std::vector<Entry> out;
  for (const LevelUO& l : GameConfig::levelList) {
    const std::optional<std::string> text = scene::readResourceText(l.levelFile + ".txt");
    // A level whose file cannot be read keeps its place with empty text, so the numbers of the
    // levels after it do not shift.
    out.push_back({l.levelFile, text.value_or(std::string())});
  }
  GameConfig::levelList = {};
  return out;
}

}  // namespace

std::vector<LevelChecker::LevelText> LevelChecker::folderLevels(const std::string& dir,
                                                                std::string& problem) {
  std::vector<std::pair<long, std::string>> names;
  std::error_code ec;
  const std::regex number(R"((\d+))");
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    const std::string stem = e.path().stem().string();
    if (stem == "levels") continue;
    std::smatch m;
    const long n = std::regex_search(stem, m, number) ? std::stol(m[1]) : 0;
    names.emplace_back(n, stem);
  }
  if (ec) {
    problem = "cannot read the folder " + dir + ": " + ec.message();
    return {};
  }
  std::sort(names.begin(), names.end());
  std::vector<Entry> out;
  for (const auto& [n, stem] : names)
    out.push_back({stem, scene::readText((fs::path(dir) / (stem + ".txt")).string()).value_or("")});
  return out;
}

namespace {}  // namespace

LevelChecker::Play LevelChecker::playOnce(const std::string& self, const std::string& dataDir,
                                          int level, uint64_t seed) {
  const std::string cmd = "'" + self + "' --headless --autoplay " + std::to_string(level) + "-" +
                          std::to_string(level) + " --seed " + std::to_string(seed) +
                          " --data-dir '" + dataDir +
                          "' --server-host http://127.0.0.1:9 --content-host http://127.0.0.1:9"
                          " 2>/dev/null";
  Play p;
  FILE* out = popen(cmd.c_str(), "r");
  if (!out) return p;
  char buf[512];
  const std::regex line(R"(^level \d+: (completed|failed), swaps (\d+), score (\d+),)");
  while (std::fgets(buf, sizeof buf, out)) {
    std::cmatch m;
    if (std::regex_search(buf, m, line)) {
      p.ok = true;
      p.completed = m[1] == "completed";
      p.swaps = std::stoi(m[2]);
      p.score = std::stoi(m[3]);
    }
  }
  const int status = pclose(out);
  p.broken = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return p;
}

LevelStats LevelChecker::stats(const std::vector<Play>& plays) {
  LevelStats out;
  std::vector<int> swaps;
  long long scores = 0;
  for (const Play& p : plays) {
    if (!p.ok) continue;
    ++out.plays;
    out.completed += p.completed ? 1 : 0;
    swaps.push_back(p.swaps);
    scores += p.score;
  }
  std::sort(swaps.begin(), swaps.end());
  const double n = swaps.empty() ? 1.0 : static_cast<double>(swaps.size());
  out.meanSwaps = std::accumulate(swaps.begin(), swaps.end(), 0.0) / n;
  out.p90Swaps = swaps.empty() ? 0 : swaps[std::min(swaps.size() - 1, swaps.size() * 9 / 10)];
  out.meanScore = static_cast<double>(scores) / n;
  return out;
}

std::string LevelChecker::makePlayFolder(const std::string& tag,
                                         const std::vector<LevelText>& levels) {
  const fs::path data =
      fs::temp_directory_path() / ("orbelle-" + tag + "-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(data, ec);
  fs::create_directories(data / "Resources", ec);
  if (ec) return "";
  if (!levels.empty()) {
    std::string list = R"({"Levels":[)";
    for (size_t k = 0; k < levels.size(); ++k) {
      if (k) list += ",";
      list += R"({"W":0,"F":")" + levels[k].name + R"("})";
      if (!scene::writeText((data / "Resources" / (levels[k].name + ".txt")).string(),
                            levels[k].text))
        return "";
    }
    list += "]}";
    if (!scene::writeText((data / "Resources" / "levels.txt").string(), list)) return "";
  }
  return data.string();
}

int LevelChecker::run(const Options& options) {
  std::string problem;
  const bool builtIn = options.dir.empty();
  std::vector<Entry> levels = builtIn ? builtInLevels(problem) : folderLevels(options.dir, problem);
  if (!problem.empty() || levels.empty()) {
    std::fprintf(stderr, "check-levels: %s\n",
                 problem.empty() ? "no level files found" : problem.c_str());
    return 1;
  }
  const int firstNumber = builtIn ? 1 : 21;
  const int room = GameConfig::LEVELS_NUMBER - firstNumber + 1;
  if (static_cast<int>(levels.size()) > room) {
    std::fprintf(stderr, "check-levels: only the first %d files are played\n", room);
    levels.resize(static_cast<size_t>(room));
  }

  // The plays run in a data folder of their own, offline; a folder's levels come from the
  // cache there, after the built-in ones.
  const std::string dataDir = makePlayFolder("check", builtIn ? std::vector<Entry>() : levels);
  if (dataDir.empty()) {
    std::fprintf(stderr, "check-levels: cannot make a data folder to play in\n");
    return 1;
  }
  const fs::path data = dataDir;
  std::error_code ec;

  std::printf("%-10s %6s %5s %7s %9s %10s %9s %10s\n", "level", "bricks", "holes", "presets",
              "complete", "mean swaps", "p90 swaps", "mean score");
  int rejected = 0;
  int broken = 0;
  for (size_t k = 0; k < levels.size(); ++k) {
    const Entry& e = levels[k];
    LevelFacts facts;
    if (const auto why = rejectReason(e.text, options.seed, &facts)) {
      std::printf("%-10s rejected: %s\n", e.name.c_str(), why->c_str());
      ++rejected;
      continue;
    }
    std::vector<Play> plays;
    for (int p = 0; p < options.plays; ++p) {
      const Play play = playOnce(options.self, data.string(), firstNumber + static_cast<int>(k),
                                 options.seed + static_cast<uint64_t>(p));
      if (play.broken || !play.ok) ++broken;
      plays.push_back(play);
    }
    const LevelStats st = stats(plays);
    std::printf("%-10s %6d %5d %7d %8.0f%% %10.1f %9d %10.0f\n", e.name.c_str(), facts.bricks,
                facts.holes, facts.presets, 100.0 * st.completed / options.plays, st.meanSwaps,
                st.p90Swaps, st.meanScore);
    std::fflush(stdout);
  }
  fs::remove_all(data, ec);
  if (broken) std::printf("%d plays broke a board rule or did not finish\n", broken);
  return rejected ? 1 : (broken ? 3 : 0);
}
