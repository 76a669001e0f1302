#include "engine/platform/cairo/pango_text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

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
  bool operator==(const LayoutKey&) const = default;
};

// Names of a wheel share their beginnings, which makes ordered lookups compare long prefixes.
struct LayoutKeyHash {
  size_t operator()(const LayoutKey& key) const {
    size_t hash = std::hash<std::u16string>()(key.text);
    for (const size_t part : {std::hash<std::string>()(key.family), std::hash<float>()(key.pixelSize),
                              std::hash<bool>()(key.bold), std::hash<float>()(key.width)}) {
      hash ^= part + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2);
    }
    return hash;
  }
};

struct LayoutUnref {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

struct LaidOutText {
  std::unique_ptr<PangoLayout, LayoutUnref> layout;
  PangoRectangle ink;  // whole pixels around every drawn pixel, from the box's left and the origin's top
  double left = 0;     // of the origin, from the box's left
  double top = 0;      // of the lines, from the origin
  double height = 0;
};

// Far more than the texts of several wheels; a full cache starts over.
constexpr size_t kMaxLayouts = 1024;

using LayoutMap = std::unordered_map<LayoutKey, LaidOutText, LayoutKeyHash>;

LayoutMap& Layouts() {
  static LayoutMap layouts;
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

PangoLayout* NewLayout(const LayoutKey& key, const std::string& utf8) {
  PangoLayout* layout = pango_layout_new(TextContext());
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, key.family.c_str());
  pango_font_description_set_absolute_size(description, key.pixelSize * PANGO_SCALE);
  pango_font_description_set_weight(description, key.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  return layout;
}

// A text that fits on one line is laid out without a width, which costs half as much as
// wrapping, and placed where a centred wrapped layout puts its line: half the room left, in
// Pango units, in whole pixels when both widths are.
LaidOutText LayOut(const LayoutKey& key) {
  const std::string utf8 = ToUtf8(key.text);
  const int width = static_cast<int>(key.width * PANGO_SCALE);
  PangoLayout* layout = NewLayout(key, utf8);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  double left = 0;
  if (pango_layout_get_line_count(layout) == 1 && logical.width <= width) {
    int offset = (width - logical.width) / 2;
    if (((width | logical.width) & (PANGO_SCALE - 1)) == 0) offset = PANGO_UNITS_ROUND(offset);
    ink.x += offset;
    left = static_cast<double>(offset) / PANGO_SCALE;
  } else {
    g_object_unref(layout);
    layout = NewLayout(key, utf8);
    pango_layout_set_width(layout, width);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_get_extents(layout, &ink, &logical);
  }
  LaidOutText laidOut{std::unique_ptr<PangoLayout, LayoutUnref>(layout), ink};
  pango_extents_to_pixels(&laidOut.ink, nullptr);
  laidOut.left = left;
  laidOut.top = static_cast<double>(logical.y) / PANGO_SCALE;
  laidOut.height = static_cast<double>(logical.height) / PANGO_SCALE;
  return laidOut;
}

bool Same(const LayoutKey& key, std::u16string_view text, const Font& font, float width) {
  return key.text == text && key.family == font.family && key.pixelSize == font.pixelSize && key.bold == font.bold &&
         key.width == width;
}

const LaidOutText& LaidOut(std::u16string_view text, const Font& font, float width) {
  // A text is asked for several times running: measured, then drawn with its shadow.
  static const std::pair<const LayoutKey, LaidOutText>* last = nullptr;
  if (last != nullptr && Same(last->first, text, font, width)) return last->second;
  LayoutKey key{std::u16string(text), font.family, font.pixelSize, font.bold, width};
  LayoutMap& layouts = Layouts();
  auto found = layouts.find(key);
  if (found == layouts.end()) {
    if (layouts.size() >= kMaxLayouts) layouts.clear();
    LaidOutText laidOut = LayOut(key);
    found = layouts.emplace(std::move(key), std::move(laidOut)).first;
  }
  last = &*found;
  return found->second;
}

bool Inside(const PangoRectangle& ink, double x, double y, const RectF& box) {
  return x + ink.x >= box.x && y + ink.y >= box.y && x + ink.x + ink.width <= box.x + box.width &&
         y + ink.y + ink.height <= box.y + box.height;
}

// Where the layout's origin goes in the box, less laidOut.left.
double OriginTop(const LaidOutText& laidOut, const RectF& box) {
  return box.y + (box.height - laidOut.height) / 2.0 - laidOut.top;
}

}  // namespace

RectF BoxedTextInk(std::u16string_view text, const Font& font, const RectF& box) {
  if (text.empty() || box.width <= 0 || box.height <= 0) return {};
  const LaidOutText& laidOut = LaidOut(text, font, box.width);
  const double y = OriginTop(laidOut, box);
  // The ink's whole pixels are counted from the origin, which may lie off the pixel grid.
  const double left = std::max<double>(box.x, std::floor(box.x + laidOut.ink.x));
  const double top = std::max<double>(box.y, std::floor(y + laidOut.ink.y));
  const double right = std::min<double>(box.x + box.width, std::ceil(box.x + laidOut.ink.x + laidOut.ink.width) + 1);
  const double bottom = std::min<double>(box.y + box.height, std::ceil(y + laidOut.ink.y + laidOut.ink.height) + 1);
  if (right <= left || bottom <= top) return {};
  return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
          static_cast<float>(bottom - top)};
}

void ShowBoxedText(cairo_t* cr, std::u16string_view text, const Font& font, const RectF& box) {
  if (text.empty() || box.width <= 0 || box.height <= 0) return;
  const LaidOutText& laidOut = LaidOut(text, font, box.width);
  const double x = box.x;
  const double y = OriginTop(laidOut, box);
  cairo_save(cr);
  // Clipping to a box off the pixel grid costs a mask; text well inside needs none.
  if (!Inside(laidOut.ink, x, y, box)) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
  }
  cairo_move_to(cr, x + laidOut.left, y);
  pango_cairo_show_layout(cr, laidOut.layout.get());
  cairo_restore(cr);
}

}  // namespace virelo
