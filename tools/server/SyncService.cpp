#include "SyncService.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <random>

#include "ContentFiles.h"
#include "FormFields.h"
#include "FormPost.h"
#include "ServerLog.h"

namespace orbserver {
namespace {

using Json = nlohmann::ordered_json;

// Leaves the status at HttpReply's default, so "state": "error" in the body is what tells a
// refused app from a served one. The ordered JSON type keeps members in the order the handlers add
// them.
HttpReply jsonReply(const Json& doc, std::string note) {
  HttpReply r;
  r.contentType = "application/json";
  r.body = doc.dump();
  r.note = std::move(note);
  return r;
}

// Fixes the length limit, since a rule's check takes the value alone.
std::string checkName(std::string_view v) {
  return checkFreeText(v, 128);
}
std::string checkEmails(std::string_view v) {
  return checkFreeText(v, 256);
}

// Every field the game sends, with its rule. Fields outside this table are ignored.
constexpr FieldRule kRules[] = {
    {"synctype",
     [](std::string_view v) -> std::string {
       return v == "branddata" || v == "updatedata" || v == "modescore"
                  ? ""
                  : "none of \"branddata\", \"updatedata\" and \"modescore\"";
     }},
    {"appId", checkAppId},
    {"phoneType", checkPhoneType},
    {"ver", checkInt32},
    {"phoneId", checkPhoneId},
    {"gems", checkInt32},  // a balance; the server keeps whatever the game holds
    {"score", checkCount},
    {"lStarString", checkLevelString},
    {"lScoreString", checkLevelString},
    {"Ratio", checkRatio},
    {"PName", checkName},
    {"Emails", checkEmails},
};

// Checked only in a mode best upload; other requests ignore the field as before.
std::string checkMode(std::string_view v) {
  const auto mode = parseCount(v);
  return mode && (*mode == kModeTimed || *mode == kModeEndless)
             ? ""
             : "neither 1 (timed) nor 2 (endless)";
}

bool knownField(std::string_view name, bool modeUpload) {
  return (modeUpload && name == "mode") ||
         std::any_of(std::begin(kRules), std::end(kRules),
                     [&](const FieldRule& r) { return name == r.name; });
}

}  // namespace

// Takes the first 6 bytes of an HMAC-SHA256 over the id and writes each as two hex digits, so a
// byte 0x3f becomes "3f". The key matters: with a bare hash, anyone holding a list of ids could
// compute their tags and match them to the log.
std::string deviceTag(std::string_view phoneId) {
  // A fresh key each run: tags tie one run's lines together and nothing more.
  static const std::array<unsigned char, 32> key = [] {
    std::array<unsigned char, 32> k{};
    // RAND_bytes returns 1 on success only. Otherwise random_device fills the key, one draw per
    // byte with the low 8 bits kept.
    if (RAND_bytes(k.data(), static_cast<int>(k.size())) != 1) {
      std::random_device rd;
      for (unsigned char& b : k) b = static_cast<unsigned char>(rd());
    }
    return k;
  }();
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The length test guards the loop below, which reads 6 bytes of the digest. On failure every
  // device gets the same tag, and the request still goes on.
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(phoneId.data()), phoneId.size(), mac, &length) ||
      length < 6) {
    return "d:?";
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = "d:";
  for (unsigned int i = 0; i < 6; ++i) {
    tag.push_back(kHex[mac[i] >> 4]);
    tag.push_back(kHex[mac[i] & 0xfu]);
  }
  return tag;
}

bool SyncService::usesStore(std::string_view body) {
  std::string error;
  const auto form = parseForm(body, error);
  if (!form) return false;
  const auto it = form->find("synctype");
  return it != form->end() && (it->second == "updatedata" || it->second == "modescore");
}

// An empty list has to be tested first: it means every app, whereas a plain search in it would
// find none.
bool SyncService::appServed(std::int32_t appId) const {
  return config_.appIds.empty() ||
         std::find(config_.appIds.begin(), config_.appIds.end(), appId) != config_.appIds.end();
}

