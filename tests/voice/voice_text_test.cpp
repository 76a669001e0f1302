// Where the recogniser host looks for its files, and the text it takes out of a final result.
#include <gtest/gtest.h>

#include "engine/config/text.h"
#include "engine/voice/result_text.h"
#include "engine/voice/voice_paths.h"

namespace virelo {

namespace {

// The third case has "text" as a value first; no colon follows it, so the later member is taken.
// Escapes are not decoded: the value of "a\"b" ends at the first quote character, which leaves a
// and a backslash. A missing colon, opening quote or closing quote gives an empty string, as does
// empty input.
TEST(ResultText, IsTheFirstTextMembersQuotedValueUnchanged) {
  const struct {
    const char* result;
    const char* text;
  } cases[] = {
      {R"({"text" : "pokaż siatkę"})", "pokaż siatkę"},
      {"{\n  \"text\" : \"dwadzieścia jeden\"\n}", "dwadzieścia jeden"},
      {R"({"result":[{"word":"text"}],"text":"kliknij"})", "kliknij"},
      {R"({"text" : "a\"b"})", "a\\"},
      {R"({"text":""})", ""},
      {R"({"partial" : "kliknij"})", ""},
      {R"({"text" "kliknij"})", ""},
      {R"({"text" : kliknij})", ""},
      {R"({"text" : "kliknij)", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResultText(c.result), c.text) << c.result;
}

#ifdef _WIN32
// The expected paths are joined with the platform's own separator, so each platform needs its own
// absolute paths and library file name.
constexpr char16_t kConfigFolder[] = u"C:\\Users\\ala\\AppData\\Roaming\\Virelo";
constexpr char16_t kAbsoluteModel[] = u"D:\\modele\\pl";
constexpr char16_t kSeparator[] = u"\\";
constexpr char16_t kProgramFolder[] = u"C:\\Virelo";
constexpr char kLibrary[] = "libvosk.dll";
#else
constexpr char16_t kConfigFolder[] = u"/home/ala/.config/virelo";
constexpr char16_t kAbsoluteModel[] = u"/home/ala/modele/pl";
constexpr char16_t kSeparator[] = u"/";
constexpr char16_t kProgramFolder[] = u"/opt/virelo";
constexpr char kLibrary[] = "libvosk.so";
#endif

TEST(ModelFolder, AbsoluteIsUnchangedAndAnythingElseIsInTheConfigurationFolder) {
  const std::u16string folder = kConfigFolder;
  EXPECT_EQ(ModelFolder(folder, kAbsoluteModel), kAbsoluteModel);
  EXPECT_EQ(ModelFolder(folder, u"vosk-model-small-pl-0.22"), folder + kSeparator + u"vosk-model-small-pl-0.22");
  // Relative to a drive's current folder, which the engine never relies on.
  EXPECT_EQ(ModelFolder(folder, u"C:model"), folder + kSeparator + u"C:model");
  // An empty model name is still joined, which leaves the configuration folder with a separator at
  // its end.
  EXPECT_EQ(ModelFolder(folder, u""), folder + kSeparator);
}

// The order of the list is the order of preference. A configured path comes first and unchanged,
// forward slashes included; an empty one adds no entry, so two candidates remain instead of three.
// The last is a bare file name, which leaves the folder to the system loader's search.
TEST(SpeechLibraryPaths, VoiceDllPathThenTheProgramFolderThenTheSystemSearch) {
  const std::string programFolder = ToUtf8(kProgramFolder), separator = ToUtf8(kSeparator);
  EXPECT_EQ(SpeechLibraryPaths(kProgramFolder, u"E:/lib/vosk"),
            (std::vector<std::string>{"E:/lib/vosk", programFolder + separator + kLibrary, kLibrary}));
  EXPECT_EQ(SpeechLibraryPaths(kProgramFolder, u""),
            (std::vector<std::string>{programFolder + separator + kLibrary, kLibrary}));
}

}  // namespace

}  // namespace virelo
