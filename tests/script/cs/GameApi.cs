// What games use of the host API: prefabs and assets, lists, buttons, tweens, settings, layout.
using System;
using System.Collections.Generic;

public static class GameApiChecks {
  static int clicks;
  static float tweened;
  static int completed;

  static void Say(string text) { Log.Info("GameApi: " + text); }

  public static void Prefabs() {
    Prefab box = ResManager.Load<Prefab>("t/Box.prefab");
    Say("prefab loaded " + (box != null) + " kind " + box.kind);
    SceneObject parent = SceneObject.Create("Holder");
    SceneObject a = box.Instantiate(parent), b = box.Instantiate(parent);
    Say("copies " + parent.childCount + " distinct " + (a != b) + " parent " + (a.parent == parent) +
        " child " + a.FindChild("Label").name + " text " + TransformUtils.FindComponent<Text>(a, "Label").text);
    a.FindChild("Label").GetComponent<Text>().text = "changed";
    Say("copies independent " + (TransformUtils.FindComponent<Text>(b, "Label").text == "box"));
    Say("prefab as texture " + (ResManager.Load<Texture>("t/Box.prefab") == null) + " missing " +
        (ResManager.Load<Prefab>("t/None.prefab") == null) + " texture " + (ResManager.Load<Texture>("t/pic.png") != null));
    Prefab bad = ResManager.Load<Prefab>("t/bad.prefab");
    try {
      bad.Instantiate(parent);
      Say("bad prefab built");
    } catch (Exception e) {
      Say("bad prefab refused " + e.GetType().Name + ", children " + parent.childCount);
    }
    try {
      parent.GetChild(5);
    } catch (ArgumentException) {
      Say("child index refused");
    }
    try {
      TransformUtils.FindComponent<Text>(a, "No/Such");
    } catch (ArgumentException) {
      Say("missing path refused");
    }
  }

  public static void Bytes() {
    TextAsset data = ResManager.Load<TextAsset>("t/data.bin");
    byte[] bytes = data.bytes;
    Say("bytes " + bytes.Length + " " + data.length + " " + bytes[0] + "," + bytes[1] + "," + bytes[2] + "," + bytes[3]);
    var reader = new System.IO.BinaryReader(new System.IO.MemoryStream(ResManager.Load<TextAsset>("t/strings.bin").bytes));
    Say("strings [" + BinaryReaderUtils.ReadStringx(reader) + "] [" + BinaryReaderUtils.ReadStringx(reader) + "]");
  }

  public static void Lists() {
    List<object> none = CommonUtil.ToObjectList((List<int>)null);
    List<object> some = CommonUtil.ToObjectList(new List<int> { 3, -1, 7 });
    Say("lists " + none.Count + " " + some.Count + " " + some[0] + "," + some[1] + "," + some[2] + " " + (some[0] is int));
    Say("time " + CommonUtil.getTimeStr(61) + " editor " + CommonUtil.IsWindowsEditor());
  }

  static void OnClick() { clicks++; Say("clicked " + clicks); }

  // A button in a canvas filling the screen; the host clicks it at the centre.
  public static void MakeButton() {
    SceneObject root = SceneObject.Create("UiRoot");
    root.AddComponent<LayoutNode>();
    root.AddComponent<Canvas>();
    SceneObject go = SceneObject.Create("Btn", root);
    LayoutNode node = go.AddComponent<LayoutNode>();
    node.anchorMin = new Vector2(0, 0);
    node.anchorMax = new Vector2(1, 1);
    node.sizeDelta = Vector2.zero;
    go.AddComponent<Image>().color = Color.FromHex("#336699");
    Button button = go.AddComponent<Button>();
    button.AddClickListener(OnClick);
    button.AddClickListener(OnClick);
    Say("button image " + (go.GetComponent<Image>().color == new Color(0x33 / 255f, 0x66 / 255f, 0x99 / 255f, 1)));
  }

  public static void RemoveClick() {
    SceneObject.Find("Btn").GetComponent<Button>().RemoveClickListener(OnClick);
  }

  public static void StartTween() {
    tweened = 0;
    Tweens.To(() => tweened, v => tweened = v, 10f, 0.5f).SetEase(Ease.Linear).OnComplete(() => { completed++; Say("tween done " + tweened); });
    Tween killed = Tweens.Value(0, 1, 0.5f, v => Say("killed tween ran")).SetId("doomed");
    Say("killed " + Tweens.Kill("doomed", false) + " active " + killed.isActive);
  }

  public static void ReadTween() { Say("tween at " + tweened + " completed " + completed); }

  public static void SettingsRoundTrip() {
    Settings.SetInt("game.level", 7);
    Settings.SetString("game.name", "sorter");
    Say("settings " + Settings.GetInt("game.level") + " " + Settings.GetString("game.name", "") + " " + Settings.HasKey("game.level") + " " +
        Settings.GetFloat("game.none", 2.5f));
  }
}
