// The sync service answers the game's three requests with the members the game reads.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SyncConfig.h"
#include "SyncService.h"
#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "platform/SyncService.h"
#include "scene/web/Web.h"
#include "server/ServerTestSupport.h"

namespace server_test {
namespace {

using Json = nlohmann::json;
using Fields = scene::WebFormFields;

// Number means an integer: expectKind refuses 1.0 as well as "1".
enum class Kind { Number, String };

// The members of a configuration reply of type 1, with the JSON type the game reads them as.
const std::vector<std::pair<const char*, Kind>> kConfigMembers = {
    {"CongfigVersion", Kind::Number}, {"updateVer", Kind::Number},
    {"Submit_Cha", Kind::Number},     {"InAdShow", Kind::Number},
    {"TuiRate", Kind::Number},        {"TuiIcon", Kind::String},
    {"TuiAppId", Kind::String},       {"IAd_Show", Kind::Number},
    {"IAd_Unit", Kind::String},       {"FlowTuiIcon", Kind::String},
    {"FlowTuiAppleId", Kind::String},
};

// A failed ASSERT leaves only this helper, and the calling test goes on. The check for presence
// has to come first, because [] on a const object must not be used with a missing name.
void expectKind(const Json& doc, const char* name, Kind kind) {
  ASSERT_TRUE(doc.contains(name)) << name << " missing in " << doc.dump();
  if (kind == Kind::Number) {
    EXPECT_TRUE(doc[name].is_number_integer()) << name << " in " << doc.dump();
  } else {
    EXPECT_TRUE(doc[name].is_string()) << name << " in " << doc.dump();
  }
}

// The fields in the game's order.
Fields configRequest(std::string ver) {
  // UnlistedAppGetsAnErrorReply changes appId by its position, 1, so the order matters to the
  // tests too.
  return {{"synctype", "branddata"}, {"appId", "27"}, {"phoneType", "android"}, {"ver", ver}};
}
// Shares its synctype with upload(); what sets it apart is that gems, score and the two level
// strings are not there.
Fields progressRequest(std::string phoneId, std::string appId = "27") {
  return {{"synctype", "updatedata"},
          {"appId", appId},
          {"phoneType", "android"},
          {"phoneId", phoneId},
          {"Ratio", "480x800"},
          {"PName", ""},
          {"Emails", ""}};
}
// PName has to stay at position 9, where TheGamesWebClientRoundTripsAnUpload replaces it.
Fields upload(std::string phoneId, std::string score, std::string stars, std::string scores,
              std::string gems = "4") {
  return {{"synctype", "updatedata"},
          {"appId", "27"},
          {"phoneType", "android"},
          {"phoneId", phoneId},
          {"gems", gems},
          {"score", score},
          {"lStarString", stars},
          {"lScoreString", scores},
          {"Ratio", "480x800"},
          {"PName", "Jo Ann"},
          {"Emails", "jo@example.org"}};
}

// status stays 0 when no answer came, and json stays null unless the status is 200, so a test of a
// refusal has to look at body.
struct Reply {
  int status = 0;
  std::string contentType;
  std::string body;
  Json json;
};

// Each call makes a client of its own, so no connection is shared between requests. A missing
// answer is recorded as a failure here and an empty Reply returned.
Reply post(int port, const Fields& fields,
           const std::string& contentType = "application/x-www-form-urlencoded") {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5, 0);
  Reply reply;
  auto res = client.Post("/", scene::formEncode(fields), contentType);
  if (!res) {
    ADD_FAILURE() << "no reply: " << httplib::to_string(res.error());
    return reply;
  }
  reply.status = res->status;
  reply.contentType = res->get_header_value("Content-Type");
  reply.body = res->body;
  if (reply.status == 200) {
    // With exceptions turned off, bad JSON gives a discarded value. That is not an object, so the
    // next line reports it as a test failure instead of a throw.
    reply.json = Json::parse(res->body, nullptr, false);
    EXPECT_TRUE(reply.json.is_object()) << res->body;
  }
  return reply;
}

// Read from the shipped file, so a new version of the level list needs no change in the tests.
std::int64_t sampleListVersion() {
  const Json list =
      Json::parse(readFile(sampleContent() / "GameConfig/Vantacrest/levels.txt"), nullptr, false);
  EXPECT_TRUE(list.contains("Version"));
  return list.value("Version", std::int64_t{-1});
}

TEST(SyncService, ConfigurationReplyHasEveryMemberTheGameReads) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  const Reply r = post(server.syncPort(), configRequest("0"));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.contentType, "application/json");
  EXPECT_EQ(r.json["state"], "success");
  expectKind(r.json, "type", Kind::Number);
  EXPECT_EQ(r.json["type"], 1);
  for (const auto& [name, kind] : kConfigMembers) expectKind(r.json, name, kind);
  // Nothing is configured here, so the version announced is the one in the level list being
  // served. ConfiguredValuesReachEveryReply shows that a configured value takes its place.
  EXPECT_EQ(r.json["CongfigVersion"], sampleListVersion());
  // Out of the box: no ads, no recommended app, no promotion, no rate id to overwrite.
  EXPECT_EQ(r.json["IAd_Show"], 0);
  EXPECT_EQ(r.json["TuiRate"], 0);
  EXPECT_EQ(r.json["FlowTuiIcon"], "");
  EXPECT_EQ(r.json["FlowTuiAppleId"], "");
  EXPECT_FALSE(r.json.contains("iosid"));
}

