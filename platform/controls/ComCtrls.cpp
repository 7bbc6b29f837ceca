/*
 * Keeps a tree of text nodes and paints it as indented lines. Top-level nodes sit in the
 * collection's FRoots and all others in their parent's FChildren, and ownership follows the same
 * path, so freeing a node frees its whole subtree. Adding or clearing nodes goes through
 * TTreeNodes, which keeps the total count and invalidates the control; Paint then walks the tree
 * afresh.
 */
#include "platform/controls/ComCtrls.h"

#include <algorithm>

#include "platform/controls/ControlProperties.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"

// ---- TTreeNode ----------------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent, const AnsiString& text)
    : FOwner(owner), FParent(parent), FText(text) {}

TTreeNode::~TTreeNode() {
  // Each child frees its own children in turn, so the recursion goes as deep as the tree.
  for (TTreeNode* child : FChildren) child->Free();
}

Integer TTreeNode::GetLevel() const {
  Integer level = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++level;
  return level;
}

TTreeNode* TTreeNode::GetItem(Integer index) const {
  return index >= 0 && index < GetCount() ? FChildren[size_t(index)] : nullptr;
}

Integer TTreeNode::GetIndex() const {
  // A node without a parent finds its siblings in the collection's root list. The position is
  // searched for on each call, not stored.
  const std::vector<TTreeNode*>& siblings = FParent ? FParent->FChildren : FOwner->FRoots;
  return Integer(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const std::vector<TTreeNode*>& siblings = FParent ? FParent->FChildren : FOwner->FRoots;
  const size_t next = size_t(GetIndex()) + 1;
  return next < siblings.size() ? siblings[next] : nullptr;
}

// ---- TTreeNodes ---------------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() {
  // Does not call Changed, as the owning control is itself being destroyed when it frees the
  // collection.
  for (TTreeNode* node : FRoots) node->Free();
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text) {
  auto* node = new TTreeNode(this, parent, text);
  (parent ? parent->FChildren : FRoots).push_back(node);
  ++FCount;
  Changed();
  return node;
}

void TTreeNodes::Clear() {
  if (FRoots.empty()) return;
  std::vector<TTreeNode*> roots;
  // The root list is emptied before any node is freed, so the collection never points at freed
  // nodes meanwhile.
  roots.swap(FRoots);
  FCount = 0;
  for (TTreeNode* node : roots) node->Free();
  Changed();
}

void TTreeNodes::Changed() {
  if (FOwner) FOwner->Invalidate();
}

// ---- TCustomTreeView ----------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* owner) : TCustomControl(owner), FTreeNodes(new TTreeNodes(this)) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

TCustomTreeView::~TCustomTreeView() {
  FTreeNodes->Free();
}

void TCustomTreeView::SetIndent(Integer value) {
  // Negative values become 0, which puts all levels at the same left edge.
  value = std::max<Integer>(0, value);
  if (FIndent == value) return;
  FIndent = value;
  Invalidate();
}

void TCustomTreeView::SetBorderStyle(TBorderStyle value) {
  if (FBorderStyle == value) return;
  FBorderStyle = value;
  // The border is a window style set in CreateParams, so it takes effect only when the window is
  // made again.
  RecreateWnd();
}

void TCustomTreeView::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// The list box's look for its lines: the font's height a line, the text 2 pixels in, centred
// vertically, grey while disabled.
void TCustomTreeView::Paint() {
  TCanvas* canvas = GetCanvas();
  const TRect client = GetClientRect();
  canvas->GetBrush()->SetColor(GetColor());
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->FillRect(client);
  canvas->SetFont(GetFont());
  HDC dc = canvas->GetHandle();
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // At least 1, so top grows with every node and the loop below ends at the bottom edge.
  const int lineHeight = std::max(1, int(tm.tmHeight));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(GetEnabled() ? GetFont()->GetColor() : clGrayText));
  int top = client.Top;
  // With roots A and C, and B under A, the order is A, B, C: B has no child or sibling, so the
  // walk climbs to A and moves on to C. After the last node the climb reaches nil and ends the
  // loop.
  for (TTreeNode* node = FTreeNodes->GetFirstNode(); node && top < client.Bottom;) {
    // At indent 19, a node of level 2 starts 2 * 19 + 2 = 40 pixels from the left edge.
    RECT r{client.Left + node->GetLevel() * FIndent + 2, top, client.Right, top + lineHeight};
    DrawText(dc, node->GetText().c_str(), int(node->GetText().size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    top += lineHeight;
    // Tree order: the first child, else the next sibling of the node or of its nearest ancestor
    // that has one.
    if (TTreeNode* child = node->GetFirstChild()) {
      node = child;
      continue;
    }
    while (node && !node->GetNextSibling()) node = node->GetParent();
    if (node) node = node->GetNextSibling();
  }
}

// ---- Form descriptions ------------------------------------------------------------------------

ORV_PUBLISH(TCustomTreeView) {}

ORV_PUBLISH(TTreeView) {
  using T = TTreeView;
  orv::PublishLayout(p);
  orv::PublishState(p);
  // The colour matches what the constructor sets, and the defaults of BorderStyle and Indent below
  // match their field initialisers; change each pair together.
  orv::PublishColor(p, clWindow, false);
  orv::PublishFont(p);
  orv::PublishDrag(p);
  orv::PublishTabs(p, true);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishKeyEvents(p);
  p.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
  p.Property("Indent", &T::GetIndent, &T::SetIndent).Default(19);
}
