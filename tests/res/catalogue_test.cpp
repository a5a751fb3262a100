#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/http.h"
#include "res/catalogue_build.h"
#include "res/res_manager_internal.h"
#include "support/engine_fixture.h"

namespace {

// One manifest record in the order of its lines. The defaults are valid, so a test names only the
// fields it is about, and an empty deps means no dependencies.
struct Record {
  std::string file, assets, size = "10", level = "1", deps;
};

// Each record takes exactly five lines, even when deps is empty. Two records give ten lines, and
// the final LF adds an empty eleventh piece once the text is split.
std::string Lines(const std::vector<Record>& records) {
  std::string text;
  for (const Record& r : records) text += r.file + "\n" + r.assets + "\n" + r.size + "\n" + r.level + "\n" + r.deps + "\n";
  return text;
}

// Takes off one LF at most. With empty deps the text still ends in the LF after level, so
// splitting yields that last dependency line and the record stays complete.
std::string WithoutFinalLf(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

const std::vector<Record> kTwo = {{"a.ab", "Assets/Resources/a.txt"}, {"b.ab", "Assets/Resources/b.txt"}};

class CatalogueTest : public test::EngineTest {
 protected:
  void Prepare(const std::string& text, const std::vector<std::string>& packageFiles = {}) {
    ResManager::PrepareForAb(std::string("http://cdn.example/res"), ResManager::SplitLines(text), packageFiles);
  }
  ResItem& Entry(size_t i) { return *ResManager::resItemList().at(i); }
  static std::vector<ResItem*> Deps(const ResItem& entry) { return {entry.depResItemList().begin(), entry.depResItemList().end()}; }
};

// ---- the manifest format ----

struct ManifestCase {
  const char* name;
  std::string text;
  // Shows how far reading got. A bad name, size or level stops before its record is added, so a
  // fault in the second of two records leaves 1. Dependencies are resolved once all records are
  // in, so a bad one there leaves 2.
  size_t entries;          // entries in the catalogue afterwards
  const char* errorPart;   // null: no error; else a piece of the ManifestError message
};

class ManifestFormatTest : public CatalogueTest, public ::testing::WithParamInterface<ManifestCase> {};

TEST_P(ManifestFormatTest, ReadsRecordsOrFailsKeepingWhatWasRead) {
  const ManifestCase& c = GetParam();
  if (c.errorPart) {
    // Caught by hand because the message has to be checked as well as the type. An exception of
    // another type escapes and fails the test.
    try {
      Prepare(c.text);
      ADD_FAILURE() << "no ManifestError";
    } catch (const ManifestError& e) {
      EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos) << e.what();
    }
  } else {
    EXPECT_NO_THROW(Prepare(c.text));
  }
  EXPECT_EQ(ResManager::resItemList().size(), c.entries);
  // Holds for every case, so neither an empty manifest nor a failed one falls back to built-in
  // mode.
  EXPECT_TRUE(ResManager::isAbMode());
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestFormatTest,
    ::testing::Values(
        ManifestCase{"FinalLf", Lines(kTwo), 2, nullptr},
        ManifestCase{"NoFinalLf", WithoutFinalLf(Lines(kTwo)), 2, nullptr},
        ManifestCase{"OneExtraLine", Lines(kTwo) + "\n", 2, "record 2 (line 11): cut short"},
        ManifestCase{"Empty", "", 0, nullptr},
        ManifestCase{"CutShort", Lines(kTwo) + "c.ab\nAssets/Resources/c.txt\n", 2, "cut short"},
        ManifestCase{"SpaceAndSignAccepted",
                     Lines({{"a.ab", "x", " +12 ", "-3"}, {"b.ab", "y", "\t7\r", "3", " 1, 0 "}}), 2, nullptr},
        ManifestCase{"Int32Limits", Lines({{"a.ab", "x", "2147483647", "-2147483648"}}), 1, nullptr},
        ManifestCase{"SizeOverflow", Lines({{"a.ab", "x", "2147483648"}}), 0, "size \"2147483648\""},
        ManifestCase{"SizeNotANumber", Lines({kTwo[0], {"b.ab", "y", "12a"}}), 1, "record 1 (line 6): size \"12a\""},
        ManifestCase{"LevelEmpty", Lines({kTwo[0], {"b.ab", "y", "1", ""}}), 1, "level \"\""},
        ManifestCase{"SignOnly", Lines({{"a.ab", "x", "-"}}), 0, "size"},
        ManifestCase{"SpaceInsideNumber", Lines({{"a.ab", "x", "1 2"}}), 0, "size"},
        ManifestCase{"DependencyNotANumber", Lines({kTwo[0], {"b.ab", "y", "1", "1", "0,x"}}), 2, "dependency \"x\""},
        ManifestCase{"DependencyEmptyPiece", Lines({kTwo[0], {"b.ab", "y", "1", "1", "0,"}}), 2, "dependency \"\""},
        ManifestCase{"DependencyOutOfRange", Lines({kTwo[0], {"b.ab", "y", "1", "1", "2"}}), 2, "dependency 2 names no record"},
        ManifestCase{"DependencyNegative", Lines({kTwo[0], {"b.ab", "y", "1", "1", "-1"}}), 2, "dependency -1"},
        ManifestCase{"AbsoluteName", Lines({kTwo[0], {"/etc/b.ab", "y"}}), 1, "\"/etc/b.ab\" is not a safe relative path"},
        ManifestCase{"ClimbingName", Lines({kTwo[0], {"sub/../../b.ab", "y"}}), 1, "not a safe relative path"},
        ManifestCase{"BackslashName", Lines({kTwo[0], {"sub\\b.ab", "y"}}), 1, "not a safe relative path"},
        ManifestCase{"NulInName", Lines({kTwo[0], {std::string("b\0.ab", 5), "y"}}), 1, "\"b\\x00.ab\""},
        ManifestCase{"EmptyName", Lines({kTwo[0], {"", "y"}}), 1, "not a safe relative path"},
        ManifestCase{"NameInTheHostsOwnFolder", Lines({kTwo[0], {".gamehost-partial/b.ab", "y"}}), 1, "inside the host's own folder"},
        ManifestCase{"DottedNameInTheHostsOwnFolder", Lines({kTwo[0], {".//./.gamehost-partial/b.ab", "y"}}), 1, "host's own folder"},
        ManifestCase{"NameOfTheDataFolderItself", Lines({kTwo[0], {".//.", "y"}}), 1, "names the data folder itself"},
        ManifestCase{"NameLikeTheHostsOwnFolder", Lines({kTwo[0], {".gamehost-partial.ab", "y"}, {"x/.gamehost-partial/c.ab", "z"}}), 3,
                     nullptr}),
    [](const ::testing::TestParamInfo<ManifestCase>& info) { return std::string(info.param.name); });

// ---- entries ----

TEST_F(CatalogueTest, FieldsComeFromTheRecordInOrder) {
  Prepare(Lines({{"sub/a.ab", "Assets/Resources/dll.bytes,Assets/Resources/x y.txt,", "1234", "3"},
                 {"b.ab", "Assets/Resources/b.txt", "5", "0", "0"},
                 {"c.ab", "Assets/Resources/c.txt", "5", "0", "1, 0"}}));
  ResItem& a = Entry(0);
  EXPECT_EQ(a.abFileName(), "sub/a.ab");
  EXPECT_EQ(a.resFileNameList().ToStrings(), (std::vector<std::string>{"Assets/Resources/dll.bytes", "Assets/Resources/x y.txt", ""}));
  EXPECT_EQ(a.size, 1234);
  EXPECT_EQ(a.level, 3);
  EXPECT_TRUE(a.depResItemList().empty());
  EXPECT_EQ(a.abUrl(), "http://cdn.example/res/sub/a.ab");
  EXPECT_EQ(a.abFile(), dataDir + "/sub/a.ab");
  EXPECT_FALSE(a.abFileExists);
  EXPECT_EQ(a.loadedBundle, nullptr);
  EXPECT_EQ(Deps(Entry(1)), std::vector<ResItem*>{&a});
  EXPECT_EQ(Deps(Entry(2)), (std::vector<ResItem*>{&Entry(1), &a}));
  EXPECT_EQ(ResManager::resDict().at("Assets/Resources/dll.bytes"), &a);
  EXPECT_EQ(ResManager::GetHttpUrl(), "http://cdn.example/res");
}

// Dependency lines are kept by bundle file name: a name given twice takes the later record's line
// for both records.
TEST_F(CatalogueTest, ARepeatedBundleNameTakesTheLaterDependencyLineForBoth) {
  Prepare(Lines({{"a.ab", "Assets/Resources/a.txt", "1", "0", ""},
                 {"b.ab", "Assets/Resources/b.txt", "1", "0", ""},
                 {"a.ab", "Assets/Resources/a2.txt", "1", "0", "1"}}));
  EXPECT_EQ(Deps(Entry(0)), std::vector<ResItem*>{&Entry(1)});
  EXPECT_EQ(Deps(Entry(2)), std::vector<ResItem*>{&Entry(1)});
  EXPECT_TRUE(Entry(1).depResItemList().empty());
}

TEST_F(CatalogueTest, LaterRecordWinsASharedAssetPath) {
  Prepare(Lines({{"a.ab", "Assets/Resources/shared.txt,Assets/Resources/a.txt"}, {"b.ab", "Assets/Resources/shared.txt"}}));
  EXPECT_EQ(ResManager::resDict().at("Assets/Resources/shared.txt"), &Entry(1));
  EXPECT_EQ(ResManager::resDict().at("Assets/Resources/a.txt"), &Entry(0));
  // Asset paths are matched with their case.
  EXPECT_EQ(ResManager::resDict().count("Assets/Resources/Shared.txt"), 0u);
}

// The queue finds entries by URL and by local file: the first in catalogue order, every one of a
// URL that two records share, nothing for an unknown one, and entries appended later too.
TEST_F(CatalogueTest, EntriesAreFoundByUrlAndByFile) {
  Prepare(Lines({{"a.ab", "Assets/Resources/a.txt"}, {"b.ab", "Assets/Resources/b.txt"}, {"a.ab", "Assets/Resources/a2.txt"}}));
  EXPECT_EQ(res_internal::FindEntryByUrl("http://cdn.example/res/a.ab"), &Entry(0));
  EXPECT_EQ(res_internal::FindEntriesByUrl("http://cdn.example/res/a.ab"), (std::vector<ResItem*>{&Entry(0), &Entry(2)}));
  EXPECT_EQ(res_internal::FindEntryByFile(dataDir + "/b.ab"), &Entry(1));
  EXPECT_EQ(res_internal::FindEntryByUrl("http://cdn.example/res/A.ab"), nullptr);
  EXPECT_EQ(res_internal::FindEntryByFile(dataDir + "/c.ab"), nullptr);
  EXPECT_TRUE(res_internal::FindEntriesByUrl("").empty());

  auto late = std::make_unique<ResItem>();
  late->SetLocation("http://cdn.example/res/c.ab", dataDir + "/c.ab");
  ResItem* added = late.get();
  ResManager::resItemList().push_back(std::move(late));
  EXPECT_EQ(res_internal::FindEntryByUrl("http://cdn.example/res/c.ab"), added);
  EXPECT_EQ(res_internal::FindEntryByFile(dataDir + "/c.ab"), added);
}

// A data folder may hold linked folders of its own (moved storage, say); bundles reached through
// links that stay inside it are present, links that lead out of it are not followed.
TEST_F(CatalogueTest, BundlesBelowALinkedFolderInsideTheDataFolderArePresent) {
  test::WriteFile(dataDir + "/store/ui/menu.ab", "x");
  // The bundle is reached as ui/menu.ab, while the real file lies in store/ui, still inside the
  // data folder.
  std::filesystem::create_directory_symlink(dataDir + "/store/ui", dataDir + "/ui");
  const std::string outside = test::MakeTempDir("gh-outside");
  test::WriteFile(outside + "/far.ab", "x");
  std::filesystem::create_directory_symlink(outside, dataDir + "/far");
  Prepare(Lines({{"ui/menu.ab", "a"}, {"far/far.ab", "b"}}));
  EXPECT_TRUE(Entry(0).abFileExists);
  EXPECT_FALSE(Entry(1).abFileExists);
  // This folder was made by the test itself, outside dataDir, so the test removes it.
  std::filesystem::remove_all(outside);
}

TEST_F(CatalogueTest, PresenceFollowsPackageListThenExactDataFolderPath) {
  test::WriteFile(dataDir + "/shipped.ab", "stale copy");
  test::WriteFile(dataDir + "/sub/here.ab", "x");
  test::WriteFile(dataDir + "/other/elsewhere.ab", "x");
  test::WriteFile(dataDir + "/deep.ab", "x");
  test::WriteFile(packageDir + "/notlisted.ab", "x");
  Prepare(Lines({{"shipped.ab", "a"}, {"sub/here.ab", "b"}, {"elsewhere.ab", "c"}, {"sub/deep.ab", "d"}, {"notlisted.ab", "e"}, {"pkg/only.ab", "f"}}),
          {"shipped.ab", "pkg/only.ab", "Shipped.ab"});
  EXPECT_EQ(Entry(0).abFile(), packageDir + "/shipped.ab");
  EXPECT_TRUE(Entry(0).abFileExists);
  EXPECT_EQ(Entry(1).abFile(), dataDir + "/sub/here.ab");
  EXPECT_TRUE(Entry(1).abFileExists);
  EXPECT_FALSE(Entry(2).abFileExists);
  EXPECT_FALSE(Entry(3).abFileExists);
  EXPECT_EQ(Entry(4).abFile(), dataDir + "/notlisted.ab");
  EXPECT_FALSE(Entry(4).abFileExists);
  // Listed in the package means present, without looking at the file.
  EXPECT_TRUE(Entry(5).abFileExists);
}

// A name is one file whatever its spelling: "./" and "//" in a served name change neither where
// the bundle lies nor whether it is present; the URL keeps the name as the server gave it.
TEST_F(CatalogueTest, NamesSpeltWithDotOrDoubleSlashesAreTheSameFile) {
  test::WriteFile(dataDir + "/game/a.ab", "x");
  test::WriteFile(dataDir + "/game/b.ab", "x");
  Prepare(Lines({{"./game/a.ab", "a"}, {"game//b.ab", "b"}, {"game/./c.ab", "c"}}));
  EXPECT_EQ(Entry(0).abFile(), dataDir + "/game/a.ab");
  EXPECT_TRUE(Entry(0).abFileExists);
  EXPECT_EQ(Entry(1).abFile(), dataDir + "/game/b.ab");
  EXPECT_TRUE(Entry(1).abFileExists);
  EXPECT_EQ(Entry(2).abFile(), dataDir + "/game/c.ab");
  EXPECT_FALSE(Entry(2).abFileExists);
  EXPECT_EQ(Entry(1).abUrl(), "http://cdn.example/res/game//b.ab");
  EXPECT_EQ(res_internal::FindEntryByFile(dataDir + "/game/b.ab"), &Entry(1));
  EXPECT_EQ(ResManager::GetPersistentPath(std::string(Entry(0).abFileName())), Entry(0).abFile());
}

TEST_F(CatalogueTest, NullUrlLeavesBuiltInMode) {
  EXPECT_FALSE(ResManager::isAbMode());
  // The manifest lines are valid, so the empty catalogue below is due to the missing URL alone.
  ResManager::PrepareForAb(std::nullopt, ResManager::SplitLines(Lines(kTwo)), {});
  EXPECT_FALSE(ResManager::isAbMode());
  EXPECT_FALSE(ResManager::GetHttpUrl().has_value());
  EXPECT_TRUE(ResManager::resItemList().empty());
  EXPECT_TRUE(ResManager::resDict().empty());
}

// ---- path rules and folders ----

TEST_F(CatalogueTest, PathRules) {
  EXPECT_EQ(ResManager::GetABResourcesPath("dll.bytes"), "Assets/Resources/dll.bytes");
  EXPECT_EQ(ResManager::GetResourcesPath("ui/a.b.png"), "ui/a.b");
  // The cut is made at the last dot of the whole path, even when that dot belongs to a folder
  // name. That is why ui/a.b.png keeps its first dot and v1.2/logo loses everything after v1.
  EXPECT_EQ(ResManager::GetResourcesPath("v1.2/logo"), "v1");
  EXPECT_EQ(ResManager::GetResourcesPath("noext"), "noext");
  // Asking twice must give the same answer, so a result that is remembered or built up between
  // calls would show.
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(ResManager::GetABResourcesPath("Common/btn.png"), "Assets/Resources/Common/btn.png");
    EXPECT_EQ(ResManager::GetResourcesPath("Common/btn.png"), "Common/btn");
  }
  // A slash is put between the folder and the name here, while the name in the next check brings
  // its own and gets no second one.
  EXPECT_EQ(ResManager::GetPersistentPath("res/manifest_3.dat"), dataDir + "/res/manifest_3.dat");
  EXPECT_EQ(ResManager::GetStreamingPath("/http.dat"), packageDir + "/http.dat");
}