HttpReply SyncService::handle(std::string_view method, std::string_view target,
                              std::string_view contentType, std::string_view body) {
  if (method != "POST") {
    HttpReply r = HttpReply::text(405, "the sync service takes POST only", "method not allowed");
    r.headers.emplace_back("Allow", "POST");
    return r;
  }
  if (target != "/") return HttpReply::text(404, "not found", "the sync service lives at \"/\"");
  auto posted = readPostedForm(contentType, body, kMaxSyncBodyBytes, kRules);
  if (auto* refused = std::get_if<HttpReply>(&posted)) return std::move(*refused);
  const FormFields* form = &std::get<FormFields>(posted);
  const auto type = form->find("synctype");
  const bool modeUpload = type != form->end() && type->second == "modescore";
  if (modeUpload && form->contains("mode")) {
    const std::string why = checkMode(form->at("mode"));
    if (!why.empty())
      return HttpReply::text(400, "bad field mode: " + why, "bad field mode: " + why);
  }
  std::string ignored;
  for (const auto& [name, value] : *form) {
    if (!knownField(name, modeUpload)) ignored += " " + ServerLog::printable(name, 32);
  }
  const auto need = [&](std::initializer_list<const char*> names) -> std::string {
    for (const char* n : names) {
      if (!form->contains(n)) return n;
    }
    return {};
  };
  const std::string missing = need({"synctype", "appId", "phoneType"});
  if (!missing.empty()) {
    return HttpReply::text(400, "missing field " + missing, "missing field " + missing);
  }
  const std::int32_t appId = *parseCount(form->at("appId"));
  const std::string& synctype = form->at("synctype");
  const std::string extra = ignored.empty() ? "" : " (ignored fields:" + ignored + ")";

  if (synctype == "branddata") {
    if (!form->contains("ver"))
      return HttpReply::text(400, "missing field ver", "missing field ver");
    HttpReply r = configuration(appId, *parseInt32(form->at("ver")));
    r.note += extra;
    return r;
  }
  if (!form->contains("phoneId")) {
    return HttpReply::text(400, "missing field phoneId", "missing field phoneId");
  }
  const std::string& phoneId = form->at("phoneId");
  if (modeUpload) {
    const std::string modeMissing = need({"mode", "score"});
    if (!modeMissing.empty())
      return HttpReply::text(400, "missing field " + modeMissing, "missing field " + modeMissing);
    HttpReply r = modeScoreUpload(appId, phoneId, *parseCount(form->at("mode")),
                                  *parseCount(form->at("score")));
    r.note += extra;
    return r;
  }
  const std::string uploadMissing = need({"gems", "score", "lStarString", "lScoreString"});
  const bool anyUpload = form->contains("gems") || form->contains("score") ||
                         form->contains("lStarString") || form->contains("lScoreString");
  HttpReply r;
  if (!anyUpload) {
    r = progressRequest(appId, phoneId);
  } else if (!uploadMissing.empty()) {
    return HttpReply::text(400, "incomplete upload: missing field " + uploadMissing,
                           "incomplete upload: missing field " + uploadMissing);
  } else {
    r = progressUpload(appId, phoneId, *parseInt32(form->at("gems")),
                       *parseCount(form->at("score")), form->at("lStarString"),
                       form->at("lScoreString"));
  }
  r.note += extra;
  return r;
}

HttpReply SyncService::configuration(std::int32_t appId, std::int32_t ver) {
  Json doc;
  if (!appServed(appId)) {
    doc["state"] = "error";
    doc["error_type"] = kErrorUnknownApp;
    return jsonReply(doc, "configuration: app " + std::to_string(appId) + " is not served");
  }
  std::string versionNote;
  const std::int32_t listVersion = config_.CongfigVersion > 0
                                       ? config_.CongfigVersion
                                       : levelListVersion(contentRoot_, versionNote);
  if (listVersion == 0) {
    // Announcing an older version would send games back to a list they may have passed.
    return HttpReply::text(500, "level list unavailable", "configuration: " + versionNote);
  }
  if (!versionNote.empty()) ServerLog::line("sync: ", versionNote, "; announcing version 1");
  doc["state"] = "success";
  // A game that already holds this configuration version gets the level-list version only.
  const bool full = ver != config_.updateVer;
  doc["type"] = full ? 1 : 0;
  doc["CongfigVersion"] = listVersion;
  if (full) {
    doc["updateVer"] = config_.updateVer;
    doc["Submit_Cha"] = config_.Submit_Cha;
    doc["InAdShow"] = config_.InAdShow;
    doc["TuiRate"] = config_.TuiRate;
    doc["TuiIcon"] = config_.TuiIcon;
    doc["TuiAppId"] = config_.TuiAppId;
    doc["IAd_Show"] = config_.IAd_Show;
    doc["IAd_Unit"] = config_.IAd_Unit;
    doc["FlowTuiIcon"] = config_.FlowTuiIcon;
    doc["FlowTuiAppleId"] = config_.FlowTuiAppleId;
    if (!config_.iosid.empty()) doc["iosid"] = config_.iosid;
  }
  return jsonReply(doc, "configuration app " + std::to_string(appId) + " ver " +
                            std::to_string(ver) + (full ? " -> full" : " -> current") +
                            ", level list " + std::to_string(listVersion));
}

