/*
 * Unpacks the GVariant bodies of accessibility replies into plain values. The outer type has to
 * match before a body gets here, since g_variant_get relies on it, but what a property's variant
 * holds is checked here. Strings are borrowed from the body and copied into the result before it
 * is released.
 */
#include "engine/platform/atspi/bus_replies.h"

namespace virelo {

std::vector<ObjectRef> RefList(GVariant* body) {
  std::vector<ObjectRef> refs;
  if (body == nullptr) return refs;
  GVariantIter* items = nullptr;
  g_variant_get(body, "(a(so))", &items);
  const char* bus = nullptr;
  const char* path = nullptr;
  while (g_variant_iter_loop(items, "(&s&o)", &bus, &path)) refs.push_back({bus, path});
  g_variant_iter_free(items);
  return refs;
}

uint64_t StateSet(GVariant* body) {
  if (body == nullptr) return 0;
  GVariantIter* words = nullptr;
  g_variant_get(body, "(au)", &words);
  uint64_t states = 0;
  uint32_t word = 0;
  // The first word fills bits 0 to 31 and the second bits 32 to 63, so bit 1 of the second becomes
  // state 33. Widening before the shift keeps those upper bits; further words are ignored.
  for (int i = 0; i < 2 && g_variant_iter_next(words, "u", &word); ++i) states |= static_cast<uint64_t>(word) << (32 * i);
  g_variant_iter_free(words);
  return states;
}

std::string StringProperty(GVariant* body) {
  if (body == nullptr) return {};
  GVariant* value = nullptr;
  g_variant_get(body, "(v)", &value);
  std::string text;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) text = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  return text;
}

int IntegerProperty(GVariant* body) {
  if (body == nullptr) return -1;
  GVariant* value = nullptr;
  g_variant_get(body, "(v)", &value);
  const int number = g_variant_is_of_type(value, G_VARIANT_TYPE_INT32) ? g_variant_get_int32(value) : -1;
  g_variant_unref(value);
  return number;
}

namespace {

ObjectRef RefOf(GVariant* pair) {
  if (!g_variant_is_of_type(pair, G_VARIANT_TYPE("(so)"))) return {};
  const char* bus = nullptr;
  const char* path = nullptr;
  g_variant_get(pair, "(&s&o)", &bus, &path);
  return {bus, path};
}

}  // namespace

ObjectRef RefProperty(GVariant* body) {
  if (body == nullptr) return {};
  GVariant* value = nullptr;
  g_variant_get(body, "(v)", &value);
  ObjectRef ref = RefOf(value);
  g_variant_unref(value);
  return ref;
}

ObjectRef RefReply(GVariant* body) {
  if (body == nullptr) return {};
  GVariant* pair = g_variant_get_child_value(body, 0);
  ObjectRef ref = RefOf(pair);
  g_variant_unref(pair);
  return ref;
}

bool IsNullRef(const ObjectRef& ref) {
  return ref.bus.empty() || ref.path.empty() || ref.path == "/org/a11y/atspi/null";
}

std::optional<ReportedRect> ExtentsReply(GVariant* body, ScreenPoint offset) {
  if (body == nullptr) return std::nullopt;
  int32_t x = 0, y = 0, width = 0, height = 0;
  g_variant_get(body, "((iiii))", &x, &y, &width, &height);
  // Tested before the offset is added, which would hide the marker. One coordinate alone at the
  // minimum still counts as a place.
  if (x == INT32_MIN && y == INT32_MIN) return std::nullopt;
  // Sums are made in 64 bits, as a reported x near the 32-bit limit would overflow. With x 10,
  // offset 200 and width 50, left is 210 and right 260.
  const int64_t left = int64_t{x} + offset.x;
  const int64_t top = int64_t{y} + offset.y;
  return ReportedRect{left, top, left + width, top + height};
}

}  // namespace virelo
