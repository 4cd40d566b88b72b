#pragma once

#include <array>
#include <string_view>

// The names called by string on the pages and on the promotion icon: the caller and the handler
// table both take them from here. Each constant is spelt as its name.
namespace pagecall {

// The gems report to the board page.
inline constexpr std::string_view cellMoveHandler = "cellMoveHandler";
inline constexpr std::string_view cellDetonationHandler = "cellDetonationHandler";
inline constexpr std::string_view cellFallHandler = "cellFallHandler";
inline constexpr std::string_view resetHint = "resetHint";
inline constexpr std::string_view addShaker = "addShaker";
// Takes a table whose "pos" is the blast's world position (engine units).
inline constexpr std::string_view addBombatPos = "addBombatPos";
// A finished shaker lets itself go; the table's "shaker" is the shaker.
inline constexpr std::string_view releaseShaker = "releaseShaker";
// The board page's own frame handler while its gems come in.
inline constexpr std::string_view appearance = "appearance";

// The windows answer their owner page. HandleResume gets {"Type": string}.
inline constexpr std::string_view HandleResume = "HandleResume";
inline constexpr std::string_view CloseOverWin = "CloseOverWin";
inline constexpr std::string_view CloseCompletedHandle = "CloseCompletedHandle";
// The end window of a timed or endless game, with {"Type": "again" or "back"}.
inline constexpr std::string_view CloseModeOverWin = "CloseModeOverWin";
inline constexpr std::string_view closeNewRecord = "closeNewRecord";
// The kept-game offer's answer, {"Type": "continue" or "discard"}, to the menu.
inline constexpr std::string_view KeptGameAnswer = "KeptGameAnswer";

// Every page's prompts, {"value": bool}.
inline constexpr std::string_view showTuijianApp = "showTuijianApp";
inline constexpr std::string_view ShowPopUpRate = "ShowPopUpRate";

// The promotion icon: ShowFlowAds gets {"x", "y"} in design units.
inline constexpr std::string_view ShowFlowAds = "ShowFlowAds";
inline constexpr std::string_view HideFlowAds = "HideFlowAds";

// Every name the board page answers to, its own and its page base's.
inline constexpr std::array<std::string_view, 15> boardPage = {
    cellMoveHandler,      cellDetonationHandler, cellFallHandler, resetHint,      addShaker,
    addBombatPos,         releaseShaker,         appearance,      HandleResume,   CloseOverWin,
    CloseCompletedHandle, CloseModeOverWin,      closeNewRecord,  showTuijianApp, ShowPopUpRate};

}  // namespace pagecall
