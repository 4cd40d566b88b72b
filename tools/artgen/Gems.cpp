// Gems, bonus gems, bricks and the board's sprite sheets.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Art.h"

namespace artgen {

// Each colour also has its own brightness (dark purple ... pearl white) so the board reads
// in greyscale; the shapes below tell them apart a second way.
const Rgb kGemColours[7] = {
    {0.90, 0.14, 0.18},  // 1 red, cushion square
    {0.20, 0.78, 0.32},  // 2 green, octagon
    {0.10, 0.22, 0.80},  // 3 blue, round
    {1.00, 0.88, 0.25},  // 4 yellow, rhombus
    {0.30, 0.05, 0.45},  // 5 purple, triangle
    {1.00, 0.60, 0.12},  // 6 orange, hexagon
    {0.93, 0.94, 0.98},  // 7 pearl, teardrop
};

namespace {

constexpr double kPi = std::numbers::pi;

struct Pt {
  double x, y;
};

// Places n points on an ellipse. Angles grow clockwise on screen because cairo's y axis points
// down, and drawGem depends on that order.
std::vector<Pt> regular(int n, double startDeg, double rx, double ry) {
  std::vector<Pt> p;
  for (int i = 0; i < n; ++i) {
    const double a = (startDeg + 360.0 * i / n) * kPi / 180;
    p.push_back({rx * std::cos(a), ry * std::sin(a)});
  }
  return p;
}

// Silhouette of a gem in unit coordinates (about -1..1), clockwise from the top.
std::vector<Pt> silhouette(int colour) {
  // Cases are zero-based, one less than the numbers beside kGemColours. Each outline must stay
  // clockwise, or the facet shading in drawGem would be inverted.
  switch (colour) {
    case 0: {  // cushion square
      std::vector<Pt> p;
      const double c = 0.56, r = 0.32;
      const Pt corners[4] = {{c, -c}, {c, c}, {-c, c}, {-c, -c}};
      for (int k = 0; k < 4; ++k) {
        // Three points at 0, 45 and 90 degrees cut each corner into two facets, 12 points in all.
        // The first is (0.56, -0.88), and the outline reaches 0.56 + 0.32 = 0.88 on each side.
        for (int s = 0; s <= 2; ++s) {
          const double a = (-90.0 + 90.0 * k + 45.0 * s) * kPi / 180;
          p.push_back({corners[k].x + r * std::cos(a), corners[k].y + r * std::sin(a)});
        }
      }
      return p;
    }
    case 1:
      // Starting half a step before the top puts vertices at -112.5 and -67.5 degrees, so the
      // octagon has a flat edge on top.
      return regular(8, -112.5, 0.98, 0.98);
    case 2:
      // Sixteen sides look round but still give separate facets to shade.
      return regular(16, -90, 0.96, 0.96);
    case 3:
      return {{0, -1.0}, {0.80, 0}, {0, 1.0}, {-0.80, 0}};
    case 4:
      return {{0, -0.98}, {0.98, 0.80}, {-0.98, 0.80}};
    case 5:
      // Vertices at 0 and 180 degrees point sideways, and the smaller y radius flattens the
      // hexagon a little.
      return regular(6, 0, 1.0, 0.92);
    default: {  // teardrop: a round body under a point
      std::vector<Pt> p;
      const double cy = 0.30, r = 0.68;
      p.push_back({0, -1.0});
      // The angle from straight up at which a line from the tip touches the body as a tangent:
      // acos(0.68 / 1.30), about 58 degrees. Starting the arc there lets the straight sides run
      // into the curve without a kink.
      const double t0 = std::acos(r / (1.0 + cy));
      const int n = 12;
      for (int i = 0; i <= n; ++i) {
        // Sweeps from the right tangent point round the bottom to the left one. With the tip this
        // makes 14 points.
        const double t = t0 + (2 * kPi - 2 * t0) * i / n;
        p.push_back({r * std::sin(t), cy - r * std::cos(t)});
      }
      return p;
    }
  }
}

// Builds a closed path and leaves filling or stroking it to the caller.
void polyPath(cairo_t* cr, const std::vector<Pt>& p) {
  cairo_new_sub_path(cr);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i == 0)
      cairo_move_to(cr, p[i].x, p[i].y);
    else
      cairo_line_to(cr, p[i].x, p[i].y);
  }
  cairo_close_path(cr);
}

// Fills a disc that fades from alpha a at r0 to nothing at r1. The arc would be joined to a
// pending path, so the context must have none.
void centredGlow(cairo_t* cr, double cx, double cy, double r0, double r1, Rgb c, double a) {
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, a);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, cx, cy, r1, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

}  // namespace

