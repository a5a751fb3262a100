#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <filesystem>
#include <thread>

#include "support/engine_fixture.h"

namespace files = platform::files;

// The file-system flush, which a test can make fail: after `flushesBeforeFailure` more successful
// calls, the next one fails as a disk error would.
namespace {
std::atomic<int> flushesBeforeFailure{-1};
}  // namespace

extern "C" int syncfs(int fd) {
  if (flushesBeforeFailure.load() == 0) {
    flushesBeforeFailure = -1;
    errno = EIO;
    return -1;
  }
  if (flushesBeforeFailure.load() > 0) --flushesBeforeFailure;
  using Real = int (*)(int);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "syncfs"));
  return real ? real(fd) : 0;
}

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { root = test::MakeTempDir("gh-files"); }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Lists the direct entries of root, hidden files and folders included, so a leftover temporary
  // file cannot go unnoticed. The order is unspecified, so compare the result as a whole only when
  // one entry is expected.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root)) out.push_back(e.path().filename().string());
    return out;
  }
  std::string root;
};

TEST(FilesJoin, PutsExactlyOneSeparatorBetweenTheParts) {
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  };
  // Slashes on both sides of the joint collapse into one, as in "a//" and "//b/c" giving "a/b/c".
  // An empty part adds no separator, and a lone "/" keeps its meaning as the root.
  const Case cases[] = {
      {"a", "b", "a/b"},       {"a/", "b", "a/b"},     {"a", "/b", "a/b"},
      {"a//", "//b/c", "a/b/c"}, {"", "b", "b"},         {"a", "", "a"},
      {"/", "b", "/b"},        {"/data/x", "res/m.dat", "/data/x/res/m.dat"},
  };
  for (const Case& c : cases) EXPECT_EQ(files::Join(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST_F(FilesTest, WriteAllReplacesTheFileAndLeavesNothingElse) {
  std::string path = root + "/bundle.ab";
  ASSERT_TRUE(files::WriteAll(path, "first", 5));
  ASSERT_TRUE(files::WriteAll(path, "second", 6));
  std::string text;
  ASSERT_TRUE(files::ReadAll(path, text));
  EXPECT_EQ(text, "second");
  EXPECT_EQ(Names(), std::vector<std::string>{"bundle.ab"});
  // Null data is accepted together with size 0 and still creates the file.
  ASSERT_TRUE(files::WriteAll(root + "/empty.dat", nullptr, 0));
  EXPECT_EQ(test::ReadFile(root + "/empty.dat"), "");
}

TEST_F(FilesTest, FailedWritesReportAndLeaveNoTemporaryFile) {
  std::string error;
  // WriteAll does not create the missing folders, and the error must name the path.
  EXPECT_FALSE(files::WriteAll(root + "/no/such/folder/a.ab", "x", 1, &error));
  EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
  ASSERT_TRUE(files::CreateDirectories(root + "/taken"));
  // Without this the text of the first failure would satisfy the check on the second.
  error.clear();
  EXPECT_FALSE(files::WriteAll(root + "/taken", "x", 1, &error));  // a folder is in the way
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
  EXPECT_TRUE(files::IsDirectory(root + "/taken"));
  std::string out = "unchanged";
  EXPECT_FALSE(files::ReadAll(root + "/missing", out));
  // A failed read must leave the caller's string as it was.
  EXPECT_EQ(out, "unchanged");
}

TEST_F(FilesTest, CreateDirectoriesMakesParentsAndReportsAFileInTheWay) {
  EXPECT_TRUE(files::CreateDirectories(root + "/a/b/c"));
  EXPECT_TRUE(files::IsDirectory(root + "/a/b/c"));
  EXPECT_TRUE(files::CreateDirectories(root + "/a/b/c"));  // already there
  ASSERT_TRUE(files::WriteAll(root + "/file", "x", 1));
  std::string error;
  // A plain file stands where a parent folder is needed; the call must fail and must not replace
  // that file.
  EXPECT_FALSE(files::CreateDirectories(root + "/file/sub", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(files::Exists(root + "/file"));
  EXPECT_FALSE(files::IsDirectory(root + "/file"));
  EXPECT_FALSE(files::Exists(root + "/nothing"));
}

TEST_F(FilesTest, RemoveFileCountsAMissingFileAsGoneAndReportsWhatStays) {
  ASSERT_TRUE(files::WriteAll(root + "/a.ab", "x", 1));
  EXPECT_TRUE(files::RemoveFile(root + "/a.ab"));
  EXPECT_FALSE(files::Exists(root + "/a.ab"));
  EXPECT_TRUE(files::RemoveFile(root + "/a.ab"));  // no longer there
  ASSERT_TRUE(files::CreateDirectories(root + "/full"));
  ASSERT_TRUE(files::WriteAll(root + "/full/b.ab", "x", 1));
  std::string error;
  EXPECT_FALSE(files::RemoveFile(root + "/full", &error));  // a folder with files in it stays
  EXPECT_NE(error.find(root + "/full"), std::string::npos) << error;
  EXPECT_TRUE(files::Exists(root + "/full/b.ab"));
}

TEST_F(FilesTest, ListFilesRecursiveGivesOwnFilesFirstThenEachFolder) {
  // Created out of order on purpose. The expected list has the files of a folder sorted by name,
  // then its subfolders in name order, so m/2.txt comes before m/sub/3.txt.
  for (const char* name : {"b.txt", "a.txt", "z/1.txt", "m/2.txt", "m/sub/3.txt", "m/0.txt"}) {
    test::WriteFile(root + "/" + name, "x");
  }
  // Only files are listed, so this folder leaves no trace in the result.
  std::filesystem::create_directories(root + "/empty");
  // The link points back at root, so following it would list the same tree again below m/loop,
  // without end.
  std::filesystem::create_directory_symlink(root, root + "/m/loop");  // not followed
  std::vector<std::string> expected;
  for (const char* name : {"a.txt", "b.txt", "m/0.txt", "m/2.txt", "m/sub/3.txt", "z/1.txt"}) {
    expected.push_back(root + "/" + name);
  }
  EXPECT_EQ(files::ListFilesRecursive(root), expected);
  // A trailing slash must not turn into a double one in the results.
  EXPECT_EQ(files::ListFilesRecursive(root + "/"), expected);
  EXPECT_TRUE(files::ListFilesRecursive(root + "/missing").empty());
}

// A write killed half-way leaves nothing at the final path, so a later start sees the bundle as
// missing and fetches it again; the leftover temporary file is recognisable and can be cleared.
TEST_F(FilesTest, AKilledWriteLeavesNoFileAtTheFinalPath) {
  const std::string path = root + "/big.ab";
  // 512 MiB, large enough for the write to be still under way when the parent notices it.
  constexpr size_t kSize = size_t(512) << 20;
  pid_t child = fork();
  // Must stop the test before the kill below: fork returns -1 on failure, and kill with -1 signals
  // every process the caller may signal.
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string data(kSize, 'x');
    files::WriteAll(path, data.data(), data.size());
    // Ends the child without running the exit handlers it copied from the test runner, and without
    // going on to the remaining tests.
    _exit(0);
  }
  // Kill it once the temporary file has started to grow.
  bool writing = false;
  // Bounds the wait in case the child never starts to write.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    for (const auto& e : std::filesystem::directory_iterator(root)) {
      std::error_code ec;
      // The file may vanish between the listing and this call. file_size then sets ec and returns
      // the largest value, which is above zero, so ec has to be tested after the size.
      if (files::IsTemporaryFileName(e.path().filename().string()) && e.file_size(ec) > 0 && !ec) writing = true;
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // SIGKILL cannot be caught, so the child gets no chance to tidy up.
  kill(child, SIGKILL);
  int status = 0;
  // Once this returns the child is gone and the folder no longer changes. It comes before the
  // assertions so that a failing one leaves no child behind.
  waitpid(child, &status, 0);
  ASSERT_TRUE(writing);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the write finished before it could be interrupted";
  EXPECT_FALSE(files::Exists(path));
  std::vector<std::string> left = files::ListFilesRecursive(root);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with(root + "/.tmp-big.ab-")) << left[0];
  EXPECT_EQ(files::RemoveTemporaryFiles(root), 1u);
  EXPECT_TRUE(files::ListFilesRecursive(root).empty());
}

TEST_F(FilesTest, OnlyWriteAllLeftoversCountAsTemporary) {
  test::WriteFile(root + "/keep.ab", "x");
  test::WriteFile(root + "/sub/.tmp-a.ab-0123456789ab", "x");
  test::WriteFile(root + "/sub/tmp-a.ab", "x");
  // The search goes into subfolders. Of the three names only .tmp-a.ab-0123456789ab has the form
  // WriteAll uses; tmp-a.ab lacks the leading dot and stays.
  EXPECT_EQ(files::RemoveTemporaryFiles(root), 1u);
  EXPECT_EQ(files::ListFilesRecursive(root), (std::vector<std::string>{root + "/keep.ab", root + "/sub/tmp-a.ab"}));
}

}  // namespace

namespace {

// A background job puts whole files in place (folders made, through the given temporary folder or
// beside the file) and reports done only then; a check that refuses the bytes keeps every file
// from being written; a write that cannot happen reports why, and leaves nothing behind.
TEST(BackgroundWrite, WritesWholeFilesUnlessTheCheckRefusesThem) {
  std::string dir = test::MakeTempDir("gh-bgwrite");
  auto bytes = std::make_shared<std::vector<uint8_t>>(3 << 20, uint8_t{7});
  std::vector<std::shared_ptr<platform::files::BackgroundWrite>> jobs;
  // Each job places the same bytes at two paths. Job 1 goes through the partial folder, while jobs
  // 0 and 2 pass an empty name and so write beside their targets.
  for (int i = 0; i < 3; ++i)
    jobs.push_back(platform::files::WriteAllInBackground({dir + "/sub/f" + std::to_string(i) + ".ab", dir + "/g" + std::to_string(i) + ".ab"},
                                                         i % 2 ? dir + "/partial" : "", bytes->data(), bytes->size(), bytes));
  std::string checkedSize;
  // The check is given the bytes before anything is placed. Returning text refuses them, and that
  // text becomes the job's error. It writes to a local of this test, which is read only once the
  // job is done.
  auto refused = platform::files::WriteAllInBackground({dir + "/no.ab"}, "", bytes->data(), bytes->size(), bytes, [&](const void*, size_t size) {
    checkedSize = std::to_string(size);
    return std::string("not wanted");
  });
  // The stream is a temporary that closes at the end of this statement, so the file exists before
  // the next jobs start.
  std::ofstream(dir + "/blocker") << "a file, not a folder";
  auto blocked = platform::files::WriteAllInBackground({dir + "/blocker/x.ab"}, "", bytes->data(), bytes->size(), bytes);
  // A write whose second file cannot be placed leaves neither: the first waits unplaced until all are staged.
  auto halfBlocked = platform::files::WriteAllInBackground({dir + "/h.ab", dir + "/blocker/y.ab"}, "", bytes->data(), bytes->size(), bytes);
  bytes.reset();  // the jobs keep the bytes alive
  jobs.push_back(refused);
  jobs.push_back(blocked);
  jobs.push_back(halfBlocked);
  auto allDone = [&] { return std::all_of(jobs.begin(), jobs.end(), [](const auto& j) { return j->done(); }); };
  // Waits for roughly ten seconds at least before giving up; results are read only after done() is
  // true.
  for (int i = 0; i < 10000 && !allDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(allDone());
  // The first three jobs are the ones expected to succeed; the refused and blocked ones were added
  // after them.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(jobs[i]->ok()) << jobs[i]->error();
    EXPECT_FALSE(jobs[i]->refused());
    EXPECT_EQ(std::filesystem::file_size(dir + "/sub/f" + std::to_string(i) + ".ab"), 3u << 20);
    EXPECT_EQ(std::filesystem::file_size(dir + "/g" + std::to_string(i) + ".ab"), 3u << 20);
  }
  EXPECT_TRUE(files::ListFilesRecursive(dir + "/partial").empty());
  // refused() tells a rejection by the check from a failed write: the blocked job is not ok
  // either, but not refused.
  EXPECT_TRUE(refused->refused());
  EXPECT_FALSE(refused->ok());
  EXPECT_EQ(refused->error(), "not wanted");
  EXPECT_EQ(checkedSize, std::to_string(3 << 20));
  EXPECT_FALSE(std::filesystem::exists(dir + "/no.ab"));
  EXPECT_FALSE(blocked->ok());
  EXPECT_FALSE(blocked->refused());
  EXPECT_FALSE(blocked->error().empty());
  EXPECT_FALSE(std::filesystem::exists(dir + "/blocker/x.ab"));
  EXPECT_FALSE(halfBlocked->ok());
  EXPECT_FALSE(std::filesystem::exists(dir + "/h.ab"));
  for (const std::string& file : files::ListFilesRecursive(dir)) EXPECT_FALSE(files::IsTemporaryFileName(file.substr(file.rfind('/') + 1))) << file;
  std::filesystem::remove_all(dir);
}

// A write of several files places all of them or none: when one of them cannot take its place, the
// ones already placed go back to what was there before (the old file, or nothing), and only
// temporary files are cleaned up.
TEST(BackgroundWrite, AWriteOfSeveralFilesWhoseLastCannotBePlacedLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    bool oldFileThere;
  };
  for (const Case c : {Case{"first file new", false}, Case{"first file replacing an old one", true}}) {
    std::string dir = test::MakeTempDir("gh-bgwrite");
    if (c.oldFileThere) test::WriteFile(dir + "/a.ab", "old");
    // A folder that is not empty stands where the second file goes: its rename fails.
    test::WriteFile(dir + "/sub/b.ab/inside", "x");
    auto bytes = std::make_shared<std::string>("new bytes");
    auto write = files::WriteAllInBackground({dir + "/a.ab", dir + "/sub/b.ab", dir + "/c.ab"}, c.oldFileThere ? dir + "/partial" : "",
                                             bytes->data(), bytes->size(), bytes);
    for (int i = 0; i < 10000 && !write->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(write->done()) << c.what;
    EXPECT_FALSE(write->ok()) << c.what;
    EXPECT_NE(write->error().find("sub/b.ab"), std::string::npos) << c.what << ": " << write->error();
    if (c.oldFileThere) {
      EXPECT_EQ(test::ReadFile(dir + "/a.ab"), "old") << c.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir + "/a.ab")) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/c.ab")) << c.what;
    for (const std::string& file : files::ListFilesRecursive(dir)) EXPECT_FALSE(files::IsTemporaryFileName(file.substr(file.rfind('/') + 1))) << file;
    std::filesystem::remove_all(dir);
  }
}

// Done means flushed: when the flush that covers the renames fails, the write fails and what it
// replaced is back in place.
TEST(BackgroundWrite, AFailedFlushOfTheRenamesFailsTheWriteAndUndoesIt) {
#ifndef __linux__
  GTEST_SKIP() << "the file-system flush is Linux's";
#endif
  std::string dir = test::MakeTempDir("gh-bgwrite");
  test::WriteFile(dir + "/a.ab", "old");
  auto bytes = std::make_shared<std::string>("new bytes");
  flushesBeforeFailure = 1;  // the staged bytes flush; the renames' flush fails
  auto write = files::WriteAllInBackground({dir + "/a.ab", dir + "/b.ab"}, "", bytes->data(), bytes->size(), bytes);
  for (int i = 0; i < 10000 && !write->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(write->done());
  EXPECT_EQ(flushesBeforeFailure.load(), -1);
  EXPECT_FALSE(write->ok());
  EXPECT_NE(write->error().find("flush"), std::string::npos) << write->error();
  EXPECT_EQ(test::ReadFile(dir + "/a.ab"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir + "/b.ab"));

  // The next write, flushed, stands.
  auto again = files::WriteAllInBackground({dir + "/a.ab"}, "", bytes->data(), bytes->size(), bytes);
  for (int i = 0; i < 10000 && !again->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(again->ok()) << again->error();
  EXPECT_EQ(test::ReadFile(dir + "/a.ab"), "new bytes");
  for (const std::string& file : files::ListFilesRecursive(dir)) EXPECT_FALSE(files::IsTemporaryFileName(file.substr(file.rfind('/') + 1))) << file;
  std::filesystem::remove_all(dir);
}

TEST_F(FilesTest, WriteAllViaKeepsItsTemporaryFileInTheGivenFolder) {
  std::string error;
  ASSERT_TRUE(files::CreateDirectories(root + "/out"));
  ASSERT_TRUE(files::WriteAllVia(root + "/partial", root + "/out/a.ab", "bytes", 5, &error)) << error;
  EXPECT_EQ(test::ReadFile(root + "/out/a.ab"), "bytes");
  EXPECT_TRUE(files::IsDirectory(root + "/partial"));  // made when missing
  // The listing holds files only, so the now empty partial folder does not appear in it.
  EXPECT_EQ(files::ListFilesRecursive(root), std::vector<std::string>{root + "/out/a.ab"});
  // The target's folder is not made: a missing one is the caller's error, as with WriteAll.
  EXPECT_FALSE(files::WriteAllVia(root + "/partial", root + "/missing/b.ab", "x", 1, &error));
  // The failed write must clear its temporary file from the given folder as well.
  EXPECT_TRUE(files::ListFilesRecursive(root + "/partial").empty());
}

TEST_F(FilesTest, ListingFollowsLinksThatStayInsideAndLeavesOutTheOthers) {
  // Made beside root and not below it, so that links to it really leave the tree. TearDown removes
  // root only, hence the separate removal at the end.
  const std::string outside = test::MakeTempDir("gh-outside");
  test::WriteFile(outside + "/far.txt", "x");
  test::WriteFile(root + "/real/near.txt", "x");
  std::filesystem::create_directory_symlink(root + "/real", root + "/alias");
  std::filesystem::create_directory_symlink(outside, root + "/far");
  std::filesystem::create_symlink(outside + "/far.txt", root + "/far.txt");
  std::filesystem::create_symlink(root + "/real/near.txt", root + "/near-link.txt");
  // near.txt appears under both folder names, as the link is listed by its own path and not by its
  // target. The links to the outside folder and to far.txt are left out without an error.
  EXPECT_EQ(files::ListFilesRecursive(root),
            (std::vector<std::string>{root + "/near-link.txt", root + "/alias/near.txt", root + "/real/near.txt"}));
  std::filesystem::remove_all(outside);
}

}  // namespace

namespace {

// Below the data folder a folder may be a link: writes follow it only while it stays inside.
class DataFolderLinksTest : public test::EngineTest {
 protected:
  void SetUp() override {
    // Must come first, since dataDir is used right below.
    EngineTest::SetUp();
    outside = test::MakeTempDir("gh-outside");
    std::filesystem::create_directories(dataDir + "/real");
    std::filesystem::create_directory_symlink(outside, dataDir + "/game");
    std::filesystem::create_directory_symlink(dataDir + "/real", dataDir + "/inner");
    // A relative target is resolved from the folder that holds the link, so dataDir/real/../.. is
    // the parent of dataDir.
    std::filesystem::create_directory_symlink("../..", dataDir + "/real/up");
  }
  void TearDown() override {
    std::filesystem::remove_all(outside);
    EngineTest::TearDown();
  }
  std::string outside;
};

TEST_F(DataFolderLinksTest, WritesAndNewFoldersNeverFollowALinkOutOfTheDataFolder) {
  struct Case {
    std::string path;
    bool inside;
  };
  const Case cases[] = {
      {dataDir + "/game/core.ab", false},
      {dataDir + "/game/new/core.ab", false},
      {dataDir + "/real/up/core.ab", false},
      {dataDir + "/inner/core.ab", true},
      {dataDir + "/inner/new/deeper/core.ab", true},
      {dataDir + "/plain/core.ab", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    const std::string folder = c.path.substr(0, c.path.rfind('/'));
    // Comes before the writes, because they do not create the target's folder. For game/core.ab
    // the folder already exists through the link, and the call must still refuse it.
    EXPECT_EQ(files::CreateDirectories(folder, &error), c.inside) << error;
    EXPECT_EQ(files::WriteAll(c.path, "bundle", 6, &error), c.inside) << error;
    EXPECT_EQ(files::WriteAllVia(dataDir + "/partial", c.path, "bundle", 6, &error), c.inside) << error;
    if (c.inside) {
      EXPECT_EQ(test::ReadFile(c.path), "bundle");
    } else {
      EXPECT_NE(error.find("leads out of the data folder"), std::string::npos) << error;
    }
  }
  // Catches a folder created through the link as well as a file.
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  // This is where real/up/core.ab would have landed if the link had been followed.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dataDir).parent_path() / "core.ab"));
  // Outside the data folder the caller's paths are the caller's: a link there is followed.
  std::string error;
  EXPECT_TRUE(files::WriteAll(outside + "/own.txt", "x", 1, &error)) << error;
}

}  // namespace