// The game's ver is held against updateVer. With updateVer 3, a game at 3 gets the short reply of
// type 0 and a game at 2 the full one of type 1.
TEST(SyncService, GameOnTheCurrentConfigurationGetsTheLevelListVersionOnly) {
  orbserver::SyncConfig config;
  config.updateVer = 3;
  RunningServer server(config);
  ASSERT_TRUE(server.ok());
  const Reply current = post(server.syncPort(), configRequest("3"));
  ASSERT_EQ(current.status, 200);
  EXPECT_EQ(current.json["state"], "success");
  EXPECT_EQ(current.json["type"], 0);
  expectKind(current.json, "CongfigVersion", Kind::Number);
  EXPECT_FALSE(current.json.contains("updateVer"));
  const Reply older = post(server.syncPort(), configRequest("2"));
  EXPECT_EQ(older.json["type"], 1);
  EXPECT_EQ(older.json["updateVer"], 3);
}

TEST(SyncService, ConfiguredValuesReachEveryReply) {
  orbserver::SyncConfig config;
  config.CongfigVersion = 7;
  config.FlowTuiIcon = "orbelle_icon";
  config.FlowTuiAppleId = "com.example.other";
  config.IAd_Unit = "ca-app-pub-1/2";
  // Left out of replies when not set, as the first test checks. Once set it has to appear in all
  // three kinds of reply: configuration, progress and upload.
  config.iosid = "123456";
  RunningServer server(config);
  ASSERT_TRUE(server.ok());
  const Reply c = post(server.syncPort(), configRequest("0"));
  EXPECT_EQ(c.json["CongfigVersion"], 7);
  EXPECT_EQ(c.json["FlowTuiIcon"], "orbelle_icon");
  EXPECT_EQ(c.json["FlowTuiAppleId"], "com.example.other");
  EXPECT_EQ(c.json["IAd_Unit"], "ca-app-pub-1/2");
  EXPECT_EQ(c.json["iosid"], "123456");
  EXPECT_EQ(post(server.syncPort(), progressRequest("dev1")).json["iosid"], "123456");
  EXPECT_EQ(
      post(server.syncPort(), upload("dev1", "10", "0|0|0|0|0|0", "10|0|0|0|0|0")).json["iosid"],
      "123456");
}

