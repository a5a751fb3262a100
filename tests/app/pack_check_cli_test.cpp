// What `gamehost pack` refuses before it writes anything: scenes and prefabs the player could not
// read as written, pictures no bundle holds, and an assembly without the entry point the player calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the pack command on a tiny content folder and checks its exit code and what it wrote to
// stderr. Each test hands Pack a prefab, mostly built by Screen, and where script classes matter
// an assembly made by Compile. Pack rewrites the prefab and content.json on every call and leaves
// the messages in err, so err speaks of the latest call only. The folder is kept between the calls
// of one test.
class PackCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir + "/content/Resources/art");
    fs::create_directories(dir + "/content/Resources/screens");
    test::WriteFile(dir + "/content/Resources/art/a.png", "not decoded by pack");
  }

  // Packs one prefab (and an assembly when `dll` is given); the exit code, stderr in `err`.
  int Pack(const std::string& prefab, const std::string& dll = {}) {
    test::WriteFile(dir + "/content/Resources/screens/S.prefab", prefab);
    std::string bundles = R"({ "name": "art.ab", "assets": ["art/a.png"] }, { "name": "screens.ab", "assets": ["screens/S.prefab"] })";
    // A dll.bytes copied by an earlier call stays on the disk, but without a dll content.json does
    // not list it. That is how a test packs the same folder first with the assembly and then
    // without it.
    if (!dll.empty()) {
      // Tests call Pack many times with a dll, and copy_file would throw on the second call
      // without the overwrite option.
      fs::copy_file(dll, dir + "/content/Resources/dll.bytes", fs::copy_options::overwrite_existing);
      bundles += R"(, { "name": "code.ab", "assets": ["dll.bytes"] })";
    }
    test::WriteFile(dir + "/content/content.json", R"({ "version": "1", "appVersion": "1", "bundles": [)" + bundles + "] }");
    // stderr goes to a file of its own, so err holds the messages without the normal output.
    int code = test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", dir + "/content", "--out", dir + "/site"}, dir + "/out.txt", dir + "/err.txt"));
    err = test::ReadFile(dir + "/err.txt");
    return code;
  }

  // An assembly compiled from `source` against the host API.
  std::string Compile(const std::string& source) {
    // Each call writes the same game.cs and game.dll, so a returned path holds the newest assembly
    // only. Pack it before compiling the next one.
    test::WriteFile(dir + "/game.cs", source);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string. GAMEHOST_API_DLL has to be a string literal, since it is
    // joined to "-r:" by the preprocessor's rules for adjacent literals.
    EXPECT_EQ(test::WaitExit(test::Spawn({GAMEHOST_MCS, "-target:library", "-r:" GAMEHOST_API_DLL, "-out:" + dir + "/game.dll", dir + "/game.cs"},
                                         dir + "/mcs.txt")),
              0)
        << test::ReadFile(dir + "/mcs.txt");
    // The path is returned even when the compiler failed; the failure is already recorded with the
    // compiler's output.
    return dir + "/game.dll";
  }

  test::TempFolder folder{"gh-packcheck"};
  const std::string dir = folder.path();
  std::string err;
};

// Puts the components on "Panel" below "Screen", which is why the expected messages name the
// object "Screen/Panel". The text may hold several components separated by commas, or nothing,
// which gives a valid prefab with an empty list.
std::string Screen(const std::string& component) {
  return R"({"objects": [{"name": "Screen", "children": [{"name": "Panel", "components": [)" + component + "]}]}]}";
}

// The message is what has to follow "screens/S.prefab: " in stderr; it may be just the beginning
// of the full message.
struct BadPrefab {
  const char* name;
  std::string prefab;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadPrefab& c, std::ostream* os) { *os << c.name; }

class PackRefuses : public PackCheck, public ::testing::WithParamInterface<BadPrefab> {};

TEST_P(PackRefuses, NamingFileObjectAndField) {
  EXPECT_EQ(Pack(GetParam().prefab), 1);
  EXPECT_NE(err.find(std::string("screens/S.prefab: ") + GetParam().message), std::string::npos) << err;
  // The output folder was never made beforehand, so its absence shows that the refusal came before
  // the first write.
  EXPECT_FALSE(fs::exists(dir + "/site"));
}