TEST_F(CatalogueTest, SplitLinesCutsAtLfOnly) {
  // There is always one piece more than there are LFs, so empty text gives one empty line, which
  // the manifest reader takes as no records.
  EXPECT_EQ(ResManager::SplitLines(""), std::vector<std::string>{""});
  EXPECT_EQ(ResManager::SplitLines("a\nb\n"), (std::vector<std::string>{"a", "b", ""}));
  // The CR stays on the line. Number fields tolerate it, as the manifest cases show with a 7
  // followed by CR.
  EXPECT_EQ(ResManager::SplitLines("a\r\n\nb"), (std::vector<std::string>{"a\r", "", "b"}));
}

}  // namespace

namespace {

// A catalogue emptied and built again (tests and fuzzing start over that way) is indexed afresh:
// the index never points at the entries that went with the old list.
TEST_F(CatalogueTest, AnEmptiedCatalogueBuiltAgainIsIndexedAfresh) {
  Prepare(Lines(kTwo));
  ResManager::resDict().clear();
  ResManager::resItemList().clear();
  Prepare(Lines({{"c.ab", "Assets/Resources/c.txt"}, {"a.ab", "Assets/Resources/a.txt"}, {"d.ab", "Assets/Resources/d.txt"}}));
  ASSERT_NE(res_internal::FindEntryByUrl("http://cdn.example/res/a.ab"), nullptr);
  EXPECT_EQ(res_internal::FindEntryByUrl("http://cdn.example/res/a.ab"), &Entry(1));
  EXPECT_EQ(res_internal::FindEntryByUrl("http://cdn.example/res/b.ab"), nullptr);
}

}  // namespace

