/*
 * Checks which labels PersianArabicFix reshapes, and when. The test builds a small object tree,
 * adds the component to its root and runs a frame, then compares the labels with the output of
 * text_shaper::Fix for the same word.
 */
#include "loading/persian_arabic_fix.h"

#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "platform/text_shaper.h"
#include "support/engine_fixture.h"

namespace {

class PersianArabicFixTest : public test::EngineTest {};

// "كتاب" (book)
const std::string kBook = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";

TEST_F(PersianArabicFixTest, ReshapesItsOwnAndActiveDescendantLabelsOnceAtStart) {
  auto* root = engine::SceneObject::Create("Panel");
  auto* own = root->AddComponent<engine::ui::Text>();
  auto* child = engine::SceneObject::Create("Title", root);
  auto* grandchild = engine::SceneObject::Create("Line", child);
  auto* hidden = engine::SceneObject::Create("Hidden", root);
  auto* hiddenBelow = engine::SceneObject::Create("Below", hidden);
  engine::ui::Text* texts[] = {own, child->AddComponent<engine::ui::Text>(), grandchild->AddComponent<engine::ui::Text>(),
                               hidden->AddComponent<engine::ui::Text>(), hiddenBelow->AddComponent<engine::ui::Text>()};
  for (auto* t : texts) t->text = kBook;
  texts[2]->text = "Level 3";
  // Only this object is switched off itself; the label below it is inactive through its parent and
  // must be skipped too.
  hidden->SetActive(false);

  // Added after the texts and the switch-off, so the first frame sees the finished tree.
  root->AddComponent<PersianArabicFix>();
  Frames(1);

  const std::string shaped = platform::text_shaper::Fix(kBook);
  // Were Fix to return the word unchanged, the comparisons below would pass without any reshaping.
  ASSERT_NE(shaped, kBook);
  EXPECT_EQ(texts[0]->text, shaped);
  EXPECT_EQ(texts[1]->text, shaped);
  EXPECT_EQ(texts[2]->text, "Level 3");
  EXPECT_EQ(texts[3]->text, kBook);  // inactive objects are left alone
  EXPECT_EQ(texts[4]->text, kBook);

  texts[1]->text = kBook;  // later changes are not reshaped
  Frames(2);
  EXPECT_EQ(texts[1]->text, kBook);
}

}  // namespace
