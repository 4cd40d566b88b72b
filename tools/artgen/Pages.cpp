// Page backgrounds, board page furniture, buttons, windows, the level map and prompts.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Art.h"

namespace artgen {

namespace {

// Paints the game's images with cairo and hands each one to an ImageList as a path, a width, a
// height and a painter callback. Two functions register the pictures, partly through small helpers
// that fix the canvas and layout of a repeated kind, such as round buttons or captions. Icon
// painters trace a shape around a centre, scaled by one size, and end in a shared fill or stroke
// step that uses up the path. Within a painter all steps share one cairo context, so the path,
// line style and fill rule left by one step reach the next. Callbacks hold copies of the values
// they need.
constexpr double kPi = std::numbers::pi;
constexpr Rgb kTeal{0.08, 0.55, 0.52};
constexpr Rgb kViolet{0.46, 0.22, 0.74};
constexpr Rgb kRose{0.66, 0.16, 0.42};

// Sets width, caps and joins only; the colour is left to the caller. The settings stay on the
// context after the call.
void whiteIconStyle(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// Icons are drawn as white shapes with a soft dark edge, centred on (cx, cy).
void iconFill(cairo_t* cr) {
  // The dark edge goes down first and the white fill then hides its inner half, so 1.2 of the 2.4
  // units stay visible outside the shape. The fill also clears the path, which lets the next shape
  // start clean.
  cairo_set_source_rgba(cr, 0.12, 0.04, 0.2, 0.7);
  cairo_set_line_width(cr, 2.4);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
}
// Expects an open line path and strokes it twice: a dark pass 2.4 units wider, then white on top,
// leaving a 1.2 unit edge on each side. The first stroke must preserve the path for the second,
// which then consumes it.
void iconStroke(cairo_t* cr, double width) {
  whiteIconStyle(cr, width + 2.4);
  cairo_set_source_rgba(cr, 0.12, 0.04, 0.2, 0.7);
  cairo_stroke_preserve(cr);
  whiteIconStyle(cr, width);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_stroke(cr);
}

void iconPause(cairo_t* cr, double cx, double cy, double s) {
  roundedRect(cr, cx - s * 0.42, cy - s * 0.5, s * 0.3, s, s * 0.08);
  roundedRect(cr, cx + s * 0.12, cy - s * 0.5, s * 0.3, s, s * 0.08);
  iconFill(cr);
}

void iconBulb(cairo_t* cr, double cx, double cy, double s) {
  // Angles grow clockwise on screen because y points down. The arc runs 252 degrees, from lower
  // left over the top to lower right, and the two lines below taper the open bottom into the neck.
  cairo_arc(cr, cx, cy - s * 0.12, s * 0.34, kPi * 0.8, kPi * 2.2);
  cairo_line_to(cr, cx + s * 0.16, cy + s * 0.32);
  cairo_line_to(cr, cx - s * 0.16, cy + s * 0.32);
  cairo_close_path(cr);
  iconFill(cr);
  roundedRect(cr, cx - s * 0.16, cy + s * 0.36, s * 0.32, s * 0.14, s * 0.04);
  iconFill(cr);
  // The lit glass.
  cairo_arc(cr, cx, cy - s * 0.12, s * 0.22, 0, 2 * kPi);
  // The bright centre is shifted up and left of the glass, so the light looks off-centre, while
  // the outer circle matches the arc being filled.
  cairo_pattern_t* glow =
      cairo_pattern_create_radial(cx - s * 0.05, cy - s * 0.17, 0, cx, cy - s * 0.12, s * 0.22);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.9, 1);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.35, 1);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  // Setting the source gave the context its own reference, so the creator's reference can be
  // released here. The same create, set, paint, destroy order is used for the other gradients.
  cairo_pattern_destroy(glow);
}

void iconShare(cairo_t* cr, double cx, double cy, double s) {
  const double ax = cx - s * 0.3, ay = cy, bx = cx + s * 0.28, by = cy - s * 0.3, dx = bx,
               dy = cy + s * 0.3;
  // One polyline through the middle node draws both links, and it is stroked before the discs so
  // that they cover its ends.
  cairo_move_to(cr, bx, by);
  cairo_line_to(cr, ax, ay);
  cairo_line_to(cr, dx, dy);
  iconStroke(cr, s * 0.1);
  for (const double* p : {&ax, &bx, &dx}) {
    // The nodes are told apart by address, not by value: bx and dx hold the same number, so
    // comparing values would give the third disc the y of the second.
    const double py = p == &ax ? ay : (p == &bx ? by : dy);
    cairo_arc(cr, *p, py, s * 0.16, 0, 2 * kPi);
    iconFill(cr);
  }
}

void iconTrophy(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx - s * 0.32, cy - s * 0.42);
  cairo_line_to(cr, cx + s * 0.32, cy - s * 0.42);
  // The right side is traced from the rim down through stem and foot, and the left side mirrors it
  // back up, so a change to one offset needs the same change with the opposite sign.
  cairo_curve_to(cr, cx + s * 0.32, cy + s * 0.05, cx + s * 0.12, cy + s * 0.12, cx + s * 0.06,
                 cy + s * 0.16);
  cairo_line_to(cr, cx + s * 0.06, cy + s * 0.3);
  cairo_line_to(cr, cx + s * 0.24, cy + s * 0.42);
  cairo_line_to(cr, cx - s * 0.24, cy + s * 0.42);
  cairo_line_to(cr, cx - s * 0.06, cy + s * 0.3);
  cairo_line_to(cr, cx - s * 0.06, cy + s * 0.16);
  cairo_curve_to(cr, cx - s * 0.12, cy + s * 0.12, cx - s * 0.32, cy + s * 0.05, cx - s * 0.32,
                 cy - s * 0.42);
  cairo_close_path(cr);
  iconFill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx - s * 0.34, cy - s * 0.22, s * 0.14, kPi * 0.5, kPi * 1.5);
  // Without a new sub-path cairo would join the end of the left handle to the start of the right
  // one with a straight line across the cup.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + s * 0.34, cy - s * 0.22, s * 0.14, -kPi * 0.5, kPi * 0.5);
  iconStroke(cr, s * 0.07);
}

