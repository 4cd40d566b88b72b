#include "platform/UHttp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/GameData.h"
#include "display/Events.h"
#include "platform/ContentServer.h"
#include "scene/core/Node.h"
#include "scene/host/TestDriver.h"
#include "scene/render/Image.h"
#include "scene/storage/Files.h"
#include "support/LoopbackServer.h"
#include "support/ServiceTestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Counts instead of flags, so an event raised twice shows as 2 and fails the comparisons with 1.
// The listeners write here by reference, so an Outcome has to outlive the loader that reports to
// it.
struct Outcome {
  int completions = 0;
  int errors = 0;
  bool textEvent = false;  // the completion carried a TxtEvent
  std::string text;
};

// Bytes run 0, 37, 74, 111 and so on, wrapping at 256, so neighbouring pixels differ and the alpha
// channel varies too. The result depends only on the size: tests call this again with the same
// numbers to get the expected picture.
scene::Image checker(int w, int h) {
  scene::Image image;
  image.width = w;
  image.height = h;
  image.rgba.resize(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < image.rgba.size(); ++i)
    image.rgba[i] = static_cast<std::uint8_t>((i * 37u) & 0xFFu);
  return image;
}

// Built from the iterator range, so zero bytes inside a PNG are kept when it is handed to the
// server as a string.
std::string asString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Every file under a folder, as paths relative to it.
std::vector<std::string> filesUnder(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code overload a folder that does not exist gives an empty list and no
  // exception. Tests that expect nothing to be written need this, as SetUp() does not create the
  // data folder itself.
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Only regular files are listed, so an empty Resources folder still counts as nothing written.
    if (it->is_regular_file()) out.push_back(fs::relative(it->path(), folder).string());
  }
  return out;
}

class UHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.started());
    ASSERT_FALSE(tmp.path().empty());
    data = tmp.file("data");
    resources = tmp.file("res");
    fs::create_directories(resources);
    savedResourceRoot = scene::resourceRoot();
    scene::setResourceRoot(resources);
    savedDataFolder = UHttp::DataFolder();
    UHttp::SetDataFolder(data);
    // The reset comes before the two host assignments, so that it cannot undo them.
    GameData::ResetForTests();
    GameData::TxtServiceHost = server.base();
    GameData::ImageServiceHost = server.base();
    // Short limits keep failing reads quick. The body limit is 65536 bytes, which the 102400 byte
    // text in the failure test exceeds.
    scene::WebLimits limits;
    limits.connectTimeout = 2s;
    limits.stallTimeout = 2s;
    limits.maxBodyBytes = 64 * 1024;
    platform::setWebLimits(hw.world(), limits);
  }
  void TearDown() override {
    scene::setResourceRoot(savedResourceRoot);
    UHttp::SetDataFolder(savedDataFolder);
    GameData::ResetForTests();
  }

  // A fresh loader on its own object, with both events recorded.
  UHttp& loader(Outcome& out) {
    scene::Node* obj = hw.world().createNode("loader");
    auto* http = obj->addComponent<UHttp>();
    // The lambda keeps a reference to the caller's Outcome. A completion without a TxtEvent, as
    // for a picture, raises the count but leaves textEvent false and text empty.
    http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, [&out](const scene::EventArgs& e) {
      ++out.completions;
      if (const auto* t = e.get<TxtEvent>()) {
        out.textEvent = true;
        out.text = t->txt;
      }
    });
    http->addEventListener(UHttp::EVENT_HTTP_ERROR, [&out] { ++out.errors; });
    return *http;
  }

  // Frames with a short real sleep between them, as the game loop runs, until an outcome.
  void runUntilOutcome(const Outcome& out, int maxFrames) {
    // The sleep gives the transfer real time between frames. 2000 frames take at least 4 seconds,
    // longer than the 2 second connect and stall limits, so a timeout can still arrive as an error
    // event.
    for (int i = 0; i < maxFrames && out.completions + out.errors == 0; ++i) {
      hw.step();
      std::this_thread::sleep_for(2ms);
    }
    hw.step(3);  // nothing further may arrive
  }

  // Runs one complete read on a loader of its own. The loader is disposed and a further frame run
  // while the local Outcome still exists, because the listeners refer to it.
  Outcome read(const std::string& name, int type, bool check, bool isResources,
               std::optional<std::string> path = std::nullopt, int maxFrames = 2000) {
    Outcome out;
    UHttp& http = loader(out);
    http.Read(name, type, check, isResources, path);
    runUntilOutcome(out, maxFrames);
    // Fetched before Dispose(), and the shared pointer keeps the picture for the test. Each read
    // overwrites it, so an empty value belongs to the latest read and not to an earlier one.
    lastTexture = http.GetTexture();
    http.Dispose();
    hw.step();
    return out;
  }

  // An unreadable file gives a marker text, so a failed comparison tells a missing copy from an
  // empty one.
  std::string cached(const std::string& name) const {
    return scene::readText(data + "/Resources/" + name).value_or("<missing>");
  }
  // The same folder a text read without a path uses. Passing it explicitly still matters: with the
  // check off, a path makes the loader download, while no path makes it look only at the local
  // copy.
  std::string textFolder() const { return server.base() + GameData::ConfigFilePath; }

  // Members are destroyed in reverse order, so the world and its loaders go before the server and
  // the temporary folder they work with. Keep this order when adding members.
  services_test::TempDir tmp;
  ContentServer server;
  scene::HeadlessWorld hw;
  std::string data, resources, savedResourceRoot, savedDataFolder;
  std::shared_ptr<scene::Image> lastTexture;
};

