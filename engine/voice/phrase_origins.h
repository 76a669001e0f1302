#pragma once

#include <string>

namespace virelo {

// Every entry of the phrase list with where it comes from, one a line: the phrase, a tab, then the
// origin (a built-in, a global command, or a wheel and its function, and whether an earlier entry
// with the same text shadows it). Tabs and line breaks inside either are shown as blanks.
std::u16string DescribePhraseOrigins();

}  // namespace virelo