void iconSpeaker(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx - s * 0.42, cy - s * 0.16);
  cairo_line_to(cr, cx - s * 0.2, cy - s * 0.16);
  cairo_line_to(cr, cx + s * 0.04, cy - s * 0.4);
  cairo_line_to(cr, cx + s * 0.04, cy + s * 0.4);
  cairo_line_to(cr, cx - s * 0.2, cy + s * 0.16);
  cairo_line_to(cr, cx - s * 0.42, cy + s * 0.16);
  cairo_close_path(cr);
  iconFill(cr);
  for (int i = 1; i <= 2; ++i) {
    cairo_new_path(cr);
    // The waves share a centre at the mouth of the horn and span 45 degrees above and below the
    // axis. Their radii are 0.32 and 0.48 of s, about 12 and 18 units at the size of 38 that
    // roundIcon passes.
    cairo_arc(cr, cx + s * 0.04, cy, s * (0.16 + 0.16 * i), -kPi / 4, kPi / 4);
    iconStroke(cr, s * 0.08);
  }
}

void iconNote(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx - s * 0.16, cy + s * 0.3);
  cairo_line_to(cr, cx - s * 0.16, cy - s * 0.34);
  cairo_line_to(cr, cx + s * 0.36, cy - s * 0.44);
  cairo_line_to(cr, cx + s * 0.36, cy + s * 0.2);
  iconStroke(cr, s * 0.09);
  // A second, thicker beam 0.14 of s below the first, with the same slope, so the two stay
  // parallel.
  cairo_move_to(cr, cx - s * 0.16, cy - s * 0.2);
  cairo_line_to(cr, cx + s * 0.36, cy - s * 0.3);
  iconStroke(cr, s * 0.12);
  for (int i = 0; i < 2; ++i) {
    const double nx = i == 0 ? cx - s * 0.28 : cx + s * 0.24;
    const double ny = i == 0 ? cy + s * 0.32 : cy + s * 0.22;
    // The head is a unit circle squashed and tilted by the transform. The restore must come before
    // iconFill: the path keeps its shape, but a pen used under that scale would be stretched and
    // many times too wide.
    cairo_save(cr);
    cairo_translate(cr, nx, ny);
    cairo_rotate(cr, -0.4);
    cairo_scale(cr, s * 0.16, s * 0.11);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    iconFill(cr);
  }
}

// dir is 1 to point right and -1 to point left; it mirrors the x offsets only. This extra
// parameter does not fit the icon signature roundIcon takes, so the arrow buttons wrap the call in
// lambdas.
void iconChevron(cairo_t* cr, double cx, double cy, double s, int dir) {
  cairo_move_to(cr, cx - dir * s * 0.14, cy - s * 0.34);
  cairo_line_to(cr, cx + dir * s * 0.2, cy);
  cairo_line_to(cr, cx - dir * s * 0.14, cy + s * 0.34);
  iconStroke(cr, s * 0.16);
}

void iconHome(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx, cy - s * 0.42);
  cairo_line_to(cr, cx + s * 0.42, cy - s * 0.02);
  cairo_line_to(cr, cx + s * 0.28, cy - s * 0.02);
  cairo_line_to(cr, cx + s * 0.28, cy + s * 0.38);
  cairo_line_to(cr, cx + s * 0.08, cy + s * 0.38);
  // The door is a notch in the outline, not a separate shape, so the button's own colour shows
  // through it.
  cairo_line_to(cr, cx + s * 0.08, cy + s * 0.14);
  cairo_line_to(cr, cx - s * 0.08, cy + s * 0.14);
  cairo_line_to(cr, cx - s * 0.08, cy + s * 0.38);
  cairo_line_to(cr, cx - s * 0.28, cy + s * 0.38);
  cairo_line_to(cr, cx - s * 0.28, cy - s * 0.02);
  cairo_line_to(cr, cx - s * 0.42, cy - s * 0.02);
  cairo_close_path(cr);
  iconFill(cr);
}

// Draws a five-pointed star with an inner radius of 0.45 r, turned by rotDeg degrees. Each branch
// fills the star and then leaves its outline colour as the source for the shared stroke below, so
// a new branch must do both.
void goldStar(cairo_t* cr, double cx, double cy, double r, double rotDeg, bool lit) {
  starPath(cr, cx, cy, r, r * 0.45, 5, rotDeg);
  if (lit) {
    cairo_pattern_t* g = goldGradient(cy - r, cy + r);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0.35, 0.16, 0.02, 0.95);
  } else {
    cairo_set_source_rgba(cr, 0.2, 0.16, 0.32, 0.9);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.55, 0.5, 0.7, 0.8);
  }
  // The outline scales with the star but never gets thinner than 0.8; the floor applies below a
  // radius of 10. A radius of 34 gives 2.72.
  cairo_set_line_width(cr, std::max(0.8, r * 0.08));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  if (lit) sparkle(cr, cx - r * 0.3, cy - r * 0.35, r * 0.5, 0.9);
}

