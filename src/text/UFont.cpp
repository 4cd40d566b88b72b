#include "text/UFont.h"

#include <cctype>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void UFont::init(int sytle, std::string Txt, std::string sortName, int sortId) {
  Sytle = sytle;
  for (char& c : Txt) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  std::vector<int> glyphs;
  glyphs.reserve(Txt.size());
  for (char c : Txt) {
    const size_t at = Font_String.find(c);
    // Characters outside the set are dropped before places are numbered, so they leave no gap and
    // the first kept one gets Index 0.
    if (at == std::string::npos) {
      scene::Log::warn("ERROR========== CHAR NO FIND!!!");
      continue;
    }
    glyphs.push_back(static_cast<int>(at));
  }

  Width = 0;
  SortName = std::move(sortName);
  SortId = sortId;
  const int len = static_cast<int>(glyphs.size());
  for (int i = 0; i < len; ++i) SetFont(glyphs[static_cast<size_t>(i)], i, len);

  const scene::Node* parent = node().parent();
  const scene::Vec3 p = parent ? parent->position() : scene::Vec3{};
  node().setPosition({p.x - Width / 2, p.y, p.z});
}

void UFont::SetFont(int Num, int Index, int Len) {
  if (Num == blank_Num) {
    Width += Blank_width;
    return;
  }
  const std::vector<std::string>& list = fonts();
  if (Num < 0 || static_cast<size_t>(Num) >= list.size()) {
    // A font template with fewer glyphs than the set: keep the advance, draw nothing.
    scene::Log::warn("UFont====no glyph====", Num, "====style====", Sytle);
    (void)getpositionX(Num, Index, Len);
    return;
  }
  scene::Node* glyph = world().instantiate(list[static_cast<size_t>(Num)], &node());
  // The cursor moves on before the null check, so a glyph that could not be created still keeps
  // its space.
  const float at = getpositionX(Num, Index, Len);
  if (!glyph) return;
  const scene::Vec3 self = node().position();
  glyph->setPosition({self.x + at, self.y, glyph->position().z});
  if (Scale != 1) glyph->setLocalScale({Scale, Scale, Scale});
  if (!SortName.empty()) {
    if (scene::Drawable* d = glyph->drawable()) {
      d->setSortingLayer(SortName);
      d->setOrderInLayer(SortId);
    }
  }
}

// Two glyphs of width 0.14 at scale 1 land at 0.07 and 0.21 and leave Width at 0.35.
float UFont::getpositionX(int Num, int Index, int /*weiNum*/) {
  const std::vector<float>& list = sizes();
  float w = Num >= 0 && static_cast<size_t>(Num) < list.size() ? list[static_cast<size_t>(Num)] : 0;
  if (w == 0) w = Defaut_width;
  float position = Width;
  if (Index == 0) {
    position = w * Scale * 0.5f;
    Width = position;
  }
  Width = position + w * Scale;
  return position;
}