// BrokenJson shows how positions count, from 1: on the second line the brace is at column 3, the
// first comma after "A" at 15 and the second, which no value precedes, at 16. UnknownObjectField
// misspells the key on the top object itself, so its path is "Screen" alone. The case names become
// test names, so they may hold letters, digits and underscores only and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackRefuses,
    ::testing::Values(BadPrefab{"UnknownComponent", Screen(R"({"type": "Imag"})"), R"(object "Screen/Panel": unknown component type "Imag")"},
                      BadPrefab{"UnknownField", Screen(R"({"type": "Text", "fontsize": 20})"), R"(object "Screen/Panel": Text.fontsize: unknown field)"},
                      BadPrefab{"MistypedField", Screen(R"({"type": "Text", "fontSize": "big"})"),
                                R"(object "Screen/Panel": Text.fontSize: must be a whole number)"},
                      BadPrefab{"MissingPicture", Screen(R"({"type": "Image", "sprite": "art/b.png"})"),
                                R"(object "Screen/Panel": Image.sprite: no bundle holds the picture "art/b.png")"},
                      BadPrefab{"UnknownObjectField", R"({"objects": [{"name": "Screen", "childen": []}]})", R"(object "Screen": unknown field "childen")"},
                      BadPrefab{"BrokenJson", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "line 2, column 16: syntax error"},
                      BadPrefab{"NotAnObject", "[1, 2]", "not a JSON object: the text holds a list"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackCheck, AcceptsPicturesByPathWithOrWithoutExtensionAndClassesOfTheAssembly) {
  std::string dll = Compile("public static class MainManager { public static void Init() {} }\npublic class Spin { public float speed; }\n");
  // The setting speed is a float and takes the whole number 3; the reverse, a fraction for an int,
  // is refused in the test below.
  EXPECT_EQ(Pack(Screen(R"({"type": "Image", "sprite": "art/a.png"}, {"type": "Image", "sprite": "art/a"}, {"type": "Spin", "speed": 3})"), dll), 0)
      << err;
  // Without the assembly the script class is unknown.
  EXPECT_EQ(Pack(Screen(R"({"type": "Spin"})")), 1);
  EXPECT_NE(err.find(R"(unknown component type "Spin")"), std::string::npos) << err;
}

// A script component's settings are checked against the public fields of its class (and of its
// base classes in the game's assembly) and their types, as the player would set them.
TEST_F(PackCheck, ChecksScriptComponentFieldsAgainstTheClassesPublicFields) {
  // Tube has one field for each kind of type that is checked. The fields fixedOne, shared, own and
  // Limit are readonly, static, private and const, and are there to be refused. The field hidden
  // comes from Piece and shows that a base class's public field can be set.
  std::string dll = Compile(
      "public static class MainManager { public static void Init() {} }\n"
      "public enum Shade { Light, Dark }\n"
      "public class Piece { public int hidden; }\n"
      "public class Tube : Piece {\n"
      "  public int index; public long big; public float speed; public bool open; public string label; public Shade shade;\n"
      "  public Vector2 offset; public Color tint; public Text caption; public int[] list; public EnumPLATFORM target; public Ease ease;\n"
      "  public Quaternion turn; public System.DayOfWeek day;\n"
      "  public readonly int fixedOne = 1; public static int shared; int own; public const int Limit = 3;\n"
      "  public int Own() { return own; }\n"
      "}\n");
  // Every field set as the player takes it, a base class's included.
  EXPECT_EQ(Pack(Screen(R"({"type": "Tube", "index": 5, "big": 1e15, "speed": 0.5, "open": true, "label": "a", "shade": "Dark",
                           "offset": [1, 2], "tint": [1, 0, 0], "caption": null, "list": null, "label": null, "hidden": -2,
                           "target": "android", "ease": "OutBack", "day": "Monday"})"),
                 dll),
            0)
      << err;
  // The setting is pasted in after the component's type, so it is one JSON member without a comma.
  struct Case {
    const char* setting;
    const char* message;
  };
  // Each message is a part that stderr must contain, so the ease case can stop after the first two
  // names. 3000000000 is whole but above 2147483647, the largest int, while the accepted prefab
  // above sets the long field to 1e15. An enum takes neither a number nor another spelling:
  // "android" passes and "Android" does not.
  const Case cases[] = {
      {R"("indx": 5)", "Tube.indx: no public field of that name in the game's class Tube"},
      {R"("index": "5")", R"(Tube.index: must be a whole number that fits an int (the field is int), not a text "5")"},
      {R"("index": 1.5)", "Tube.index: must be a whole number"},
      {R"("index": 3000000000)", "Tube.index: must be a whole number that fits an int"},
      {R"("index": null)", "Tube.index: cannot be null"},
      {R"("speed": "fast")", "Tube.speed: must be a number"},
      {R"("open": 1)", "Tube.open: must be true or false"},
      {R"("label": 3)", "Tube.label: must be a text"},
      {R"("shade": "Pale")", R"(Tube.shade: must be one of "Light", "Dark")"},
      // The host API's enums are checked by their values' names as well, exactly as written.
      {R"("target": "Android")", R"(Tube.target: must be one of "editor", "android", "ios" (the field is EnumPLATFORM), not a text "Android")"},
      {R"("target": 1)", R"(Tube.target: must be one of "editor", "android", "ios")"},
      {R"("ease": "EaseOut")", R"(Tube.ease: must be one of "Linear", "InSine")"},
      {R"("turn": "up")", "Tube.turn: cannot be set from a scene file"},
      {R"("offset": [1, 2, 3])", "Tube.offset: must be a list of two numbers"},
      {R"("tint": [1])", "Tube.tint: must be a list of three or four numbers"},
      {R"("caption": "Title")", "Tube.caption: can only be null in a scene file"},
      {R"("fixedOne": 2)", "Tube.fixedOne: no public field"},
      {R"("shared": 2)", "Tube.shared: no public field"},
      {R"("own": 2)", "Tube.own: no public field"},
      {R"("Limit": 2)", "Tube.Limit: no public field"},
  };
  // Every case packs the same assembly and has one wrong setting, so the message can only come
  // from that setting. EXPECT lets the remaining cases run after one has failed.
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(Screen(std::string(R"({"type": "Tube", )") + c.setting + "}"), dll), 1) << c.setting;
    EXPECT_NE(err.find(std::string(R"(screens/S.prefab: object "Screen/Panel": )") + c.message), std::string::npos) << c.setting << "\n" << err;
  }
}