// s sets the scale, and the drawing reaches further down than up from cy. For s = 48 at cy = 22
// the shackle's outer edge is at about 1.6 and the body ends at about 45.8, which just fits the 48
// high lock picture.
void lockShape(cairo_t* cr, double cx, double cy, double s) {
  // Shackle, then body.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy - s * 0.12, s * 0.24, kPi, 2 * kPi);
  cairo_line_to(cr, cx + s * 0.24, cy + s * 0.05);
  // The left leg is a separate sub-path that ends where the arc began. Both legs stop at 0.05 s,
  // below the body's top edge at -0.02 s, so the body painted later hides their ends.
  cairo_move_to(cr, cx - s * 0.24, cy + s * 0.05);
  cairo_line_to(cr, cx - s * 0.24, cy - s * 0.12);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, s * 0.13);
  cairo_set_source_rgba(cr, 0.15, 0.06, 0.02, 0.9);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, s * 0.08);
  cairo_set_source_rgb(cr, 0.82, 0.82, 0.9);
  cairo_stroke(cr);
  roundedRect(cr, cx - s * 0.36, cy - s * 0.02, s * 0.72, s * 0.5, s * 0.08);
  cairo_pattern_t* g = goldGradient(cy - s * 0.02, cy + s * 0.48);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgba(cr, 0.3, 0.14, 0.02, 1);
  cairo_set_line_width(cr, s * 0.03);
  cairo_stroke(cr);
  // The keyhole's circle and tapered slot overlap in one path. Both run clockwise, so the default
  // winding rule fills the overlap instead of cutting it out.
  cairo_arc(cr, cx, cy + s * 0.18, s * 0.07, 0, 2 * kPi);
  cairo_move_to(cr, cx - s * 0.03, cy + s * 0.2);
  cairo_line_to(cr, cx + s * 0.03, cy + s * 0.2);
  cairo_line_to(cr, cx + s * 0.04, cy + s * 0.36);
  cairo_line_to(cr, cx - s * 0.04, cy + s * 0.36);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.25, 0.1, 0.05);
  cairo_fill(cr);
}

// Builds the file path from name and paints a 216 by 68 button with a margin of 2 on its canvas.
// The callback captures label and colour by value, so it does not depend on the caller's strings.
// An empty label gives a bare button.
void labelledButton(ImageList& list, const std::string& name, const std::string& label, Rgb c) {
  list.add("art/buttons/button_" + name + ".png", 220, 72, [label, c](cairo_t* cr) {
    glossyButton(cr, 2, 2, 216, 68, 22, c);
    if (!label.empty()) fittedCaption(cr, label, 110, 34, 28, 180, TextStyle::White);
  });
}

// Takes a full path, unlike labelledButton. The button has a radius of 36 on an 80 unit canvas,
// which leaves 4 units around it, and the icon is centred one unit above the button's middle. icon
// is a plain function pointer, so a lambda passed here must not capture anything.
void roundIcon(ImageList& list, const std::string& path, Rgb c,
               void (*icon)(cairo_t*, double, double, double)) {
  list.add(path, 80, 80, [c, icon](cairo_t* cr) {
    roundButton(cr, 40, 40, 36, c);
    icon(cr, 40, 39, 38);
  });
}

