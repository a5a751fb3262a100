// `gamehost pack`: bundles, the manifest, the version answer and the package files.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/pack.h"
#include "platform/signing.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Calls the packer inside the test process on a small content tree and reads back what it wrote:
// the zip bundles, the manifest, the version answer and the package files. A test writes
// content.json with Describe, or by hand where the version fields matter, and then calls PackTo,
// or Pack itself when a signing key is needed. Bundle files carry a hash in their names, so tests
// go through FileOf to find them and through ZipEntries to look inside. Failures arrive as
// PackError, and the tests for them also check that no output folder appeared.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(content + "/Resources/common/hello.txt", "hello\n");
    test::WriteFile(content + "/Resources/common/strings.json", "{\"a\": 1}\n");
    // The length is given because the data holds zero bytes: eight bytes of PNG signature and two
    // more make 10. Without it the string would end at the first zero.
    test::WriteFile(content + "/Resources/ui/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    // The space in the name is meant: an asset path may hold one and has to reach the manifest and
    // the zip unchanged.
    test::WriteFile(content + "/Resources/levels/Level 1.scene", "{\"objects\": []}\n");
  }

  // The bundles are pasted between the list's brackets and extra goes right after the closing one,
  // so extra has to begin with a comma. The two fixed versions decide the output names the tests
  // look for: 2.0.3 names the manifest and 1.0.0 the version answer.
  void Describe(const std::string& bundles, const std::string& extra = "") {
    test::WriteFile(content + "/content.json",
                    R"({"version": "2.0.3", "appVersion": "1.0.0", "bundles": [)" + bundles + "]" + extra + "}");
  }
  // A PackError passes through to the test. The package folder stays empty in the options unless a
  // test asks for package files.
  pack::PackResult PackTo(const std::string& folder, const std::string& package = "") {
    pack::PackOptions options;
    options.contentFolder = content;
    options.outputFolder = folder;
    options.packageFolder = package;
    return pack::Pack(options);
  }

  test::TempFolder folder{"gh-pack"};
  // The output folder is only named here and not created, so a test can take its absence as proof
  // that nothing was written. The order matters: root needs folder, and the other two need root.
  const std::string root = folder.path(), content = root + "/content", out = root + "/out";
};

// A chain of dependencies: the level needs ui, and ui needs common. The first bundle gives neither
// a level nor deps, which shows the defaults, and its assets are listed out of alphabetical order
// on purpose.
const char* kThreeBundles =
    R"({"name": "common.ab", "assets": ["common/strings.json", "common/hello.txt"]},
       {"name": "ui/ui.ab", "assets": ["ui/logo.png"], "level": 2, "deps": ["common.ab"]},
       {"name": "levels/level1.ab", "assets": ["levels/Level 1.scene"], "level": 3, "deps": ["ui/ui.ab"]})";

// Reads the whole archive into a map from entry name to bytes. An archive that cannot be opened
// gives an empty map, so the caller's check of an entry or of the count is what fails.
std::map<std::string, std::string> ZipEntries(const std::string& path) {
  std::map<std::string, std::string> entries;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    // stat.size is the size after decompression, so one zip_fread into a buffer of that size takes
    // the whole entry.
    std::string data(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    entries[stat.name] = data;
  }
  zip_close(archive);
  return entries;
}

// The size as decimal text, the form in which the manifest writes it.
std::string FileSize(const std::string& path) { return std::to_string(fs::file_size(path)); }

// The file a bundle of the description was written as ("ui/ui.ab" -> "ui/ui.<16 hex>.ab").
std::string FileOf(const pack::PackResult& result, const std::string& name) {
  for (const auto& [bundle, file] : result.bundleFiles)
    if (bundle == name) return file;
  // Records the failure and goes on with an empty name, because a function that returns a string
  // cannot use ASSERT.
  ADD_FAILURE() << "no bundle " << name;
  return "";
}

