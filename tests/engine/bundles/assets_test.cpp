/*
 * Checks the two places assets come from: bundles, which are archive files opened here from the
 * data folder, and the Resources folder of the package. A bundle is opened, hands out typed assets
 * by their full entry name, and is given up with Unload, whose argument decides whether its loaded
 * assets go with it. Failures to open are sorted into missing, damaged and unavailable. Open
 * bundles are listed by AllOpen and also feed the scene lookup, so the tests unload what they
 * open.
 */
#include "engine/bundles/assets.h"

#include <gtest/gtest.h>


#include "engine/scene.h"
#include "support/bundle_fixture.h"
#include "support/descriptor_limit.h"
#include "support/engine_fixture.h"
#include "support/file_permissions.h"

using engine::Asset;
using engine::Bundle;

namespace {

class AssetsTest : public test::EngineTest {
 protected:
  std::string BundlePath(const std::string& name) { return dataDir + "/" + name; }
  // Writes an archive of four entries. The first holds a zero byte, so its length of 9 is given
  // explicitly; a plain literal would end after MZ. The check is an EXPECT because ASSERT returns
  // without a value and cannot stand in a function that returns a string.
  std::string MakeGoodBundle(const std::string& name = "good.ab") {
    std::string path = BundlePath(name);
    EXPECT_TRUE(test::WriteBundle(path, {{"Assets/Resources/dll.bytes", std::string("MZ\0\1bytes", 9)},
                                         {"Assets/Resources/ui/logo.png", "PNGDATA"},
                                         {"Assets/Resources/levels/one.scene", R"({"objects":[{"name":"FromBundle"}]})"},
                                         {"Assets/Resources/text/long.txt", std::string(20000, 'a')}}));
    return path;
  }
};

TEST_F(AssetsTest, OpensGoodBundlesAndRefusesBrokenFilesWithoutCrashing) {
  std::string good = test::ReadFile(MakeGoodBundle());
  // The central directory starts at the offset the end record gives; pointing it past the file
  // makes the archive inconsistent while it still looks like one.
  std::string badDirectory = good;
  badDirectory[badDirectory.size() - 6] = static_cast<char>(0x7f);
  using Kind = Bundle::OpenFailure::Kind;
  struct Case {
    const char* what;
    std::string bytes;
    bool opens;
    Kind kind = Kind::Damaged;
  };
  const Case cases[] = {
      {"good archive", good, true},
      {"truncated to half", good.substr(0, good.size() / 2), false},
      {"last byte cut", good.substr(0, good.size() - 1), false},
      {"empty file", "", false},
      {"not an archive", std::string(500, 'x'), false},
      {"directory offset past the end", badDirectory, false},
  };
  for (const Case& c : cases) {
    std::string path = BundlePath("case.ab");
    test::WriteFile(path, c.bytes);
    Bundle::OpenFailure failure;
    // The kind starts as a wrong answer, so a Damaged result shows that the failed open really
    // wrote it.
    failure.kind = Kind::Missing;
    Bundle* bundle = Bundle::LoadFromFile(path, &failure);
    EXPECT_EQ(bundle != nullptr, c.opens) << c.what;
    if (!c.opens) EXPECT_EQ(failure.kind, c.kind) << c.what << ": " << failure.reason;
    if (bundle) bundle->Unload(true);
  }
  Bundle::OpenFailure failure;
  EXPECT_EQ(Bundle::LoadFromFile(BundlePath("missing.ab"), &failure), nullptr);
  EXPECT_EQ(failure.kind, Kind::Missing);
  // A folder exists but cannot be read as a bundle file, so it counts as neither missing nor
  // damaged.
  EXPECT_EQ(Bundle::LoadFromFile(dataDir, &failure), nullptr);
  EXPECT_EQ(failure.kind, Kind::Unavailable);
  // None of the failed opens may leave an entry in the list of open bundles.
  EXPECT_TRUE(Bundle::AllOpen().empty());
}

// Failing to open a whole bundle for want of a descriptor or of permission says nothing about its
// bytes; once those are back it opens.
TEST_F(AssetsTest, ABundleThatCannotBeReadNowIsNotCalledDamaged) {
  const std::string path = MakeGoodBundle();
  Bundle::OpenFailure failure;
  {
    // The limit holds for this block only, so that the next failure is down to the file's
    // permissions.
    test::DescriptorLimit noneLeft(test::NoDescriptorLeft());
    ASSERT_TRUE(noneLeft.ok());
    EXPECT_EQ(Bundle::LoadFromFile(path, &failure), nullptr);
  }
  EXPECT_EQ(failure.kind, Bundle::OpenFailure::Unavailable) << failure.reason;
  // The superuser may read a file whatever its mode bits say, so the test first makes sure that
  // they bind this process.
  ASSERT_TRUE(test::HonourFilePermissions());
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_EQ(Bundle::LoadFromFile(path, &failure), nullptr);
  EXPECT_EQ(failure.kind, Bundle::OpenFailure::Unavailable) << failure.reason;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Bundle* bundle = Bundle::LoadFromFile(path);
  ASSERT_NE(bundle, nullptr);
  bundle->Unload(true);
}

// An open bundle holds no descriptor: far more bundles than the process may open files stay open
// and readable, also once their file was replaced or removed.
TEST_F(AssetsTest, ManyMoreBundlesThanDescriptorsStayOpenAndReadable) {
  const std::string path = MakeGoodBundle();
  constexpr size_t kBundles = 5000;
  std::vector<Bundle*> open;
  {
    test::DescriptorLimit limit(1024);
    ASSERT_TRUE(limit.ok());
    // 5000 bundles against a limit of 1024: if each held a descriptor, the loop would fail at
    // about the thousandth.
    for (size_t i = 0; i < kBundles; ++i) {
      Bundle::OpenFailure failure;
      Bundle* bundle = Bundle::LoadFromFile(path, &failure);
      ASSERT_NE(bundle, nullptr) << "bundle " << i << ": " << failure.reason;
      open.push_back(bundle);
    }
    EXPECT_LT(test::OpenDescriptors(), 1024u);
  }
  // Replaced the way the host replaces files: a new file renamed over the old one.
  test::WriteFile(path + ".new", "replaced");
  std::filesystem::rename(path + ".new", path);
  // None of these three has loaded anything yet, so the text is asked for the first time after the
  // file at the path was replaced. It has to come from the archive that was opened, not from what
  // the path names now.
  for (Bundle* bundle : {open.front(), open[kBundles / 2], open.back()}) {
    Asset* text = bundle->LoadAsset<engine::TextAsset>("Assets/Resources/text/long.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), std::string(20000, 'a'));
  }
  std::filesystem::remove(path);
  // This bundle was not used above, so its asset cannot be one that was loaded before the file was
  // removed.
  EXPECT_NE(open[1]->LoadAsset<engine::TextAsset>("Assets/Resources/dll.bytes"), nullptr);
  for (Bundle* bundle : open) bundle->Unload(true);
  EXPECT_TRUE(Bundle::AllOpen().empty());
}

TEST_F(AssetsTest, DamagedEntryDataGivesNoAsset) {
  std::string bytes = test::ReadFile(MakeGoodBundle());
  // The long text entry compresses to a run in the middle of the file; overwrite part of the data
  // while the directory at the end stays intact.
  size_t at = bytes.find("long.txt");
  ASSERT_NE(at, std::string::npos);
  // The search stops at the first long.txt, the one in front of the entry's data, not the later
  // one in the directory. Starting 20 bytes on skips the 8 characters of the name and 12 bytes
  // more. XOR with a value other than zero changes every byte it touches.
  for (size_t i = at + 20; i < at + 40 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  test::WriteFile(BundlePath("damaged.ab"), bytes);
  Bundle* bundle = Bundle::LoadFromFile(BundlePath("damaged.ab"));
  ASSERT_NE(bundle, nullptr);  // the directory is intact; only the entry is refused
  EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("Assets/Resources/text/long.txt"), nullptr);
  bundle->Unload(true);
}

TEST_F(AssetsTest, LoadsTypedAssetsOnceAndByFullName) {
  Bundle* bundle = Bundle::LoadFromFile(MakeGoodBundle());
  ASSERT_NE(bundle, nullptr);
  Asset* dll = bundle->LoadAsset<engine::TextAsset>("Assets/Resources/dll.bytes");
  ASSERT_NE(dll, nullptr);
  EXPECT_EQ(dll->bytes().size(), 9u);
  EXPECT_EQ(dll->text(), std::string("MZ\0\1bytes", 9));
  EXPECT_EQ(dll->kind(), engine::AssetKind::TextAsset);
  // A second load gives back the same object, not a copy.
  EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("Assets/Resources/dll.bytes"), dll);

  // The asked type is checked against the entry: a .bytes file is no picture and a scene is no
  // sound. The picture may also be asked for as a text asset, and that gives the object already
  // loaded.
  EXPECT_EQ(bundle->LoadAsset<engine::Picture>("Assets/Resources/dll.bytes"), nullptr);
  Asset* logo = bundle->LoadAsset<engine::Picture>("Assets/Resources/ui/logo.png");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->text(), "PNGDATA");
  EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("Assets/Resources/ui/logo.png"), logo);
  EXPECT_NE(bundle->LoadAsset<engine::SceneFile>("Assets/Resources/levels/one.scene"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<engine::Sound>("Assets/Resources/levels/one.scene"), nullptr);

  // The name must match to the letter, extension and case included.
  EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("Assets/Resources/dll"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("assets/resources/dll.bytes"), nullptr);
  EXPECT_EQ(bundle->GetAllAssetNames().size(), 4u);
  bundle->Unload(true);
}