// Builds a faceted gem from its silhouette: shadow, one shaded facet per outline edge, the flat
// table, edge lines, rim and highlight, each painted over the last. The size is the full width of
// the unit outline, so 50 gives a radius of 25.
void drawGem(cairo_t* cr, int colour, double cx, double cy, double size) {
  // Keeps the table lookup in range: -1 draws as colour 0 and 9 as colour 6.
  colour = std::clamp(colour, 0, 6);
  const Rgb base = kGemColours[colour];
  const double r = size / 2;
  std::vector<Pt> outer = silhouette(colour);
  // From here the outline is in the caller's coordinates, so the steps below need no scaling
  // transform and line widths stay in design units.
  for (Pt& p : outer) p = {cx + p.x * r, cy + p.y * r};

  // Soft shadow below and to the right.
  cairo_save(cr);
  // The offset is fixed and does not grow with the gem.
  cairo_translate(cr, 1.2, 2.2);
  polyPath(cr, outer);
  cairo_set_source_rgba(cr, 0.02, 0, 0.08, 0.45);
  cairo_set_line_width(cr, 2.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The round-joined stroke widens the shadow by 1 unit beyond the silhouette, as half of its
  // width of 2 lies outside.
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_restore(cr);

  // The table (flat top facet) sits a little towards the light.
  const double lx = -0.55, ly = -0.83;
  // Each inner point is its outer point shrunk to 52% about the centre, then shifted towards the
  // light by about (-0.8, -1.2) for a radius of 25. The two lists keep the same indices, which the
  // facet loops rely on.
  std::vector<Pt> inner;
  for (const Pt& p : outer) {
    inner.push_back(
        {cx + (p.x - cx) * 0.52 + lx * r * 0.06, cy + (p.y - cy) * 0.52 + ly * r * 0.06});
  }
  const std::size_t n = outer.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Pt& a = outer[i];
    const Pt& b = outer[(i + 1) % n];
    double nx = b.y - a.y, ny = -(b.x - a.x);  // outward for clockwise order
    const double len = std::hypot(nx, ny);
    // Coinciding neighbours have no direction, and dividing by their zero length would spoil the
    // shading.
    if (len <= 0) continue;
    nx /= len;
    ny /= len;
    // The dot product of the facet's normal and the light direction, roughly -1 to 1. A flat top
    // edge has the normal (0, -1), so s = 0.83 and the colour is lightened by 0.38 * 0.83 = 0.32;
    // the opposite bottom edge is darkened by 0.42.
    const double s = nx * lx + ny * ly;
    const Rgb c = s > 0 ? lighten(base, 0.38 * s) : darken(base, 0.5 * -s);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_line_to(cr, inner[(i + 1) % n].x, inner[(i + 1) % n].y);
    cairo_line_to(cr, inner[i].x, inner[i].y);
    cairo_close_path(cr);
    setRgb(cr, c);
    // A hairline in the same colour closes the anti-aliasing seams between facets.
    cairo_set_line_width(cr, 0.35);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  polyPath(cr, inner);
  // Runs diagonally from the lit upper left to the lower right, in line with the facet shading.
  cairo_pattern_t* table =
      cairo_pattern_create_linear(cx - r * 0.4, cy - r * 0.4, cx + r * 0.4, cy + r * 0.4);
  const Rgb t0 = lighten(base, 0.22), t1 = darken(base, 0.1);
  cairo_pattern_add_color_stop_rgb(table, 0, t0.r, t0.g, t0.b);
  cairo_pattern_add_color_stop_rgb(table, 1, t1.r, t1.g, t1.b);
  cairo_set_source(cr, table);
  cairo_fill(cr);
  cairo_pattern_destroy(table);

  // Facet edges.
  cairo_set_line_width(cr, 0.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
  for (std::size_t i = 0; i < n; ++i) {
    cairo_move_to(cr, outer[i].x, outer[i].y);
    cairo_line_to(cr, inner[i].x, inner[i].y);
  }
  // The lines from outline to table are gathered into one path and stroked once, so the
  // translucent white does not add up where their ends meet.
  cairo_stroke(cr);
  polyPath(cr, inner);
  cairo_stroke(cr);

  // Rim.
  polyPath(cr, outer);
  // Drawn after the facets to cover their hairlines and the outer ends of the edge lines.
  setRgb(cr, darken(base, 0.6), 0.9);
  cairo_set_line_width(cr, 1.1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);

  // Highlight.
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.28, cy - r * 0.34);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, r * 0.30, r * 0.14);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // Restoring keeps the ellipse but drops the scale and rotation, so the gradient below fades in a
  // true circle, in the gem's own coordinates.
  cairo_restore(cr);
  cairo_pattern_t* hl = cairo_pattern_create_radial(cx - r * 0.28, cy - r * 0.34, 0, cx - r * 0.28,
                                                    cy - r * 0.34, r * 0.32);
  // The fade radius of 0.32 r is just beyond the ellipse's long half-axis of 0.30 r, so alpha is
  // down to about 0.06 at its ends and no hard edge shows there.
  cairo_pattern_add_color_stop_rgba(hl, 0, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(hl, 1, 1, 1, 1, 0.0);
  cairo_set_source(cr, hl);
  cairo_fill(cr);
  cairo_pattern_destroy(hl);
  sparkle(cr, cx - r * 0.38, cy - r * 0.42, r * 0.28, 0.9);
}

namespace {

void bombOrb(cairo_t* cr, double cx, double cy, double r) {
  // Shadow, body, specular, then the fuse cap and its spark.
  cairo_arc(cr, cx + 1.2, cy + 2.2, r, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0.02, 0, 0.06, 0.5);
  cairo_fill(cr);
  // The cap sits at the upper right, 45 degrees above the horizontal. It is painted before the
  // body, so the orb hides its inner part.
  const double capA = -kPi / 4;
  const double capX = cx + r * std::cos(capA), capY = cy + r * std::sin(capA);
  cairo_save(cr);
  cairo_translate(cr, capX, capY);
  // Turns the cap's local up direction to point away from the centre: 4 units of its height then
  // lie outside the orb's edge and 3 inside.
  cairo_rotate(cr, capA + kPi / 2);
  roundedRect(cr, -5, -4, 10, 7, 2);
  // The gradient is in the cap's local coordinates and must be set while the transform is active,
  // so that it turns with the cap.
  cairo_pattern_t* cap = goldGradient(-4, 3);
  cairo_set_source(cr, cap);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(cap);
  cairo_set_source_rgba(cr, 0.25, 0.12, 0.02, 0.9);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_restore(cr);

  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_pattern_t* body =
      cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.05);
  cairo_pattern_add_color_stop_rgb(body, 0, 0.42, 0.38, 0.58);
  cairo_pattern_add_color_stop_rgb(body, 0.45, 0.13, 0.10, 0.24);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.03, 0.02, 0.07);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  cairo_set_source_rgba(cr, 0.55, 0.45, 0.8, 0.5);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.38, cy - r * 0.45);
  cairo_rotate(cr, -0.7);
  cairo_scale(cr, r * 0.32, r * 0.16);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
  cairo_fill(cr);

  // Fuse and spark.
  const double fx = capX + 3.5, fy = capY - 3.5;
  cairo_move_to(cr, capX + 1.5, capY - 1.5);
  // The end point (fx + 6, fy - 3) is repeated below as the spark's centre; move both together.
  cairo_curve_to(cr, fx + 1, fy - 1, fx + 5, fy + 1, fx + 6, fy - 3);
  cairo_set_source_rgba(cr, 0.55, 0.42, 0.30, 1);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  const double sx = fx + 6, sy = fy - 3;
  // These offsets do not scale with r. For the orb at (27, 31) with radius 19 the spark's centre
  // is near (49.9, 11.1), so the glow reaches x = 57.9 and only just fits a 58-unit image.
  centredGlow(cr, sx, sy, 0, 8, {1.0, 0.6, 0.1}, 0.85);
  cairo_set_source_rgba(cr, 1, 0.85, 0.3, 1);
  starPath(cr, sx, sy, 6, 1.6, 6, 10);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 0.9, 1);
  starPath(cr, sx, sy, 3.2, 1.0, 4, 45);
  cairo_fill(cr);
}