TEST_F(PackTest, WritesBundlesAndTheFiveLineManifestWithRealSizesAndDependencyNumbers) {
  Describe(kThreeBundles, R"(, "package": {"servers": ["http://127.0.0.1:8765"], "bundles": ["common.ab"]})");
  pack::PackResult result = PackTo(out, root + "/package");
  EXPECT_EQ(result.manifestPath, "res/manifest_2.0.3.dat");
  const std::string common = FileOf(result, "common.ab"), ui = FileOf(result, "ui/ui.ab"), level = FileOf(result, "levels/level1.ab");
  EXPECT_TRUE(std::regex_match(ui, std::regex("ui/ui\\.[0-9a-f]{16}\\.ab"))) << ui;

  // The level bundle needs ui and, through it, common: the manifest lists both, since the loader
  // opens only what a record names.
  std::string expected = common + "\nAssets/Resources/common/hello.txt,Assets/Resources/common/strings.json\n" +
                         FileSize(out + "/" + common) + "\n1\n\n" +
                         ui + "\nAssets/Resources/ui/logo.png\n" + FileSize(out + "/" + ui) + "\n2\n0\n" +
                         level + "\nAssets/Resources/levels/Level 1.scene\n" + FileSize(out + "/" + level) + "\n3\n0,1\n";
  // A record has five lines: file, assets joined by commas, size, level, and the positions of the
  // bundles it needs, counted from 0. The bundle common is record 0 and needs none, so its last
  // line is empty; ui writes "0" and the level "0,1". The level defaults to 1, and hello.txt comes
  // before strings.json although the description has them the other way round.
  EXPECT_EQ(test::ReadFile(out + "/res/manifest_2.0.3.dat"), expected);
  // Without a server tag the answer is the bare version with no line end; the test with a tag
  // below expects both lines to be ended.
  EXPECT_EQ(test::ReadFile(out + "/version/1.0.0.dat"), "2.0.3");

  auto entries = ZipEntries(out + "/" + common);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries["Assets/Resources/common/hello.txt"], "hello\n");
  EXPECT_EQ(ZipEntries(out + "/" + ui)["Assets/Resources/ui/logo.png"], std::string("\x89PNG\r\n\x1a\n\0\0", 10));

  // The package names its bundle by the hashed file name, not by the name in the description,
  // since that is the file lying beside it.
  EXPECT_EQ(test::ReadFile(root + "/package/http.dat"),
            "# gamehost package: server base URLs, then the bundles shipped in the package\nhttp://127.0.0.1:8765\n" + common + "\n");
  EXPECT_EQ(test::ReadFile(root + "/package/manifest_version.dat"), "2.0.3\n");
  EXPECT_EQ(test::ReadFile(root + "/package/res/manifest_2.0.3.dat"), expected);
  EXPECT_EQ(test::ReadFile(root + "/package/" + common), test::ReadFile(out + "/" + common));
  // Only bundles listed under "package" are copied; ui is left for the player to download.
  EXPECT_FALSE(fs::exists(root + "/package/" + ui));
  // Looks through the output, the package and the content alike, so a temporary file left in any
  // of them fails the test.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A changed asset gives its bundle a new file name, so a device that has the old file downloads
// the new one; the bundles that did not change keep their names and stay on the device.
TEST_F(PackTest, BundleFilesAreNamedByTheirContent) {
  Describe(kThreeBundles);
  pack::PackResult before = PackTo(out);
  // The new picture has the same 10 bytes of length and differs in the last two only, so the name
  // cannot be derived from the size.
  test::WriteFile(content + "/Resources/ui/logo.png", std::string("\x89PNG\r\n\x1a\n\1\1", 10));
  pack::PackResult after = PackTo(out);
  EXPECT_NE(FileOf(before, "ui/ui.ab"), FileOf(after, "ui/ui.ab"));
  EXPECT_EQ(FileOf(before, "common.ab"), FileOf(after, "common.ab"));
  // The level bundle depends on ui, whose file name has just changed, and still keeps its own: the
  // name follows a bundle's own content and not that of its dependencies.
  EXPECT_EQ(FileOf(before, "levels/level1.ab"), FileOf(after, "levels/level1.ab"));
}

TEST_F(PackTest, ServerTagBecomesTheSecondLineOfTheVersionAnswer) {
  Describe(R"({"name": "common.ab", "assets": ["common/hello.txt"]})", R"(, "serverTag": "eu1")");
  PackTo(out);
  EXPECT_EQ(test::ReadFile(out + "/version/1.0.0.dat"), "2.0.3\neu1\n");
}

// tzset makes the C library read TZ again. The setting belongs to the whole process, not to one
// test.
void SetTimeZone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
}

