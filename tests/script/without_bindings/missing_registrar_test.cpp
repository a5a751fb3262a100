// A build without the generated direct-call bindings: a warning, and the game still starts and
// reaches the host through the ordinary internal calls.
#include "support/script_fixture.h"

namespace {

using test::ScriptTest;

TEST_F(ScriptTest, WithoutTheRegistrarTheGameStartsAfterAWarning) {
  Start();
  EXPECT_TRUE(Logged("W CLRBindings not exists")) << AllLogged();
  EXPECT_TRUE(Logged("MainManager.Init ran"));
  Call("Cases", "MainStatics");
  EXPECT_TRUE(Logged("zone eu platform ios")) << AllLogged();
}

}  // namespace
