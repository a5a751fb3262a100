// The same game sources give the same code bundle: two builds of one game, in folders at different
// places and at different times, pack byte-identical bundles (the compiler's fresh module version
// id and time stamp replaced by ones derived from the assembly, the symbol file's header with
// them), whose symbol file names the sources relative to the game folder. The packed assembly's
// symbols still serve: a stack names file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Every bundle of a content site, by its path below the site, with its bytes.
std::map<std::string, std::string> Bundles(const fs::path& site) {
  std::map<std::string, std::string> bundles;
  for (const auto& entry : fs::recursive_directory_iterator(site))
    if (entry.is_regular_file() && entry.path().extension() == ".ab")
      bundles[entry.path().lexically_relative(site).string()] = test::ReadFile(entry.path().string());
  return bundles;
}

TEST(SameSourcesCli, TwoBuildsInTwoFoldersPackTheSameCodeBundleWithRelativeSourceNames) {
  test::TempFolder folder{"gh-same"};
  const std::string work = folder.path(), first = work + "/first/game", second = work + "/second/place/game";
  fs::create_directories(work + "/second/place");
  ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "new", first}, work + "/new.txt")), 0) << test::ReadFile(work + "/new.txt");
  // The game fails on purpose once it runs, so that its stack shows.
  const std::string source = first + "/scripts/MainManager.cs";
  std::string text = test::ReadFile(source);
  const std::string running = "Log.Info(\"game: running\");";
  ASSERT_NE(text.find(running), std::string::npos);
  text.replace(text.find(running), running.size(), running + "\n    throw new System.InvalidOperationException(\"failed on purpose\");");
  test::WriteFile(source, text);
  const long throwLine = std::count(text.begin(), text.begin() + static_cast<long>(text.find("throw new")), '\n') + 1;
  fs::copy(first, second, fs::copy_options::recursive);

  auto build = [&](const std::string& game, const std::string& output) {
    return test::WaitExit(test::Spawn({GAMEHOST_BINARY, "dev", game, "--headless", "--frames", "300"}, output));
  };
  build(first, work + "/first.txt");
  // The same signing key, so that the signatures in the bundles match too.
  for (const char* key : {"sign.key", "sign.pub"}) fs::copy_file(first + "/.gamehost/" + key, second + "/.gamehost/" + key);
  build(second, work + "/second.txt");

  const std::string firstOutput = test::ReadFile(work + "/first.txt");
  ASSERT_NE(firstOutput.find("built in"), std::string::npos) << firstOutput;
  const auto firstBundles = Bundles(first + "/.gamehost/site"), secondBundles = Bundles(second + "/.gamehost/site");
  ASSERT_FALSE(firstBundles.empty());
  for (const auto& [name, bytes] : firstBundles) {
    ASSERT_TRUE(secondBundles.count(name)) << name << " is not in the second build";
    EXPECT_TRUE(secondBundles.at(name) == bytes) << name << " differs";
  }
  EXPECT_EQ(firstBundles.size(), secondBundles.size());

  // The symbol file names the sources from the game folder, not from this machine's root.
  const std::string symbols = test::ReadFile(second + "/.gamehost/compiled/dll.bytes.mdb");
  EXPECT_NE(symbols.find("scripts/MainManager.cs"), std::string::npos);
  EXPECT_EQ(symbols.find(work), std::string::npos) << "an absolute path in the symbol file";

  // The player took the stamped symbols: the failure's stack names the line.
  const std::string secondOutput = test::ReadFile(work + "/second.txt");
  EXPECT_NE(secondOutput.find("failed on purpose"), std::string::npos) << secondOutput;
  EXPECT_NE(secondOutput.find("scripts/MainManager.cs:" + std::to_string(throwLine)), std::string::npos) << secondOutput;
}

}  // namespace
