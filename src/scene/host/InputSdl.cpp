#include "scene/host/InputSdl.h"

#include <algorithm>

#include "scene/system/Log.h"

namespace scene {

namespace {

Key keyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LEFT:
    case SDLK_KP_4:
      return Key::Left;
    case SDLK_RIGHT:
    case SDLK_KP_6:
      return Key::Right;
    case SDLK_UP:
    case SDLK_KP_8:
      return Key::Up;
    case SDLK_DOWN:
    case SDLK_KP_2:
      return Key::Down;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_h:
      return Key::H;
    case SDLK_F11:
      return Key::F11;
    case SDLK_z:
      return Key::Z;
    case SDLK_y:
      return Key::Y;
    case SDLK_DELETE:
      return Key::Delete;
    default:
      return Key::Other;
  }
}

PadButton buttonOf(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpadRight;
    default:
      return PadButton::Other;
  }
}

}  // namespace

std::optional<InputEvent> translateInput(const SDL_Event& e) {
  InputEvent out;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      out.key = keyOf(e.key.keysym.sym);
      out.repeat = e.key.repeat != 0;
      out.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      out.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      return out;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      out.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::PadButtonDown
                                                    : InputEvent::Kind::PadButtonUp;
      out.button = buttonOf(e.cbutton.button);
      out.pad = e.cbutton.which;
      return out;
    case SDL_CONTROLLERAXISMOTION:
      out.kind = InputEvent::Kind::PadAxisMotion;
      out.axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? PadAxis::LeftX
                 : e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? PadAxis::LeftY
                                                             : PadAxis::Other;
      out.value = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      out.pad = e.caxis.which;
      return out;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is the device index; the instance id is known once the pad is open.
      out.kind = InputEvent::Kind::PadAdded;
      out.pad = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
      return out;
    case SDL_CONTROLLERDEVICEREMOVED:
      out.kind = InputEvent::Kind::PadRemoved;
      out.pad = e.cdevice.which;
      return out;
    case SDL_MOUSEBUTTONDOWN:
      out.kind = InputEvent::Kind::Pointer;
      out.x = static_cast<float>(e.button.x);
      out.y = static_cast<float>(e.button.y);
      out.press = true;
      out.secondary = e.button.button == SDL_BUTTON_RIGHT;
      return out;
    case SDL_MOUSEMOTION:
      out.kind = InputEvent::Kind::Pointer;
      out.x = static_cast<float>(e.motion.x);
      out.y = static_cast<float>(e.motion.y);
      return out;
    case SDL_FINGERDOWN:
      out.kind = InputEvent::Kind::Pointer;
      out.press = true;
      return out;
    default:
      return std::nullopt;
  }
}

Gamepads::Gamepads() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::warn("no game controllers: ", SDL_GetError());
    return;
  }
  init_ = true;
}

Gamepads::~Gamepads() {
  for (auto& [id, pad] : open_) SDL_GameControllerClose(pad);
  open_.clear();
  if (init_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::handle(const SDL_Event& e) {
  if (!init_) return;
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
    if (open_.count(id)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
    if (!pad) {
      Log::warn("game controller not opened: ", SDL_GetError());
      return;
    }
    const char* name = SDL_GameControllerName(pad);
    Log::info("game controller connected: ", name ? name : "(unnamed)");
    open_[id] = pad;
  } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    auto it = open_.find(e.cdevice.which);
    if (it == open_.end()) return;
    Log::info("game controller disconnected");
    SDL_GameControllerClose(it->second);
    open_.erase(it);
  }
}

}  // namespace scene