TEST(UHttpNames, GetFileName) {
  struct Case {
    std::string name;
    int type;
    std::optional<std::string> expected;
  };
  // Type 2 keeps what follows the last slash, which is an empty string for an address ending in
  // one. Type 1 drops only the last extension and keeps folders, so "a.b.c" gives "a.b". Other
  // types give no value at all, which is not the same as an empty name.
  const std::vector<Case> cases = {
      {"a/b/levels.txt", 2, "levels.txt"},
      {"levels.txt", 2, "levels.txt"},
      {"http://host/dir/", 2, ""},
      {"Level3.txt", 1, "Level3"},
      {"Level3", 1, "Level3"},
      {"a.b.c", 1, "a.b"},
      {"levels/Level3.txt", 1, "levels/Level3"},
      {"a/b/levels.txt", 3, std::nullopt},
      {"Level3.txt", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UHttp::GetFileName(c.name, c.type), c.expected) << c.name << " type " << c.type;
  }
}

// A given path is put before the name. Without one, the type picks the host and folder, unless the
// name is itself a web address, which is then used unchanged. This test has no fixture, so it
// resets GameData itself at both ends.
TEST(UHttpNames, WebAddresses) {
  GameData::ResetForTests();
  GameData::TxtServiceHost = "http://txt/";
  GameData::ImageServiceHost = "http://img/";
  EXPECT_EQ(UHttp::WebAddress("http://p/q/", "levels.txt", UHttp::json), "http://p/q/levels.txt");
  EXPECT_EQ(UHttp::WebAddress(std::nullopt, "levels.txt", UHttp::json),
            "http://txt/GameConfig/Vantacrest/levels.txt");
  EXPECT_EQ(UHttp::WebAddress(std::nullopt, "icon.png", UHttp::image),
            "http://img/GameImages/Vantacrest/icon.png");
  EXPECT_EQ(UHttp::WebAddress(std::nullopt, "https://x/y/icon.png", UHttp::image),
            "https://x/y/icon.png");
  GameData::ResetForTests();
}

