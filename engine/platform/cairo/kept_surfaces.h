#pragma once

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <map>
#include <utility>

namespace virelo {

// Values that own a cairo surface, kept for reuse within a byte budget. A full store starts over:
// what is drawn again is made again at once, and the bound needs no record of use.
template <typename Key, typename Value, cairo_surface_t* (*SurfaceOf)(const Value&), typename Compare = std::less<Key>>
class KeptSurfaces {
 public:
  explicit KeptSurfaces(size_t maxBytes) : maxBytes_(maxBytes) {}
  ~KeptSurfaces() { Clear(); }
  KeptSurfaces(const KeptSurfaces&) = delete;
  KeptSurfaces& operator=(const KeptSurfaces&) = delete;

  template <typename K>
  const Value* Find(const K& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second.value;
  }
  // Keeps value, which costs bytes, in place of anything kept for key before.
  const Value& Keep(Key key, Value value, size_t bytes) {
    if (auto found = entries_.find(key); found != entries_.end()) {
      bytes_ -= found->second.bytes;
      cairo_surface_destroy(SurfaceOf(found->second.value));
      entries_.erase(found);
    }
    if (bytes_ + bytes > maxBytes_) Clear();
    bytes_ += bytes;
    return entries_.emplace(std::move(key), Entry{std::move(value), bytes}).first->second.value;
  }
  void Clear() {
    for (auto& [key, entry] : entries_) cairo_surface_destroy(SurfaceOf(entry.value));
    entries_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    Value value;
    size_t bytes;
  };
  std::map<Key, Entry, Compare> entries_;
  size_t bytes_ = 0;
  size_t maxBytes_;
};

}  // namespace virelo
