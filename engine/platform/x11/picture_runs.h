#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace virelo {

// A picture kept in few words: overlay pictures are mostly fills of one colour. The words are
// blocks, each a count (top bit set: the next word repeated count times; clear: count words as
// they are) and its pixels.
struct PictureRuns {
  std::vector<uint32_t> words;
  size_t pixels = 0;
};

void MakePictureRuns(const uint32_t* picture, size_t count, PictureRuns& runs);
// Adds count pixels to the picture the runs hold, for a picture made a row at a time while the
// row is at hand.
void AddToPictureRuns(const uint32_t* pixels, size_t count, PictureRuns& runs);
// Writes the runs.pixels pixels of the picture into out.
void ExpandPictureRuns(const PictureRuns& runs, uint32_t* out);

}  // namespace virelo
