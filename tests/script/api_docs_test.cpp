// The doc text of a binding table entry: a summary, then the words of each parameter and of the
// result, which the generator writes into the host API's XML docs as <param> and <returns>.
#include <gtest/gtest.h>

#include "script/binding.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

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

// Every public type, member and parameter of the built assembly has its words, and nothing a
// script cannot reach has any; the check lists what is missing, first problems first.
TEST(ApiDocs, EveryPublicMemberAndParameterIsDocumentedAndNothingElse) {
  test::TempFolder folder{"gh-apidocs"};
  std::string log = folder.path() + "/check.log";
  int status = test::WaitExit(test::Spawn({GAMEHOST_MONO, GAMEHOST_API_DOC_CHECK, GAMEHOST_API_DLL, GAMEHOST_API_XML}, log));
  std::string report = test::ReadFile(log);
  EXPECT_EQ(status, 0) << report.substr(0, 4000);
  EXPECT_NE(report.find("api docs complete"), std::string::npos) << report.substr(0, 4000);
}

}  // namespace
