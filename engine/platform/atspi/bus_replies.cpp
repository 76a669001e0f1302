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

}  // namespace virelo