// Type 2 stands for saved progress, so a device seen for the first time must get some other type
// and no level strings. The gems come with its first request alone.
TEST(SyncService, NewDeviceHasNothingSavedAndGetsItsGemsOnce) {
  orbserver::SyncConfig config;
  config.activationGems = 10;
  RunningServer server(config);
  ASSERT_TRUE(server.ok());
  const Reply first = post(server.syncPort(), progressRequest("fresh"));
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.json["state"], "success");
  expectKind(first.json, "type", Kind::Number);
  EXPECT_NE(first.json["type"], 2);
  EXPECT_FALSE(first.json.contains("LevelScoreString"));
  expectKind(first.json, "Gems", Kind::Number);
  EXPECT_EQ(first.json["Gems"], 10);
  // The game tests the reply text for the word before it reads the member.
  EXPECT_EQ(post(server.syncPort(), progressRequest("fresh")).body.find("Gems"), std::string::npos);
}

TEST(SyncService, UploadIsAnsweredByTheNextProgressRequest) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  const std::string stars = "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0";
  // The level scores add up to the total sent with them: 950 + 730 + 1200 = 2880.
  const std::string scores = "950|730|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1200";
  const Reply up = post(server.syncPort(), upload("dev-a", "2880", stars, scores));
  ASSERT_EQ(up.status, 200) << up.body;
  EXPECT_EQ(up.json["state"], "success");

  const Reply back = post(server.syncPort(), progressRequest("dev-a"));
  ASSERT_EQ(back.status, 200);
  EXPECT_EQ(back.json["state"], "success");
  EXPECT_EQ(back.json["type"], 2);
  // The total goes back as a JSON string, although the service checks it as a 32-bit number on the
  // way in.
  expectKind(back.json, "score", Kind::String);
  expectKind(back.json, "LevelScoreString", Kind::String);
  expectKind(back.json, "LevelStarString", Kind::String);
  EXPECT_EQ(back.json["score"], "2880");
  EXPECT_EQ(back.json["LevelScoreString"], scores);
  EXPECT_EQ(back.json["LevelStarString"], stars);

  // Progress belongs to one device of one app.
  EXPECT_NE(post(server.syncPort(), progressRequest("dev-b")).json["type"], 2);
  EXPECT_NE(post(server.syncPort(), progressRequest("dev-a", "28")).json["type"], 2);
}

TEST(SyncService, AnOlderUploadNeverLowersWhatIsKept) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  post(server.syncPort(), upload("dev", "1500", "0|0|0|0|0|0", "900|600|0|0|0|0"));
  // Lower in total and first level, higher in the second, and one level longer. The merge goes
  // level by level: max(900, 500) = 900, max(600, 700) = 700, and the seventh level, 300, is taken
  // as it is. The total is the larger of the two, 1500, and not a sum of the merged levels.
  post(server.syncPort(), upload("dev", "800", "1|0|0|0|0|0|0", "500|700|0|0|0|0|300"));
  const Reply back = post(server.syncPort(), progressRequest("dev"));
  EXPECT_EQ(back.json["score"], "1500");
  EXPECT_EQ(back.json["LevelScoreString"], "900|700|0|0|0|0|300");
  EXPECT_EQ(back.json["LevelStarString"], "1|0|0|0|0|0|0");
}

// Eight devices upload at the same time, five rounds each. A device's score rises every round and
// the merge keeps the larger one, so the last round has to be what remains: device 3 sends 103,
// 203 and so on up to 503. A write lost among the others would leave a lower number or no record.
TEST(SyncService, ConcurrentUploadsAreAllKept) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  constexpr int kDevices = 8;
  constexpr int kRounds = 5;
  std::vector<std::thread> devices;
  std::atomic<int> answered{0};
  for (int d = 0; d < kDevices; ++d) {
    // d is copied because the loop changes it while the threads run. The rest is captured by
    // reference and outlives the threads, which are joined below.
    devices.emplace_back([&, d] {
      httplib::Client client("127.0.0.1", server.syncPort());
      for (int k = 1; k <= kRounds; ++k) {
        const std::string scores = std::to_string(k * 100 + d) + "|0|0|0|0|0";
        auto res = client.Post(
            "/", scene::formEncode(upload("dev" + std::to_string(d), "1", "0|0|0|0|0|0", scores)),
            "application/x-www-form-urlencoded");
        // Only counted here and compared after the join, so the check sees the final number.
        if (res && res->status == 200) ++answered;
      }
    });
  }
  for (std::thread& t : devices) t.join();
  EXPECT_EQ(answered, kDevices * kRounds);
  for (int d = 0; d < kDevices; ++d) {
    EXPECT_EQ(post(server.syncPort(), progressRequest("dev" + std::to_string(d)))
                  .json["LevelScoreString"],
              std::to_string(kRounds * 100 + d) + "|0|0|0|0|0");
  }
}