// The manifest comes as one body under the client's default cap: the manifest of a million
// bundles, each with two assets and two dependencies as the start-up benchmark lists them, fits.
TEST(ManifestSize, AMillionBundleManifestFitsTheBodyCap) {
  // A record of the benchmarks' shape: two assets and two dependencies.
  auto record = [](int k) {
    return "bundles/g" + std::to_string(k % 50) + "/b" + std::to_string(k) + ".ab\n" + "Assets/Resources/a" + std::to_string(k) +
           ".png,Assets/Resources/t" + std::to_string(k) + ".txt\n" + std::to_string(100000 + k % 997) + "\n1\n" + std::to_string(k + 1) +
           "," + std::to_string(k + 2) + "\n";
  };
  // Its length counted from the digits of its numbers, as a million records of text would take
  // tens of seconds to build in this unoptimised test code; checked against the text itself.
  auto digits = [](int n) {
    size_t count = 1;
    for (; n >= 10; n /= 10) ++count;
    return count;
  };
  auto length = [&](int k) {
    return std::string_view("bundles/g/b.ab\nAssets/Resources/a.png,Assets/Resources/t.txt\n\n1\n,\n").size() + digits(k % 50) +
           3 * digits(k) + digits(100000 + k % 997) + digits(k + 1) + digits(k + 2);
  };
  for (int k : {0, 9, 10, 49, 99'999, 999'999}) ASSERT_EQ(length(k), record(k).size()) << k;
  uint64_t bytes = 0;
  for (int k = 0; k < 1'000'000; ++k) bytes += length(k);
  EXPECT_LE(bytes, platform::http::kDefaultMaxBodyBytes);
}