void windowPanel(cairo_t* cr, int kind) {
  glassPanel(cr, 10, 36, 400, 434, 28);
  // Title ribbon across the top edge; the caption is laid over it at run time.
  const Rgb base = kind == 1 ? Rgb{0.45, 0.12, 0.30} : (kind == 0 || kind == 4 ? kViolet : kTeal);
  goldRibbon(cr, 60, 14, 300, 56, 18, base, 0.2, 0.35, 2.4);
  switch (kind) {
    case 0:  // pause: its title is part of the picture, as no caption is laid on its ribbon
      fittedCaption(cr, "PAUSED", 210, 42, 30, 260, TextStyle::White);
      cairo_arc(cr, 210, 130, 34, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 0.5, 0.4, 0.9, 0.25);
      cairo_fill(cr);
      iconPause(cr, 210, 130, 36);
      break;
    case 1:  // game over: a cracked gem
      drawGem(cr, 2, 210, 130, 64);
      cairo_move_to(cr, 200, 100);
      cairo_line_to(cr, 214, 122);
      cairo_line_to(cr, 204, 136);
      cairo_line_to(cr, 220, 160);
      cairo_set_source_rgba(cr, 0.05, 0.02, 0.1, 0.9);
      cairo_set_line_width(cr, 2.4);
      cairo_stroke(cr);
      break;
    case 4:  // a kept game to continue: a play mark over a gem
      cairo_arc(cr, 210, 130, 34, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 0.5, 0.4, 0.9, 0.25);
      cairo_fill(cr);
      drawGem(cr, 4, 198, 130, 34);
      cairo_move_to(cr, 206, 110);
      cairo_line_to(cr, 238, 130);
      cairo_line_to(cr, 206, 150);
      cairo_close_path(cr);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 0.12, 0.06, 0.25, 1);
      cairo_set_line_width(cr, 2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
      break;
    case 2:  // level complete: the high score under the title, the level's own score below
      for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 210 + side * 70, 160);
        cairo_line_to(cr, 210 + side * 160, 160);
      }
      cairo_set_source_rgba(cr, 1, 0.82, 0.4, 0.6);
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
      fittedCaption(cr, "THIS LEVEL", 210, 160, 20, 130, TextStyle::Gold);
      sparkle(cr, 58, 160, 7, 0.9);
      sparkle(cr, 362, 160, 7, 0.9);
      break;
    default:  // new record: a crown
      cairo_move_to(cr, 170, 150);
      cairo_line_to(cr, 162, 104);
      cairo_line_to(cr, 188, 126);
      cairo_line_to(cr, 210, 94);
      cairo_line_to(cr, 232, 126);
      cairo_line_to(cr, 258, 104);
      cairo_line_to(cr, 250, 150);
      cairo_close_path(cr);
      {
        cairo_pattern_t* g = goldGradient(94, 150);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
      }
      cairo_set_source_rgba(cr, 0.3, 0.12, 0.02, 1);
      cairo_set_line_width(cr, 1.6);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
      drawGem(cr, 0, 210, 136, 16);
      drawGem(cr, 2, 184, 140, 11);
      drawGem(cr, 1, 236, 140, 11);
      sparkle(cr, 162, 104, 10, 1);
      sparkle(cr, 258, 104, 10, 1);
      break;
  }
}

void messagePanel(cairo_t* cr) {
  const double x = 14, y = 40, w = 392, h = 426, r = 24;
  roundedRect(cr, x, y, w, h, r);
  cairo_set_source_rgba(cr, 0.11, 0.065, 0.25, 0.93);
  cairo_fill_preserve(cr);
  goldStroke(cr, y, y + h, 3.0);
  cairo_new_path(cr);
  roundedRect(cr, x + 6, y + 6, w - 12, 90, r * 0.7);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(0, y, 0, y + 90);
  cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.12);
  cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0);
  cairo_set_source(cr, sheen);
  cairo_fill(cr);
  cairo_pattern_destroy(sheen);
  roundedRect(cr, x + 5, y + 5, w - 10, h - 10, r - 4);
  cairo_set_source_rgba(cr, 1, 0.9, 0.6, 0.18);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The title ribbon, as on the game's windows.
  goldRibbon(cr, 60, 14, 300, 56, 18, kViolet, 0.2, 0.35, 2.4);
}

void recordBanner(cairo_t* cr) {
  goldRibbon(cr, 6, 10, 428, 64, 26, kTeal, 0.25, 0.4, 2.6);
  // A crown at each end.
  for (int side = 0; side < 2; ++side) {
    const double cx = side == 0 ? 46 : 394;
    cairo_move_to(cr, cx - 22, 56);
    cairo_line_to(cr, cx - 26, 26);
    cairo_line_to(cr, cx - 11, 40);
    cairo_line_to(cr, cx, 20);
    cairo_line_to(cr, cx + 11, 40);
    cairo_line_to(cr, cx + 26, 26);
    cairo_line_to(cr, cx + 22, 56);
    cairo_close_path(cr);
    cairo_pattern_t* g = goldGradient(20, 56);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0.3, 0.12, 0.02, 1);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    drawGem(cr, 0, cx, 47, 10);
    sparkle(cr, cx - 26, 26, 7, 1);
  }
}

// Only builds the path, from the lower left to the top; the caller strokes it. At each joint the
// control points before and after lie on one vertical line, as with (420, 700), (420, 600) and
// (420, 500), so the road bends without a kink. Moving a joint means moving both neighbours too.
void roadPath(cairo_t* cr) {
  cairo_move_to(cr, 60, 730);
  cairo_curve_to(cr, 200, 760, 420, 700, 420, 600);
  cairo_curve_to(cr, 420, 500, 60, 560, 60, 450);
  cairo_curve_to(cr, 60, 340, 420, 400, 420, 290);
  cairo_curve_to(cr, 420, 180, 60, 240, 60, 140);
  cairo_curve_to(cr, 60, 90, 200, 70, 300, 80);
}

// Centres one caption on its own canvas and passes the width less 12 to fittedCaption. The
// callback copies text, size and style, so temporaries made from string literals are fine as
// arguments.
void textPicture(ImageList& list, const std::string& path, const std::string& text, int w, int h,
                 double size, TextStyle style) {
  list.add(path, w, h,
           [=](cairo_t* cr) { fittedCaption(cr, text, w / 2.0, h / 2.0, size, w - 12.0, style); });
}

}  // namespace

