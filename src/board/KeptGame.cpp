#include "board/KeptGame.h"

#include <cstdint>
#include <map>

#include "board/CellRules.h"
#include "board/GameConfig.h"
#include "board/GameMode.h"
#include "board/ModeClock.h"
#include "data/GameData.h"
#include "scene/core/Random.h"
#include "scene/core/Split.h"
#include "scene/formats/Json.h"
#include "scene/system/Log.h"

namespace {

constexpr const char* kHeader = "orbelle kept game ";

// The code a gem symbol stands for; nullopt for any other character.
std::optional<int> gemOf(char ch) {
  if (ch == '.') return GameConfig::EMPTY;
  for (int t = GameConfig::CELL1; t <= GameConfig::BOMB_4X; ++t) {
    const bool real = t <= GameConfig::CELL7 ||
                      (t >= GameConfig::CELL1_BOMB && t <= GameConfig::CELL7_BOMB) ||
                      t >= GameConfig::BOMB;
    if (real && CellRules::symbol(t) == ch) return t;
  }
  return std::nullopt;
}

char brickSymbol(int hits) {
  return hits < 0 ? '#' : static_cast<char>('0' + hits);
}

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

std::optional<int> number(std::string_view text) {
  return scene::parseDecimalInt(text);
}

}  // namespace

std::string KeptGame::text() const {
  std::string bricksText, gemsText;
  for (size_t k = 0; k < kSquares; ++k) {
    bricksText += brickSymbol(bricks[k]);
    gemsText += gems[k] == GameConfig::EMPTY ? '.' : CellRules::symbol(gems[k]);
  }
  std::string out = kHeader + std::to_string(kVersion) + "\n";
  out += "mode " + std::to_string(mode) + "\n";
  out += "level " + std::to_string(level) + "\n";
  out += "level-file " + levelDigest + "\n";
  out += "score " + std::to_string(score) + "\n";
  out += "hits " + std::to_string(hits) + "\n";
  out += std::string("record ") + (record ? "1" : "0") + "\n";
  out += "time " + std::to_string(timeLeftMs) + "\n";
  out += "bricks " + bricksText + "\n";
  out += "gems " + gemsText + "\n";
  out += "random " + random + "\n";
  return out;
}

std::optional<KeptGame> KeptGame::parse(std::string_view text, std::string* why) {
  auto refuse = [why](std::string reason) -> std::optional<KeptGame> {
    fail(why, std::move(reason));
    return std::nullopt;
  };
  if (text.size() > kMaxText) return refuse("longer than " + std::to_string(kMaxText) + " bytes");
  std::vector<std::string_view> lines = scene::splitOn(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty() || lines[0].substr(0, std::string_view(kHeader).size()) != kHeader)
    return refuse("no kept-game header");
  const std::optional<int> version = number(lines[0].substr(std::string_view(kHeader).size()));
  if (!version || *version < 1) return refuse("a bad format version");
  if (*version > kVersion)
    return refuse("format " + std::to_string(*version) + ", newer than this game's " +
                  std::to_string(kVersion));

  std::map<std::string_view, std::string_view> items;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return refuse("a line without a value");
    if (!items.emplace(line.substr(0, space), line.substr(space + 1)).second)
      return refuse("\"" + std::string(line.substr(0, space)) + "\" twice");
  }
  static constexpr std::array<const char*, 10> kItems = {
      "mode", "level", "level-file", "score", "hits", "record", "time", "bricks", "gems", "random"};
  if (items.size() != kItems.size()) return refuse("not the ten items of a kept game");
  for (const char* name : kItems)
    if (!items.count(name)) return refuse(std::string("no ") + name);

  KeptGame g;
  const std::optional<int> mode = number(items["mode"]);
  const std::optional<int> level = number(items["level"]);
  const std::optional<int> score = number(items["score"]);
  const std::optional<int> hits = number(items["hits"]);
  const std::optional<int> record = number(items["record"]);
  const std::optional<int> time = number(items["time"]);
  if (!mode || !gamemode::fromIndex(*mode)) return refuse("an unknown mode");
  const GameMode m = *gamemode::fromIndex(*mode);
  // A level game names its level; the other games are played as level 0.
  const bool levelGame = m == GameMode::Level;
  if (!level || (levelGame ? *level < 1 || *level > GameConfig::LEVELS_NUMBER : *level != 0))
    return refuse("a bad level");
  if (!score || *score < 0) return refuse("a bad score");
  if (!hits || *hits < 0) return refuse("a bad hit count");
  if (!record || (*record != 0 && *record != 1)) return refuse("a bad record flag");
  // Only the timed game has a clock, and it has time left.
  if (!time || (m == GameMode::Timed ? *time < 1 || *time > ModeClock::kMaxMs : *time != -1))
    return refuse("a bad time");
  g.mode = *mode;
  g.level = *level;
  g.score = *score;
  g.hits = *hits;
  g.record = *record == 1;
  g.timeLeftMs = *time;

  g.levelDigest = std::string(items["level-file"]);
  if (g.levelDigest.size() != 16 ||
      g.levelDigest.find_first_not_of("0123456789abcdef") != std::string::npos)
    return refuse("a bad level-file digest");

  const std::string_view bricks = items["bricks"];
  const std::string_view gems = items["gems"];
  if (bricks.size() != kSquares || gems.size() != kSquares) return refuse("not 64 squares");
  for (size_t k = 0; k < kSquares; ++k) {
    const char b = bricks[k];
    if (b != '#' && (b < '0' || b > '2')) return refuse("a bad brick");
    g.bricks[k] = b == '#' ? -1 : b - '0';
    const std::optional<int> gem = gemOf(gems[k]);
    if (!gem) return refuse("a bad gem");
    g.gems[k] = *gem;
    if (g.bricks[k] < 0 && *gem != GameConfig::EMPTY) return refuse("a gem in a hole");
  }

  g.random = std::string(items["random"]);
  if (scene::Random probe; !probe.setState(g.random)) return refuse("a bad random state");
  return g;
}