// ---- a build spread over many calls ----

namespace {

// What a caller can see of the catalogue, entry by entry, with dependencies and assets as
// positions.
struct EntryView {
  std::string file, url, localFile;
  int32_t size, level;
  bool exists, inPackage;
  std::vector<size_t> deps;
  std::vector<long> assetOwners;  // per asset, the position of the entry the path finds
  long firstOfUrl;
  bool operator==(const EntryView&) const = default;
};

std::vector<EntryView> Snapshot() {
  const auto& list = ResManager::resItemList();
  std::map<const ResItem*, long> position;
  for (size_t i = 0; i < list.size(); ++i) position[list[i].get()] = static_cast<long>(i);
  auto at = [&](const ResItem* entry) { return entry ? position.at(entry) : -1L; };
  std::vector<EntryView> view;
  for (const auto& e : list) {
    EntryView v{std::string(e->abFileName()), e->abUrl(), e->abFile(), e->size, e->level, e->abFileExists, e->inPackage, {}, {}, at(res_internal::FindEntryByUrl(e->abUrl()))};
    for (const ResItem* dep : e->depResItemList()) v.deps.push_back(static_cast<size_t>(at(dep)));
    for (std::string_view asset : e->resFileNameList()) v.assetOwners.push_back(at(ResManager::resDict().Find(asset)));
    view.push_back(std::move(v));
  }
  return view;
}

// Many records, some names given twice, some bundles on the device or in the package, several
// assets and dependencies each; record `broken` (if any) has a size that is no number.
std::vector<std::string> LargeManifest(size_t records, size_t broken = SIZE_MAX) {
  std::string text;
  for (size_t k = 0; k < records; ++k) {
    const std::string name = k % 997 == 5 ? "twice.ab" : "g" + std::to_string(k % 7) + "/b" + std::to_string(k) + ".ab";
    text += name + "\nAssets/Resources/a" + std::to_string(k) + ".png,Assets/Resources/shared" + std::to_string(k % 3) + ".txt\n" +
            (k == broken ? "ten" : std::to_string(k % 500)) + "\n" + std::to_string(k % 4) + "\n" +
            (k >= 2 ? std::to_string(k - 1) + "," + std::to_string(k / 2) : "") + "\n";
  }
  return ResManager::SplitLines(text);
}

}  // namespace