TEST_F(AssetsTest, UnloadKeepsOrDestroysWhatWasLoaded) {
  Bundle* first = Bundle::LoadFromFile(MakeGoodBundle("a.ab"));
  Bundle* second = Bundle::LoadFromFile(MakeGoodBundle("b.ab"));
  ASSERT_TRUE(first && second);
  // Refs rather than plain pointers, because a Ref turns false once its object is destroyed, which
  // is what the checks after Unload look at.
  engine::Ref<Asset> kept = first->LoadAsset<engine::TextAsset>("Assets/Resources/dll.bytes");
  engine::Ref<Asset> destroyed = second->LoadAsset<engine::TextAsset>("Assets/Resources/dll.bytes");
  engine::Ref<Bundle> firstRef = first;
  ASSERT_TRUE(kept && destroyed);

  // With false the asset loaded from the bundle lives on; with true it is destroyed too. Either
  // way the bundle leaves the list of open ones.
  first->Unload(false);
  second->Unload(true);
  EXPECT_FALSE(firstRef);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->bytes().size(), 9u);
  EXPECT_TRUE(destroyed == nullptr);
  EXPECT_TRUE(Bundle::AllOpen().empty());

  // Reopening gives a fresh bundle with fresh assets.
  Bundle* again = Bundle::LoadFromFile(BundlePath("b.ab"));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->LoadAsset<engine::TextAsset>("Assets/Resources/dll.bytes"), nullptr);
  again->Unload(true);
}

