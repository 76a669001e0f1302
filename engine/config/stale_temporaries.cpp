#include "engine/config/stale_temporaries.h"

#include "engine/platform/old_files.h"

namespace virelo {

namespace {

constexpr int64_t kStaleAfterSeconds = 60;
constexpr size_t kRandomLength = 6;

bool IsAsciiAlphanumeric(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The name ends in exactly six random letters and digits after prefix.
bool EndsInRandomPart(std::u16string_view name, std::u16string_view before) {
  if (name.size() < before.size() + kRandomLength) return false;
  const std::u16string_view random = name.substr(name.size() - kRandomLength);
  for (const char16_t c : random) {
    if (!IsAsciiAlphanumeric(c)) return false;
  }
  return name.substr(name.size() - kRandomLength - before.size(), before.size()) == before;
}

}  // namespace

bool IsSaveTemporaryName(std::u16string_view name) {
  constexpr std::u16string_view kEngine = u".virelo-", kPanel = u".json.";
  if (name.size() == kEngine.size() + kRandomLength && name.substr(0, kEngine.size()) == kEngine) {
    return EndsInRandomPart(name, kEngine);
  }
  // Something before the ".json": a name of a file, not a hidden stub.
  return name.size() > kPanel.size() + kRandomLength && EndsInRandomPart(name, kPanel);
}

void RemoveStaleTemporaries(const std::u16string& folder) {
  RemoveOwnOldFiles(folder, IsSaveTemporaryName, kStaleAfterSeconds);
}

}  // namespace virelo
