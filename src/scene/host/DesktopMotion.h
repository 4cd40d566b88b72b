#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace scene {

// GNOME's own "Animations" switch (org.gnome.desktop.interface enable-animations), read through
// GIO, which is loaded for this one read (libgio-2.0.so.0). Nothing when GIO or the schema is
// not there: the desktop then has no say. In the browser, the page's prefers-reduced-motion.
std::optional<bool> desktopAnimationsEnabled();

// The same read in a child process (`argv`: this program started as its motion helper), so
// that GIO, its two threads and its dozen libraries (some 3.5 MiB resident) never load into
// the game, and the start-up does not wait for them. The browser, which starts no processes,
// reads in place.
class DesktopMotionQuery {
 public:
  explicit DesktopMotionQuery(const std::vector<std::string>& argv);
  ~DesktopMotionQuery();
  DesktopMotionQuery(const DesktopMotionQuery&) = delete;
  DesktopMotionQuery& operator=(const DesktopMotionQuery&) = delete;

  enum class Answer { None, On, Off, NoSay };
  // Never blocks: None while the helper is still reading, then its answer once (what
  // desktopAnimationsEnabled() gives), and None again.
  Answer poll();

 private:
  void reap(bool force);

  int fd_ = -1;
  pid_t pid_ = 0;
  Answer ready_ = Answer::None;  // an answer known without a helper
};

// The helper's side: the read, written to fd as one character ('1' on, '0' off, '-' no say).
int answerDesktopMotion(int fd);

}  // namespace scene
