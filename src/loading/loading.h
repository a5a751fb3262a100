#pragma once
// The loading screen: what the player sees from the first frame until the game's first screen — a
// background, a title, a random tip, a progress bar, a spinner and, when an update step has failed,
// the failure message with a retry button. It lives on the object "Loading" of the start scene and
// looks up its children by name ("Gg", "Text", "TextTips", "TextError", "Button", "TextPercent",
// "Circle", "Scrollbar").
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scrollbar.h"
#include "loading/loading_texts.h"

class Loading : public engine::Component {
 public:
  Loading();
  std::string_view typeName() const override { return "Loading"; }

  // Runs the start-up download of every bundle the game needs; ends when all are present.
  engine::Routine Run();
  // Shows the retry button; ends once the player has pressed it.
  engine::Routine ShowRetry();
  bool HasRetryButton() const { return static_cast<bool>(button); }
  void SetRetryVisible(bool value);

  // Called by the game scripts once their own screen is up.
  static void RemoveAudioListener();
  static void ClearLoading();
  // True from the screen's start until the game has cleared it and its objects are gone: while it
  // is true the loading canvas lies over the game and takes every pointer event.
  static bool Covers();

  // A start-up failure that no retry can mend (a broken package, say): shown in place of the tip.
  void ShowError(const std::string& message);
  const std::string& errorText() const { return errorText_; }

  // The device's language code, set when the screen starts (the game scripts read it as
  // Main.lang_country).
  static inline std::optional<std::string> langCountry;

  // State, in declaration order; tests read it.
  loading::LangDict langDict;
  std::string lang;
  static constexpr float DUR_MIN = 1.2f;
  // Off only while a game is being developed: the bar then follows the download from frame to
  // frame and the screen ends as soon as the download does, without the bar's minimum run.
  static inline bool holdsMinimumRun = true;
  engine::Ref<engine::ui::Text> textError;
  engine::Ref<engine::ui::Text> textTips;
  engine::Ref<engine::ui::Button> button;
  bool isClickRetry = false;
  engine::Ref<engine::SceneObject> circle;
  engine::Ref<engine::ui::Text> textPercent;
  float percent = 0;
  static std::optional<std::vector<engine::Ref<engine::SceneObject>>>& destroyObjectList();
  // The screen's objects once cleared, until they are destroyed.
  static std::vector<engine::Ref<engine::SceneObject>>& leavingObjects();
  engine::Ref<engine::ui::Scrollbar> scrollbar;

  std::string GetStr(int index) const { return loading::GetStr(langDict, lang, index); }
  float barSize() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void InitLang();
  void SetBar(float size);
  void OnRetryClick() { isClickRetry = true; }

  std::string errorText_;
};

void RegisterLoadingComponents();