bool KeptGame::fits(const std::vector<CellData>& layout, std::string_view digest,
                    std::string* why) const {
  if (digest != levelDigest) return fail(why, "its level file changed");
  if (layout.size() < kSquares) return fail(why, "the level has fewer than 64 squares");
  int64_t made = 0;
  for (size_t k = 0; k < kSquares; ++k) {
    const int needs = layout[k].B;
    if ((needs < 0) != (bricks[k] < 0)) return fail(why, "its holes are not the level's");
    if (needs < 0) continue;
    if (bricks[k] > needs) return fail(why, "a brick needs more hits than the level gives");
    made += needs - bricks[k];
  }
  if (made != hits) return fail(why, "its hits do not add up");
  return true;
}

std::string KeptGame::openBoardDigest(int mode) {
  const std::optional<GameMode> m = gamemode::fromIndex(mode);
  return digestOf("the open board of the " +
                  std::string(gamemode::name(m.value_or(GameMode::Level))) + " game");
}

std::string KeptGame::digestOf(std::string_view levelFile) {
  uint64_t h = 14695981039346656037ull;
  for (const char ch : levelFile) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = kHex[h & 0xf];
  return out;
}

std::string KeptGame::name() const {
  const std::optional<GameMode> m = gamemode::fromIndex(mode);
  if (!m || *m == GameMode::Level) return "level " + std::to_string(level);
  return std::string(gamemode::name(*m)) + " game";
}

std::string KeptGame::question() const {
  return "Continue " + name() + "?";
}

bool KeptGame::present() {
  return GameData::Prefs().hasKey(kKey);
}

std::optional<KeptGame> KeptGame::load() {
  if (!present()) return std::nullopt;
  std::string why;
  std::optional<KeptGame> g = parse(GameData::Prefs().getString(kKey), &why);
  if (!g) remove("it cannot be read: " + why);
  return g;
}

void KeptGame::save(const KeptGame& game) {
  // One key, so one write: the store saves it in one transaction.
  GameData::SaveGroup group;
  GameData::Prefs().setString(kKey, game.text());
  scene::Log::info("kept game: ", game.name(), ", score ", game.score);
}

void KeptGame::remove(std::string_view why) {
  if (!present()) return;
  GameData::SaveGroup group;
  GameData::Prefs().deleteKey(kKey);
  scene::Log::info("kept game dropped: ", why);
}