TEST_F(UHttpTest, BuiltInReadsReportAtOnce) {
  ASSERT_TRUE(scene::writeText(resources + "/Level3.txt", "<cells/>"));
  ASSERT_TRUE(scene::writeAllBytes(resources + "/logo.png", scene::encodePng(checker(3, 2))));

  // No frame is run between Read() and the expectations, so the event has to be raised inside the
  // call. The last argument selects the resource folder.
  Outcome text;
  UHttp& a = loader(text);
  a.Read("Level3.txt", UHttp::json, true, true);
  EXPECT_EQ(text.completions, 1);  // before any frame
  EXPECT_EQ(text.text, "<cells/>");

  Outcome pic;
  UHttp& b = loader(pic);
  b.Read("logo.png", UHttp::image, false, true);
  EXPECT_EQ(pic.completions, 1);
  ASSERT_TRUE(b.GetTexture());
  EXPECT_EQ(b.GetTexture()->rgba, checker(3, 2).rgba);

  // A missing built-in image still completes, without an image; a missing text is an error.
  Outcome noPic;
  UHttp& c = loader(noPic);
  c.Read("nothing.png", UHttp::image, false, true);
  EXPECT_EQ(noPic.completions, 1);
  EXPECT_FALSE(c.GetTexture());
  Outcome noText;
  UHttp& d = loader(noText);
  d.Read("Level99.txt", UHttp::json, false, true);
  EXPECT_EQ(noText.errors, 1);
  EXPECT_EQ(noText.completions, 0);

  for (UHttp* u : {&a, &b, &c, &d}) u->Dispose();
  hw.step();
  // Built-in files come neither from the server nor through the cache, even when the check is on,
  // as for Level3.txt.
  EXPECT_TRUE(server.requested().empty());
  EXPECT_TRUE(filesUnder(data).empty());
}

TEST_F(UHttpTest, TextWithCheckDownloadsOnceThenUsesTheCopy) {
  server.put("/GameConfig/Vantacrest/levels.txt", "{\"Levels\":[]}");
  Outcome first = read("levels.txt", UHttp::json, true, false);
  EXPECT_EQ(first.completions, 1);
  EXPECT_EQ(first.errors, 0);
  EXPECT_EQ(first.text, "{\"Levels\":[]}");
  // The stored copy gains a line end that the event's text does not have. The first read therefore
  // reports the text as served, and later reads report it with the line end.
  EXPECT_EQ(cached("levels.txt"), "{\"Levels\":[]}\n");
  EXPECT_EQ(server.requested(), std::vector<std::string>{"/GameConfig/Vantacrest/levels.txt"});

  // The served text is changed so that a second download would be visible in the result as well as
  // in the request count.
  server.put("/GameConfig/Vantacrest/levels.txt", "changed");
  Outcome second = read("levels.txt", UHttp::json, true, false);
  EXPECT_EQ(second.completions, 1);
  EXPECT_EQ(second.text, "{\"Levels\":[]}\n");  // the copy, with its line end
  EXPECT_EQ(server.requested().size(), 1u);
}

TEST_F(UHttpTest, TextWithPathDownloadsAndReplacesTheCopy) {
  ASSERT_TRUE(scene::createFolder(data + "/Resources/"));
  ASSERT_TRUE(scene::writeText(data + "/Resources/levels.txt", "old"));
  server.put("/GameConfig/Vantacrest/levels.txt", "new list");
  Outcome out = read("levels.txt", UHttp::json, false, false, textFolder());
  EXPECT_EQ(out.completions, 1);
  EXPECT_EQ(out.text, "new list");
  EXPECT_EQ(cached("levels.txt"), "new list\n");
  // The exact list also proves that no temporary or second file stays beside the replaced copy.
  EXPECT_EQ(filesUnder(data), std::vector<std::string>{"Resources/levels.txt"});
}

struct AcceptCase {
  const char* name;
  const char* served;
  bool accepted;
};

// A suite of its own, so that only this test runs once per AcceptCase and the plain fixture tests
// stay without parameters.
class UHttpAcceptTest : public UHttpTest, public ::testing::WithParamInterface<AcceptCase> {};