TEST(SyncService, ProgressOutlivesTheProcess) {
  // Declared before both servers, so the folder is removed only after they are gone. A
  // RunningServer without a given folder uses a temporary one of its own, which goes away with it.
  TempDir data;
  const std::string scores = "100|200|300|0|0|0";
  {
    // The inner block ends this server before the second one opens the same folder, so what the
    // second one reads has to come from disk.
    RunningServer server({}, sampleContent(), data.path());
    ASSERT_TRUE(server.ok());
    ASSERT_EQ(post(server.syncPort(), upload("dev", "600", "0|0|0|0|0|0", scores)).status, 200);
  }
  RunningServer again({}, sampleContent(), data.path());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(post(again.syncPort(), progressRequest("dev")).json["LevelScoreString"], scores);
}

TEST(SyncService, UnlistedAppGetsAnErrorReply) {
  orbserver::SyncConfig config;
  config.appIds = {27};
  RunningServer server(config);
  ASSERT_TRUE(server.ok());
  Fields f = configRequest("0");
  // Position 1 is appId. The list holds only 27, so 28 is turned away.
  f[1].second = "28";
  const Reply r = post(server.syncPort(), f);
  // An unlisted app is refused inside a normal 200 reply, by state and error_type; the 400 status
  // is for malformed fields.
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json["state"], "error");
  expectKind(r.json, "error_type", Kind::Number);
  EXPECT_EQ(post(server.syncPort(), configRequest("0")).json["state"], "success");
  EXPECT_EQ(post(server.syncPort(), progressRequest("d", "28")).json["state"], "error");
}

// A field replaced (or, with an empty name, a field dropped) in an otherwise good request.
struct BadCase {
  const char* what;
  Fields base;
  const char* field;
  std::string value;
  // Leaves the field out altogether, and value is then not used. An empty value without drop still
  // sends the field, which is a different case: compare "empty appId" with "ver dropped".
  bool drop = false;
};

