#pragma once

// Small helpers shared by the game.
class publicMethods {
 public:
  // A coarse local time stamp in seconds: second + 60 minute + 3600 hour + 86400 day of month
  // + 2592000 month. Months count as 30 days and the year is left out, so differences across
  // the turn of the year come out negative.
  static int GetTimes();
};