// A scene's name is its entry name without the leading Assets/ and the final .scene, so
// Assets/Resources/levels/one.scene is loaded as Resources/levels/one. The name exists only while
// the bundle is open.
TEST_F(AssetsTest, ScenesOfOpenBundlesLoadByResourceName) {
  EXPECT_FALSE(engine::scenes::Exists("Resources/levels/one"));
  Bundle* bundle = Bundle::LoadFromFile(MakeGoodBundle());
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(engine::scenes::LoadScene("Resources/levels/one"));
  EXPECT_EQ(engine::scenes::ActiveSceneName(), "Resources/levels/one");
  EXPECT_NE(engine::SceneObject::Find("FromBundle"), nullptr);
  EXPECT_FALSE(engine::scenes::Exists("Resources/levels/two"));
  bundle->Unload(true);
  EXPECT_FALSE(engine::scenes::Exists("Resources/levels/one"));
}

TEST_F(AssetsTest, BuiltInResourcesAreFoundByPathWithoutExtension) {
  test::WriteFile(packageDir + "/Resources/ui/logo.png", "PNG");
  test::WriteFile(packageDir + "/Resources/ui/logo.txt", "text");
  test::WriteFile(packageDir + "/Resources/ui/logo2.bytes", "other");
  // A real file just outside Resources: without it the two lookups of secret below would find
  // nothing in any case and prove nothing.
  test::WriteFile(packageDir + "/secret.txt", "outside");
  test::WriteFile(packageDir + "/Resources/levels/b.scene", R"({"objects":[{"name":"BuiltIn"}]})");

  // logo.png and logo.txt share the name ui/logo, and asking for a Picture must give the png.
  Asset* png = engine::resources::Load<engine::Picture>("ui/logo");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->text(), "PNG");
  EXPECT_EQ(engine::resources::Load<engine::Picture>("ui/logo"), png);
  EXPECT_EQ(engine::resources::Load<engine::TextAsset>("ui/logo2")->text(), "other");
  EXPECT_EQ(engine::resources::Load<engine::Sound>("ui/logo"), nullptr);
  EXPECT_EQ(engine::resources::Load<engine::TextAsset>("ui/missing"), nullptr);
  // Here the name has to come without its extension, the reverse of a bundle's LoadAsset.
  EXPECT_EQ(engine::resources::Load<engine::TextAsset>("ui/logo.png"), nullptr);
  EXPECT_EQ(engine::resources::Load<engine::TextAsset>("../secret"), nullptr);
  EXPECT_EQ(engine::resources::Load<engine::TextAsset>(packageDir + "/secret"), nullptr);

  // The name has the same form as for a scene in a bundle, but this one is served from the package
  // folder.
  ASSERT_TRUE(engine::scenes::LoadScene("Resources/levels/b"));
  EXPECT_NE(engine::SceneObject::Find("BuiltIn"), nullptr);
}

}  // namespace
