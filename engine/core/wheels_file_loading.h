#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/config/model.h"
#include "engine/config/wheels_file.h"

namespace virelo {

// A file handed over by another program is read on a worker thread, so that a large one never
// holds the GUI thread; its wheels are taken on the GUI thread when the reading is done.
struct LoadedWheelsFile {
  std::u16string path;
  WheelsFileResult result = WheelsFileResult::Unreadable;
  std::vector<Wheel> wheels;
};

// On the GUI thread, inside the request socket's handler: starts reading the file and defers the
// request's answer ("1" when its wheels are taken, else "0") until then. False, with nothing
// started or deferred, while another file is being read or when no thread can be had.
bool StartHandedOverFileLoad(const std::u16string& path);
// The hub's side, when the reading is done: takes the wheels (or warns) and answers.
void TakeHandedOverFile(std::unique_ptr<LoadedWheelsFile> loaded);

}  // namespace virelo
