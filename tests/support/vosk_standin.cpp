// A stand-in for the speech library's C interface, for tests where no language model can be had.
// It works in the folder named by VIRELO_STANDIN_FOLDER:
//   calls.log      one line per call it was given (accept lines carry the byte count), and the
//                  process id and the monotonic clock in milliseconds after each model_new
//   audio.raw      every audio byte it was given, in order
//   result         when present at an accept, taken (removed) and answered as the final result
//   crash          when present at an accept, removed, then the process dies of a fault
//   slow           when present, every accept that finishes an utterance first takes the
//                  milliseconds it holds (500 when empty)
//   unknown-words  words, one a line, that the model does not know
//   crash-IN, hang-IN  while present, every call IN (model_new, find_word, accept) dies of a
//                  fault or never returns
// Without that folder it touches no file, and with VIRELO_STANDIN_ANSWER set every block finishes
// an utterance with that final result (for benchmarks).
// A model loads from any existing folder. Built with VIRELO_STANDIN_SET_GRM it also exports
// vosk_recognizer_set_grm, which the packaged library lacks; built with VIRELO_STANDIN_NO_FIND_WORD
// it lacks vosk_model_find_word as well.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

const char* const folder = std::getenv("VIRELO_STANDIN_FOLDER");
const char* const answer = std::getenv("VIRELO_STANDIN_ANSWER");

std::string Folder() { return folder; }

void Log(const std::string& line) {
  if (folder != nullptr) std::ofstream(Folder() + "/calls.log", std::ios::app) << line << '\n';
}

bool Take(const std::string& name, std::string& content) {
  if (folder == nullptr) return false;
  const std::string path = Folder() + "/" + name;
  const std::string taken = path + ".taken";
  if (rename(path.c_str(), taken.c_str()) != 0) return false;
  std::ifstream in(taken);
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  unlink(taken.c_str());
  return true;
}

bool Read(const std::string& name, std::string& content) {
  if (folder == nullptr) return false;
  std::ifstream in(Folder() + "/" + name);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool Exists(const std::string& name) {
  struct stat info;
  return folder != nullptr && stat((Folder() + "/" + name).c_str(), &info) == 0;
}

// What the hostile files ask of a call.
void Misbehave(const std::string& call) {
  if (Exists("crash-" + call)) {
    Log("crash in " + call);
    raise(SIGSEGV);
  }
  if (Exists("hang-" + call)) {
    Log("hang in " + call);
    for (;;) pause();
  }
}

}  // namespace

extern "C" {

struct VoskModel {
  std::string path;
};
struct VoskRecognizer {
  std::string result;
};

__attribute__((visibility("default"))) void vosk_set_log_level(int level) { Log("set_log_level " + std::to_string(level)); }

__attribute__((visibility("default"))) VoskModel* vosk_model_new(const char* path) {
  Log(std::string("model_new ") + path);
  Log("process " + std::to_string(getpid()));
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  Log("clock " + std::to_string(now.tv_sec * 1000LL + now.tv_nsec / 1'000'000));
  Misbehave("model_new");
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
  return new VoskModel{path};
}

__attribute__((visibility("default"))) void vosk_model_free(VoskModel* model) {
  Log("model_free");
  delete model;
}

#ifndef VIRELO_STANDIN_NO_FIND_WORD
__attribute__((visibility("default"))) int vosk_model_find_word(VoskModel*, const char* word) {
  if (folder == nullptr) return 0;
  Log(std::string("find_word ") + word);
  Misbehave("find_word");
  std::ifstream unknown(Folder() + "/unknown-words");
  for (std::string line; std::getline(unknown, line);) {
    if (line == word) return -1;
  }
  return 0;
}
#endif

__attribute__((visibility("default"))) VoskRecognizer* vosk_recognizer_new_grm(VoskModel*, float rate, const char* grammar) {
  std::ostringstream line;
  line << "recognizer_new_grm " << rate << ' ' << grammar;
  Log(line.str());
  return new VoskRecognizer;
}

#ifdef VIRELO_STANDIN_SET_GRM
__attribute__((visibility("default"))) void vosk_recognizer_set_grm(VoskRecognizer*, const char* grammar) {
  Log(std::string("set_grm ") + grammar);
}
#endif

__attribute__((visibility("default"))) int vosk_recognizer_accept_waveform(VoskRecognizer* recognizer, const char* data, int length) {
  if (answer != nullptr) {
    recognizer->result = answer;
    return 1;
  }
  if (folder != nullptr) std::ofstream(Folder() + "/audio.raw", std::ios::app | std::ios::binary).write(data, length);
  Log("accept " + std::to_string(length));
  Misbehave("accept");
  std::string ignored;
  if (Take("crash", ignored)) raise(SIGSEGV);
  if (!Take("result", recognizer->result)) return 0;
  std::string slow;
  if (Read("slow", slow)) std::this_thread::sleep_for(std::chrono::milliseconds(slow.empty() ? 500 : std::stoi(slow)));
  return 1;
}

__attribute__((visibility("default"))) const char* vosk_recognizer_result(VoskRecognizer* recognizer) {
  return recognizer->result.c_str();
}

__attribute__((visibility("default"))) void vosk_recognizer_free(VoskRecognizer* recognizer) {
  Log("recognizer_free");
  delete recognizer;
}

}  // extern "C"
