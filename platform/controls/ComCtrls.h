// The class library's tree view, as far as the program uses it: a collection of nodes (a text,
// a parent, children in order) and a control that lists every node on a line of its own,
// indented by its level. There is no selection, no expanding or collapsing (every node shows),
// no scrolling and no editing.
#pragma once

#include <vector>

#include "platform/controls/Controls.h"
#include "platform/runtime/Persistent.h"

class TTreeNodes;
class TCustomTreeView;

// One node: its text and its children, owned by the node collection.
class TTreeNode : public TPersistent {
  ORV_CLASS(TTreeNode, TPersistent)
 public:
  TTreeNode(TTreeNodes* owner, TTreeNode* parent, const AnsiString& text);
  ~TTreeNode() override;

  const AnsiString& GetText() const { return FText; }
  // nil for a node at the root.
  TTreeNode* GetParent() const { return FParent; }
  // 0 at the root.
  Integer GetLevel() const;
  // The children, in the order they were added.
  Integer GetCount() const { return Integer(FChildren.size()); }
  // The child at `index`; nil outside 0 .. GetCount() - 1.
  TTreeNode* GetItem(Integer index) const;
  TTreeNode* GetFirstChild() const { return GetItem(0); }
  // The node after this one under the same parent (nil for the last).
  TTreeNode* GetNextSibling() const;
  // The place among the parent's children (or the root's nodes).
  Integer GetIndex() const;

 private:
  friend class TTreeNodes;
  TTreeNodes* FOwner;
  TTreeNode* FParent;
  AnsiString FText;
  std::vector<TTreeNode*> FChildren;
};

// The nodes of a tree view.
class TTreeNodes : public TPersistent {
  ORV_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* owner) : FOwner(owner) {}
  ~TTreeNodes() override;

  // A new last child of `parent` (nil: a new last node at the root) with the text.
  TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
  // Every node, at any level.
  Integer GetCount() const { return FCount; }
  // Frees every node.
  void Clear();
  // The first node at the root (nil when empty).
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }

 private:
  friend class TTreeNode;
  void Changed();
  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;
  Integer FCount = 0;
};

// The control: on the window colour, each node a line of the font's height, in tree order (a
// node, then its children), its text 2 pixels in from the node's indent (Indent pixels a level).
class TCustomTreeView : public TCustomControl {
  ORV_CLASS(TCustomTreeView, TCustomControl)
 public:
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;

  TTreeNodes* GetItems() const { return FTreeNodes; }
  Integer GetIndent() const { return FIndent; }
  void SetIndent(Integer value);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;

 private:
  TTreeNodes* FTreeNodes;
  Integer FIndent = 19;
  TBorderStyle FBorderStyle = bsSingle;
};

class TTreeView : public TCustomTreeView {
  ORV_CLASS(TTreeView, TCustomTreeView)
 public:
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};