TEST(SyncService, BadFieldsAreRefusedWithAReason) {
  // Valid as it stands, so each refusal below comes from the one field changed. All the uploads
  // use the device "dev", which lets a single request at the end check that none was stored.
  const Fields up = upload("dev", "100", "0|0|0|0|0|0", "100|0|0|0|0|0");
  const std::vector<BadCase> cases = {
      {"appId with a letter", configRequest("0"), "appId", "2x"},
      {"empty appId", configRequest("0"), "appId", ""},
      {"phoneType", configRequest("0"), "phoneType", "windows"},
      {"ver not an integer", configRequest("0"), "ver", "1.5"},
      {"ver beyond 32 bits", configRequest("0"), "ver", "4294967296"},
      {"ver dropped", configRequest("0"), "ver", "", true},
      {"synctype", configRequest("0"), "synctype", "other"},
      {"phoneId with a slash", progressRequest("x"), "phoneId", "a/b"},
      {"empty phoneId", progressRequest("x"), "phoneId", ""},
      {"phoneId too long", progressRequest("x"), "phoneId", std::string(65, 'a')},
      {"phoneId dropped", progressRequest("x"), "phoneId", "", true},
      {"gems not a number", up, "gems", "4a"},
      {"score beyond 32 bits", up, "score", "99999999999"},
      {"score with a space", up, "score", "1 0"},
      {"five levels", up, "lStarString", "0|0|0|0|0"},
      {"empty level", up, "lScoreString", "1||0|0|0|0"},
      {"level not a number", up, "lScoreString", "1|0|0|0|0|x"},
      {"negative level", up, "lScoreString", "1|0|0|-5|0|0"},
      {"trailing separator", up, "lStarString", "0|0|0|0|0|0|"},
      {"upload without its scores", up, "lScoreString", "", true},
      {"Ratio", up, "Ratio", "480*800"},
      {"PName with a line end", up, "PName", "Jo\nAnn"},
      {"PName not UTF-8", up, "PName", "Jo\xff"},
      {"Emails too long", up, "Emails", std::string(300, 'e')},
  };
  // Declared before the server and so destroyed after it: the request threads write into this
  // capture while the server lives.
  ServerLogCapture log;
  RunningServer server;
  ASSERT_TRUE(server.ok());
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fields fields;
    // Copies the good request in its order and touches only the field under test.
    for (const auto& [name, value] : c.base) {
      if (name != c.field) {
        fields.emplace_back(name, value);
      } else if (!c.drop) {
        fields.emplace_back(name, c.value);
      }
    }
    const Reply r = post(server.syncPort(), fields);
    EXPECT_EQ(r.status, 400);
    // The reason has to name the field at fault, not just say that the form is bad.
    EXPECT_NE(r.body.find(c.field), std::string::npos) << r.body;
  }
  // Fixes the form of a log line: service, client address, method, path, status, reason.
  EXPECT_TRUE(log.contains("sync 127.0.0.1 POST / 400 bad field lScoreString"));
  // Nothing of the refused uploads was kept.
  EXPECT_NE(post(server.syncPort(), progressRequest("dev")).json["type"], 2);
}

TEST(SyncService, MalformedFormsAreRefused) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  // Sends the body as written, since the form encoder would never produce these. 0 means that no
  // answer came.
  const auto status = [&](const std::string& body) {
    httplib::Client client("127.0.0.1", server.syncPort());
    auto res = client.Post("/", body, "application/x-www-form-urlencoded");
    return res ? res->status : 0;
  };
  EXPECT_EQ(status("synctype=branddata&appId=27&appId=27&phoneType=android&ver=0"), 400);
  // The escape is cut short by the next separator; in the line below it is cut short by the end of
  // the body.
  EXPECT_EQ(status("synctype=branddata&appId=%2&phoneType=android&ver=0"), 400);
  EXPECT_EQ(status("synctype=branddata&appId=27&phoneType=android&ver=0%"), 400);
  EXPECT_EQ(status(""), 400);
  // 70 KiB is over the 64 KiB limit for a form, so the answer is about size, 413, although the
  // text is no valid request either.
  EXPECT_EQ(status(std::string(70 * 1024, 'a')), 413);
  // The same request, well formed, is answered.
  EXPECT_EQ(status("synctype=branddata&appId=27&phoneType=android&ver=0"), 200);
}

// Each kind of refusal has its own status: 405 for a known method that is not served, with Allow
// naming the one that is, 404 for another path, 415 for a body that is not a form, and 501 for an
// unknown method.
TEST(SyncService, OnlyPostsToTheRootAreServed) {
  ServerLogCapture log;
  RunningServer server;
  ASSERT_TRUE(server.ok());
  httplib::Client client("127.0.0.1", server.syncPort());
  auto get = client.Get("/");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);
  EXPECT_EQ(get->get_header_value("Allow"), "POST");
  auto elsewhere = client.Post("/sync", scene::formEncode(configRequest("0")),
                               "application/x-www-form-urlencoded");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 404);
  EXPECT_EQ(post(server.syncPort(), configRequest("0"), "application/json").status, 415);
  // Sent over a plain socket, which passes on a made-up method unchanged.
  EXPECT_EQ(rawRequest(server.syncPort(), rawGet("FOO", "/")).status, 501);
  EXPECT_EQ(rawRequest(server.syncPort(), rawGet("DELETE", "/")).status, 405);
  EXPECT_TRUE(log.contains("sync 127.0.0.1 GET / 405"));
}