// Can be called for any positive side: the scale maps the 128 unit design onto it, and the outer
// save and restore leave the caller's transform as it was. Below 40 the design switches to the
// simpler small form.
void drawAppIcon(cairo_t* cr, double side) {
  // Drawn on a 128-unit square; small icons keep one big gem, as three more would blur.
  cairo_save(cr);
  cairo_scale(cr, side / 128, side / 128);
  const bool small = side < 40;
  // The rim's outer half stays inside the square, so the corners stay clear.
  const double rim = small ? 9 : 3;
  // Places the rim's centre line so that its outer edge is 1.5 units from the border in either
  // form: 9 / 2 + 1.5 = 6 for small icons and 3 / 2 + 1.5 = 3 for large ones. At side 32 the wide
  // rim still comes out 2.25 pixels thick, where 3 units would give 0.75.
  const double inset = rim / 2 + 1.5;
  roundedRect(cr, inset, inset, 128 - 2 * inset, 128 - 2 * inset, small ? 22 : 26);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  nightSky(cr, 128, 128, 61);
  // Drops the clip before the rim is stroked; otherwise the rim's outer half would be cut away. A
  // restore does not bring back a path, so the outline is built anew after it.
  cairo_restore(cr);
  roundedRect(cr, inset, inset, 128 - 2 * inset, 128 - 2 * inset, small ? 22 : 26);
  goldStroke(cr, inset, 128 - inset, rim);
  cairo_new_path(cr);
  if (small) {
    drawGem(cr, 6, 64, 66, 92);
  } else {
    drawGem(cr, 6, 64, 46, 52);
    drawGem(cr, 0, 36, 92, 30);
    drawGem(cr, 2, 64, 96, 30);
    drawGem(cr, 4, 92, 92, 30);
  }
  cairo_restore(cr);
}

namespace {

// The board page's sky, the letterbox bars, the field's frame and the board's buttons.
void addBoardField(ImageList& list) {
  // Taller than the screen by 40 units above and below: the shake never shows past its edge.
  list.add("art/board/background.png", 480, 880, [](cairo_t* cr) { nightSky(cr, 480, 880, 11); });
  // The letterbox bars' sky, wide and dimmed, so the game's screen stays the brightest part.
  list.add("art/ui/letterbox.png", 480, 270, [](cairo_t* cr) {
    nightSky(cr, 480, 270, 17);
    cairo_set_source_rgba(cr, 0.01, 0.0, 0.04, 0.6);
    cairo_paint(cr);
  });
  // Frame of the 8 x 8 field: the squares fill the 464 x 464 hole.
  list.add("art/board/field_frame.png", 480, 480, [](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 1, 1, 478, 478, 14);
    cairo_rectangle(cr, 8, 8, 464, 464);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 480);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.28, 0.18, 0.46, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.12, 0.06, 0.24, 0.95);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundedRect(cr, 2, 2, 476, 476, 13);
    goldStroke(cr, 2, 478, 2.4);
    cairo_new_path(cr);
    cairo_rectangle(cr, 7.5, 7.5, 465, 465);
    goldStroke(cr, 8, 472, 1.2);
    cairo_new_path(cr);
    const double corners[2] = {4.5, 475.5};
    for (double x : corners)
      for (double y : corners) sparkle(cr, x, y, 9, 0.9);
  });
  roundIcon(list, "art/buttons/round_hint.png", kTeal, iconBulb);
  roundIcon(list, "art/buttons/round_pause.png", kViolet, iconPause);
}

// The bricks bar under the field.
void addProgressBar(ImageList& list) {
  // The fill spans 450 design units at full scale, the bar's length for its riding marker.
  list.add("art/board/progress_bar.png", 462, 30, [](cairo_t* cr) {
    roundedRect(cr, 2, 2, 458, 26, 13);
    cairo_set_source_rgba(cr, 0.04, 0.02, 0.12, 0.85);
    cairo_fill_preserve(cr);
    goldStroke(cr, 2, 28, 2);
    cairo_new_path(cr);
  });
  list.add("art/board/progress_fill.png", 450, 20, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 450, 20, 10);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 450, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.2, 0.85);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.9, 0.3, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 0.75, 0.3);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    roundedRect(cr, 4, 2, 442, 7, 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
  });
  list.add("art/board/progress_tip.png", 32, 40, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_radial(16, 20, 0, 16, 20, 16);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.7, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.8, 0.4, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    goldStar(cr, 16, 20, 13, 0, true);
  });
}

// Above the field: its cover, the goal's banner, the captions; and the loading wheel.
void addBoardCaptions(ImageList& list) {
  // Covers the strip above the field, so gems dropping in appear from under it.
  list.add("art/board/top_panel.png", 480, 110, [](cairo_t* cr) {
    nightSky(cr, 480, 110, 11);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 110);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.10, 0.05, 0.24, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.20, 0.10, 0.38, 0.9);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_rectangle(cr, 0, 106, 480, 4);
    goldStroke(cr, 104, 110, 2);
    cairo_new_path(cr);
  });
  // Behind the level's goal while the field drops in.
  list.add("art/board/goal_banner.png", 440, 80, [](cairo_t* cr) {
    roundedRect(cr, 4, 6, 432, 68, 30);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 6, 0, 74);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.30, 0.14, 0.52, 0.92);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.10, 0.04, 0.22, 0.92);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    goldStroke(cr, 6, 74, 2.2);
    cairo_new_path(cr);
    sparkle(cr, 30, 40, 10, 0.9);
    sparkle(cr, 410, 40, 10, 0.9);
  });
  textPicture(list, "art/board/label_level.png", "LEVEL", 120, 34, 26, TextStyle::Gold);
  textPicture(list, "art/board/label_score.png", "SCORE", 120, 34, 26, TextStyle::Gold);
  textPicture(list, "art/board/label_bricks.png", "BRICKS", 120, 30, 22, TextStyle::Gold);
  textPicture(list, "art/board/label_of.png", "/", 30, 40, 30, TextStyle::White);
  textPicture(list, "art/board/label_percent.png", "%", 30, 36, 26, TextStyle::White);
  list.add("art/board/loading.png", 64, 64, [](cairo_t* cr) {
    for (int i = 0; i < 12; ++i) {
      const double a = 2 * kPi * i / 12 - kPi / 2;
      const double t = static_cast<double>(i) / 11;
      cairo_arc(cr, 32 + 24 * std::cos(a), 32 + 24 * std::sin(a), 2.5 + 3 * t, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 1, 0.85 + 0.1 * t, 0.5 + 0.4 * t, 0.2 + 0.8 * t);
      cairo_fill(cr);
    }
  });
}

}  // namespace