// The owner's check decides whether a download counts: a refused text is an error and the old
// copy stays.
TEST_P(UHttpAcceptTest, ARefusedDownloadIsAnErrorAndLeavesTheCopy) {
  const AcceptCase c = GetParam();
  ASSERT_TRUE(scene::createFolder(data + "/Resources/"));
  ASSERT_TRUE(scene::writeText(data + "/Resources/levels.txt", "old\n"));
  server.put("/GameConfig/Vantacrest/levels.txt", c.served);
  Outcome out;
  UHttp& http = loader(out);
  std::vector<std::string> seen;
  // Set before Read(), so it is in place when the download finishes. rfind with position 0 can
  // match only at the start, which makes it a prefix test: "{\"Levels\":[]}" passes and "<html>"
  // does not.
  http.AcceptsText = [&seen](std::string_view text) {
    seen.emplace_back(text);
    return text.rfind("{", 0) == 0;
  };
  http.Read("levels.txt", UHttp::json, false, false, textFolder());
  runUntilOutcome(out, 2000);
  http.Dispose();
  hw.step();

  EXPECT_EQ(seen, std::vector<std::string>{c.served}) << "asked once, with the downloaded text";
  EXPECT_EQ(out.completions, c.accepted ? 1 : 0);
  EXPECT_EQ(out.errors, c.accepted ? 0 : 1);
  // An accepted text replaces "old" and gets its line end; a refused one leaves "old\n" byte for
  // byte.
  EXPECT_EQ(cached("levels.txt"), c.accepted ? std::string(c.served) + "\n" : "old\n");
  EXPECT_EQ(filesUnder(data), std::vector<std::string>{"Resources/levels.txt"});
}

INSTANTIATE_TEST_SUITE_P(Texts, UHttpAcceptTest,
                         ::testing::Values(AcceptCase{"Taken", "{\"Levels\":[]}", true},
                                           AcceptCase{"Refused", "<html>sign in</html>", false}),
                         [](const ::testing::TestParamInfo<AcceptCase>& param) {
                           // Names the runs Taken and Refused instead of 0 and 1. GoogleTest needs
                           // these names to be unique and without spaces or punctuation.
                           return std::string(param.param.name);
                         });

TEST_F(UHttpTest, CachedTextWithoutCheck) {
  ASSERT_TRUE(scene::createFolder(data + "/Resources/"));
  ASSERT_TRUE(scene::writeText(data + "/Resources/levels.txt", "kept\n"));
  Outcome hit = read("levels.txt", UHttp::json, false, false);
  EXPECT_EQ(hit.completions, 1);
  EXPECT_EQ(hit.text, "kept\n");

  // With neither check nor path, a missing copy is an error and does not lead to a download.
  Outcome miss = read("other.txt", UHttp::json, false, false);
  EXPECT_EQ(miss.errors, 1);
  EXPECT_EQ(miss.completions, 0);
  EXPECT_TRUE(server.requested().empty());
}

TEST_F(UHttpTest, ImageIsReencodedAsPngAndCached) {
  const scene::Image picture = checker(5, 4);
  // Bytes after the end of the picture: a verbatim copy would keep them.
  std::vector<std::uint8_t> served = scene::encodePng(picture);
  served.insert(served.end(), {'t', 'r', 'a', 'i', 'l'});
  server.put("/GameImages/Vantacrest/icon1.png", asString(served));

  Outcome out = read("icon1.png", UHttp::image, true, false);
  EXPECT_EQ(out.completions, 1);
  EXPECT_FALSE(out.textEvent);
  ASSERT_TRUE(lastTexture);
  EXPECT_EQ(lastTexture->rgba, picture.rgba);
  auto file = scene::readAllBytes(data + "/Resources/icon1.png");
  ASSERT_TRUE(file);
  // The file equals a fresh encoding of the picture, without the five extra bytes, so it was
  // written from the decoded image and not from the served data.
  EXPECT_EQ(*file, scene::encodePng(picture));

  // The second read takes the cached picture.
  Outcome again = read("icon1.png", UHttp::image, true, false);
  EXPECT_EQ(again.completions, 1);
  ASSERT_TRUE(lastTexture);
  EXPECT_EQ(lastTexture->rgba, picture.rgba);
  EXPECT_EQ(server.requested().size(), 1u);

  // An image is never read without the check.
  Outcome none = read("icon1.png", UHttp::image, false, false, std::nullopt, 20);
  // Neither event is raised, although a cached copy exists. As there is no outcome to wait for,
  // the read is limited to 20 frames, about 40 ms, instead of the usual 2000.
  EXPECT_EQ(none.completions + none.errors, 0);
}

