// The script runtime layer itself: domains, strings and failures of the runtime.
#include <gtest/gtest.h>

#include "platform/script_runtime.h"
#include "script/script_domain.h"

namespace {

namespace rt = platform::script;

// These tests use the runtime layer directly, without the script fixture: each creates a domain,
// works in it and unloads it at the end. Unloading must leave the process able to create the next
// domain, which is why the first test goes round three times. A class lookup that fails gives
// null, whereas a failed assembly load throws.
TEST(ScriptRuntime, DomainsCanBeCreatedAndUnloadedRepeatedly) {
  for (int i = 0; i < 3; ++i) {
    rt::Domain* domain = rt::CreateDomain("round " + std::to_string(i));
    rt::Image* image = rt::LoadAssembly(domain, script::HostApiImage(), "GameHost");
    EXPECT_NE(rt::FindClass(image, "SceneObject"), nullptr);
    EXPECT_EQ(rt::FindClass(image, "Nope.Nothing"), nullptr);
    rt::UnloadDomain(domain);
  }
}

TEST(ScriptRuntime, StringsRoundTripAsUtf8) {
  rt::Domain* domain = rt::CreateDomain("strings");
  // The samples cover empty text and UTF-8 sequences of one, two, three and four bytes.
  for (std::string text : {std::string(""), std::string("plain"), std::string("h\xc3\xa9llo"), std::string("\xe4\xbd\xa0\xe5\xa5\xbd"),
                           std::string("\xf0\x9f\x8e\xae game")})
    EXPECT_EQ(rt::ToUtf8(rt::NewString(text)), text);
  EXPECT_EQ(rt::ToUtf8(nullptr), "");
  // Malformed text reaches scripts as the renderer draws it: each bad sequence one U+FFFD.
  EXPECT_EQ(rt::ToUtf8(rt::NewString("a\xff" "b\xe4\xbd")), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
  rt::UnloadDomain(domain);
}

TEST(ScriptRuntime, BytesThatAreNoAssemblyAreARuntimeError) {
  rt::Domain* domain = rt::CreateDomain("bad");
  const uint8_t junk[] = {'M', 'Z', 0, 1, 2, 3};
  EXPECT_THROW(rt::LoadAssembly(domain, junk, "junk"), rt::RuntimeError);
  EXPECT_THROW(rt::LoadAssembly(domain, {}, "empty"), rt::RuntimeError);
  // The domain must still unload after both failed loads.
  rt::UnloadDomain(domain);
}

}  // namespace
