#include "data/publicMethods.h"

#include "scene/host/Device.h"

int publicMethods::GetTimes() {
  const scene::LocalDateTime t = scene::localDateTime();
  return t.second + 60 * t.minute + 3600 * t.hour + 86400 * t.day + 2592000 * t.month;
}