// A game's own enum takes the names of its own values, even where a host enum has its name.
TEST_F(PackCheck, AGameEnumNamedAsAHostOneTakesTheGamesNames) {
  // LoopType is declared by the game here, with values of its own.
  std::string dll = Compile(
      "public static class MainManager { public static void Init() {} }\n"
      "public enum LoopType { Once, Twice }\n"
      "public class Spin { public LoopType loop; }\n");
  EXPECT_EQ(Pack(Screen(R"({"type": "Spin", "loop": "Twice"})"), dll), 0) << err;
  // "Yoyo" is not among the values declared above, and the message has to offer the game's two
  // names.
  EXPECT_EQ(Pack(Screen(R"({"type": "Spin", "loop": "Yoyo"})"), dll), 1);
  EXPECT_NE(err.find(R"(Spin.loop: must be one of "Once", "Twice")"), std::string::npos) << err;
}

TEST_F(PackCheck, RefusesAnAssemblyWithoutAStaticParameterlessMainManagerInit) {
  struct Case {
    const char* source;
    const char* message;
  };
  // One requirement is broken at a time: the class is missing, the method is missing, the method
  // takes a parameter, the method is not static. The last two share a message, since both leave an
  // Init that cannot be called without an object and arguments.
  const Case cases[] = {
      {"public class Game { public static void Init() {} }", "dll.bytes: the assembly has no class MainManager"},
      {"public class MainManager { public static void Start() {} }", "dll.bytes: the assembly has no method MainManager.Init"},
      {"public class MainManager { public static void Init(int level) {} }", "dll.bytes: MainManager.Init is not static and parameterless"},
      {"public class MainManager { public void Init() {} }", "dll.bytes: MainManager.Init is not static and parameterless"},
  };
  for (const Case& c : cases) {
    // The empty component list keeps the prefab valid, so only the assembly can be the cause of
    // the refusal. Compile runs anew for each source, and its result is packed at once.
    EXPECT_EQ(Pack(Screen(""), Compile(c.source)), 1) << c.source;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.source << "\n" << err;
  }
  // The file starts with the two letters of a Windows executable and then ends, so looking at the
  // first bytes alone would not be enough to refuse it.
  test::WriteFile(dir + "/junk.dll", "MZ but nothing more");
  EXPECT_EQ(Pack(Screen(""), dir + "/junk.dll"), 1);
  EXPECT_NE(err.find("dll.bytes: not a readable .NET assembly"), std::string::npos) << err;
}

}  // namespace
