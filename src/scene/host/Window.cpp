#include "scene/host/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "scene/core/World.h"
#include "scene/host/DesktopIdentity.h"
#include "scene/host/DisplayConnection.h"
#include "scene/host/InputSdl.h"
#include "scene/render/Image.h"
#include "scene/render/PicturePrefetch.h"
#include "scene/render/RenderSdl.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace scene {

bool looksGpuLess() {
  if (const char* sw = std::getenv("LIBGL_ALWAYS_SOFTWARE"); sw && std::strcmp(sw, "0") != 0)
    return true;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
  return true;
}

ScreenSize fitWindowSize(ScreenSize screen, ScreenSize usable) {
  const int sw = std::max(screen.width, 1), sh = std::max(screen.height, 1);
  float scale = 1;
  if (usable.width > 0 && usable.height > 0) {
    // Leave room for the title bar and panels.
    const float fit = std::min(static_cast<float>(usable.width) / static_cast<float>(sw),
                               static_cast<float>(usable.height) * 0.92f / static_cast<float>(sh));
    scale = fit >= 1 ? std::floor(fit) : fit;
  }
  return {std::max(1, static_cast<int>(std::lround(static_cast<float>(sw) * scale))),
          std::max(1, static_cast<int>(std::lround(static_cast<float>(sh) * scale)))};
}

