// Trees as they come to life and as they go: what Wake sees of a prefab or a copy, lifecycle calls
// that fail on every path a component comes to life by, and callbacks that change a tree while it
// is being taken down.
using System;
using System.Collections.Generic;

// Looks its parts up in Wake, as games do.
public class PartFinder : ScriptComponent {
  public string tag = "finder";
  void Wake() {
    SceneObject child = sceneObject.FindChild("child");
    Log.Info(tag + " wake sees own " + (sceneObject.GetComponent<Part>() != null) + " child " + (child != null) +
             " child part " + (child != null && child.GetComponent<Part>() != null));
  }
  void OnEnable() { Log.Info(tag + " enable"); }
}

public class Part : ScriptComponent {
  public static string nextTag = "part";
  public string tag = nextTag;
  void Wake() { Log.Info(tag + " wake"); }
  void OnEnable() { Log.Info(tag + " enable"); }
}

// Fails in the lifecycle call `failIn` names and tells what else of its life it got.
public class LifeBreaker : ScriptComponent {
  public static string nextTag = "breaker", nextFailIn = "Wake";
  public string tag = nextTag;
  public string failIn = nextFailIn;
  bool updated;
  void Wake() {
    Log.Info(tag + " Wake");
    if (failIn == "Wake") throw new InvalidOperationException(tag + " broke in Wake");
  }
  void OnEnable() {
    Log.Info(tag + " OnEnable");
    if (failIn == "OnEnable") throw new InvalidOperationException(tag + " broke in OnEnable");
  }
  void Start() { Log.Info(tag + " Start"); }
  void Update() {
    if (!updated) Log.Info(tag + " Update");
    updated = true;
  }
}

// Does `what` to its own dying object from OnDisable or OnDestroy (`when`).
public class Mourner : ScriptComponent {
  public static string what, when;
  public static SceneObject made, moved, template;
  public static int destroys, wakes;
  void Wake() { wakes++; }
  void OnDisable() {
    if (when == "OnDisable") Act();
  }
  void OnDestroy() {
    destroys++;
    if (when == "OnDestroy") Act();
  }
  void Act() {
    switch (what) {
      case "create": made = SceneObject.Create("made", sceneObject); break;
      case "move": moved.parent = sceneObject; made = moved; break;
      case "copy": made = SceneObject.Instantiate(template, sceneObject); break;
      case "add": sceneObject.AddComponent<Mourner>(); break;
    }
  }
}

// Counts what it is told, to see that its notifications match its object's state.
public class Witness : ScriptComponent {
  public static int enables, disables, updates;
  void OnEnable() { enables++; }
  void OnDisable() { disables++; }
  void Update() { updates++; }
}

// Switches its object back on from OnDisable.
public class Reviver : ScriptComponent {
  void OnDisable() { sceneObject.SetActive(true); }
}

public static class TreeLifeCases {
  static SceneObject source, dying, sleeper, revived;

  // The source wakes as it is switched on; its copy wakes as it is built, with the tags set here.
  public static void CopyFinderTree() {
    source = SceneObject.Create("source");
    source.SetActive(false);
    PartFinder finder = source.AddComponent<PartFinder>();
    Part rootPart = source.AddComponent<Part>();
    SceneObject child = SceneObject.Create("child", source);
    Part childPart = child.AddComponent<Part>();
    source.SetActive(true);
    finder.tag = "copy finder";
    rootPart.tag = "copy root part";
    childPart.tag = "copy child part";
    SceneObject.Instantiate(source, null);
  }

  public static void InstantiateFinderPrefab() { ResManager.Load<Prefab>("t/Finder.prefab").Instantiate(); }

  // Each path but a scene file's a component comes to life by, with a LifeBreaker failing in
  // `failIn`.
  public static void BreakOnEveryPath(string failIn) {
    LifeBreaker.nextFailIn = failIn;
    LifeBreaker.nextTag = "added";
    try {
      LifeBreaker b = SceneObject.Create("added").AddComponent<LifeBreaker>();
      Log.Info("add returned " + (b != null));
    } catch (Exception e) {
      Log.Info("add threw " + e.Message);
    }
    sleeper = SceneObject.Create("sleeper");
    sleeper.SetActive(false);
    LifeBreaker.nextTag = "switched";
    sleeper.AddComponent<LifeBreaker>();
    sleeper.SetActive(true);
    LifeBreaker.nextTag = "original";
    LifeBreaker original = SceneObject.Create("original").AddComponent<LifeBreaker>();
    original.tag = "copied";
    SceneObject.Instantiate(original.sceneObject, null);
    original.tag = "original";
  }

  public static void SetUpMourning(string what, string when) {
    Mourner.what = what;
    Mourner.when = when;
    Mourner.made = Mourner.moved = null;
    Mourner.destroys = Mourner.wakes = 0;
    dying = SceneObject.Create("dying");
    SceneObject.Create("kid", dying);
    dying.AddComponent<Mourner>();
    Mourner.moved = SceneObject.Create("moved");
    Mourner.template = SceneObject.Create("template");
    SceneObject.Create("inner", Mourner.template);
    Part.nextTag = "template part";
    Mourner.template.AddComponent<Part>();
    Part.nextTag = "part";
    HostObject.Destroy(dying);
  }

  public static void ReportMourning() {
    // What was made or moved is reached through its parent: a dangling one would be met here.
    string parent = Mourner.made == null ? "gone" : "under " + (Mourner.made.parent == null ? "none" : Mourner.made.parent.name);
    Log.Info("mourning " + Mourner.what + " " + Mourner.when + ": made " + parent + ", dying gone " + (dying == null) +
             ", destroys " + Mourner.destroys + ", wakes " + Mourner.wakes);
    HostObject.Destroy(Mourner.template);
    if (Mourner.moved != null) HostObject.Destroy(Mourner.moved);
  }

  public static void SwitchOffWithReviver() {
    Witness.enables = Witness.disables = Witness.updates = 0;
    revived = SceneObject.Create("revived");
    revived.AddComponent<Reviver>();
    revived.AddComponent<Witness>();
    revived.SetActive(false);
  }

  public static void ReportRevived() {
    Log.Info("revived active " + revived.activeSelf + " notified " + (Witness.enables - Witness.disables) + " updating " + (Witness.updates > 0));
  }
}