// Draws a double-headed arrow about its centre, first as a wide translucent halo and then as a
// thin bright line on top.
void glowArrow(cairo_t* cr, double cx, double cy, double halfLen, double angle) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  const double head = 5.5;
  for (int pass = 0; pass < 2; ++pass) {
    const double w = pass == 0 ? 5.0 : 2.2;
    if (pass == 0)
      cairo_set_source_rgba(cr, 0.3, 0.85, 1.0, 0.45);
    else
      cairo_set_source_rgba(cr, 0.9, 1.0, 1.0, 1.0);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The shaft stops inside the heads so that its round caps do not blunt the tips. With a half
    // length of 15 it runs from -11.7 to 11.7, while the heads span 9.5 to 15.
    cairo_move_to(cr, -halfLen + head * 0.6, 0);
    cairo_line_to(cr, halfLen - head * 0.6, 0);
    cairo_stroke(cr);
    // Steps from -1 to 1, mirroring the same triangle onto both ends.
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, side * halfLen, 0);
      cairo_line_to(cr, side * (halfLen - head), -head * 0.8);
      cairo_line_to(cr, side * (halfLen - head), head * 0.8);
      cairo_close_path(cr);
      cairo_stroke_preserve(cr);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// Seamless brick: every tile carries half of the grout on each edge.