// A build in many short calls gives the catalogue a build in one call gives: the same entries,
// presence, dependencies, assets and index.
TEST_F(CatalogueTest, BuildSpreadOverManyCallsGivesTheSameCatalogue) {
  constexpr size_t kRecords = 20000;
  const std::vector<std::string> lines = LargeManifest(kRecords);
  const std::vector<std::string> packageFiles = {"g1/b8.ab", "g3/b10.ab"};
  for (size_t k : {3u, 100u, 19999u}) {
    const std::string file = dataDir + "/g" + std::to_string(k % 7) + "/b" + std::to_string(k) + ".ab";
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    test::WriteFile(file, "x");
  }
  const std::string url = "http://cdn.example/res";

  CatalogueBuild build(url, lines, packageFiles, CatalogueBuild::DataFolderListing::OnWorker);
  while (!build.Advance(std::chrono::nanoseconds(0))) std::this_thread::yield();
  EXPECT_GT(build.advances(), 10u);
  const std::vector<EntryView> spread = Snapshot();
  ASSERT_EQ(spread.size(), kRecords);
  EXPECT_TRUE(spread[3].exists);
  EXPECT_TRUE(spread[8].inPackage);

  ResManager::resItemList().clear();
  ResManager::PrepareForAb(url, lines, packageFiles);
  EXPECT_TRUE(Snapshot() == spread);
}

// A fault far into the manifest ends a spread build as it ends a build in one call: with the
// error, and the records before it in the catalogue.
TEST_F(CatalogueTest, SpreadBuildStopsAtAFaultAsABuildInOneCallDoes) {
  const std::vector<std::string> lines = LargeManifest(12000, 9000);
  CatalogueBuild build(std::string("http://cdn.example/res"), lines, {});
  try {
    while (!build.Advance(std::chrono::nanoseconds(0))) {
    }
    ADD_FAILURE() << "no ManifestError";
  } catch (const ManifestError& e) {
    EXPECT_NE(std::string(e.what()).find("manifest record 9000"), std::string::npos) << e.what();
  }
  EXPECT_GT(build.advances(), 1u);
  EXPECT_EQ(ResManager::resItemList().size(), 9000u);
  EXPECT_TRUE(build.Advance(std::chrono::nanoseconds(0)));  // over
}
