#pragma once

#include <string>
#include <string_view>

namespace virelo {

inline constexpr std::u16string_view kConfigFileName = u"config.json";
inline constexpr std::u16string_view kWheelsFileName = u"default.json";
inline constexpr std::u16string_view kVoiceFileName = u"voice.json";

std::string_view StarterConfigFile();
std::string_view StarterWheelsFile();
std::string_view StarterVoiceFile();

// Creates whichever of the three files is missing in folder; existing files are never touched.
void WriteDefaultFiles(const std::u16string& folder);

}  // namespace virelo