// A huge icon is kept, and cached, at the size downloaded pictures are drawn at, however it
// came: downloaded, or from a copy cached at its own size by an earlier version.
TEST_F(UHttpTest, AHugeImageIsKeptAndCachedAtTheSizeItIsDrawn) {
  scene::Image huge;
  huge.width = 4096;
  huge.height = 1024;
  huge.rgba.resize(4096u * 1024u * 4u);
  for (std::size_t p = 0; p < huge.rgba.size(); p += 4) {
    const bool left = (p / 4) % static_cast<std::size_t>(huge.width) < 2048;
    huge.rgba[p] = left ? 255 : 0;
    huge.rgba[p + 2] = left ? 0 : 255;
    huge.rgba[p + 3] = 255;
  }
  const std::vector<std::uint8_t> png = scene::encodePng(huge);
  ASSERT_LT(png.size(), 64u * 1024u);  // within the test's byte cap
  server.put("/GameImages/Vantacrest/huge.png", asString(png));
  auto keptSmall = [&](const std::string& why) {
    SCOPED_TRACE(why);
    ASSERT_TRUE(lastTexture);
    EXPECT_EQ(lastTexture->width, 512);
    EXPECT_EQ(lastTexture->height, 128);
    EXPECT_EQ(lastTexture->rgba[0], 255);
    EXPECT_EQ(lastTexture->rgba[(511 * 4) + 2], 255);
    auto file = scene::readAllBytes(data + "/Resources/huge.png");
    ASSERT_TRUE(file);
    const auto cachedPicture = scene::decodePng(*file);
    ASSERT_TRUE(cachedPicture);
    EXPECT_EQ(cachedPicture->rgba, lastTexture->rgba);
  };
  EXPECT_EQ(read("huge.png", UHttp::image, true, false).completions, 1);
  keptSmall("downloaded");
  ASSERT_TRUE(scene::writeAllBytes(data + "/Resources/huge.png", png));
  EXPECT_EQ(read("huge.png", UHttp::image, true, false).completions, 1);
  keptSmall("from a copy at its own size");
  EXPECT_EQ(server.requested().size(), 1u);
}

TEST_F(UHttpTest, ImageWithPathUsesPathAndFileName) {
  // Served only under this folder, so a loader that ignored the path would ask the default image
  // folder and fail.
  server.put("/images/icon/promo.png", asString(scene::encodePng(checker(2, 2))));
  Outcome out = read("promo.png", UHttp::image, true, false, server.base() + "images/icon/");
  EXPECT_EQ(out.completions, 1);
  EXPECT_EQ(server.requested(), std::vector<std::string>{"/images/icon/promo.png"});
  EXPECT_TRUE(scene::fileExists(data + "/Resources/promo.png"));
}

TEST_F(UHttpTest, NameHoldingAWebAddressIsFetchedAsIt) {
  server.put("/far/away/list.txt", "remote");
  server.put("/far/pics/remote.png", asString(scene::encodePng(checker(2, 3))));

  Outcome text = read(server.base() + "far/away/list.txt", UHttp::json, true, false);
  EXPECT_EQ(text.text, "remote");
  // The copy is stored under the last part of the address, without the host or folders.
  EXPECT_EQ(cached("list.txt"), "remote\n");

  Outcome pic = read(server.base() + "far/pics/remote.png", UHttp::image, true, false);
  EXPECT_EQ(pic.completions, 1);
  EXPECT_TRUE(scene::fileExists(data + "/Resources/remote.png"));
  EXPECT_EQ(server.requested(),
            (std::vector<std::string>{"/far/away/list.txt", "/far/pics/remote.png"}));
  EXPECT_EQ(filesUnder(data),
            (std::vector<std::string>{"Resources/list.txt", "Resources/remote.png"}));
}

