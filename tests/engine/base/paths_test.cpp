/*
 * Checks the path rules that keep a relative name under a root folder: which names are accepted,
 * how they are joined, their one canonical spelling, and the way back from a full path to its
 * relative part. Acceptance and joining must agree, as must the canonical spelling and the check
 * for it, so the first two tables each drive both functions of such a pair.
 */
#include "engine/base/paths.h"

#include <gtest/gtest.h>


namespace {

using namespace engine;

TEST(Paths, SafeRelativePathsStayBelowTheirRoot) {
  struct Case {
    std::string name;
    bool safe;
  };
  // Two dots matter only as a whole segment: a..b.ab and ..a/b pass, while sub/.. is refused
  // although it would end at the root. The explicit length 6 keeps the zero byte in the last name,
  // which would otherwise be cut to the acceptable name a.
  const Case cases[] = {
      {"a.ab", true},
      {"sub/dir/a.ab", true},
      {"./a.ab", true},
      {"a..b.ab", true},
      {"..a/b", true},
      {"", false},
      {"/etc/passwd", false},
      {"..", false},
      {"../a.ab", false},
      {"sub/../../a.ab", false},
      {"sub/..", false},
      {"sub\\..\\a.ab", false},
      {"a\\b.ab", false},
      {std::string("a\0b.ab", 6), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths::IsSafeRelativePath(c.name), c.safe) << c.name;
    EXPECT_EQ(paths::JoinBelow("/data", c.name).has_value(), c.safe) << c.name;
  }
  // A root that already ends in a slash gets no second one.
  EXPECT_EQ(paths::JoinBelow("/data/", "a/b.ab"), "/data/a/b.ab");
  EXPECT_EQ(paths::JoinBelow("/", "a"), "/a");
}

TEST(Paths, EveryNameOfTheSameFileHasOneCanonicalSpelling) {
  // Empty and . segments are dropped, as are slashes at either end, so . comes down to the empty
  // name.
  const std::pair<std::string, std::string> cases[] = {
      {"a.ab", "a.ab"},       {"game/a.ab", "game/a.ab"}, {"./game/a.ab", "game/a.ab"}, {"game//a.ab", "game/a.ab"},
      {"game/./a.ab", "game/a.ab"}, {"./././a.ab", "a.ab"}, {"game/a.ab/", "game/a.ab"}, {"game/.", "game"},
      {".", ""},              {"", ""},                   {"/a.ab", "a.ab"},            {".hidden/a.ab", ".hidden/a.ab"},
      {"a..b/c", "a..b/c"},
  };
  for (const auto& [name, canonical] : cases) {
    EXPECT_EQ(paths::CanonicalRelativePath(name), canonical) << name;
    // A name is canonical exactly when the conversion leaves it alone: the empty name is, . is
    // not.
    EXPECT_EQ(paths::IsCanonicalRelativePath(name), name == canonical) << name;
  }
}

TEST(Paths, RelativeBelowFindsThePartUnderTheRootOrNothing) {
  struct Case {
    std::string root, path;
    std::optional<std::string> relative;
  };
  // The root itself has no part below it, with or without a final slash. An empty root matches
  // nothing, unlike /.
  const Case cases[] = {
      {"/data", "/data/a.ab", "a.ab"},
      {"/data/", "/data/ui/a.ab", "ui/a.ab"},
      {"/data", "/data", std::nullopt},
      {"/data", "/data/", std::nullopt},
      {"/data", "/database/a.ab", std::nullopt},  // a sibling that shares the prefix
      {"/data", "/data/../etc/passwd", std::nullopt},
      {"/data", "/other/a.ab", std::nullopt},
      {"", "/data/a.ab", std::nullopt},
      {"/", "/a.ab", "a.ab"},
  };
  for (const Case& c : cases) {
    auto got = paths::RelativeBelow(c.root, c.path);
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, c.relative) << c.root << " " << c.path;
  }
}

}  // namespace