void addBoardItems(ImageList& list) {
  addBoardField(list);
  addProgressBar(list);
  addBoardCaptions(list);
}

namespace {

// The menu, help and high-score pages and their buttons.
void addMenuPages(ImageList& list) {
  list.add("art/pages/menu_background.png", 480, 800,
           [](cairo_t* cr) { nightSky(cr, 480, 800, 21); });
  list.add("art/pages/help_background.png", 480, 800,
           [](cairo_t* cr) { nightSky(cr, 480, 800, 31); });
  list.add("art/pages/high_background.png", 480, 800,
           [](cairo_t* cr) { nightSky(cr, 480, 800, 41); });
  list.add("art/pages/logo.png", 440, 160, [](cairo_t* cr) {
    // Elliptical halo that fades out before the image edges.
    cairo_save(cr);
    cairo_translate(cr, 220, 82);
    cairo_scale(cr, 2.6, 1);
    cairo_pattern_t* halo = cairo_pattern_create_radial(0, 0, 4, 0, 0, 78);
    cairo_pattern_add_color_stop_rgba(halo, 0, 0.7, 0.4, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(halo, 1, 0.7, 0.4, 1, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    cairo_restore(cr);
    captionText(cr, "ORBELLE", 220, 108, 78, TextStyle::Gold);
    for (int c = 0; c < 7; ++c) drawGem(cr, c, 64 + 52 * c, 136, 20);
    sparkle(cr, 56, 46, 16, 1);
    sparkle(cr, 392, 104, 12, 0.9);
  });
  labelledButton(list, "play", "PLAY", kTeal);
  labelledButton(list, "help", "HELP", kViolet);
  labelledButton(list, "high_score", "HIGH SCORE", kViolet);
  labelledButton(list, "back", "BACK", kRose);
  labelledButton(list, "ranking", "RANKING", kViolet);
  labelledButton(list, "play_game", "PLAY GAME", kTeal);
  labelledButton(list, "resume", "RESUME", kTeal);
  labelledButton(list, "play_again", "PLAY AGAIN", kTeal);
  labelledButton(list, "next_level", "NEXT LEVEL", kTeal);
  labelledButton(list, "blank", "", kViolet);  // for captions laid out at run time
  roundIcon(list, "art/buttons/round_social.png", {0.22, 0.36, 0.78}, iconShare);
  roundIcon(list, "art/buttons/round_ranking.png", {0.62, 0.42, 0.08}, iconTrophy);
  roundIcon(list, "art/buttons/round_sound.png", kTeal, iconSpeaker);
  roundIcon(list, "art/buttons/round_music.png", kViolet, iconNote);
  // Laid over the sound or music button when it is off.
  list.add("art/buttons/round_off_cross.png", 80, 80, [](cairo_t* cr) {
    cairo_move_to(cr, 20, 20);
    cairo_line_to(cr, 60, 60);
    cairo_move_to(cr, 60, 20);
    cairo_line_to(cr, 20, 60);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 11);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 7);
    cairo_set_source_rgb(cr, 0.88, 0.1, 0.2);
    cairo_stroke(cr);
  });
  list.add("art/pages/help_frame.png", 440, 560,
           [](cairo_t* cr) { glassPanel(cr, 0, 0, 440, 560, 26); });
  list.add("art/pages/high_frame.png", 420, 340, [](cairo_t* cr) {
    glassPanel(cr, 0, 0, 420, 340, 26);
    goldStar(cr, 40, 40, 14, -12, true);
    goldStar(cr, 380, 40, 14, 12, true);
  });
}

// The level map: its background and the level thumbnails.
void addLevelMapBackground(ImageList& list) {
  list.add("art/levels/background.png", 480, 800, [](cairo_t* cr) {
    nightSky(cr, 480, 800, 51);
    roadPath(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 50);
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.12, 0.5);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 42);
    cairo_set_source_rgba(cr, 0.32, 0.2, 0.52, 0.75);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 34);
    cairo_set_source_rgba(cr, 0.42, 0.28, 0.64, 0.6);
    cairo_stroke_preserve(cr);
    const double dash[2] = {10, 12};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 2.5);
    cairo_set_source_rgba(cr, 1, 0.85, 0.45, 0.75);
    cairo_stroke(cr);
  });
  for (int locked = 0; locked < 2; ++locked) {
    list.add(locked ? "art/levels/thumb_locked.png" : "art/levels/thumb_unlocked.png", 96, 96,
             [locked](cairo_t* cr) {
               roundedRect(cr, 4, 6, 88, 88, 20);
               cairo_set_source_rgba(cr, 0, 0, 0.05, 0.45);
               cairo_fill(cr);
               roundedRect(cr, 4, 3, 88, 88, 20);
               cairo_pattern_t* g = cairo_pattern_create_radial(40, 30, 4, 48, 48, 64);
               if (locked) {
                 cairo_pattern_add_color_stop_rgb(g, 0, 0.36, 0.33, 0.44);
                 cairo_pattern_add_color_stop_rgb(g, 1, 0.14, 0.12, 0.2);
               } else {
                 cairo_pattern_add_color_stop_rgb(g, 0, 0.68, 0.42, 0.95);
                 cairo_pattern_add_color_stop_rgb(g, 1, 0.22, 0.08, 0.42);
               }
               cairo_set_source(cr, g);
               cairo_fill_preserve(cr);
               cairo_pattern_destroy(g);
               if (locked) {
                 cairo_set_source_rgba(cr, 0.55, 0.52, 0.62, 0.9);
                 cairo_set_line_width(cr, 2.4);
                 cairo_stroke(cr);
               } else {
                 goldStroke(cr, 3, 91, 2.6);
                 cairo_new_path(cr);
               }
               roundedRect(cr, 10, 8, 76, 34, 14);
               cairo_set_source_rgba(cr, 1, 1, 1, locked ? 0.08 : 0.18);
               cairo_fill(cr);
             });
  }
}

