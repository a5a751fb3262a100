// Copies of script components (SceneObject.Instantiate): their collections are their own, and
// their references into the copied tree point at the copy's objects and components.
using System;
using System.Collections.Generic;

public class Holder : ScriptComponent {
  public List<int> numbers = new List<int>();
  public int[] counts = new int[2];
  public Dictionary<string, int> scores = new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase);
  public List<List<string>> nested = new List<List<string>>();
  public List<int> alias;  // the same list as `numbers`
  public SceneObject child, outside;
  public Button childButton;
  public Holder partner;  // a script component elsewhere in the tree
  public Holder self;
  public List<SceneObject> children = new List<SceneObject>();
  public SceneObject[] childArray;
  public Dictionary<SceneObject, Button> buttonOf = new Dictionary<SceneObject, Button>();
  public Holder[] holders;
}

public static class CopyCases {
  static SceneObject Tree(out SceneObject outside) {
    outside = SceneObject.Create("outside");
    SceneObject root = SceneObject.Create("tree");
    SceneObject child = SceneObject.Create("child", root);
    Button button = child.AddComponent<Button>();
    Holder holder = root.AddComponent<Holder>();
    Holder partner = child.AddComponent<Holder>();
    holder.numbers.Add(1);
    holder.counts[0] = 5;
    holder.scores["Ann"] = 3;
    holder.nested.Add(new List<string> { "a" });
    holder.alias = holder.numbers;
    holder.child = child;
    holder.outside = outside;
    holder.childButton = button;
    holder.partner = partner;
    holder.self = holder;
    holder.children.Add(child);
    holder.children.Add(outside);
    holder.childArray = new[] { child, outside };
    holder.buttonOf[child] = button;
    holder.holders = new[] { holder, partner };
    partner.partner = holder;
    return root;
  }

  static string Same(object a, object b) { return ReferenceEquals(a, b) ? "shared" : "own"; }

  public static void CollectionsAreTheCopysOwn() {
    SceneObject outside;
    Holder source = Tree(out outside).GetComponent<Holder>();
    Holder copy = SceneObject.Instantiate(source.sceneObject, null).GetComponent<Holder>();
    copy.numbers.Add(2);
    copy.counts[0] = 6;
    copy.scores["ann"] = 4;
    copy.nested[0].Add("b");
    Log.Info("numbers " + Same(source.numbers, copy.numbers) + " " + source.numbers.Count + "/" + copy.numbers.Count +
             " counts " + Same(source.counts, copy.counts) + " " + source.counts[0] + "/" + copy.counts[0] +
             " scores " + Same(source.scores, copy.scores) + " " + source.scores["ANN"] + "/" + copy.scores["ANN"] +
             " nested " + Same(source.nested[0], copy.nested[0]) + " " + source.nested[0].Count + "/" + copy.nested[0].Count +
             " alias " + Same(copy.alias, copy.numbers));
  }

  public static void ReferencesIntoTheTreePointAtTheCopy() {
    SceneObject outside;
    SceneObject root = Tree(out outside);
    Holder source = root.GetComponent<Holder>();
    SceneObject made = SceneObject.Instantiate(root, null);
    Holder copy = made.GetComponent<Holder>();
    SceneObject copiedChild = made.FindChild("child");
    Holder copiedPartner = copiedChild.GetComponent<Holder>();
    Log.Info("child " + (copy.child == copiedChild) + " outside " + (copy.outside == outside) +
             " button " + (copy.childButton == copiedChild.GetComponent<Button>()) + " button-type " + (copy.childButton is Button) +
             " partner " + ReferenceEquals(copy.partner, copiedPartner) + " self " + ReferenceEquals(copy.self, copy) +
             " back " + ReferenceEquals(copiedPartner.partner, copy));
    Log.Info("list " + (copy.children[0] == copiedChild) + " " + (copy.children[1] == outside) +
             " array " + (copy.childArray[0] == copiedChild) + " " + (copy.childArray[1] == outside) +
             " dictionary " + (copy.buttonOf.ContainsKey(copiedChild) && copy.buttonOf[copiedChild] == copiedChild.GetComponent<Button>()) +
             " holders " + ReferenceEquals(copy.holders[0], copy) + " " + ReferenceEquals(copy.holders[1], copiedPartner));
    Log.Info("source kept child " + (source.child == root.FindChild("child")) + " partner " + ReferenceEquals(source.partner, root.FindChild("child").GetComponent<Holder>()) +
             " list " + (source.children[0] == root.FindChild("child")));
  }

  // A copy of the child alone: the root is outside that tree, so references to it stay.
  public static void ASubtreeCopyKeepsReferencesOutsideIt() {
    SceneObject outside;
    SceneObject root = Tree(out outside);
    Holder partner = root.FindChild("child").GetComponent<Holder>();
    Holder copy = SceneObject.Instantiate(partner.sceneObject, null).GetComponent<Holder>();
    Log.Info("subtree partner " + ReferenceEquals(copy.partner, root.GetComponent<Holder>()));
  }
}
