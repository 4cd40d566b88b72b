#include "app/KeyboardInput.h"

std::string_view navActionName(NavAction a) {
  switch (a) {
    case NavAction::None:
      return "none";
    case NavAction::Up:
      return "up";
    case NavAction::Down:
      return "down";
    case NavAction::Left:
      return "left";
    case NavAction::Right:
      return "right";
    case NavAction::Activate:
      return "activate";
    case NavAction::Back:
      return "back";
    case NavAction::Pause:
      return "pause";
    case NavAction::Hint:
      return "hint";
    case NavAction::PrevPage:
      return "previous page";
    case NavAction::NextPage:
      return "next page";
    case NavAction::ToggleFullscreen:
      return "fullscreen";
    case NavAction::Undo:
      return "undo";
    case NavAction::Redo:
      return "redo";
    case NavAction::Clear:
      return "clear";
  }
  return "?";
}

NavAction keyboardAction(const scene::InputEvent& e) {
  using scene::Key;
  if (e.kind != scene::InputEvent::Kind::KeyDown) return NavAction::None;
  NavAction a = NavAction::None;
  switch (e.key) {
    case Key::Up:
      a = NavAction::Up;
      break;
    case Key::Down:
      a = NavAction::Down;
      break;
    case Key::Left:
      a = NavAction::Left;
      break;
    case Key::Right:
      a = NavAction::Right;
      break;
    case Key::Enter:
      a = e.alt ? NavAction::ToggleFullscreen : NavAction::Activate;
      break;
    case Key::Space:
      a = NavAction::Activate;
      break;
    case Key::Escape:
    case Key::Backspace:
      a = NavAction::Back;
      break;
    case Key::H:
      a = NavAction::Hint;
      break;
    case Key::PageUp:
      a = NavAction::PrevPage;
      break;
    case Key::PageDown:
      a = NavAction::NextPage;
      break;
    case Key::F11:
      a = NavAction::ToggleFullscreen;
      break;
    case Key::Z:
      a = e.ctrl ? NavAction::Undo : NavAction::None;
      break;
    case Key::Y:
      a = e.ctrl ? NavAction::Redo : NavAction::None;
      break;
    case Key::Delete:
      a = NavAction::Clear;
      break;
    case Key::Other:
      break;
  }
  // Held Ctrl+Z takes back one change after another, as in any editor.
  const bool moves = a == NavAction::Undo || a == NavAction::Redo || a == NavAction::Up ||
                     a == NavAction::Down || a == NavAction::Left || a == NavAction::Right;
  if (e.repeat && !moves) return NavAction::None;
  return a;
}