void brickBase(cairo_t* cr) {
  // Fills the full tile with grout. The face above it is inset by 1.5 on each side, so two
  // neighbouring tiles form a joint 3 units wide.
  cairo_rectangle(cr, 0, 0, 58, 58);
  cairo_set_source_rgba(cr, 0.05, 0.03, 0.13, 0.80);
  cairo_fill(cr);
  roundedRect(cr, 1.5, 1.5, 55, 55, 5);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 58, 58);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.24, 0.18, 0.46, 0.78);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.12, 0.08, 0.28, 0.78);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  roundedRect(cr, 2, 2, 54, 54, 4.5);
  cairo_set_source_rgba(cr, 0.7, 0.6, 1.0, 0.16);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Lays a coloured slab over brickBase, whose face shows faintly through its 0.85 alpha. The tile
// is square, so x serves for both axes; an inset of 3 gives x = 3 and w = 52.
void brickSlab(cairo_t* cr, Rgb c, double inset, bool twoHits) {
  const double x = inset, w = 58 - 2 * inset;
  roundedRect(cr, x, x, w, w, 6);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, x, 0, x + w);
  const Rgb top = lighten(c, 0.25), bottom = darken(c, 0.35);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, 0.85);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, 0.85);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  if (twoHits) {
    goldStroke(cr, x, x + w, 1.8);
  } else {
    setRgb(cr, lighten(c, 0.4), 0.7);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke_preserve(cr);
  }
  // Both branches above preserve the outline, which would otherwise be filled again with the
  // sheen.
  cairo_new_path(cr);
  // Bevel sheen.
  roundedRect(cr, x + 3, x + 2.5, w - 6, w * 0.38, 4);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(0, x, 0, x + w * 0.4);
  cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.30);
  cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.02);
  cairo_set_source(cr, sheen);
  cairo_fill(cr);
  if (twoHits) {
    // Second, inner frame and corner studs: the tougher brick.
    roundedRect(cr, x + 7, x + 7, w - 14, w - 14, 3);
    cairo_set_source_rgba(cr, 1, 0.85, 0.45, 0.55);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The same two values serve as columns and rows, giving four corner studs; for an inset of 3
    // they are 7.5 and 50.5.
    const double s[2] = {x + 4.5, x + w - 4.5};
    for (double sx : s) {
      for (double sy : s) {
        cairo_arc(cr, sx, sy, 1.6, 0, 2 * kPi);
        // A new gradient per stud, because its ends must match the stud's own height for the full
        // gold range to show.
        cairo_pattern_t* stud = goldGradient(sy - 1.6, sy + 1.6);
        cairo_set_source(cr, stud);
        cairo_fill(cr);
        cairo_pattern_destroy(stud);
      }
    }
  }
}

// A gem's burst, in the gem's own colour (colour -1: a bonus gem's, white gold): over the
// first frames the gem swells and flashes white, then it breaks into shards of its colour and
// sparks that fly past its square, a ring widens and the glow on the square fades. The frame
// is larger than a square so the shards can leave it.
constexpr int kBurstSide = 96;