// What the level map lays over its thumbnails, and its page buttons.
void addLevelMapMarks(ImageList& list) {
  list.add("art/levels/lock.png", 40, 48, [](cairo_t* cr) { lockShape(cr, 20, 22, 48); });
  list.add("art/levels/star_1.png", 30, 30,
           [](cairo_t* cr) { goldStar(cr, 15, 16, 12, -12, true); });
  list.add("art/levels/star_2.png", 36, 36, [](cairo_t* cr) { goldStar(cr, 18, 19, 15, 0, true); });
  list.add("art/levels/star_3.png", 30, 30,
           [](cairo_t* cr) { goldStar(cr, 15, 16, 12, 12, true); });
  list.add("art/levels/dot_lit.png", 20, 20, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_radial(10, 10, 0, 10, 10, 10);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.7, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 0.8, 0.3, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.7, 0.2, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
  });
  list.add("art/levels/dot_unlit.png", 20, 20, [](cairo_t* cr) {
    cairo_arc(cr, 10, 10, 5, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.3, 0.24, 0.45, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.6, 0.55, 0.8, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  });
  list.add("art/levels/marker.png", 56, 72, [](cairo_t* cr) {
    // A gold map pin holding a pearl gem; its point marks the spot.
    cairo_move_to(cr, 28, 70);
    cairo_curve_to(cr, 20, 56, 4, 44, 4, 28);
    cairo_arc(cr, 28, 28, 24, kPi, 2 * kPi);
    cairo_curve_to(cr, 52, 44, 36, 56, 28, 70);
    cairo_close_path(cr);
    cairo_pattern_t* g = goldGradient(4, 70);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0.3, 0.12, 0.02, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_arc(cr, 28, 28, 16, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.16, 0.08, 0.3);
    cairo_fill(cr);
    drawGem(cr, 6, 28, 28, 26);
  });
  list.add("art/levels/page_lock.png", 480, 560, [](cairo_t* cr) {
    roundedRect(cr, 10, 10, 460, 540, 30);
    cairo_set_source_rgba(cr, 0.03, 0.01, 0.08, 0.62);
    cairo_fill(cr);
    lockShape(cr, 240, 270, 150);
  });
  roundIcon(list, "art/buttons/arrow_prev.png", kViolet,
            [](cairo_t* cr, double x, double y, double s) { iconChevron(cr, x - 2, y, s, -1); });
  roundIcon(list, "art/buttons/arrow_next.png", kViolet,
            [](cairo_t* cr, double x, double y, double s) { iconChevron(cr, x + 2, y, s, 1); });
  roundIcon(list, "art/buttons/round_menu.png", kRose, iconHome);
}

// The board's windows, the desktop's message window and the new record banner.
void addWindows(ImageList& list) {
  const struct {
    const char* file;
    int kind;
  } windows[4] = {{"pause", 0}, {"game_over", 1}, {"level_complete", 2}, {"resume", 4}};
  for (const auto& win : windows) {
    const int k = win.kind;
    list.add(std::string("art/windows/") + win.file + ".png", 420, 480,
             [k](cairo_t* cr) { windowPanel(cr, k); });
  }
  // The desktop's message window in three slices of one panel (top with its ribbon, a middle
  // row stretched to the text's height, bottom), flat glass so the slices meet unseen.
  const struct {
    const char* file;
    int y0, h;
  } messageSlices[3] = {
      {"message_top", 0, 140}, {"message_mid", 240, 10}, {"message_bottom", 420, 60}};
  for (const auto& sl : messageSlices) {
    list.add(std::string("art/windows/") + sl.file + ".png", 420, sl.h, [sl](cairo_t* cr) {
      cairo_translate(cr, 0, -sl.y0);
      messagePanel(cr);
    });
  }

  // The new record comes while play goes on: a banner under the bricks bar, clear of the field.
  list.add("art/windows/new_record.png", 440, 84, [](cairo_t* cr) { recordBanner(cr); });
}

