#include "scene/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "scene/Log.h"
#include "scene/RenderSdl.h"
#include "scene/World.h"

namespace scene {

bool looksGpuLess() {
  if (const char* sw = std::getenv("LIBGL_ALWAYS_SOFTWARE"); sw && std::strcmp(sw, "0") != 0)
    return true;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
  return true;
}

namespace {
// Mesa's CPU rasterisers: "accelerated" in name only.
bool glIsSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  void* proc = SDL_GL_GetProcAddress("glGetString");
  if (!proc) return false;
  GetString getString = nullptr;
  static_assert(sizeof(getString) == sizeof(proc));
  std::memcpy(&getString, &proc, sizeof(proc));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (!name) return false;
  const std::string s(reinterpret_cast<const char*>(name));
  Log::info("GL renderer: ", s);
  return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos ||
         s.find("swrast") != std::string::npos || s.find("Software") != std::string::npos;
}

// The design screen at a whole-number scale when the display has room, else shrunk to fit.
void windowSizeFor(ScreenSize screen, int& w, int& h) {
  float scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Leave room for the title bar and panels.
    const float fit =
        std::min(static_cast<float>(usable.w) / static_cast<float>(screen.width),
                 static_cast<float>(usable.h) * 0.92f / static_cast<float>(screen.height));
    scale = fit >= 1 ? std::floor(fit) : fit;
  }
  w = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen.width) * scale)));
  h = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen.height) * scale)));
}
}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlPainter> painter;
  bool software = false;
  bool closed = false;
  bool videoInit = false;
  SDL_FingerID finger = 0;
  bool fingerDown = false;
  Uint32 wakeEvent = static_cast<Uint32>(-1);
  // SDL's software renderer on the window's own surface, which keeps what was drawn.
  bool keepsPixels = false;

  ~Impl() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoInit) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
  }
  void destroyWindow() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
  }
  bool create(const WindowOptions& o, int w, int h) {
    if (software) {
      // A plain X11 framebuffer, not one behind a (CPU-emulated) GL context.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_RESIZABLE);
    if (!window) return false;
    renderer = software ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)
                        : SDL_CreateRenderer(window, -1,
                                             SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    return renderer != nullptr;
  }
};

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
  auto impl = std::make_unique<Impl>();
  // Mouse and touch become one pointer: synthetic mouse events from touch are ignored below.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  const bool gpuLess = looksGpuLess();
  impl->software = options.renderer == RendererKind::Software ||
                   (options.renderer == RendererKind::Auto && gpuLess);
  if (impl->software) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::error("no window: ", SDL_GetError());
    return nullptr;
  }
  impl->videoInit = true;
  int w = 0, h = 0;
  windowSizeFor(options.screen, w, h);
  if (!impl->create(options, w, h)) {
    if (impl->software) {
      Log::error("no window: ", SDL_GetError());
      return nullptr;
    }
    Log::warn("accelerated renderer unavailable (", SDL_GetError(), "), using software");
    impl->destroyWindow();
    impl->software = true;
    if (!impl->create(options, w, h)) {
      Log::error("no window: ", SDL_GetError());
      return nullptr;
    }
  } else if (!impl->software && options.renderer == RendererKind::Auto &&
             glIsSoftware(impl->renderer)) {
    impl->destroyWindow();
    impl->software = true;
    if (!impl->create(options, w, h)) {
      Log::error("no window: ", SDL_GetError());
      return nullptr;
    }
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(impl->renderer, &info);
  impl->keepsPixels = std::strcmp(info.name, "software") == 0;
  Log::info("window ", w, "x", h, ", renderer ", info.name, impl->software ? " (software)" : "");
  impl->painter = std::make_unique<SdlPainter>(impl->renderer);
  impl->wakeEvent = SDL_RegisterEvents(1);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

bool Window::software() const {
  return impl_->software;
}

ScreenSize Window::outputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return {w, h};
}

bool Window::keepsPixels() const {
  return impl_->keepsPixels;
}

size_t Window::render(const World& world, const std::vector<DrawItem>& items,
                      const std::vector<PixelRect>* damage) {
  const ScreenSize out = outputSize();
  const size_t n = impl_->painter->paint(world, items, out.width, out.height, damage);
  if (!damage) {
    SDL_RenderPresent(impl_->renderer);
    return n;
  }
  // The software renderer draws straight into the window's surface: hand the display only the
  // rectangles that changed.
  SDL_RenderFlush(impl_->renderer);
  std::vector<SDL_Rect> rects;
  rects.reserve(damage->size());
  for (const PixelRect& r : *damage) rects.push_back({r.x, r.y, r.w, r.h});
  if (SDL_UpdateWindowSurfaceRects(impl_->window, rects.data(), static_cast<int>(rects.size())) !=
      0) {
    Log::warn("partial present failed (", SDL_GetError(), "); presenting whole frames");
    impl_->keepsPixels = false;
    SDL_RenderPresent(impl_->renderer);
  }
  return n;
}

void Window::wake() {
  if (impl_->wakeEvent == static_cast<Uint32>(-1)) return;
  SDL_Event e{};
  e.type = impl_->wakeEvent;
  SDL_PushEvent(&e);
}

bool Window::pumpEvents(World& world, double seconds, bool returnOnEvent) {
  // Window coordinates to the game's screen pixels through the letterbox.
  auto toScreen = [&](float x, float y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    const ScreenSize out = outputSize();
    const Vec2 o{x * static_cast<float>(out.width) / static_cast<float>(std::max(ww, 1)),
                 y * static_cast<float>(out.height) / static_cast<float>(std::max(wh, 1))};
    return outputToScreen(o, letterbox(world.screenSize(), out.width, out.height),
                          world.screenSize());
  };
  auto fingerToScreen = [&](const SDL_TouchFingerEvent& f) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    return toScreen(f.x * static_cast<float>(ww), f.y * static_cast<float>(wh));
  };
  auto handle = [&](const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        impl_->closed = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            world.focus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            world.focus(false);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            impl_->closed = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            invalidate();
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          world.pointerDown(
              toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          world.pointerUp(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          world.pointerMove(
              toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
        // The first finger down is the pointer; others are ignored until it lifts.
        if (!impl_->fingerDown) {
          impl_->fingerDown = true;
          impl_->finger = e.tfinger.fingerId;
          world.pointerDown(fingerToScreen(e.tfinger));
        }
        break;
      case SDL_FINGERMOTION:
        if (impl_->fingerDown && e.tfinger.fingerId == impl_->finger)
          world.pointerMove(fingerToScreen(e.tfinger));
        break;
      case SDL_FINGERUP:
        if (impl_->fingerDown && e.tfinger.fingerId == impl_->finger) {
          impl_->fingerDown = false;
          world.pointerUp(fingerToScreen(e.tfinger));
        }
        break;
      default:
        break;
    }
  };
  SDL_Event e;
  bool handled = false;
  while (SDL_PollEvent(&e)) {
    handle(e);
    handled = true;
  }
  if (handled && returnOnEvent) return !impl_->closed;
  const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(0.0, seconds) * 1000.0);
  while (!impl_->closed) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= deadline) break;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(deadline - now))) {
      handle(e);
      if (returnOnEvent) {
        while (SDL_PollEvent(&e)) handle(e);
        break;
      }
    }
  }
  return !impl_->closed;
}

}  // namespace scene
