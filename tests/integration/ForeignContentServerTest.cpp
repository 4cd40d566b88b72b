// The loader against a content server that is not ours: Python's http.server on a folder of
// plain files. The level list and a level file are downloaded and cached; the same promotion
// icon sent as JPEG and as PNG is cached as PNG under the name it was asked by, and drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/GameData.h"
#include "display/Events.h"
#include "platform/FlowAds.h"
#include "platform/PromoScene.h"
#include "platform/UHttp.h"
#include "scene/host/TestDriver.h"
#include "scene/render/Image.h"
#include "scene/render/ImageDecode.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/storage/Files.h"
#include "server/ServerTestSupport.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/PictureFormats.h"
#include "support/Screenshots.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kSample =
    fs::path(ORBELLE_SOURCE_DIR) / "tools/server/content/GameConfig/Vantacrest";

std::optional<std::string> python() {
  for (const char* p : {"/usr/bin/python3", "/usr/local/bin/python3"})
    if (fs::exists(p)) return std::string(p);
  return std::nullopt;
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(scene::writeAllBytes(file.string(), bytes));
}

// The promotion icon: two colours side by side, so a drawing of it shows which half is where.
scene::Image icon() {
  scene::Image image{64, 64, {}};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool left = x < 32;
      image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(left ? 40 : 230),
                                           static_cast<std::uint8_t>(left ? 200 : 90), 120, 255});
    }
  return image;
}

size_t countLines(const std::string& log, const std::string& part) {
  size_t n = 0;
  for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
  return n;
}

class ForeignContentServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> py = python();
    if (!py) GTEST_SKIP() << "no python3 on this machine to serve the files";
    const fs::path www = folder.path() / "www";
    const fs::path levels = www / "GameConfig/Vantacrest";
    fs::create_directories(levels);
    fs::copy_file(kSample / "levels.txt", levels / "levels.txt");
    fs::copy_file(kSample / "Level21.txt", levels / "Level21.txt");
    // The names the game asks for end in ".png" whatever the server holds.
    const scene::Image picture = icon();
    ASSERT_NO_FATAL_FAILURE(writeBytes(www / "images/icon/promo_jpeg.png",
                                       testsupport::encodeAs(picture, scene::ImageFormat::Jpeg)));
    ASSERT_NO_FATAL_FAILURE(writeBytes(www / "images/icon/promo_png.png",
                                       testsupport::encodeAs(picture, scene::ImageFormat::Png)));
    for (int attempt = 0; attempt < 3 && !up; ++attempt) {
      port = services_test::LoopbackServer::closedPort();
      server = std::make_unique<testsupport::ChildProcess>(
          std::vector<std::string>{*py, "-m", "http.server", std::to_string(port), "--bind",
                                   "127.0.0.1", "--directory", www.string()},
          folder.path() / "http.log");
      up = server->started() && testsupport::waitForPort(port, 5s) && server->running();
      if (!up) server->stop();
    }
    ASSERT_TRUE(up) << "python3 -m http.server did not start: " << (server ? server->output() : "");
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  // Requests python answered with the file, by path.
  size_t served(const std::string& path) const {
    return countLines(server->output(), "\"GET " + path + " HTTP/1.1\" 200");
  }

  server_test::TempDir folder;
  int port = 0;
  bool up = false;
  std::unique_ptr<testsupport::ChildProcess> server;
};

struct Outcome {
  int completions = 0;
  int errors = 0;
  std::string text;
};

// One text read through a loader of its own, frames running until it has an outcome.
Outcome readText(scene::HeadlessWorld& hw, const std::string& name, bool check,
                 std::optional<std::string> path) {
  Outcome out;
  scene::Node* obj = hw.world().createNode("loader");
  auto* http = obj->addComponent<UHttp>();
  http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, [&out](const scene::EventArgs& e) {
    ++out.completions;
    if (const auto* t = e.get<TxtEvent>()) out.text = t->txt;
  });
  http->addEventListener(UHttp::EVENT_HTTP_ERROR, [&out] { ++out.errors; });
  http->Read(name, UHttp::json, check, false, path);
  for (int i = 0; i < 2000 && out.completions + out.errors == 0; ++i) {
    hw.step();
    std::this_thread::sleep_for(2ms);
  }
  http->Dispose();
  hw.step();
  return out;
}