TEST_F(UHttpTest, FailedReadsGiveTheErrorEventAndWriteNothing) {
  server.put("/GameImages/Vantacrest/garbled.png", "this is not a picture");
  server.put("/GameConfig/Vantacrest/huge.txt", std::string(100 * 1024, 'x'));
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(services_test::LoopbackServer::closedPort()) + "/";
  struct Case {
    const char* what;
    std::string name;
    int type;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"404 text", "missing.txt", UHttp::json, std::nullopt},
      {"404 image", "missing.png", UHttp::image, std::nullopt},
      {"refused text", "levels.txt", UHttp::json, refused},
      {"refused image", "icon.png", UHttp::image, refused},
      {"garbled image", "garbled.png", UHttp::image, std::nullopt},
      {"oversized text", "huge.txt", UHttp::json, std::nullopt},
      {"file scheme", "hostname", UHttp::json, std::string("file:///etc/")},
      {"other scheme", "levels.txt", UHttp::json, std::string("ftp://127.0.0.1/")},
  };
  for (const Case& c : cases) {
    Outcome out = read(c.name, c.type, true, false, c.path);
    EXPECT_EQ(out.errors, 1) << c.what;
    EXPECT_EQ(out.completions, 0) << c.what;
    EXPECT_FALSE(lastTexture) << c.what;
  }
  EXPECT_TRUE(filesUnder(data).empty());
}

TEST_F(UHttpTest, UnsafeNamesAreRefusedWithoutTouchingFiles) {
  // A file an escaping name would hit, and the absolute target.
  ASSERT_TRUE(scene::writeText(tmp.file("outside.txt"), "secret"));
  const std::string absolute = tmp.file("abs.txt");
  // Served so that a loader which cut "../outside.txt" down to its last part would complete, and
  // so fail the test.
  server.put("/GameConfig/Vantacrest/outside.txt", "served");
  // Even a plain subfolder is refused. The string with a zero byte needs its length of 8, or it
  // would end after "nul". The last two are web addresses whose file name comes out as empty and
  // as "..".
  const std::vector<std::string> names = {
      "../outside.txt",
      "sub/levels.txt",
      "..\\outside.txt",
      absolute,
      "bad\nname.txt",
      std::string("nul\0.txt", 8),
      "..",
      server.base() + "dir/",
      server.base() + "dir/..",
  };
  struct Mode {
    const char* what;
    int type;
    bool check;
    bool withPath;
  };
  const std::vector<Mode> modes = {
      {"text, check", UHttp::json, true, false},
      {"text, cached only", UHttp::json, false, false},
      {"text, with path", UHttp::json, false, true},
      {"image, check", UHttp::image, true, false},
      {"image, check, path", UHttp::image, true, true},
  };
  for (const std::string& name : names) {
    for (const Mode& m : modes) {
      std::optional<std::string> path;
      if (m.withPath) path = textFolder();
      // Every name meets every mode, 9 by 5 reads, and each must give exactly one error, including
      // the modes that would otherwise only look at the cache.
      Outcome out = read(name, m.type, m.check, false, path);
      EXPECT_EQ(out.errors, 1) << m.what << ": " << name;
      EXPECT_EQ(out.completions, 0) << m.what << ": " << name;
    }
  }
  EXPECT_TRUE(server.requested().empty());
  EXPECT_TRUE(filesUnder(data).empty());
  EXPECT_FALSE(scene::fileExists(absolute));
  // Compares an optional with the text, so this fails if the file was removed as well as if it was
  // changed.
  EXPECT_EQ(scene::readText(tmp.file("outside.txt")), "secret");

  // The building blocks refuse them too.
  for (const std::string& name : names) {
    // Checked apart from Read(), so that code calling these functions directly meets the same
    // refusal.
    EXPECT_FALSE(UHttp::SaveTxtToLocal(name, "x")) << name;
    EXPECT_FALSE(UHttp::CheckLocalFile(name)) << name;
  }
  EXPECT_TRUE(filesUnder(data).empty());
}

TEST_F(UHttpTest, DisposeDuringADownloadEndsIt) {
  server.put("/GameConfig/Vantacrest/levels.txt", "late");
  Outcome out;
  UHttp& http = loader(out);
  http.Read("levels.txt", UHttp::json, true, false);
  // Called before any frame has run, while the read is still pending. The loader is not touched
  // again, but out must stay alive for the frames that follow.
  http.Dispose();
  // At least 100 ms of frames, so that a late reply has time to show itself as an event or a file.
  for (int i = 0; i < 50; ++i) {
    hw.step();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(out.completions + out.errors, 0);
  EXPECT_FALSE(scene::fileExists(data + "/Resources/levels.txt"));
}

}  // namespace
