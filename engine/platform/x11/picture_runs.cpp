/*
 * Packs pixels into blocks of counted words and unpacks them again. Packing scans for stretches of
 * one colour, writes long ones as repeat blocks and gathers what lies between them into literal
 * blocks. Each call that adds pixels writes out its pending literal before returning, so a picture
 * can be packed piecewise, though a stretch crossing two calls becomes separate blocks.
 */
#include "engine/platform/x11/picture_runs.h"

#include <algorithm>

#include "engine/platform/x11/pixel_blocks.h"

namespace virelo {

namespace {

constexpr uint32_t kRepeat = 0x80000000u;
// Shorter repeats cost no less than the pixels themselves.
constexpr size_t kShortestRepeat = 3;

// Where the run of pixel that starts at from ends; a block of pixels is compared at once.
size_t RunEnd(const uint32_t* picture, size_t from, size_t count, uint32_t pixel) {
  while (from + kBlockPixels <= count && BlockIsAll(picture + from, pixel)) from += kBlockPixels;
  while (from < count && picture[from] == pixel) ++from;
  return from;
}

void AddLiteral(const uint32_t* picture, size_t from, size_t to, std::vector<uint32_t>& words) {
  while (from < to) {
    // The cap keeps the count's top bit clear, as a set bit would mark a repeat.
    const size_t length = std::min<size_t>(to - from, kRepeat - 1);
    words.push_back(static_cast<uint32_t>(length));
    words.insert(words.end(), picture + from, picture + from + length);
    from += length;
  }
}

}  // namespace

void MakePictureRuns(const uint32_t* picture, size_t count, PictureRuns& runs) {
  runs.words.clear();
  runs.pixels = 0;
  AddToPictureRuns(picture, count, runs);
}

void AddToPictureRuns(const uint32_t* picture, size_t count, PictureRuns& runs) {
  std::vector<uint32_t>& words = runs.words;
  runs.pixels += count;
  size_t literal = 0;  // where the pixels not yet in a block start
  // Pixels 5 5 5 5 7 8 become 0x80000004, 5, 2, 7, 8. The stretches of 7 and 8 are too short, so
  // literal stays at 4 until the closing AddLiteral.
  for (size_t x = 0; x < count;) {
    const uint32_t pixel = picture[x];
    const size_t end = RunEnd(picture, x + 1, count, pixel);
    if (end - x >= kShortestRepeat) {
      AddLiteral(picture, literal, x, words);
      for (size_t from = x; from < end;) {
        const size_t length = std::min<size_t>(end - from, kRepeat - 1);
        words.push_back(kRepeat | static_cast<uint32_t>(length));
        words.push_back(pixel);
        from += length;
      }
      literal = end;
    }
    x = end;
  }
  AddLiteral(picture, literal, count, words);
}

// Out needs room for runs.pixels pixels, as nothing here checks its size.
void ExpandPictureRuns(const PictureRuns& runs, uint32_t* out) {
  const uint32_t* word = runs.words.data();
  const uint32_t* const end = word + runs.words.size();
  while (word < end) {
    const uint32_t length = *word & ~kRepeat;
    if ((*word & kRepeat) != 0) {
      out = std::fill_n(out, length, word[1]);
      word += 2;
    } else {
      out = std::copy_n(word + 1, length, out);
      word += 1 + length;
    }
  }
}

}  // namespace virelo
