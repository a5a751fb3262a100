// The project `gamehost new` writes pins the C# language version to 6, because the compiler that
// builds the game's scripts (mcs) rejects later features: an editor following the project flags
// exactly what the build would fail on. Each case is a later feature mcs must refuse; the plain
// C# 6 case shows the refusals are about the feature, not the snippet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

struct Snippet {
  const char* what;
  const char* source;
  bool compiles;
};

TEST(ScriptLanguage, TheCompilerRefusesWhatLanguageVersionSixExcludes) {
  const std::vector<Snippet> cases = {
      {"C# 6", "class A { static int F() { int x = 0; return x + 1; } }", true},
      {"a local function", "class A { static int F() { int G() { return 1; } return G(); } }", false},
      {"a default literal", "class A { static int F() { int x = default; return x; } }", false},
      {"an in parameter", "class A { static void F(in int y) {} }", false},
  };
  test::TempFolder folder{"gh-language"};
  EXPECT_NE(test::ReadFile(GAMEHOST_SOURCE_DIR "/src/app/templates/game.csproj").find("<LangVersion>6</LangVersion>"), std::string::npos);
  for (const Snippet& c : cases) {
    std::string source = folder.path() + "/snippet.cs", log = folder.path() + "/mcs.log";
    test::WriteFile(source, c.source);
    int status = test::WaitExit(test::Spawn({GAMEHOST_MCS, "-target:library", "-out:" + folder.path() + "/snippet.dll", source}, log));
    EXPECT_EQ(status == 0, c.compiles) << c.what << ": " << test::ReadFile(log);
  }
}

}  // namespace
