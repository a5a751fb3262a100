// Copies of script components (tests/script/cs/Copies.cs): a copy's collections are its own, and
// what it refers to inside the copied tree is the copy's, while references outside the tree stay.
#include "support/script_fixture.h"

namespace {

class Copies : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
};

TEST_F(Copies, ACopysListsArraysAndDictionariesAreItsOwn) {
  Call("CopyCases", "CollectionsAreTheCopysOwn");
  EXPECT_TRUE(Logged("numbers own 1/2 counts own 5/6 scores own 3/4 nested own 1/2 alias shared")) << AllLogged();
}

TEST_F(Copies, ReferencesIntoTheCopiedTreePointAtTheCopyAndOthersStay) {
  Call("CopyCases", "ReferencesIntoTheTreePointAtTheCopy");
  EXPECT_TRUE(Logged("child True outside True button True button-type True partner True self True back True")) << AllLogged();
  EXPECT_TRUE(Logged("list True True array True True dictionary True holders True True")) << AllLogged();
  EXPECT_TRUE(Logged("source kept child True partner True list True")) << AllLogged();
  Call("CopyCases", "ASubtreeCopyKeepsReferencesOutsideIt");
  EXPECT_TRUE(Logged("subtree partner True")) << AllLogged();
}

}  // namespace
