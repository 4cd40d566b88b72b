// The browser build links the libraries the desktop loads on first use (cairo, FreeType,
// SDL2_image): LoadedLibrary finds their functions here by name.
#include <SDL_image.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

#include "scene/system/LoadedLibrary.h"

namespace scene {

void* linkedFunction(const char* name) {
  struct Entry {
    const char* name;
    void* fn;
  };
  static const Entry kLinked[] = {
      {"FT_Init_FreeType", reinterpret_cast<void*>(&FT_Init_FreeType)},
      {"FT_New_Face", reinterpret_cast<void*>(&FT_New_Face)},
      {"IMG_LoadJPG_RW", reinterpret_cast<void*>(&IMG_LoadJPG_RW)},
      {"cairo_create", reinterpret_cast<void*>(&cairo_create)},
      {"cairo_destroy", reinterpret_cast<void*>(&cairo_destroy)},
      {"cairo_font_extents", reinterpret_cast<void*>(&cairo_font_extents)},
      {"cairo_ft_font_face_create_for_ft_face",
       reinterpret_cast<void*>(&cairo_ft_font_face_create_for_ft_face)},
      {"cairo_image_surface_create", reinterpret_cast<void*>(&cairo_image_surface_create)},
      {"cairo_image_surface_get_data", reinterpret_cast<void*>(&cairo_image_surface_get_data)},
      {"cairo_image_surface_get_stride", reinterpret_cast<void*>(&cairo_image_surface_get_stride)},
      {"cairo_move_to", reinterpret_cast<void*>(&cairo_move_to)},
      {"cairo_select_font_face", reinterpret_cast<void*>(&cairo_select_font_face)},
      {"cairo_set_font_face", reinterpret_cast<void*>(&cairo_set_font_face)},
      {"cairo_set_font_size", reinterpret_cast<void*>(&cairo_set_font_size)},
      {"cairo_set_source_rgb", reinterpret_cast<void*>(&cairo_set_source_rgb)},
      {"cairo_show_text", reinterpret_cast<void*>(&cairo_show_text)},
      {"cairo_status", reinterpret_cast<void*>(&cairo_status)},
      {"cairo_status_to_string", reinterpret_cast<void*>(&cairo_status_to_string)},
      {"cairo_surface_destroy", reinterpret_cast<void*>(&cairo_surface_destroy)},
      {"cairo_surface_flush", reinterpret_cast<void*>(&cairo_surface_flush)},
      {"cairo_text_extents", reinterpret_cast<void*>(&cairo_text_extents)},
  };
  for (const Entry& e : kLinked)
    if (std::strcmp(e.name, name) == 0) return e.fn;
  return nullptr;
}

}  // namespace scene
