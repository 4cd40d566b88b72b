// The floor the game is measured against: a bare SDL2 program on the game's stack (a window on
// the software renderer's surface) that shows the game's art the cheapest way and waits.
//
//   orbelle_floor ART_DIR            the menu: its background decoded, scaled, presented
//   orbelle_floor ART_DIR --board    a board: background, frame and 64 gems
//   orbelle_floor ART_DIR --pulse    that board with a hint pulsing over two squares, 20
//                                    repaints a second (the game's pace for a pulse)
//
// It ends on the window's close or SIGTERM, like the game.
#include <SDL.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FloorArt.h"

namespace {

constexpr int kWidth = 480, kHeight = 800, kGem = 58;
constexpr int kBoardX = 8, kBoardY = 208;  // the first square's corner
constexpr Uint32 kPulseMs = 50;

struct Sprite {
  floorart::Picture picture;
  int x = 0, y = 0;
};

void drawInto(pixman_image_t* target, const std::vector<Sprite>& sprites, const SDL_Rect& clip) {
  pixman_region32_t region;
  pixman_region32_init_rect(&region, clip.x, clip.y, static_cast<unsigned>(clip.w),
                            static_cast<unsigned>(clip.h));
  pixman_image_set_clip_region32(target, &region);
  for (size_t i = 0; i < sprites.size(); ++i) {
    const Sprite& s = sprites[i];
    if (!s.picture.image) continue;
    pixman_image_composite32(i == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, s.picture.image, nullptr,
                             target, 0, 0, 0, 0, s.x, s.y, s.picture.width, s.picture.height);
  }
  pixman_image_set_clip_region32(target, nullptr);
  pixman_region32_fini(&region);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orbelle_floor ART_DIR [--board|--pulse]\n");
    return 2;
  }
  const std::string art = argv[1];
  const std::string mode = argc > 2 ? argv[2] : "";
  const bool board = mode == "--board" || mode == "--pulse";
  const bool pulse = mode == "--pulse";

  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4) {
    std::fprintf(stderr, "floor: no window surface: %s\n", SDL_GetError());
    return 1;
  }
  pixman_image_t* target =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, surface->w, surface->h,
                               static_cast<uint32_t*>(surface->pixels), surface->pitch);

  auto fitted = [&](const char* name, int w, int h) {
    floorart::Picture full = floorart::load(art + "/" + name);
    floorart::Picture out = floorart::scaled(full, w, h);
    floorart::release(full);
    return out;
  };
  std::vector<Sprite> sprites;
  std::vector<floorart::Picture> selector;  // the hint's sizes, made once
  if (!board) {
    sprites.push_back({fitted("pages/menu_background.png", kWidth, kHeight), 0, 0});
  } else {
    sprites.push_back({fitted("board/background.png", kWidth, kHeight), 0, 0});
    sprites.push_back({fitted("board/field_frame.png", 480, 480), 0, 200});
    std::vector<floorart::Picture> gems;
    for (int g = 1; g <= 7; ++g)
      gems.push_back(fitted(("gems/gem_" + std::to_string(g) + ".png").c_str(), kGem, kGem));
    for (int i = 0; i < 64; ++i) {
      Sprite s{gems[static_cast<size_t>(i % 7)], kBoardX + kGem * (i % 8),
               kBoardY + kGem * (i / 8)};
      if (s.picture.image) pixman_image_ref(s.picture.image);
      sprites.push_back(s);
    }
    for (auto& g : gems) floorart::release(g);
    if (pulse)
      for (int k = 0; k < 6; ++k) {
        const int side = kGem + k;  // a pulse to 1.1 times the square
        selector.push_back(fitted("gems/selector.png", side, side));
      }
  }
  bool allArt = true;
  for (const Sprite& sp : sprites) allArt = allArt && sp.picture.image;
  for (const auto& sel : selector) allArt = allArt && sel.image;
  if (!allArt) {
    std::fprintf(stderr, "floor: the game's art is not all in %s\n", argv[1]);
    return 1;
  }
  drawInto(target, sprites, {0, 0, kWidth, kHeight});
  SDL_UpdateWindowSurface(window);

  // Two squares: the hinted gem (row 2, column 3) and its neighbour.
  const SDL_Rect hint{kBoardX + kGem * 3 - 3, kBoardY + kGem * 2 - 3, 2 * kGem + 6, kGem + 6};
  Uint32 next = SDL_GetTicks() + kPulseMs;
  int step = 0;
  for (;;) {
    SDL_Event e;
    int got = 0;
    if (!pulse) {
      got = SDL_WaitEvent(&e);
    } else {
      const Uint32 now = SDL_GetTicks();
      got = SDL_WaitEventTimeout(&e, now >= next ? 0 : static_cast<int>(next - now));
    }
    if (got && (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)))
      break;
    if (got && e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
      SDL_UpdateWindowSurface(window);
    if (pulse && SDL_GetTicks() >= next) {
      next += kPulseMs;
      const auto k = static_cast<size_t>(step++ % 10);
      const floorart::Picture& sel = selector[k <= 5 ? k : 10 - k];
      drawInto(target, sprites, hint);
      pixman_region32_t region;
      pixman_region32_init_rect(&region, hint.x, hint.y, static_cast<unsigned>(hint.w),
                                static_cast<unsigned>(hint.h));
      pixman_image_set_clip_region32(target, &region);
      const int at = kBoardX + kGem * 3 + kGem / 2 - sel.width / 2;
      const int top = kBoardY + kGem * 2 + kGem / 2 - sel.height / 2;
      pixman_image_composite32(PIXMAN_OP_OVER, sel.image, nullptr, target, 0, 0, 0, 0, at, top,
                               sel.width, sel.height);
      pixman_image_set_clip_region32(target, nullptr);
      pixman_region32_fini(&region);
      SDL_UpdateWindowSurfaceRects(window, &hint, 1);
    }
  }
  pixman_image_unref(target);
  for (auto& s : sprites) floorart::release(s.picture);
  for (auto& s : selector) floorart::release(s);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
