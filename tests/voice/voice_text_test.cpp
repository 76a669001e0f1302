// Where the recogniser host looks for its files, and the text it takes out of a final result.
#include <gtest/gtest.h>

#include "engine/voice/result_text.h"
#include "engine/voice/voice_paths.h"

namespace virelo {

namespace {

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

TEST(ModelFolder, AbsoluteIsUnchangedAndAnythingElseIsInTheConfigurationFolder) {
  const std::u16string folder = u"/home/ala/.config/virelo";
  EXPECT_EQ(ModelFolder(folder, u"/home/ala/modele/pl"), u"/home/ala/modele/pl");
  EXPECT_EQ(ModelFolder(folder, u"vosk-model-small-pl-0.22"), folder + u"/vosk-model-small-pl-0.22");
  EXPECT_EQ(ModelFolder(folder, u"C:model"), folder + u"/C:model");
  EXPECT_EQ(ModelFolder(folder, u""), folder + u"/");
}

TEST(SpeechLibraryPaths, VoiceDllPathThenTheProgramFolderThenTheSystemSearch) {
  EXPECT_EQ(SpeechLibraryPaths(u"/opt/virelo", u"/usr/local/lib/libvosk.so"),
            (std::vector<std::string>{"/usr/local/lib/libvosk.so", "/opt/virelo/libvosk.so", "libvosk.so"}));
  EXPECT_EQ(SpeechLibraryPaths(u"/opt/virelo", u""), (std::vector<std::string>{"/opt/virelo/libvosk.so", "libvosk.so"}));
}

}  // namespace

}  // namespace virelo