TEST_F(PackTest, RepeatedPackIsByteIdentical) {
  Describe(kThreeBundles);
  // In POSIX zone strings a plus sign means west of Greenwich, so this is UTC-11 and the later
  // "EAST-9" is UTC+9, 20 hours apart. Zip entries traditionally carry local time, so a time taken
  // from the clock or the files would show up as different bytes.
  SetTimeZone("WEST+11");
  PackTo(out);
  // Another time zone, other file times and another asset order must not change a byte.
  SetTimeZone("EAST-9");
  // Sets every file and folder back by 30 days, so a file time that found its way into an archive
  // would differ between the two packs.
  for (const auto& entry : fs::recursive_directory_iterator(content + "/Resources"))
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(30 * 24));
  Describe(R"({"name": "common.ab", "assets": ["common/hello.txt", "common/strings.json"]},
              {"name": "ui/ui.ab", "assets": ["ui/logo.png"], "level": 2, "deps": ["common.ab"]},
              {"name": "levels/level1.ab", "assets": ["levels/Level 1.scene"], "level": 3, "deps": ["ui/ui.ab"]})");
  PackTo(root + "/again");

  // The count guards the comparison, which would pass without comparing anything if the folder
  // were empty. Five files are due: three bundles, the manifest and the version answer.
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string relative = fs::relative(entry.path(), out).string();
    EXPECT_EQ(test::ReadFile(entry.path().string()), test::ReadFile(root + "/again/" + relative)) << relative;
  }
  EXPECT_EQ(files, 5u);
}