HttpReply SyncService::progressRequest(std::int32_t appId, const std::string& phoneId) {
  Json doc;
  if (!appServed(appId)) {
    doc["state"] = "error";
    doc["error_type"] = kErrorUnknownApp;
    return jsonReply(doc, "progress request: app " + std::to_string(appId) + " is not served");
  }
  bool isNew = false;
  // An empty result means the store failed, which is not the same as a device with nothing saved;
  // that one comes back as a value with hasProgress false.
  const auto progress = store_.lookup(appId, phoneId, isNew);
  if (!progress) return HttpReply::text(500, "store unavailable", "progress request: store failed");
  doc["state"] = "success";
  std::string note =
      "progress request app " + std::to_string(appId) + " device " + deviceTag(phoneId);
  if (progress->hasProgress) {
    doc["type"] = 2;
    // The score goes out as a JSON string, while type and Gems are numbers.
    doc["score"] = std::to_string(progress->highScore);
    doc["LevelScoreString"] = progress->scoreString;
    doc["LevelStarString"] = progress->starString;
    note += " -> saved progress";
  } else {
    doc["type"] = 0;
    note += isNew ? " -> new device" : " -> nothing saved";
  }
  // Depends on isNew as set by lookup, not on missing progress: a known device that has never
  // uploaded gets no Gems member.
  if (isNew && config_.activationGems > 0) doc["Gems"] = config_.activationGems;
  if (!config_.iosid.empty()) doc["iosid"] = config_.iosid;
  return jsonReply(doc, note);
}

HttpReply SyncService::progressUpload(std::int32_t appId, const std::string& phoneId,
                                      std::int32_t gems, std::int32_t score,
                                      const std::string& stars, const std::string& scores) {
  Json doc;
  // Comes before the store call, so an upload for an app that is not served leaves nothing in the
  // store.
  if (!appServed(appId)) {
    doc["state"] = "error";
    doc["error_type"] = kErrorUnknownApp;
    return jsonReply(doc, "upload: app " + std::to_string(appId) + " is not served");
  }
  UploadData sent;
  sent.highScore = score;
  sent.gems = gems;
  sent.starString = stars;
  sent.scoreString = scores;
  const UploadOutcome outcome = store_.upload(appId, phoneId, sent);
  // Failed is the one outcome the client sees as an error. The others get the same success reply
  // and differ only in the note.
  if (outcome == UploadOutcome::Failed)
    return HttpReply::text(500, "store unavailable", "upload: store failed");
  // An upload that was not applied is still acknowledged: what it carried is kept already.
  doc["state"] = "success";
  if (!config_.iosid.empty()) doc["iosid"] = config_.iosid;
  return jsonReply(doc, "upload app " + std::to_string(appId) + " device " + deviceTag(phoneId) +
                            " score " + std::to_string(score) + " gems " + std::to_string(gems) +
                            ": " + toString(outcome));
}

HttpReply SyncService::modeScoreUpload(std::int32_t appId, const std::string& phoneId,
                                       std::int32_t mode, std::int32_t score) {
  Json doc;
  if (!appServed(appId)) {
    doc["state"] = "error";
    doc["error_type"] = kErrorUnknownApp;
    return jsonReply(doc, "mode best: app " + std::to_string(appId) + " is not served");
  }
  const UploadOutcome outcome = store_.uploadModeScore(appId, phoneId, mode, score);
  if (outcome == UploadOutcome::Failed)
    return HttpReply::text(500, "store unavailable", "mode best: store failed");
  // A lower best is acknowledged as an older level upload is: the higher one is kept already.
  doc["state"] = "success";
  if (!config_.iosid.empty()) doc["iosid"] = config_.iosid;
  return jsonReply(doc, "mode best app " + std::to_string(appId) + " device " + deviceTag(phoneId) +
                            " mode " + std::to_string(mode) + " score " + std::to_string(score) +
                            ": " +
                            (outcome == UploadOutcome::Older ? "below the kept best, not applied"
                                                             : toString(outcome)));
}

}  // namespace orbserver