std::optional<WindowPlacement> restorablePlacement(const WindowPlacement& saved,
                                                   const std::vector<DisplayArea>& displays) {
  if (saved.width < kMinWindowSide || saved.height < kMinWindowSide) return std::nullopt;
  if (displays.empty()) return saved;
  // The middle of the window's top edge, where the title bar is grabbed.
  const int gx = saved.x + saved.width / 2, gy = saved.y;
  for (const DisplayArea& d : displays) {
    if (gx < d.x || gx >= d.x + d.width || gy < d.y || gy >= d.y + d.height) continue;
    WindowPlacement p = saved;
    // Larger than this display (it was on a bigger one): the display's size, kept on it.
    p.width = std::min(p.width, d.width);
    p.height = std::min(p.height, d.height);
    p.x = std::clamp(p.x, d.x, d.x + d.width - p.width);
    p.y = std::clamp(p.y, d.y, d.y + d.height - p.height);
    return p;
  }
  return std::nullopt;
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

// Whether the page made the game's GL canvas keep its drawing from frame to frame (web/index.html
// asks for it), so that a frame may paint only what changed.
bool pageKeepsDrawing() {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT({
           const g = Module.ctx;
           return g && g.getContextAttributes && g.getContextAttributes().preserveDrawingBuffer ? 1
                                                                                                : 0;
         }) != 0;
#else
  return false;
#endif
}

std::vector<DisplayArea> usableAreas() {
  std::vector<DisplayArea> out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
      out.push_back({r.x, r.y, r.w, r.h});
  }
  return out;
}
void setIcon(SDL_Window* window, const std::string& file) {
  std::optional<Image> icon = loadPngFile(file);
  if (!icon || !icon->valid()) {
    Log::warn("window icon ", file, " not read");
    return;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height,
                                                      32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::warn("window icon: ", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, s);  // SDL keeps its own copy
  SDL_FreeSurface(s);
}
}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlPainter> painter;
  bool software = false;
  bool closed = false;
  std::uint64_t eventsHandled = 0;
  std::string launchPicture;  // emptied once the game draws
  bool videoInit = false;
  SDL_FingerID finger = 0;
  bool fingerDown = false;
  std::unique_ptr<Gamepads> gamepads;
  std::function<void(const InputEvent&)> input;
  // The last windowed placement, kept while fullscreen.
  WindowPlacement windowed;
  Uint32 wakeEvent = static_cast<Uint32>(-1);
  // What was drawn stays for the next frame: SDL's software renderer on the window's own
  // surface, or the page's GL canvas when it keeps its drawing buffer.
  bool keepsPixels = false;
  // SDL's software renderer, drawing into the window's surface.
  bool surface = false;
  // The X connection's socket, waited on directly while a game controller is plugged in.
  int displayFd = -1;

  ~Impl() {
    gamepads.reset();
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
  bool isFullscreen() const {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  }
  void noteWindowed() {
    if (!window || isFullscreen()) return;
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.width, &windowed.height);
    // The position asked for at creation is the frame's (title bar included), the one read
    // back the inside's: keep the frame's, so the window does not creep down run after run.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
      windowed.x -= left;
      windowed.y -= top;
    }
  }
  bool create(const WindowOptions& o, int x, int y, int w, int h) {
    if (software) {
      // A plain X11 framebuffer, not one behind a (CPU-emulated) GL context.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    // High-DPI: the renderer's output is in device pixels, where the art (drawn at twice the
    // design size) is prescaled, so it stays sharp.
    window = SDL_CreateWindow(o.title.c_str(), x, y, w, h,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return false;
    renderer = software ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)
                        : SDL_CreateRenderer(window, -1,
                                             SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    return renderer != nullptr;
  }
};

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
  auto impl = std::make_unique<Impl>();
  // The launch picture decodes while the display is set up (unless it already does).
  if (!options.launchPicture.empty()) prefetchPictures({options.launchPicture});
  // Mouse and touch become one pointer: synthetic mouse events from touch are ignored below.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The page's canvas always has the browser's GL behind it (its own fallback when there is no
  // GPU); SDL's software window in a page is one plain canvas the size of the CSS box, blurred
  // at a device pixel ratio above 1.
  const bool gpuLess = !kBrowser && looksGpuLess();
  impl->software = options.renderer == RendererKind::Software ||
                   (options.renderer == RendererKind::Auto && gpuLess);
  if (impl->software) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  // SDL opens the X input method with the desktop's locale, and Xlib then reads the locale's
  // whole compose table (thousands of lines, a sixth of the start-up on a UTF-8 desktop) for
  // dead keys and compose sequences: the game has no text to type. Only for this call, so
  // programs the game starts see the desktop's own setting.
  const bool composeSet = std::getenv("XCOMPOSEFILE") != nullptr;
  if (!composeSet) setenv("XCOMPOSEFILE", "/dev/null", 1);
  const int videoRc = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (!composeSet) unsetenv("XCOMPOSEFILE");
  if (videoRc != 0) {
    Log::error("no window: ", SDL_GetError());
    return nullptr;
  }
  impl->videoInit = true;
  // With no display SDL may settle for a driver that draws nowhere; a window there is no window.
  if (const char* driver = SDL_GetCurrentVideoDriver(); isInvisibleVideoDriver(driver)) {
    Log::error("no window: the only video driver SDL found is \"", driver,
               "\", which shows nothing");
    return nullptr;
  }
  // The game does not hold the screen awake: the hint is the default, this makes it sure.
  SDL_EnableScreenSaver();
  const std::vector<DisplayArea> displays = usableAreas();
  const ScreenSize fitted = fitWindowSize(
      options.screen,
      displays.empty() ? ScreenSize{0, 0} : ScreenSize{displays[0].width, displays[0].height});
  int x = static_cast<int>(SDL_WINDOWPOS_CENTERED), y = x, w = fitted.width, h = fitted.height;
  bool fullscreen = false;
  if (options.placement) {
    if (const auto p = restorablePlacement(*options.placement, displays)) {
      x = p->x;
      y = p->y;
      w = p->width;
      h = p->height;
      fullscreen = p->fullscreen;
    } else {
      Log::info("window: the kept placement does not fit the displays; opening at ", w, "x", h);
    }
  }
  if (!impl->create(options, x, y, w, h)) {
    if (impl->software) {
      Log::error("no window: ", SDL_GetError());
      return nullptr;
    }
    Log::warn("accelerated renderer unavailable (", SDL_GetError(), "), using software");
    impl->destroyWindow();
    impl->software = true;
    if (!impl->create(options, x, y, w, h)) {
      Log::error("no window: ", SDL_GetError());
      return nullptr;
    }
  } else if (!impl->software && options.renderer == RendererKind::Auto &&
             glIsSoftware(impl->renderer)) {
    impl->destroyWindow();
    impl->software = true;
    if (!impl->create(options, x, y, w, h)) {
      Log::error("no window: ", SDL_GetError());
      return nullptr;
    }
  }
  if (!options.launchPicture.empty()) {
    // Decoded ahead at a guess of the size it is shown at: of use only if the guess was right.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(impl->renderer, &outW, &outH);
    const Viewport vp = letterbox(options.screen, outW, outH);
    expectPrefetchedSize(options.launchPicture, static_cast<int>(vp.w), static_cast<int>(vp.h));
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(impl->renderer, &info);
  impl->surface = std::strcmp(info.name, "software") == 0;
  impl->keepsPixels = impl->surface || pageKeepsDrawing();
  Log::info("window ", w, "x", h, ", renderer ", info.name, impl->software ? " (software)" : "");
  impl->painter = std::make_unique<SdlPainter>(impl->renderer);
  if (!options.icon.empty()) setIcon(impl->window, options.icon);
  impl->launchPicture = options.launchPicture;
  impl->painter->setBars(options.barsPicture);
  impl->noteWindowed();
  impl->gamepads = std::make_unique<Gamepads>();
  impl->displayFd = displayConnectionFd(impl->window);
  impl->wakeEvent = SDL_RegisterEvents(1);
  auto made = std::unique_ptr<Window>(new Window(std::move(impl)));
  if (fullscreen) made->setFullscreen(true);
  return made;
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

void Window::setInputListener(std::function<void(const InputEvent&)> listener) {
  impl_->input = std::move(listener);
}

bool Window::fullscreen() const {
  return impl_->isFullscreen();
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen()) return;
  if (on) impl_->noteWindowed();
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warn("window: fullscreen ", on ? "on" : "off", " refused: ", SDL_GetError());
    return;
  }
  Log::info("window: fullscreen ", on ? "on" : "off");
  invalidate();
}