TEST_F(PackTest, BadDescriptionsAreClearErrorsAndWriteNothing) {
  struct Case {
    const char* bundles;
    const char* message;
  };
  // The cycle message repeats the bundle it started from, so a.ab depending on itself reads "a.ab
  // -> a.ab". A comma is refused in an asset path because the manifest joins paths with commas.
  // The last level, 18446744073709551615, is the largest unsigned 64-bit number and would become
  // -1 if it were simply narrowed. In the name with the doubled backslash, JSON reads a single
  // one.
  const Case cases[] = {
      {R"({"name": "a.ab", "assets": ["common/hello.txt"], "deps": ["b.ab"]},
          {"name": "b.ab", "assets": ["ui/logo.png"], "deps": ["a.ab"]})",
       "dependency cycle: a.ab -> b.ab -> a.ab"},
      {R"({"name": "a.ab", "assets": ["common/hello.txt"], "deps": ["a.ab"]})", "dependency cycle: a.ab -> a.ab"},
      {R"({"name": "a.ab", "assets": ["common/hello.txt"], "deps": ["nope.ab"]})", "depends on unknown bundle \"nope.ab\""},
      {R"({"name": "../a.ab", "assets": ["common/hello.txt"]})", "bundle name must be a relative path"},
      {R"({"name": "/a.ab", "assets": ["common/hello.txt"]})", "bundle name must be a relative path"},
      {R"({"name": "a//b.ab", "assets": ["common/hello.txt"]})", "bundle name must be a relative path"},
      {R"({"name": "a\\b.ab", "assets": ["common/hello.txt"]})", "bundle name must be a relative path"},
      {R"({"name": "a.zip", "assets": ["common/hello.txt"]})", "ending in \".ab\""},
      {R"({"name": "a.ab", "assets": ["common/missing.txt"]})", "asset \"common/missing.txt\" not found"},
      {R"({"name": "a.ab", "assets": ["common"]})", "is a folder, not a file a bundle can hold"},
      {R"({"name": "a.ab", "assets": ["../content.json"]})", "unsafe asset path"},
      {R"({"name": "a.ab", "assets": ["common/a,b.txt"]})", "unsafe asset path"},
      {R"({"name": "a.ab", "assets": ["common/hello.txt", "common/hello.txt"]})", "twice"},
      {R"({"name": "a.ab", "assets": []})", "has no assets"},
      {R"({"name": "a.ab", "assets": ["common/hello.txt"]}, {"name": "a.ab", "assets": ["ui/logo.png"]})", "listed twice"},
      {R"({"name": "a.ab", "assets": ["common/hello.txt"], "level": "1"})", "bundles[0].level: must be a whole number between -2147483648 and 2147483647"},
      {R"({"name": "a.ab", "assets": ["common/hello.txt"], "level": 18446744073709551615})", "bundles[0].level: must be a whole number between -2147483648 and 2147483647"},
  };
  for (const auto& c : cases) {
    Describe(c.bundles);
    try {
      PackTo(out);
      // Reached only when no error came; it does not throw, so the loop goes on to the next case.
      // An exception of another type is not caught here and fails the test.
      ADD_FAILURE() << "no error for " << c.bundles;
    } catch (const pack::PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Checked after every case, so no case can profit from a folder that an earlier one left
    // behind.
    EXPECT_FALSE(fs::exists(out)) << c.bundles;
  }
}

TEST_F(PackTest, BadVersionsServersAndPackageBundlesAreClearErrors) {
  struct Case {
    std::string description;
    const char* message;
  };
  // A valid bundle list, so that each description has one fault only; the case about the list
  // itself leaves it out.
  const std::string bundle = R"("bundles": [{"name": "a.ab", "assets": ["common/hello.txt"]}])";
  // The server with a closing slash is refused by the word "trailing", and one that is not HTTP by
  // its address. 1e999 is well-formed JSON but too large for a double, so the error has to come
  // from reading the number.
  const Case cases[] = {
      {R"({"version": "1/2", "appVersion": "1.0.0", )" + bundle + "}", "version \"1/2\""},
      {R"({"version": "1.0", "appVersion": " 1.0", )" + bundle + "}", "appVersion \" 1.0\""},
      {R"({"appVersion": "1.0", )" + bundle + "}", "content.json: version: is missing (a text)"},
      {R"({"version": "1.0", "appVersion": "1.0"})", "bundles: must be a non-empty list"},
      {R"({"version": "1.0", "appVersion": "1.0", "package": {"servers": ["ftp://x.y"]}, )" + bundle + "}", "server \"ftp://x.y\""},
      {R"({"version": "1.0", "appVersion": "1.0", "package": {"servers": ["http://x.y/"]}, )" + bundle + "}", "trailing"},
      {R"({"version": "1.0", "appVersion": "1.0", "package": {"bundles": ["b.ab"]}, )" + bundle + "}", "package bundle \"b.ab\""},
      {"{\"version\": ", "not valid JSON"},
      {R"({"version": "1.0", "appVersion": "1.0", "level": 1e999, )" + bundle + "}", "number overflow"},
  };
  for (const auto& c : cases) {
    // Written without Describe, which would fix the version fields and always produce complete
    // JSON.
    test::WriteFile(content + "/content.json", c.description);
    try {
      PackTo(out, root + "/package");
      ADD_FAILURE() << "no error for " << c.description;
    } catch (const pack::PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(out));
    // The package folder is a second place that Pack writes to, so it has to be untouched as well.
    EXPECT_FALSE(fs::exists(root + "/package"));
  }
}

TEST_F(PackTest, ASigningKeySignsTheScriptAssemblyAndItsSymbolsAndThePackageGetsThePublicKey) {
  test::WriteFile(content + "/Resources/dll.bytes", "pretend assembly bytes");
  test::WriteFile(content + "/Resources/dll.bytes.mdb", "pretend symbols");  // beside it, not listed
  Describe(R"({"name": "code.ab", "assets": ["dll.bytes"]}, {"name": "common.ab", "assets": ["common/hello.txt"]})",
           R"(, "package": {"servers": ["http://127.0.0.1:1"], "bundles": []})");
  // Makes the pair signing.key and signing.pub from the one name given; the secret half goes into
  // the options below and the public half is compared with the package's copy.
  pack::MakeSigningKeys(root + "/signing");
  EXPECT_THROW(pack::MakeSigningKeys(root + "/signing"), pack::PackError);  // never overwritten
  // Exactly read and write for the owner, mode 0600: one bit more or less fails the comparison.
  EXPECT_EQ(fs::status(root + "/signing.key").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  pack::PackOptions options;
  options.contentFolder = content;
  options.outputFolder = out;
  options.packageFolder = root + "/package";
  options.signKeyFile = root + "/signing.key";
  pack::PackResult result = pack::Pack(options);

  auto entries = ZipEntries(out + "/" + FileOf(result, "code.ab"));
  ASSERT_EQ(entries.count("Assets/Resources/dll.bytes.sig"), 1u);
  // The published key is hexadecimal text, and FromHex is told how many bytes to expect. The
  // ASSERT has to come before the key is dereferenced in the calls of Verify.
  auto publicKey = platform::signing::FromHex(test::ReadFile(root + "/package/scripts.pub"), platform::signing::kPublicKeyBytes);
  ASSERT_TRUE(publicKey);
  EXPECT_EQ(test::ReadFile(root + "/package/scripts.pub"), test::ReadFile(root + "/signing.pub"));
  // These references stay good while later lookups with [] may add entries, since a std::map does
  // not move its elements. A missing entry would come out as an empty string.
  const std::string& assembly = entries["Assets/Resources/dll.bytes"];
  const std::string& signature = entries["Assets/Resources/dll.bytes.sig"];
  // The signature is checked over the assembly's bytes as they come out of the zip, which are the
  // bytes a player would load.
  EXPECT_TRUE(platform::signing::Verify({reinterpret_cast<const uint8_t*>(assembly.data()), assembly.size()},
                                        {reinterpret_cast<const uint8_t*>(signature.data()), signature.size()}, *publicKey));
  const std::string& symbols = entries["Assets/Resources/dll.bytes.mdb"];
  const std::string& symbolsSignature = entries["Assets/Resources/dll.bytes.mdb.sig"];
  // The symbols were put in without being listed as an asset, and they get a signature of their
  // own.
  EXPECT_EQ(symbols, "pretend symbols");
  EXPECT_TRUE(platform::signing::Verify({reinterpret_cast<const uint8_t*>(symbols.data()), symbols.size()},
                                        {reinterpret_cast<const uint8_t*>(symbolsSignature.data()), symbolsSignature.size()}, *publicKey));
  EXPECT_EQ(ZipEntries(out + "/" + FileOf(result, "common.ab")).size(), 1u);  // only the script bundle is signed
  // The manifest lists the assets only: its format stays as it is.
  EXPECT_EQ(test::ReadFile(out + "/res/manifest_2.0.3.dat").find(".sig"), std::string::npos);
  // Neither the signatures nor the symbols are listed, although the zip holds them, so the
  // manifest and the archive differ here on purpose.
  EXPECT_EQ(test::ReadFile(out + "/res/manifest_2.0.3.dat").find(".mdb"), std::string::npos);
}

TEST_F(PackTest, ASigningKeyFileThatHoldsNoKeyIsAClearError) {
  Describe(R"({"name": "common.ab", "assets": ["common/hello.txt"]})");
  // Four hexadecimal digits, just two bytes: the file can be read but holds no usable key.
  test::WriteFile(root + "/bad.key", "0123");
  pack::PackOptions options;
  options.contentFolder = content;
  options.outputFolder = out;
  options.signKeyFile = root + "/bad.key";
  EXPECT_THROW(pack::Pack(options), pack::PackError);
  // The key is found to be unusable before any output is made, so a failed signing does not leave
  // an unsigned build behind.
  EXPECT_FALSE(fs::exists(out));
}

// The player takes the first asset of the script bundle as the assembly: a sort would put
// "Config.txt" (and anything else before "d") there.
TEST_F(PackTest, TheScriptAssemblyIsTheFirstAssetOfItsBundle) {
  test::WriteFile(content + "/Resources/dll.bytes", "pretend assembly bytes");
  test::WriteFile(content + "/Resources/Config.txt", "speed=3\n");
  test::WriteFile(content + "/Resources/a.txt", "a\n");
  Describe(R"({"name": "code.ab", "assets": ["Config.txt", "dll.bytes", "a.txt"]})");
  PackTo(out);
  std::string manifest = test::ReadFile(out + "/res/manifest_2.0.3.dat");
  // In plain byte order capitals come first, which would give Config.txt, a.txt, dll.bytes. The
  // assembly is moved to the front and the other two follow. The line ends around the text make it
  // match a whole line of the manifest.
  EXPECT_NE(manifest.find("\nAssets/Resources/dll.bytes,Assets/Resources/Config.txt,Assets/Resources/a.txt\n"), std::string::npos)
      << manifest;
}

TEST_F(PackTest, RefusesAssetsThePlayerCannotTakeOrThatLieOutsideTheResourcesFolder) {
  const std::string resources = content + "/Resources";
  test::WriteFile(content + "/.gamehost/sign.key", "secret");
  test::WriteFile(root + "/elsewhere/art.png", "art");
  // A relative link is resolved from the folder it lies in, so this one leads from Resources to
  // content/.gamehost/sign.key: still within the content folder, but outside the resources.
  fs::create_symlink("../.gamehost/sign.key", resources + "/k.txt");
  // Here the folder is the link and art.png itself is an ordinary file, so looking at the last
  // part of the path alone would miss it.
  fs::create_symlink(root + "/elsewhere", resources + "/linked");
  fs::create_symlink("common/hello.txt", resources + "/inside.txt");  // stays inside: fine
  // Opening a FIFO to read blocks until someone writes to it, so the packer has to look at the
  // file's type before it opens the file.
  ASSERT_EQ(mkfifo((resources + "/pipe").c_str(), 0644), 0);
  // One byte over the player's cap, as a sparse file (nothing is written).
  test::WriteFile(resources + "/huge.bin", "");
  // 512 shifted left by 20 is 536870912 bytes, exactly 512 MiB, and the one added gives the
  // 536870913 that the message quotes. The cast makes the shift in a type that is wide enough.
  fs::resize_file(resources + "/huge.bin", (uintmax_t{512} << 20) + 1);
  test::WriteFile(resources + "/dll.bytes", "pretend assembly bytes");
  struct Case {
    const char* assets;
    const char* message;
  };
  // Most assets appear twice because the message has the temporary folder's path in its middle;
  // each row checks the part on one side of it.
  const Case cases[] = {
      {R"(["k.txt"])", "asset \"k.txt\" at "},
      {R"(["k.txt"])", "sign.key, outside the resources folder"},
      {R"(["linked/art.png"])", "asset \"linked/art.png\" at "},
      {R"(["linked/art.png"])", "outside the resources folder"},
      {R"(["pipe"])", "asset \"pipe\" at " },
      {R"(["pipe"])", "is a FIFO, not a file a bundle can hold"},
      {R"(["huge.bin"])", "asset \"huge.bin\" has 536870913 bytes, more than the player takes for one asset (512 MiB)"},
  };
  for (const auto& c : cases) {
    Describe(std::string(R"({"name": "a.ab", "assets": )") + c.assets + "}");
    try {
      PackTo(out);
      ADD_FAILURE() << "no error for " << c.assets;
    } catch (const pack::PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(out)) << c.assets;
  }
  // The symbol file beside the assembly goes in unlisted, under the same rule.
  fs::create_symlink("../.gamehost/sign.key", resources + "/dll.bytes.mdb");
  Describe(R"({"name": "code.ab", "assets": ["dll.bytes"]})");
  // The description lists the assembly only, so the error can come from nothing but the linked
  // symbol file that is picked up beside it.
  EXPECT_THROW(PackTo(out), pack::PackError);
  EXPECT_FALSE(fs::exists(out));
  // Without this the next pack, which lists dll.bytes again, would be refused for the same link.
  fs::remove(resources + "/dll.bytes.mdb");
  // A link inside the resources folder is followed; the FIFO and the big file, listed by no
  // bundle, are left alone.
  Describe(R"({"name": "a.ab", "assets": ["inside.txt", "dll.bytes"]})");
  pack::PackResult result = PackTo(out);
  // The entry has the link's name and the bytes of the file it points to.
  EXPECT_EQ(ZipEntries(out + "/" + FileOf(result, "a.ab"))["Assets/Resources/inside.txt"], "hello\n");
}

TEST_F(PackTest, AResourcesFolderThatLinksOutOfTheContentFolderIsRefused) {
  test::WriteFile(root + "/shared/common/hello.txt", "hello\n");
  // "resources" names the folder to use in place of the usual one. The asset does exist behind the
  // link, so the refusal is about where the folder leads and not about a missing file.
  test::WriteFile(content + "/content.json", R"({"version": "1", "appVersion": "1", "resources": "Linked",
      "bundles": [{"name": "a.ab", "assets": ["common/hello.txt"]}]})");
  fs::create_symlink(root + "/shared", content + "/Linked");
  try {
    PackTo(out);
    ADD_FAILURE() << "no error";
  } catch (const pack::PackError& e) {
    // The expected path is made canonical because the temporary folder may itself be reached
    // through a link, while the message gives the resolved target.
    EXPECT_NE(std::string(e.what()).find("Linked is a link to " + fs::canonical(root + "/shared").string() + ", outside the content folder"),
              std::string::npos)
        << e.what();
  }
}

// The secret key is never readable by others, not even for a moment: every file that appears in
// its folder while it is made is looked at as it appears.
TEST_F(PackTest, TheSecretKeyIsOwnerOnlyFromItsFirstByte) {
  const std::string folder = root + "/keys";
  fs::create_directories(folder);
  // Non-blocking, so that read fails once the queue is empty and the loop in look ends instead of
  // waiting for another event.
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // Set up before the keys are made, so that no event is missed. The mask covers a file's
  // creation, each write, its closing and a rename into the folder, so a temporary name is looked
  // at as well as the final one.
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
  std::vector<std::string> readableByOthers;
  auto look = [&] {
    // The bytes are read as inotify_event structures, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = read(watch, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        // Events differ in length: the fixed part is followed by len bytes of name, padding
        // included. The next event starts only after both.
        p += sizeof(inotify_event) + event->len;
        std::string name = event->len ? event->name : "";
        struct stat st {};
        // The public key may be readable by others. A file that stat no longer finds has been
        // renamed or removed since its event and is skipped; a new name in this folder brings an
        // event of its own.
        if (name.find("sign.pub") != std::string::npos || stat((folder + "/" + name).c_str(), &st) != 0) continue;
        // 077 selects the bits for group and others: 0644 leaves 044 and is recorded, 0600 leaves
        // nothing.
        if (st.st_mode & 077) readableByOthers.push_back(name);
      }
    }
  };
  std::atomic<bool> done{false};
  std::thread looker([&] {
    while (!done) {
      pollfd p{watch, POLLIN, 0};
      // The wait ends after 5 ms at the latest, so the thread sees done soon even when no more
      // events come.
      if (poll(&p, 1, 5) > 0) look();
    }
  });
  pack::MakeSigningKeys(folder + "/sign");
  done = true;
  // The vector has no lock. Joining first means that the last look and the checks below have it to
  // themselves.
  looker.join();
  look();  // what came after the looker's last turn
  close(watch);
  // The message is evaluated only when the check fails, so front is not called on an empty vector.
  EXPECT_TRUE(readableByOthers.empty()) << readableByOthers.front();
  EXPECT_EQ(fs::status(folder + "/sign.key").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  size_t files = 0;
  // The loop only counts, and the attribute keeps the compiler from warning about the unused
  // entry.
  for ([[maybe_unused]] auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2u);  // the key pair, no temporary file left behind
}

TEST(PackPaths, SafeRelativePaths) {
  // Dots, digits, minus, underscore and plus may occur within a part, and a path may have one part
  // or several.
  for (const char* good : {"a.ab", "ui/ui.ab", "x-1_2+3/y.ab"}) EXPECT_TRUE(pack::IsPortableRelativePath(good)) << good;
  // Among the refused paths are those with an empty part, whether from a leading, trailing or
  // doubled slash, and those with "." or ".." as a whole part. A dot within a name is fine, as
  // "a.ab" above shows.
  for (const char* bad : {"", "/a", "a/", "a//b", "../a", "a/./b", "a/..", "a b", "a\\b", "a\nb"})
    EXPECT_FALSE(pack::IsPortableRelativePath(bad)) << bad;
}

}  // namespace
