#pragma once

// Kept for the leaderboard's name in the scene; it has no members.
class TRELILeaderboard {};