void explosionFrame(cairo_t* cr, int f, int total, int colour) {
  const double t = static_cast<double>(f) / (total - 1);
  const double cx = kBurstSide / 2.0, cy = kBurstSide / 2.0;
  const bool bonus = colour < 0;
  const Rgb base = bonus ? Rgb{1.0, 0.78, 0.35} : kGemColours[colour];
  const Rgb light = lighten(base, 0.55);
  const double fade = 1 - t;
  // The glow on the square, strongest at the flash.
  const double glow = f <= 2 ? 0.55 + 0.2 * f : 0.95 * std::pow(fade, 0.7);
  centredGlow(cr, cx, cy, 0, 30 + 14 * std::min(1.0, t * 3), light, glow);
  if (f <= 2) {
    // The swell: the gem's own silhouette growing and turning white.
    const double grow = 1.0 + 0.12 * (f + 1);
    const double r = 25 * grow;
    std::vector<Pt> outline = silhouette(bonus ? 2 : colour);
    for (Pt& p : outline) p = {cx + p.x * r, cy + p.y * r};
    polyPath(cr, outline);
    setRgb(cr, mix(base, {1, 1, 1}, 0.35 + 0.3 * f), 1);
    cairo_fill(cr);
    centredGlow(cr, cx, cy, 0, r * (0.7 + 0.25 * f), {1, 1, 1}, 0.75 + 0.1 * f);
    sparkle(cr, cx, cy, 16 + 8 * f, 1);
    return;
  }
  // After the flash: a widening ring, shards and sparks.
  const double u = (t - 2.0 / (total - 1)) / (1 - 2.0 / (total - 1));  // 0 … 1
  const double ufade = 1 - u;
  cairo_arc(cr, cx, cy, 20 + 26 * std::sqrt(u), 0, 2 * kPi);
  setRgb(cr, light, 0.45 * ufade * ufade);
  cairo_set_line_width(cr, 0.8 + 3 * ufade);
  cairo_stroke(cr);
  if (u < 0.35) centredGlow(cr, cx, cy, 0, 22, {1, 1, 1}, 0.9 * (1 - u / 0.35));
  Rng rng(bonus ? 91 : 77 + static_cast<std::uint64_t>(colour));
  const int shards = bonus ? 14 : 11;
  const double flight = 1 - ufade * ufade;  // fast out, slowing
  for (int i = 0; i < shards; ++i) {
    const double a = 2 * kPi * i / shards + rng.range(-0.3, 0.3);
    const double speed = rng.range(0.45, 1.0);
    const double d = 6 + 40 * speed * flight;
    const double sx = cx + d * std::cos(a), sy = cy + d * std::sin(a) + 5 * u * u;
    const double s = rng.range(6.0, 9.0) * (1 - 0.6 * u);
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    cairo_rotate(cr, a + u * 5 * (i % 2 == 0 ? 1 : -1));
    cairo_move_to(cr, -s, -s * 0.35);
    cairo_line_to(cr, s * 0.2, -s * 0.8);
    cairo_line_to(cr, s, s * 0.2);
    cairo_line_to(cr, -s * 0.3, s * 0.7);
    cairo_close_path(cr);
    const double opacity = std::min(1.0, 1.5 * ufade);
    setRgb(cr, i % 3 == 0 ? light : base, opacity);
    cairo_fill_preserve(cr);
    setRgb(cr, {1, 1, 1}, 0.85 * opacity);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  Rng sparks(bonus ? 191 : 177 + static_cast<std::uint64_t>(colour));
  for (int i = 0; i < 8; ++i) {
    const double a = sparks.range(0, 2 * kPi);
    const double d = (14 + 34 * std::sqrt(u)) * sparks.range(0.8, 1.1);
    sparkle(cr, cx + d * std::cos(a), cy + d * std::sin(a), 7 * ufade + 2,
            std::min(1.0, 1.3 * ufade));
  }
}

// Uses the same 0..1 time as explosionFrame and also needs at least two frames. The ring grows to
// 84 units, inside the half width of 87.
void blastFrame(cairo_t* cr, int f, int total) {
  const double t = static_cast<double>(f) / (total - 1);
  const double cx = 87, cy = 87;
  const double fade = 1 - t;
  // Shock ring.
  cairo_arc(cr, cx, cy, 18 + 66 * std::sqrt(t), 0, 2 * kPi);
  cairo_set_source_rgba(cr, 1, 0.85, 0.6, 0.7 * fade);
  cairo_set_line_width(cr, 1 + 5 * fade);
  cairo_stroke(cr);
  // Smoke, then fire, then the white-hot core.
  const double rs = 30 + 52 * std::sqrt(t);
  cairo_pattern_t* smoke = cairo_pattern_create_radial(cx, cy, rs * 0.3, cx, cy, rs);
  // The square root of the fade makes smoke outlast the ring: at t = 0.75 it still has half its
  // strength while the ring is down to a quarter.
  cairo_pattern_add_color_stop_rgba(smoke, 0, 0.28, 0.12, 0.32, 0.7 * std::sqrt(fade));
  cairo_pattern_add_color_stop_rgba(smoke, 1, 0.28, 0.12, 0.32, 0);
  cairo_set_source(cr, smoke);
  cairo_arc(cr, cx, cy, rs, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(smoke);
  // Cools slowly at first: heat is still about 0.62 at t = 0.5 and falls to 0 at the end.
  const double heat = std::max(0.0, 1 - std::pow(t, 1.4));
  const double rf = 22 + 50 * std::sqrt(t);
  // A lumpy fireball: a core plus blobs around it.
  Rng lumps(321);
  // Blob 0 is the central core at full radius, and the other seven surround it. The fixed seed
  // keeps the lumps in place between frames. At the end rf is 72, so the farthest blob reaches 72
  // * (0.55 + 0.6) = 82.8 and stays inside the frame.
  for (int i = 0; i < 8; ++i) {
    const double a = 2 * kPi * i / 8 + lumps.range(-0.3, 0.3);
    const double d = i == 0 ? 0 : rf * lumps.range(0.35, 0.55);
    const double bx = cx + d * std::cos(a), by = cy + d * std::sin(a);
    const double br = i == 0 ? rf : rf * lumps.range(0.45, 0.6);
    cairo_pattern_t* fire = cairo_pattern_create_radial(bx, by, 0, bx, by, br);
    cairo_pattern_add_color_stop_rgba(fire, 0, 1, 1, 0.85, heat * (i == 0 ? 1 : 0.6));
    cairo_pattern_add_color_stop_rgba(fire, 0.35, 1, 0.75, 0.2, 0.85 * heat);
    cairo_pattern_add_color_stop_rgba(fire, 0.7, 0.9, 0.3, 0.1, 0.55 * heat);
    cairo_pattern_add_color_stop_rgba(fire, 1, 0.6, 0.1, 0.2, 0);
    cairo_set_source(cr, fire);
    cairo_arc(cr, bx, by, br, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(fire);
  }
  // Has its own generator, so changing the number of lumps does not rearrange the streaks.
  // Restarting it on each frame keeps every streak on one straight course.
  Rng rng(123);
  for (int i = 0; i < 18; ++i) {
    const double a = rng.range(0, 2 * kPi);
    const double d = (10 + 70 * std::sqrt(t)) * rng.range(0.6, 1.0);
    const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
    const double len = 6 * fade + 1;
    cairo_move_to(cr, x, y);
    // The tail points back to the centre and shortens from 7 units to 1 as the blast fades.
    cairo_line_to(cr, x - len * std::cos(a), y - len * std::sin(a));
    cairo_set_source_rgba(cr, 1, 0.9, 0.5, 0.9 * fade);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
}

// A horizontal beam across the whole frame; flares over the first frames, fades at the end.
void laserFrame(cairo_t* cr, int f, int total, bool vertical) {
  const double size = 116;
  // Maps (x, y) to (116 - y, x), which turns the square frame onto itself. All the drawing below
  // can therefore stay horizontal.
  if (vertical) {
    cairo_translate(cr, size, 0);
    cairo_rotate(cr, kPi / 2);
  }
  // Beam strength e rises from 0.35 to 1 over frames 0 to 3, flickers between 1 and 0.92 up to
  // frame 8, then falls evenly. With 16 frames, frame 9 has 0.875 and frame 15 still has 0.125.
  double e = 0;
  if (f < 4)
    e = 0.35 + 0.65 * f / 3.0;
  else if (f < 9)
    e = 1.0 - 0.08 * (f % 2);
  else
    e = 1.0 - static_cast<double>(f - 8) / (total - 8);
  const double cy = size / 2;
  // Half the glow's height; at full strength it is 44, inside the 58 units available on either
  // side.
  const double glowH = 10 + 34 * e;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - glowH, 0, cy + glowH);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.6, 0.2, 1.0, 0);
  cairo_pattern_add_color_stop_rgba(g, 0.3, 0.5, 0.4, 1.0, 0.35 * e);
  cairo_pattern_add_color_stop_rgba(g, 0.5, 0.6, 0.95, 1.0, 0.9 * e);
  cairo_pattern_add_color_stop_rgba(g, 0.7, 0.5, 0.4, 1.0, 0.35 * e);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.2, 1.0, 0);
  cairo_rectangle(cr, 0, cy - glowH, size, 2 * glowH);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  const double coreH = 1.5 + 5 * e;
  cairo_pattern_t* core = cairo_pattern_create_linear(0, cy - coreH, 0, cy + coreH);
  cairo_pattern_add_color_stop_rgba(core, 0, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(core, 0.5, 1, 1, 1, e);
  cairo_pattern_add_color_stop_rgba(core, 1, 1, 1, 1, 0);
  cairo_rectangle(cr, 0, cy - coreH, size, 2 * coreH);
  cairo_set_source(cr, core);
  cairo_fill(cr);
  cairo_pattern_destroy(core);
  // The seed changes with the frame, so the sparkles appear in new places each time, unlike the
  // shards of explosionFrame.
  Rng rng(static_cast<std::uint64_t>(300 + f));
  for (int i = 0; i < 5; ++i) {
    sparkle(cr, rng.range(8, size - 8), cy + rng.range(-glowH * 0.4, glowH * 0.4),
            rng.range(3, 7) * e, e);
  }
}

}  // namespace

namespace {

// The seven gems and the bombs.
void addGemFaces(ImageList& list) {
  for (int c = 0; c < 7; ++c) {
    list.add("art/gems/gem_" + std::to_string(c + 1) + ".png", 58, 58,
             [c](cairo_t* cr) { drawGem(cr, c, 29, 28.5, 50); });
  }
  list.add("art/gems/bomb.png", 58, 58, [](cairo_t* cr) { bombOrb(cr, 27, 31, 19); });
  list.add("art/gems/bomb_2x.png", 58, 58, [](cairo_t* cr) {
    bombOrb(cr, 27, 31, 19);
    glowArrow(cr, 27, 31, 15, 0);
  });
  list.add("art/gems/bomb_4x.png", 58, 58, [](cairo_t* cr) {
    bombOrb(cr, 27, 31, 19);
    glowArrow(cr, 27, 31, 15, 0);
    glowArrow(cr, 27, 31, 15, kPi / 2);
  });
  // The bomb's pulsing overlay: a warm halo hugging the orb.
  list.add("art/gems/bomb_glow.png", 58, 58, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_radial(27, 31, 14, 27, 31, 28);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.6, 0.2, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.3, 1, 0.65, 0.25, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.4, 0.1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, 27, 31, 19.5, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 0.85, 0.5, 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  });
}

void addColourBombRings(ImageList& list) {
  // Colour-bomb ring layers; each rotates on its own, so none is rotationally symmetric.
  list.add("art/gems/twirl_0.png", 58, 58, [](cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 5; ++i) {
      const double a0 = 2 * kPi * i / 5;
      cairo_new_path(cr);
      cairo_arc(cr, 29, 29, 26, a0, a0 + 0.8);
      cairo_set_source_rgba(cr, 1, 0.85, 0.4, 0.35);
      cairo_set_line_width(cr, 4.5);
      cairo_stroke_preserve(cr);
      cairo_set_source_rgba(cr, 1, 0.95, 0.7, 0.9);
      cairo_set_line_width(cr, 1.6);
      cairo_stroke(cr);
    }
  });
  list.add("art/gems/twirl_1.png", 58, 58, [](cairo_t* cr) {
    for (int i = 0; i < 8; ++i) {
      const double a = 2 * kPi * i / 8;
      const double s = i % 2 == 0 ? 4.0 : 2.5;
      sparkle(cr, 29 + 21 * std::cos(a), 29 + 21 * std::sin(a), s * 1.4, 0.95);
    }
    cairo_arc(cr, 29, 29, 21, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.85, 0.8, 1, 0.25);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  });
  list.add("art/gems/twirl_2.png", 58, 58, [](cairo_t* cr) {
    const Rgb tails[3] = {{1, 0.4, 0.8}, {0.4, 0.9, 1}, {1, 0.9, 0.3}};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i) {
      const double a0 = 2 * kPi * i / 3;
      const int steps = 10;
      for (int s = 0; s < steps; ++s) {
        cairo_new_path(cr);
        cairo_arc(cr, 29, 29, 16, a0 + 1.6 * s / steps, a0 + 1.6 * (s + 1) / steps);
        setRgb(cr, tails[i], 0.1 + 0.85 * s / steps);
        cairo_set_line_width(cr, 0.8 + 2.2 * s / steps);
        cairo_stroke(cr);
      }
    }
  });
}

