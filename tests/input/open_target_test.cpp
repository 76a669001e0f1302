#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/input/open_target.h"

namespace virelo {
namespace {

using Kind = OpenTargetFacts::PathKind;
using Way = OpenPlan::Way;

// A made-up system: its files, its programs on the search path, its desktop entries.
class FakeFacts : public OpenTargetFacts {
 public:
  PathKind KindOf(const std::string& path) const override {
    const auto found = paths.find(path);
    return found == paths.end() ? Kind::Missing : found->second;
  }
  std::optional<std::string> FindProgram(const std::string& name) const override {
    const auto found = programs.find(name);
    if (found == programs.end()) return std::nullopt;
    return found->second;
  }
  bool HasDesktopEntry(const std::string& id) const override { return entries.contains(id); }

  std::map<std::string, Kind> paths;
  std::map<std::string, std::string> programs;
  std::set<std::string> entries;
};

const std::string kShellish = "a b; touch gotcha && echo 'x' \"y\" $HOME `id` $(id) | > * \\ zażółć";

FakeFacts ASystem() {
  FakeFacts facts;
  facts.paths = {
      {"/home/ala/dokument.pdf", Kind::OtherFile},
      {"/home/ala/Dokumenty", Kind::Folder},
      {"./skrypt.sh", Kind::ExecutableFile},
      {"/usr/bin/mousepad", Kind::ExecutableFile},
      {"/dev/null", Kind::Other},
      {"notatki.txt", Kind::OtherFile},
      {"Obrazy", Kind::Folder},
      {"program-obok", Kind::ExecutableFile},
      {"/tmp/" + kShellish, Kind::OtherFile},
      {"/tmp/bin/" + kShellish, Kind::ExecutableFile},
  };
  facts.programs = {
      {"mousepad", "/usr/bin/mousepad"},
      {"gimp", "/usr/bin/gimp"},
      {"firefox", "/usr/bin/firefox"},
      {kShellish, "/opt/bin/" + kShellish},
  };
  facts.entries = {"firefox.desktop", "gimp.desktop", "org.gnome.Calculator.desktop", "gnome-calculator.desktop"};
  return facts;
}

TEST(OpenTargetTest, EachTargetOpensTheWayItNames) {
  const FakeFacts facts = ASystem();
  const struct {
    std::string target;
    OpenPlan plan;
  } cases[] = {
      // Addresses, whatever follows the scheme.
      {"https://example.org/szukaj?q=a b&x=1#koniec", {Way::Desktop, "https://example.org/szukaj?q=a b&x=1#koniec"}},
      {"mailto:ala@example.org", {Way::Desktop, "mailto:ala@example.org"}},
      {"file:///home/ala/brak.pdf", {Way::Desktop, "file:///home/ala/brak.pdf"}},
      {"svn+ssh://serwer/repo", {Way::Desktop, "svn+ssh://serwer/repo"}},
      // Documents and folders that exist.
      {"/home/ala/dokument.pdf", {Way::Desktop, "/home/ala/dokument.pdf"}},
      {"/home/ala/Dokumenty", {Way::Desktop, "/home/ala/Dokumenty"}},
      {"notatki.txt", {Way::Desktop, "notatki.txt"}},
      {"Obrazy", {Way::Desktop, "Obrazy"}},
      {"/tmp/" + kShellish, {Way::Desktop, "/tmp/" + kShellish}},
      // Programs by path and by name; a name on the search path before a desktop entry.
      {"/usr/bin/mousepad", {Way::Program, "/usr/bin/mousepad"}},
      {"./skrypt.sh", {Way::Program, "./skrypt.sh"}},
      {"mousepad", {Way::Program, "/usr/bin/mousepad"}},
      {"gimp", {Way::Program, "/usr/bin/gimp"}},
      {"/tmp/bin/" + kShellish, {Way::Program, "/tmp/bin/" + kShellish}},
      {kShellish, {Way::Program, "/opt/bin/" + kShellish}},
      // Desktop entries by id, and by a bare name that is no program.
      {"firefox.desktop", {Way::DesktopEntry, "firefox.desktop"}},
      {"org.gnome.Calculator.desktop", {Way::DesktopEntry, "org.gnome.Calculator.desktop"}},
      {"gnome-calculator", {Way::DesktopEntry, "gnome-calculator.desktop"}},
      // None of these.
      {"", {}},
      {"nic-takiego", {}},
      {"brak.desktop", {}},
      {"/home/ala/brak.pdf", {}},
      {"./brak", {}},
      {"/dev/null", {}},
      {"www.example.org", {}},
      {"1abc:x", {}},
      // A program of the current folder starts only by a path.
      {"program-obok", {}},
      // No arguments are taken from the target.
      {"firefox --private-window", {}},
      {"mousepad /home/ala/dokument.pdf", {}},
      {"\"/usr/bin/mousepad\"", {}},
      // The system would see the part before the NUL only.
      {std::string("/usr/bin/mousepad\0x", 19), {}},
      {std::string("mousepad\0", 9), {}},
  };
  for (const auto& [target, plan] : cases) {
    SCOPED_TRACE(target);
    const OpenPlan planned = PlanOpen(target, facts);
    EXPECT_EQ(planned.way, plan.way);
    EXPECT_EQ(planned.subject, plan.subject);
  }
}

}  // namespace
}  // namespace virelo
