#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace scene {

enum class PlatformKind { Desktop, Android, IPhone };

PlatformKind platformKind();

struct LocalDateTime {
  int year = 1970;
  int month = 1;      // 1 … 12
  int day = 1;        // 1 … 31
  int hour = 0;       // 0 … 23
  int minute = 0;     // 0 … 59
  int second = 0;     // 0 … 60 (leap second)
  int dayOfWeek = 4;  // 0 = Sunday … 6 = Saturday
};

// The fields of a broken-down time (from localtime_r or gmtime_r).
LocalDateTime fromBrokenDownTime(const std::tm& t);

// The only reader of the wall clock in the game. Tests install a provider; an empty one
// restores the system clock.
LocalDateTime localDateTime();
void setLocalDateTimeProvider(std::function<LocalDateTime()> provider);

// The date and time in UTC (the daily challenge's day), injectable the same way.
LocalDateTime utcDateTime();
void setUtcDateTimeProvider(std::function<LocalDateTime()> provider);

// The device's identifier: 32 random hex characters, made once and kept in the file
// "device-id" in the data folder. Never derived from hardware. When the file cannot be written
// the identifier still works for this run (logged).
std::string deviceUniqueId(const std::string& dataFolder);

}  // namespace scene
