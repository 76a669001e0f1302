#pragma once

#include <string>

// The speech library's model, known here only by pointer.
struct VoskModel;

namespace virelo {

// The speech library's vosk_model_find_word: negative when the model does not know the word.
using FindWordFunction = int (*)(VoskModel* model, const char* word);

// The phrase list as the recogniser's JSON grammar, closed by "[unk]". With a model and a
// find-word function, phrases with a word the model does not know are left out.
std::string BuildGrammar(VoskModel* model, FindWordFunction findWord);

}  // namespace virelo
