#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scene/core/Routine.h"
#include "scene/formats/Json.h"
#include "scene/web/Web.h"

class PhoneInterface;

// The client of the maker's sync service: the configuration request, the progress request, the
// progress upload and the upload of a game mode's best, all form posts to one address, each
// answered by one JSON object. The bridge (PhoneInterface) starts them as routines it owns and is
// the dispatcher of their event; this is the one place that builds the forms and reads the replies.
//
// A reply member is read only in the situation that needs it and must then have its JSON type;
// a member that is missing or of another type ends the handling of that reply, keeping what was
// applied before it and sending no event.
class SyncService {
 public:
  static constexpr const char* SYNCTYPE_CONFIG = "branddata";
  static constexpr const char* SYNCTYPE_DATA = "updatedata";
  // The best score of a game mode beside the levels; answered as the progress upload is.
  static constexpr const char* SYNCTYPE_MODE_SCORE = "modescore";
  // Replies are a few hundred bytes; anything near this is not the service talking.
  static constexpr std::size_t kMaxReplyBytes = 64u * 1024u;

  // hostStr without one final "/", then ":" and part.
  static std::string adaptationHost(std::string_view hostStr, std::string_view part);
  // Where every request goes: the ServerHost host on the sync port.
  static std::string Address();

  // The forms, field by field in the order the service reads them.
  static scene::WebFormFields ConfigurationForm();
  static scene::WebFormFields ProgressForm();
  static scene::WebFormFields UploadForm(int score, const std::string& stardata,
                                         const std::string& scoredata);
  static scene::WebFormFields ModeScoreForm(int mode, int score);

  // What a finished request left. Failed: the transfer reported an error, or the body is empty or
  // larger than kMaxReplyBytes (error says which; empty for an empty body).
  struct Reply {
    bool failed = false;
    std::string error;
    std::string text;
    long status = 0;  // the HTTP status, 0 without a reply
  };
  // A 4xx answer other than a time-out or a rate limit: the service will not take the request
  // as the game makes it, however often it is sent.
  static bool Refused(const Reply& reply);
  static Reply Collect(const scene::WebRequest& request);

  // Reply handling; the configuration reply's event is dispatched on the bridge.
  static void ConfigurationReply(PhoneInterface& bridge, const Reply& reply);
  static void ProgressReply(const Reply& reply);
  static void UploadReply(const Reply& reply);
  // A mode's best: handled as an upload, but a refusal stops only further mode bests.
  static void ModeScoreReply(const Reply& reply);

  // Applies one reply member to the settings and its preference key. JsonStr is the reply text
  // for the keys that first look for a word in it, empty for the others. False when the member
  // was needed and is missing or of another type (logged): the caller stops there. An unknown
  // key does nothing and returns true.
  static bool SaveKeyValue(std::string_view key, std::string_view JsonStr,
                           const scene::JsonValue& data);

  // The three requests as routines owned by the bridge: send, wait frame by frame, handle.
  static scene::Routine GET_UPDATE(PhoneInterface& bridge);
  static scene::Routine GET(PhoneInterface& bridge);
  static scene::Routine PostLeveStarAndScore(PhoneInterface& bridge, int score,
                                             std::string stardata, std::string scoredata);
  static scene::Routine PostModeScore(PhoneInterface& bridge, int mode, int score);
};
