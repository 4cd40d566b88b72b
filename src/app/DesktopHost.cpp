/*
 * Logs each message with its argument and sends no answer.
 */
#include "app/DesktopHost.h"

#include "scene/Log.h"

void DesktopHost::onEvent(const std::string& name, const std::string& arg) {
  scene::Log::info("host message: ", name, " ", arg);
}
