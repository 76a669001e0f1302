#pragma once

#include <string>

namespace virelo::bench {

inline std::string Repeat(const std::string& piece, int count, const std::string& separator = ",") {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? separator : "") + piece;
  return out;
}

// The heaviest wheels file within the limits: 1,000 wheels of 24 functions of 15 steps each,
// about 15 MB.
inline std::string HeaviestFile() {
  const std::string function = "{\"name\":\"f\",\"steps\":[" + Repeat("{\"key\":\"a\",\"action\":\"click\",\"value\":2}", 15) + "]}";
  const std::string wheel = "{\"actions\":[" + Repeat(function, 24) + "]}";
  return "{\"wheels\":[" + Repeat(wheel, 1000) + "]}";
}

// 24,000 phrases of functions with 12 steps, about 10 MB, far past the phrase limit, in
// voice.json's own layout.
inline std::string CrowdedVoiceFile() {
  std::string wheels;
  for (int w = 0; w < 1000; ++w) {
    std::string functions;
    for (int f = 0; f < 24; ++f) {
      const std::string phrase = "polecenie numer " + std::to_string(w) + " " + std::to_string(f);
      functions += (f ? "," : "") + std::string("{\"name\":\"") + phrase + "\",\"voice\":\"" + phrase +
                   "\",\"steps\":[" + Repeat("{\"key\":\"a\",\"action\":\"click\"}", 12) + "]}";
    }
    wheels += (w ? "," : "") + std::string("{\"name\":\"Polecenia\",\"actions\":[") + functions + "]}";
  }
  return "{\"wheels\":[" + wheels + "]}";
}

}  // namespace virelo::bench