TEST_F(ForeignContentServer, LevelListAndLevelFileAreDownloadedAndCached) {
  testsupport::GlobalsReset globals;
  scene::HeadlessWorld hw;
  const std::string data = (folder.path() / "data").string();
  UHttp::SetDataFolder(data);
  GameData::SetContentHost(base());
  const std::string list = server_test::readFile(kSample / "levels.txt");
  const std::string level = server_test::readFile(kSample / "Level21.txt");

  // The update view's read: the list from the content folder, into the cache.
  const Outcome listRead = readText(hw, GameData::config_json_name, false,
                                    GameData::TxtServiceHost + GameData::ConfigFilePath);
  EXPECT_EQ(listRead.errors, 0);
  EXPECT_EQ(listRead.text, list);
  EXPECT_EQ(scene::readText(data + "/Resources/levels.txt").value_or(""), list + "\n");

  // The board's read of a level to check: downloaded once, then the cached copy.
  for (int play = 0; play < 2; ++play) {
    SCOPED_TRACE(play);
    const Outcome levelRead = readText(hw, "Level21.txt", true, std::nullopt);
    EXPECT_EQ(levelRead.errors, 0);
    EXPECT_EQ(levelRead.text, play == 0 ? level : level + "\n");
  }
  EXPECT_EQ(scene::readText(data + "/Resources/Level21.txt").value_or(""), level + "\n");
  EXPECT_EQ(served("/GameConfig/Vantacrest/levels.txt"), 1u);
  EXPECT_EQ(served("/GameConfig/Vantacrest/Level21.txt"), 1u);
}

TEST_F(ForeignContentServer, TheIconSentAsJpegOrPngIsCachedAsPngAndDrawn) {
  for (const char* name : {"promo_jpeg", "promo_png"}) {
    SCOPED_TRACE(name);
    promo_test::PromoScene p;
    GameData::ImageServiceHost = base();
    GameData::flowtujian_icon = name;
    ASSERT_TRUE(p.ready()) << "the picture was loaded";

    // In the cache under the name asked by, as a PNG of the picture sent.
    const std::string file = UHttp::DataFolder() + "/Resources/" + name + ".png";
    const std::optional<std::vector<std::uint8_t>> cached = scene::readAllBytes(file, 1 << 20);
    ASSERT_TRUE(cached.has_value()) << file;
    EXPECT_EQ(scene::imageFormatOf(*cached), scene::ImageFormat::Png);
    const std::optional<scene::Image> back = scene::decodePng(*cached);
    ASSERT_TRUE(back.has_value());
    // The PNG holds exactly the picture decoded from what was sent.
    const std::optional<scene::Image> sent = scene::decodeImage(*scene::readAllBytes(
        (folder.path() / "www/images/icon" / (std::string(name) + ".png")).string(), 1 << 20));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->rgba, sent->rgba);

    // Drawn over the menu: green on the icon's left, red on its right.
    scene::OffscreenRenderer r({480, 800});
    scene::Vec2 c;
    ASSERT_TRUE(p.shotOverTheMenu(r, std::string("foreign_") + name + ".png", &c));
    const auto left = r.pixel(static_cast<int>(c.x) - 10, static_cast<int>(c.y));
    const auto right = r.pixel(static_cast<int>(c.x) + 10, static_cast<int>(c.y));
    EXPECT_GT(left.g, left.r + 60) << "the picture's left half";
    EXPECT_GT(right.r, right.g + 60) << "the picture's right half";
  }
  EXPECT_EQ(served("/images/icon/promo_jpeg.png"), 1u);
  EXPECT_EQ(served("/images/icon/promo_png.png"), 1u);
}

}  // namespace