// The game's own web client, form encoder and all, against the running service.
TEST(SyncService, TheGamesWebClientRoundTripsAnUpload) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  scene::WebClient web;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.syncPort());
  // Calls poll() from this thread until the request is done. The limit of 5000 rounds with a pause
  // of 1 ms is about five seconds, after which the check on ok() fails instead of the test
  // hanging.
  const auto finish = [&](const std::shared_ptr<scene::WebRequest>& request) {
    for (int i = 0; i < 5000 && !request->done(); ++i) {
      web.poll();
      if (!request->done()) usleep(1000);
    }
    EXPECT_TRUE(request->ok()) << request->error();
    return Json::parse(request->text(), nullptr, false);
  };
  Fields up = upload("kvqe5101531155cbe", "950", "0|0|0|0|0|0", "950|0|0|0|0|0");
  // Position 9 is PName. An & left unescaped would split the field in two, and the part after it
  // would arrive as a field of its own.
  up[9].second = "Jo Ann Østergaard & co";
  EXPECT_EQ(finish(web.post(url, up))["state"], "success");
  const Json back = finish(web.post(url, progressRequest("kvqe5101531155cbe")));
  EXPECT_EQ(back["LevelScoreString"], "950|0|0|0|0|0");
}

// The game's own mode best form through its web client, and its reply handling reads the answer
// as taken: later mode bests are still sent.
TEST(SyncService, TheGamesModeBestUploadIsTaken) {
  data_test::ResetStatics();
  GameData::Phone_UUID = "kvqe5101531155cbe";
  ServerLogCapture log;
  RunningServer server;
  ASSERT_TRUE(server.ok());
  scene::WebClient web;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.syncPort());
  for (const auto& [mode, score] : {std::pair{1, 4321}, std::pair{2, 90}, std::pair{2, 80}}) {
    SCOPED_TRACE(mode);
    const auto request = web.post(url, ::SyncService::ModeScoreForm(mode, score));
    for (int i = 0; i < 5000 && !request->done(); ++i) {
      web.poll();
      if (!request->done()) usleep(1000);
    }
    const ::SyncService::Reply reply = ::SyncService::Collect(*request);
    EXPECT_EQ(reply.status, 200) << reply.text;
    EXPECT_FALSE(::SyncService::Refused(reply));
    ::SyncService::ModeScoreReply(reply);
    EXPECT_FALSE(GameData::ModeUploadsRefused);
  }
  EXPECT_TRUE(log.contains("mode 1 score 4321: applied"));
  EXPECT_TRUE(log.contains("mode 2 score 80: below the kept best, not applied"));
  data_test::ResetStatics();
}

// Device ids stay out of the log: lines name a device by a keyed tag, one per id.
TEST(SyncService, TheLogNamesDevicesByATagNotTheirId) {
  ServerLogCapture log;
  RunningServer server;
  ASSERT_TRUE(server.ok());
  post(server.syncPort(), progressRequest("private-phone-1"));
  post(server.syncPort(), upload("private-phone-1", "10", "0|0|0|0|0|0", "10|0|0|0|0|0"));
  post(server.syncPort(), progressRequest("private-phone-2"));
  // The server runs inside the test program, so this call gives the same tag as the one in its log
  // lines.
  const std::string tag = orbserver::deviceTag("private-phone-1");
  EXPECT_EQ(tag.size(), 14u);
  EXPECT_NE(tag, orbserver::deviceTag("private-phone-2"));
  int tagged = 0;
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("private-phone"), std::string::npos) << line;
    if (line.find(tag) != std::string::npos) ++tagged;
  }
  // Two of the three requests came from the first phone. The exact count shows both that each of
  // them was logged with the tag and that the second phone's request does not carry it.
  EXPECT_EQ(tagged, 2);
}

}  // namespace
}  // namespace server_test