void addSelector(ImageList& list) {
  // The selector ring pulses by scale: drawn well inside its image.
  list.add("art/gems/selector.png", 72, 72, [](cairo_t* cr) {
    roundedRect(cr, 7, 7, 58, 58, 12);
    cairo_set_source_rgba(cr, 1, 0.85, 0.4, 0.25);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    goldStroke(cr, 7, 65, 2.6);
    cairo_new_path(cr);
    sparkle(cr, 11, 11, 7, 1);
    sparkle(cr, 61, 61, 6, 0.8);
  });
}

void addHintAndCursor(ImageList& list) {
  // The hint: a round ice-blue halo with four sparks, where the selection is a gold square.
  list.add("art/gems/hint.png", 72, 72, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_radial(36, 36, 20, 36, 36, 34);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.4, 0.9, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.55, 0.45, 0.92, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.3, 0.7, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, 36, 36, 28, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.85, 0.98, 1, 0.95);
    cairo_set_line_width(cr, 2.2);
    const double dash[2] = {7.0, 4.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    for (int k = 0; k < 4; ++k) {
      const double a = kPi / 4 + k * kPi / 2;
      sparkle(cr, 36 + 28 * std::cos(a), 36 + 28 * std::sin(a), 6, 1);
    }
  });

  // The keyboard cursor's top-left bracket, mirrored into the other three corners: bright ice
  // white on a dark edge, square-cornered, so it reads apart from the round gold selector.
  list.add("art/ui/key_cursor_corner.png", 20, 20, [](cairo_t* cr) {
    cairo_move_to(cr, 3, 19.5);
    cairo_line_to(cr, 3, 3);
    cairo_line_to(cr, 19.5, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_source_rgba(cr, 0.02, 0.04, 0.12, 0.9);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 0.45, 0.9, 1.0, 1);
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  });
}