WindowPlacement Window::placement() const {
  impl_->noteWindowed();
  WindowPlacement p = impl_->windowed;
  p.fullscreen = fullscreen();
  return p;
}

bool Window::keepsPixels() const {
  return impl_->keepsPixels;
}

size_t Window::render(const World& world, const std::vector<DrawItem>& items,
                      const std::vector<PixelRect>* damage) {
  const ScreenSize out = outputSize();
  // The software renderer draws into the window's surface, which may be new after a resize.
  impl_->painter->setTarget(
      impl_->surface && impl_->keepsPixels ? SDL_GetWindowSurface(impl_->window) : nullptr);
  if (!impl_->launchPicture.empty()) {
    if (items.empty()) {
      impl_->painter->paintPicture(impl_->launchPicture, world.screenSize(), out.width, out.height);
      SDL_RenderPresent(impl_->renderer);
      return 0;
    }
    // The game's first picture is drawn whole, over the launch screen.
    impl_->launchPicture.clear();
    damage = nullptr;
  }
  const size_t n = impl_->painter->paint(world, items, out.width, out.height, damage);
  if (!damage) {
    SDL_RenderPresent(impl_->renderer);
    return n;
  }
  if (!impl_->surface) {
    // The page's canvas, which keeps what was drawn: only the changes were painted over it.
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

std::uint64_t Window::eventsHandled() const {
  return impl_->eventsHandled;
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
    ++impl_->eventsHandled;
    if (impl_->gamepads) impl_->gamepads->handle(e);
    if (impl_->input)
      if (const auto in = translateInput(e)) impl_->input(*in);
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
            impl_->noteWindowed();
            break;
          case SDL_WINDOWEVENT_MOVED:
            impl_->noteWindowed();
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
  auto stopped = [&] { return impl_->closed || (stopFlag_ && stopFlag_->load()); };
  const Uint64 span = static_cast<Uint64>(std::max(0.0, seconds) * 1000.0);
  if (span == 0 || stopped()) {
    // No wait follows: hand over what is queued.
    while (SDL_PollEvent(&e)) handle(e);
    return !impl_->closed;
  }
  const Uint64 deadline = SDL_GetTicks64() + span;
  if (SDL_NumJoysticks() > 0) {
    // While a controller is plugged in SDL reads it only between naps of 1 ms of its own, a
    // thousand wake-ups a second on a still screen (5 % of a core on the menu). Read it once a
    // frame instead, and wake at once for the display.
    constexpr Uint64 kPadReadMs = 16;
    while (!stopped()) {
      bool any = false;
      while (SDL_PollEvent(&e)) {
        handle(e);
        any = true;
      }
      const Uint64 now = SDL_GetTicks64();
      if ((any && returnOnEvent) || stopped() || now >= deadline) break;
      waitForDisplay(impl_->displayFd, static_cast<int>(std::min(deadline - now, kPadReadMs)));
    }
    return !impl_->closed;
  }
  // A wait first gathers what the display has queued and returns it at once, so no poll
  // before it: that would ask the display server for events once more every frame.
  while (!stopped()) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= deadline) break;
    // A stop asked for by a signal wakes this wait (see wake()).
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
