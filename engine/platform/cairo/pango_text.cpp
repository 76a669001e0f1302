#include "engine/platform/cairo/pango_text.h"

#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <string>

#include "engine/config/text.h"

namespace virelo {

namespace {

// Laying text out costs far more than drawing it, and a wheel shows the same texts frame after
// frame, so layouts are kept; a kept layout draws exactly what a new one would.
struct LayoutKey {
  std::u16string text;
  std::string family;
  float pixelSize;
  bool bold;
  float width;
  auto operator<=>(const LayoutKey&) const = default;
};

struct LayoutUnref {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

struct LaidOutText {
  std::unique_ptr<PangoLayout, LayoutUnref> layout;
  PangoRectangle ink;  // whole pixels around every drawn pixel, from the layout's origin
  double top = 0;      // of the lines, from the origin
  double height = 0;
};

// Far more than the texts of several wheels; a full cache starts over.
constexpr size_t kMaxLayouts = 1024;

std::map<LayoutKey, LaidOutText>& Layouts() {
  static std::map<LayoutKey, LaidOutText> layouts;
  return layouts;
}

// Unhinted grey anti-aliasing: glyphs keep their shapes and positions at any size.
PangoContext* TextContext() {
  static PangoContext* context = [] {
    PangoContext* created = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(created, options);
    cairo_font_options_destroy(options);
    return created;
  }();
  return context;
}

LaidOutText LayOut(const LayoutKey& key) {
  PangoLayout* layout = pango_layout_new(TextContext());
  const std::string utf8 = ToUtf8(key.text);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, key.family.c_str());
  pango_font_description_set_absolute_size(description, key.pixelSize * PANGO_SCALE);
  pango_font_description_set_weight(description, key.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_width(layout, static_cast<int>(key.width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  LaidOutText laidOut{std::unique_ptr<PangoLayout, LayoutUnref>(layout), {}};
  PangoRectangle logical;
  pango_layout_get_extents(layout, &laidOut.ink, &logical);
  pango_extents_to_pixels(&laidOut.ink, nullptr);
  laidOut.top = static_cast<double>(logical.y) / PANGO_SCALE;
  laidOut.height = static_cast<double>(logical.height) / PANGO_SCALE;
  return laidOut;
}

const LaidOutText& LaidOut(std::u16string_view text, const Font& font, float width) {
  LayoutKey key{std::u16string(text), font.family, font.pixelSize, font.bold, width};
  std::map<LayoutKey, LaidOutText>& layouts = Layouts();
  auto found = layouts.find(key);
  if (found != layouts.end()) return found->second;
  if (layouts.size() >= kMaxLayouts) layouts.clear();
  LaidOutText laidOut = LayOut(key);
  return layouts.emplace(std::move(key), std::move(laidOut)).first->second;
}

bool Inside(const PangoRectangle& ink, double x, double y, const RectF& box) {
  return x + ink.x >= box.x && y + ink.y >= box.y && x + ink.x + ink.width <= box.x + box.width &&
         y + ink.y + ink.height <= box.y + box.height;
}

}  // namespace

void ShowBoxedText(cairo_t* cr, std::u16string_view text, const Font& font, const RectF& box) {
  if (text.empty() || box.width <= 0 || box.height <= 0) return;
  const LaidOutText& laidOut = LaidOut(text, font, box.width);
  const double x = box.x;
  const double y = box.y + (box.height - laidOut.height) / 2.0 - laidOut.top;
  cairo_save(cr);
  // Clipping to a box off the pixel grid costs a mask; text well inside needs none.
  if (!Inside(laidOut.ink, x, y, box)) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
  }
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, laidOut.layout.get());
  cairo_restore(cr);
}

}  // namespace virelo