// The bricks under the gems: none, one hit, two hits.
void addBricks(ImageList& list) {
  list.add("art/bricks/brick_0.png", 58, 58, [](cairo_t* cr) { brickBase(cr); });
  list.add("art/bricks/brick_1.png", 58, 58, [](cairo_t* cr) {
    brickBase(cr);
    brickSlab(cr, {0.30, 0.36, 0.66}, 3, false);
  });
  list.add("art/bricks/brick_2.png", 58, 58, [](cairo_t* cr) {
    brickBase(cr);
    brickSlab(cr, {0.62, 0.16, 0.45}, 3, true);
  });
}

void addBursts(ImageList& list) {
  // One burst per gem colour, and a white-gold one for bonus gems.
  list.addSheet("art/effects/gem_explosion.png", kBurstSide, kBurstSide, 2, 5,
                [](cairo_t* cr, int f, int t) { explosionFrame(cr, f, t, -1); });
  for (int c = 0; c < 7; ++c) {
    list.addSheet("art/effects/gem_explosion_" + std::to_string(c + 1) + ".png", kBurstSide,
                  kBurstSide, 2, 5,
                  [c](cairo_t* cr, int f, int t) { explosionFrame(cr, f, t, c); });
  }
}

void addHelpLegend(ImageList& list) {
  // The help page's legend: each bonus and brick kind with its name.
  list.add("art/pages/help_legend.png", 420, 66, [](cairo_t* cr) {
    const char* names[6] = {"BOMB", "LINE", "CROSS", "COLOUR", "BRICK", "2 HITS"};
    for (int k = 0; k < 6; ++k) {
      const double cx = 35 + 70 * k, cy = 25;
      cairo_save(cr);
      switch (k) {
        case 0:
          bombOrb(cr, cx - 2, cy + 2, 17);
          break;
        case 1:
          bombOrb(cr, cx - 2, cy + 2, 17);
          glowArrow(cr, cx - 2, cy + 2, 13, 0);
          break;
        case 2:
          bombOrb(cr, cx - 2, cy + 2, 17);
          glowArrow(cr, cx - 2, cy + 2, 13, 0);
          glowArrow(cr, cx - 2, cy + 2, 13, kPi / 2);
          break;
        case 3:
          drawGem(cr, 2, cx, cy, 40);
          for (int i = 0; i < 6; ++i) {
            const double a = 2 * kPi * i / 6;
            sparkle(cr, cx + 21 * std::cos(a), cy + 21 * std::sin(a), 5, 0.95);
          }
          break;
        default:
          cairo_translate(cr, cx - 22, cy - 22);
          cairo_scale(cr, 44.0 / 58, 44.0 / 58);
          brickBase(cr);
          if (k == 4)
            brickSlab(cr, {0.30, 0.36, 0.66}, 3, false);
          else
            brickSlab(cr, {0.62, 0.16, 0.45}, 3, true);
          break;
      }
      cairo_restore(cr);
      useCaptionFont(cr, 12);
      cairo_text_extents_t ext;
      cairo_text_extents(cr, names[k], &ext);
      cairo_move_to(cr, cx - ext.x_advance / 2, 61);
      cairo_text_path(cr, names[k]);
      cairo_set_source_rgba(cr, 0.08, 0.02, 0.15, 0.9);
      cairo_set_line_width(cr, 2.5);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
      cairo_set_source_rgb(cr, 1, 0.86, 0.45);
      cairo_fill(cr);
    }
  });
}

// A bomb's blast and the line bombs' lasers.
void addBlasts(ImageList& list) {
  list.addSheet("art/effects/bomb_blast.png", 174, 174, 4, 4, blastFrame);
  list.addSheet("art/effects/laser_h.png", 116, 116, 1, 16,
                [](cairo_t* cr, int f, int t) { laserFrame(cr, f, t, false); });
  list.addSheet("art/effects/laser_v.png", 116, 116, 1, 16,
                [](cairo_t* cr, int f, int t) { laserFrame(cr, f, t, true); });
}

}  // namespace

void addGems(ImageList& list) {
  addGemFaces(list);
  addColourBombRings(list);
  addSelector(list);
  addHintAndCursor(list);
  addBricks(list);
  addBursts(list);
  addHelpLegend(list);
  addBlasts(list);
}

}  // namespace artgen
