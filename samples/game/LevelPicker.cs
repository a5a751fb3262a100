using System;
using System.Collections.Generic;

/// <summary>The level picker: a vertical page of chapters, each a horizontal row of level buttons
/// (a horizontal scroll view nested in a vertical one: a drag scrolls the view whose direction it
/// follows). Levels past the reached one are locked.</summary>
public sealed class LevelPicker {
  const int PerChapter = 4;
  const float ButtonSize = 150f, ButtonGap = 28f, RowHeight = 250f, RowGap = 24f;
  // Canvas units: the title's band on top, the Back button above the banner strip at the bottom.
  const float TitleBand = 150f, Margin = 16f, BackHeight = 96f;

  readonly Prefab pickerPrefab, rowPrefab, buttonPrefab;
  readonly GameScreen screen;
  SceneObject picker;

  public LevelPicker(Prefab picker, Prefab row, Prefab button, GameScreen screen) {
    pickerPrefab = picker;
    rowPrefab = row;
    buttonPrefab = button;
    this.screen = screen;
  }

  public bool isOpen { get { return picker; } }

  public void Open(int levelCount, int reached) {
    Close();
    picker = pickerPrefab.Instantiate(screen.sceneObject);
    // The level is not timed while the player looks for another.
    screen.PauseClock();
    TransformUtils.FindComponent<Button>(picker, "CloseButton").AddClickListener(Close);
    LayOut(screen.BottomInset);
    SceneObject content = picker.FindChild("Page/Content");
    int chapters = (levelCount + PerChapter - 1) / PerChapter;
    content.layoutNode.sizeDelta = new Vector2(0, chapters * (RowHeight + RowGap));
    for (int c = 0; c < chapters; ++c) {
      SceneObject row = rowPrefab.Instantiate(content);
      row.name = "Chapter" + (c + 1);
      row.layoutNode.anchoredPosition = new Vector2(0, -c * (RowHeight + RowGap));
      TransformUtils.FindComponent<Text>(row, "Heading").text = "Chapter " + (c + 1);
      SceneObject buttons = row.FindChild("Content");
      int first = c * PerChapter + 1, last = Math.Min(levelCount, first + PerChapter - 1);
      // Wider than the screen, so the row scrolls sideways.
      buttons.layoutNode.sizeDelta = new Vector2(40 + (last - first + 1) * (ButtonSize + ButtonGap) + 200, ButtonSize);
      for (int level = first; level <= last; ++level) AddButton(buttons, level, level - first, level <= reached);
    }
    picker.localScale = new Vector3(0.9f, 0.9f, 1);
    Tweens.ScaleTo(picker, 1f, 0.2f).SetEase(Ease.OutQuad);
  }

  void AddButton(SceneObject parent, int level, int index, bool open) {
    SceneObject button = buttonPrefab.Instantiate(parent);
    button.name = "Level" + level + "Button";
    button.layoutNode.anchoredPosition = new Vector2(40 + ButtonSize / 2 + index * (ButtonSize + ButtonGap), 0);
    TransformUtils.FindComponent<Text>(button, "Label").text = open ? level.ToString() : "-";
    Button b = button.GetComponent<Button>();
    b.interactable = open;
    if (!open) {
      button.GetComponent<Image>().color = new Color(0.3f, 0.32f, 0.42f, 1);
      return;
    }
    b.AddClickListener(() => {
      Close();
      screen.StartLevel(level);
    });
  }

  /// <summary>Puts the Back button and the page above a bottom strip of `inset` canvas units.</summary>
  public void LayOut(float inset) {
    if (!picker) return;
    LayoutNode back = picker.FindChild("CloseButton").layoutNode;
    back.anchorMin = new Vector2(0.5f, 0);
    back.anchorMax = new Vector2(0.5f, 0);
    back.anchoredPosition = new Vector2(0, inset + Margin + BackHeight / 2);
    LayoutNode page = picker.FindChild("Page").layoutNode;
    page.anchorMin = new Vector2(0, 0);
    page.anchorMax = new Vector2(1, 1);
    page.offsetMin = new Vector2(0, inset + 2 * Margin + BackHeight);
    page.offsetMax = new Vector2(0, -TitleBand);
  }

  public void Close() {
    if (!picker) return;
    HostObject.Destroy(picker);
    picker = null;
    screen.ResumeClock();
  }
}
