// The doc text of a binding table entry: a summary, then the words of each parameter and of the
// result, which the generator writes into the host API's XML docs as <param> and <returns>.
#include <gtest/gtest.h>

#include "script/binding.h"
#include "support/engine_fixture.h"

namespace {

TEST(ApiDocs, AnEntrysDocTextSplitsIntoSummaryParametersAndResult) {
  auto parts = script::binding::SplitDoc("Finds a thing.\nname: its name\nparent: where to look: below it\nreturns: the thing, or null");
  EXPECT_EQ(parts.summary, "Finds a thing.");
  ASSERT_EQ(parts.params.size(), 2u);
  EXPECT_EQ(parts.params[0], (std::pair<std::string, std::string>{"name", "its name"}));
  EXPECT_EQ(parts.params[1], (std::pair<std::string, std::string>{"parent", "where to look: below it"}));
  EXPECT_EQ(parts.returns, "the thing, or null");
  EXPECT_EQ(script::binding::SplitDoc("Only a summary: with a colon.").summary, "Only a summary: with a colon.");
  EXPECT_TRUE(script::binding::SplitDoc("Only a summary.").params.empty());
}

TEST(ApiDocs, TheBuiltXmlDocsCarryAnEntrysParametersAndResult) {
  std::string xml = test::ReadFile(GAMEHOST_API_XML);
  size_t at = xml.find(R"x(<member name="M:SceneObject.Find(System.String)">)x");
  ASSERT_NE(at, std::string::npos);
  std::string member = xml.substr(at, xml.find("</member>", at) - at);
  EXPECT_NE(member.find(R"(<param name="name">the object's name)"), std::string::npos) << member;
  EXPECT_NE(member.find("<returns>the first active object of that name"), std::string::npos) << member;
}

}  // namespace