void addPromptRows(ImageList& list) {
  // Prompt pop-up rows; the index in each name is the picture's index in its row's list.
  textPicture(list, "art/prompt/title_0.png", "Enjoying Orbelle?", 400, 60, 34, TextStyle::Gold);
  textPicture(list, "art/prompt/title_2.png", "Try another game", 400, 60, 34, TextStyle::Gold);
  textPicture(list, "art/prompt/message_0.png", "Would you rate it?", 400, 48, 28,
              TextStyle::White);
  textPicture(list, "art/prompt/message_1.png", "Thank you!", 400, 48, 28, TextStyle::White);
  const struct {
    const char* file;
    const char* text;
    Rgb colour;
  } faces[4] = {{"button_0", "Love it", kTeal},
                {"button_1", "Not really", kRose},
                {"button_2", "Close", kViolet},
                {"button_3", "View", kTeal}};
  for (const auto& f : faces) {
    const std::string text = f.text;
    const Rgb c = f.colour;
    list.add(std::string("art/prompt/") + f.file + ".png", 180, 60, [text, c](cairo_t* cr) {
      glossyButton(cr, 2, 2, 176, 56, 18, c);
      fittedCaption(cr, text, 90, 28, 26, 150, TextStyle::White);
    });
  }
  list.add("art/prompt/icon_row.png", 400, 130, [](cairo_t* cr) {
    glassPanel(cr, 0, 0, 400, 130, 20);
    for (int i = 0; i < 3; ++i) {
      roundedRect(cr, 38 + 116 * i, 21, 92, 88, 16);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 1, 0.85, 0.5, 0.5);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    }
  });
}

void addPromptPanel(ImageList& list) {
  // The prompt's panel in three slices: the caps keep their corners and the middle strip is
  // stretched to the rows' height, which differs from prompt to prompt.
  constexpr int kPanelW = 340, kPanelCap = 40, kPanelMid = 20;
  constexpr int kPanelH = 2 * kPanelCap + kPanelMid;
  const auto panel = [](cairo_t* cr) {
    // Opaque under the glass: the menu's buttons must not show through the prompt.
    roundedRect(cr, 4, 4, kPanelW - 8, kPanelH - 8, 26);
    cairo_set_source_rgb(cr, 0.07, 0.04, 0.17);
    cairo_fill(cr);
    glassPanel(cr, 0, 0, kPanelW, kPanelH, 26);
    sparkle(cr, 22, 20, 9, 0.9);
    sparkle(cr, kPanelW - 22, kPanelH - 18, 7, 0.7);
  };
  const struct {
    const char* file;
    int top, height;
  } slices[3] = {{"panel_top", 0, kPanelCap},
                 {"panel_middle", kPanelCap, kPanelMid},
                 {"panel_bottom", kPanelCap + kPanelMid, kPanelCap}};
  for (const auto& sl : slices) {
    const int top = sl.top;
    list.add(std::string("art/prompt/") + sl.file + ".png", kPanelW, sl.height,
             [panel, top](cairo_t* cr) {
               cairo_translate(cr, 0, -top);
               panel(cr);
             });
  }
}

// The promotion frame and the two application icons.
void addPromoIcons(ImageList& list) {
  // Promotion icon frame: a gold bezel; the downloaded icon shows through the hole.
  list.add("art/promo/icon_frame.png", 100, 100, [](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 2, 2, 96, 96, 22);
    roundedRect(cr, 10, 10, 80, 80, 16);
    cairo_pattern_t* g = goldGradient(2, 98);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundedRect(cr, 2, 2, 96, 96, 22);
    cairo_set_source_rgba(cr, 0.3, 0.12, 0.02, 1);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    roundedRect(cr, 10, 10, 80, 80, 16);
    cairo_stroke(cr);
    sparkle(cr, 14, 14, 10, 1);
  });
  list.add("art/app_icon.png", 128, 128, [](cairo_t* cr) { drawAppIcon(cr, 128); });
  // The icon of the maker's other game that the reference server promotes: a gold star on a
  // teal sky, so it never passes for this game's own icon.
  list.add("art/promo/stars_app_icon.png", 128, 128, [](cairo_t* cr) {
    roundedRect(cr, 4, 4, 120, 120, 26);
    cairo_pattern_t* sky = cairo_pattern_create_radial(64, 44, 8, 64, 64, 92);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.20, 0.78, 0.76);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.05, 0.42, 0.52);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.02, 0.16, 0.26);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    roundedRect(cr, 4, 4, 120, 120, 26);
    goldStroke(cr, 4, 124, 3);
    cairo_new_path(cr);
    starPath(cr, 64, 68, 46, 20, 5, 0);
    cairo_pattern_t* g = goldGradient(22, 110);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0.35, 0.18, 0.02, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    drawGem(cr, 1, 64, 70, 26);
    sparkle(cr, 28, 30, 9, 1);
    sparkle(cr, 100, 96, 7, 0.9);
    sparkle(cr, 98, 26, 5, 0.8);
  });
}

}  // namespace

void addPages(ImageList& list) {
  addMenuPages(list);
  addLevelMapBackground(list);
  addLevelMapMarks(list);
  addWindows(list);
  addPromptRows(list);
  addPromptPanel(list);
  addPromoIcons(list);
}

}  // namespace artgen
