/*
 * Keeps a tree of grid levels, where a level can carry a view, and mirrors that tree as relations
 * between the data controllers of those views. AttachChild and DetachChild change the tree: under
 * the grid's update lock they adjust the parent link, the list of visible children, the relation
 * and the control together. SetGridView rebuilds the relations when a view is exchanged, and
 * CreateDetailView turns a level's pattern view into a clone bound to one master record. Options
 * and styles report their changes through the level's Changed, which passes them on to the grid.
 */
#include "components/grid/cxGridLevel.h"

#include <algorithm>

#include "components/foundation/cxControls.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableView.h"
#include "components/grid/cxGridCustomView.h"
#include "platform/forms/Published.h"

// ==== Options ===================================================================================

TcxGridLevelOptions::TcxGridLevelOptions(TcxGridLevel* level) : FLevel(level) {}

TPersistent* TcxGridLevelOptions::GetOwner() { return FLevel; }

// Copies through the setters, so a value that is already equal causes no notification. A source of
// another type goes to the inherited Assign.
void TcxGridLevelOptions::Assign(TPersistent* source) {
  auto* options = dynamic_cast<TcxGridLevelOptions*>(source);
  if (!options) {
    inherited::Assign(source);
    return;
  }
  SetDetailFrameColor(options->GetDetailFrameColor());
  SetDetailFrameWidth(options->GetDetailFrameWidth());
  SetDetailTabsPosition(options->GetDetailTabsPosition());
  SetTabsForEmptyDetails(options->GetTabsForEmptyDetails());
}

void TcxGridLevelOptions::Changed(Boolean sizeChanged) {
  if (FLevel) FLevel->Changed(sizeChanged);
}

void TcxGridLevelOptions::SetDetailFrameColor(TColor value) {
  if (FDetailFrameColor == value) return;
  FDetailFrameColor = value;
  Changed(false);
}

void TcxGridLevelOptions::SetDetailFrameWidth(Integer value) {
  // Clamping comes before the comparison: with a width of 0, a value of -3 becomes 0, counts as
  // unchanged and triggers no layout.
  if (value < 0) value = 0;
  if (FDetailFrameWidth == value) return;
  FDetailFrameWidth = value;
  Changed(true);
}

void TcxGridLevelOptions::SetDetailTabsPosition(TcxGridDetailTabsPosition value) {
  if (FDetailTabsPosition == value) return;
  FDetailTabsPosition = value;
  Changed(true);
}

void TcxGridLevelOptions::SetTabsForEmptyDetails(Boolean value) {
  if (FTabsForEmptyDetails == value) return;
  FTabsForEmptyDetails = value;
  Changed(true);
}

// clDefault is resolved at each read and not replaced in the field, so a default color follows the
// grid's current painter. Without a level or a grid the standard painter answers.
TColor TcxGridLevelOptions::GetDetailFrameColorValue() const {
  if (FDetailFrameColor != clDefault) return FDetailFrameColor;
  TcxCustomGrid* grid = FLevel ? FLevel->GetControl() : nullptr;
  const TcxCustomLookAndFeelPainterClass painter =
      grid ? grid->GetPainter() : TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::StaticClass());
  return painter->DefaultDetailFrameColor();
}

// ==== Styles ====================================================================================

TcxGridLevel* TcxGridLevelStyles::GetLevel() const {
  return dynamic_cast<TcxGridLevel*>(const_cast<TcxGridLevelStyles*>(this)->GetOwner());
}

void TcxGridLevelStyles::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* styles = dynamic_cast<TcxGridLevelStyles*>(source)) {
    SetTab(styles->GetTab());
    SetTabsBackground(styles->GetTabsBackground());
    SetOnGetOwnTabStyle(styles->GetOnGetOwnTabStyle());
    SetOnGetTabStyle(styles->GetOnGetTabStyle());
  }
}

void TcxGridLevelStyles::SetOnGetOwnTabStyle(const TcxGridLevelGetOwnTabStyleEvent& value) {
  if (FOnGetOwnTabStyle == value) return;
  FOnGetOwnTabStyle = value;
  if (TcxGridLevel* level = GetLevel()) level->Changed(true);
}

void TcxGridLevelStyles::SetOnGetTabStyle(const TcxGridLevelGetTabStyleEvent& value) {
  if (FOnGetTabStyle == value) return;
  FOnGetTabStyle = value;
  if (TcxGridLevel* level = GetLevel()) level->Changed(true);
}

// The inherited defaults are filled in first and then overwritten in part: the font whenever there
// is a grid, the colors for the two level styles only. An index other than these keeps its
// inherited colors.
void TcxGridLevelStyles::GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) {
  inherited::GetDefaultStyleParams(index, data, params);
  TcxGridLevel* level = GetLevel();
  TcxCustomGrid* grid = level ? level->GetControl() : nullptr;
  if (grid) params.Font = grid->GetFont();
  const TcxCustomLookAndFeelPainterClass painter =
      grid ? grid->GetPainter() : TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::StaticClass());
  if (index == lsTab) {
    params.Color = painter->DefaultTabColor();
    params.TextColor = painter->DefaultTabTextColor();
  } else if (index == lsTabsBackground) {
    params.Color = clDefault;
  }
}

void TcxGridLevelStyles::StyleChanged(Integer index) {
  inherited::StyleChanged(index);
  if (TcxGridLevel* level = GetLevel()) level->Changed(true);
}

// Both handlers write to the same style variable, and the later one wins. If this level's
// OnGetTabStyle sets style A and the tab level's own handler sets B, B is used; if the own handler
// leaves it alone, A stays. Only the own handler receives the master record.
void TcxGridLevelStyles::GetTabParams(TcxCustomGridRecord* masterRecord, TcxGridLevel* tabLevel, TcxViewParams& params) {
  TcxStyle* style = nullptr;
  if (FOnGetTabStyle) FOnGetTabStyle(GetLevel(), tabLevel, style);
  if (tabLevel) {
    const TcxGridLevelGetOwnTabStyleEvent& own = tabLevel->GetStyles()->GetOnGetOwnTabStyle();
    if (own) own(tabLevel, masterRecord, style);
  }
  ResolveStyleParams(lsTab, nullptr, style, params);
}

// ==== Level =====================================================================================

TcxGridLevel::TcxGridLevel(TComponent* owner) : TcxComponent(owner) {}

// Created on first use and not in the constructor, where GetOptionsClass could not reach an
// override in a derived class. FOptions may therefore be null in code that reads the field
// directly. GetStyles works the same way.
TcxGridLevelOptions* TcxGridLevel::GetOptions() const {
  if (!FOptions) FOptions = const_cast<TcxGridLevel*>(this)->GetOptionsClass().Create(const_cast<TcxGridLevel*>(this));
  return FOptions;
}

TcxGridLevelStyles* TcxGridLevel::GetStyles() const {
  if (!FStyles) FStyles = const_cast<TcxGridLevel*>(this)->GetStylesClass().Create(const_cast<TcxGridLevel*>(this));
  return FStyles;
}

void TcxGridLevel::BeforeDestruction() {
  Destroying();
  // Walks from the back and checks the size again each time, because freeing a child may remove
  // further items. With four children i goes 4, 3, 2, 1; should a step leave only one item after i
  // was 4, min(3, 1) continues at 1 and not past the end. Detaching first clears the child's
  // FParent, so the child does not detach itself again.
  for (std::size_t i = FItems.size(); i > 0; i = std::min(i - 1, FItems.size())) {
    TcxGridLevel* child = FItems[i - 1];
    DetachChild(child);
    child->Free();
  }
  // Comes before leaving the parent: the view's controller gives up this level's relation here,
  // and the parent's DetachChild then frees that relation.
  SetGridView(nullptr);
  if (FParent) FParent->DetachChild(this);
  inherited::BeforeDestruction();
}

TcxGridLevel::~TcxGridLevel() {
  orv::Free(FStyles);
  orv::Free(FOptions);
}

// The view is being destroyed by someone else, so only the pointer is dropped. SetGridView would
// still call methods of the dying view.
void TcxGridLevel::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FGridView) FGridView = nullptr;
}

// The position among all siblings, hidden ones included. The result is -1 for a level without a
// parent, such as the root.
Integer TcxGridLevel::GetIndex() const {
  if (!FParent) return -1;
  auto it = std::find(FParent->FItems.begin(), FParent->FItems.end(), this);
  return it == FParent->FItems.end() ? -1 : Integer(it - FParent->FItems.begin());
}

void TcxGridLevel::SetIndex(Integer value) {
  if (FParent) FParent->SetChildIndex(this, value);
}

Boolean TcxGridLevel::IsRoot() const {
  return FControl && static_cast<const TcxGridLevel*>(FControl->GetRootLevel()) == this;
}

Boolean TcxGridLevel::IsTop() const { return FParent && FParent->IsRoot(); }

Boolean TcxGridLevel::IsActive() const { return FControl && FControl->GetActiveLevel() == this; }

// Walks up to the root, which counts as shown whatever its own flag says. A top level must also be
// the active one, so a visible level below an inactive top level is not shown.
Boolean TcxGridLevel::IsShown() const {
  if (IsRoot()) return true;
  if (!FVisible || !FParent) return false;
  if (IsTop() && !IsActive()) return false;
  return FParent->IsShown();
}

// Includes this level's own flag despite the name, and ignores which top level is active. That is
// the difference from IsShown.
Boolean TcxGridLevel::AreParentsVisible() const { return FVisible && (!FParent || FParent->AreParentsVisible()); }

TcxGridLevel* TcxGridLevel::Add() {
  // The root level has no owner: its children belong to the grid's owner, like the views.
  TComponent* owner = GetOwner() ? GetOwner() : (FControl ? FControl->GetOwner() : nullptr);
  TcxGridLevel* child = GetChildLevelClass().Create(owner);
  AttachChild(child);
  return child;
}

void TcxGridLevel::SetControl(TcxCustomGrid* value) {
  FControl = value;
  for (TcxGridLevel* child : FItems) child->SetControl(value);
}

// A cached subset of FItems in the same order. It has to be rebuilt after each change to FItems or
// to a child's FVisible.
void TcxGridLevel::RefreshVisibleItems() {
  FVisibleItems.clear();
  for (TcxGridLevel* child : FItems)
    if (child->FVisible) FVisibleItems.push_back(child);
}

void TcxGridLevel::AttachChild(TcxGridLevel* child) {
  if (!child || child->FParent == this) return;
  // Leaving the old parent first keeps a child out of two lists at once, and frees the relation it
  // had under the old parent's view.
  if (child->FParent) child->FParent->DetachChild(child);
  if (FControl) FControl->BeginUpdate();
  try {
    FItems.push_back(child);
    child->SetControl(FControl);
    child->FParent = this;
    RefreshVisibleItems();
    CreateChildRelation(child);
    if (IsRoot() && FControl && !FControl->GetActiveLevel()) FControl->SetActiveLevel(nullptr);
    Changed(true);
  } catch (...) {
    // C++ has no finally block, so the unlock is written once for the failing path and once for
    // the normal one. BeginUpdate and EndUpdate must stay paired, here and in DetachChild.
    if (FControl) FControl->EndUpdate();
    throw;
  }
  if (FControl) FControl->EndUpdate();
}

// Unlinks the child without freeing it; the caller decides what becomes of it. A level that is not
// in the list is ignored.
void TcxGridLevel::DetachChild(TcxGridLevel* child) {
  auto it = std::find(FItems.begin(), FItems.end(), child);
  if (it == FItems.end()) return;
  TcxCustomGrid* grid = FControl;
  if (grid) grid->BeginUpdate();
  try {
    // The child leaves the lists and loses its parent before the grid is told, so a grid that
    // looks through the levels during SetActiveLevel or LevelRemoved no longer finds it here. Its
    // control is cleared last.
    FItems.erase(it);
    RefreshVisibleItems();
    child->FParent = nullptr;
    DestroyChildRelation(child);
    if (grid && grid->GetActiveLevel() == child) grid->SetActiveLevel(nullptr);
    if (grid && grid->GetController()) grid->GetController()->LevelRemoved(child);
    child->SetControl(nullptr);
    Changed(true);
  } catch (...) {
    if (grid) grid->EndUpdate();
    throw;
  }
  if (grid) grid->EndUpdate();
}

void TcxGridLevel::SetChildIndex(TcxGridLevel* child, Integer index) {
  auto it = std::find(FItems.begin(), FItems.end(), child);
  if (it == FItems.end()) return;
  // The child was found, so there is at least one item and the clamp range is valid. With three
  // children an index of 7 becomes 2.
  index = std::clamp(index, 0, GetCount() - 1);
  const Integer old = Integer(it - FItems.begin());
  if (old == index) return;
  // The index is the final position, counted after removal. Moving A to 2 in A, B, C leaves B, C
  // and then inserts at 2, which gives B, C, A.
  FItems.erase(it);
  FItems.insert(FItems.begin() + index, child);
  RefreshVisibleItems();
  // Keeps the relations of the view's controller in the same order as the child levels.
  if (FGridView && child->FDataRelation && FGridView->GetDataController())
    FGridView->GetDataController()->GetRelationList()->Move(child->FDataRelation->GetIndex(), index);
  Changed(true);
}

void TcxGridLevel::SetActive(Boolean value) {
  if (IsActive() == value || !FControl) return;
  if (value) {
    // Only a direct child of the root can become active; for a deeper level the request is
    // ignored.
    if (IsTop()) FControl->SetActiveLevel(this);
  } else {
    FControl->SetActiveLevel(nullptr);
  }
}

AnsiString TcxGridLevel::GetDisplayCaption() {
  AnsiString text;
  GetDisplayCaption(text);
  return text;
}

void TcxGridLevel::GetDisplayCaption(AnsiString& text) { text = StripAccelChars(FCaption); }

void TcxGridLevel::SetCaption(const AnsiString& value) {
  if (FCaption == value) return;
  FCaption = value;
  Changed(true);
}

void TcxGridLevel::SetImageIndex(Integer value) {
  if (value < -1) value = -1;
  if (FImageIndex == value) return;
  FImageIndex = value;
  Changed(true);
}

// A value of 0 means no limit, as CheckHeight reads it, so negative input ends up as unlimited
// too.
void TcxGridLevel::SetMaxDetailHeight(Integer value) {
  if (value < 0) value = 0;
  if (FMaxDetailHeight == value) return;
  FMaxDetailHeight = value;
  Changed(true);
}

void TcxGridLevel::SetGridView(TcxCustomGridView* value) {
  if (FGridView == value) return;
  // A view belongs to one level at a time: the level that holds it now lets go of it before this
  // one takes it.
  if (value)
    if (auto* other = dynamic_cast<TcxGridLevel*>(value->GetLevel()); other && other != this) other->SetGridView(nullptr);
  TcxCustomGridView* old = FGridView;
  Boolean oldFocused = false;
  if (old) {
    oldFocused = old->GetIsFocused();
    old->BeginUpdate();
    try {
      // The child relations sit in the old view's controller. They are removed while that view is
      // still attached and are created again below under the new view, if there is one.
      for (TcxGridLevel* child : FItems) DestroyChildRelation(child);
    } catch (...) {
      old->CancelUpdate();
      throw;
    }
    old->CancelUpdate();
    old->RemoveFreeNotification(this);
    old->SetLevel(nullptr);
  }
  TcxCustomGrid* grid = FControl;
  // Read before the new view is attached, since attaching can change the focus. The answer is
  // needed at the end of the method.
  const Boolean gridHadFocusedView = grid && grid->GetFocusedView();
  FGridView = value;
  if (FGridView) {
    FGridView->FreeNotification(this);
    if (grid && FGridView->GetControl() != grid) FGridView->SetControl(grid);
  }
  if (FParent) FParent->RefreshVisibleItems();
  if (FGridView) {
    FGridView->BeginUpdate();
    try {
      // Both views would use this level's single relation, so the old controller leaves it before
      // the new one is attached.
      if (old && old->GetDataController()) old->GetDataController()->AttachAsDetailTemplate(nullptr, true);
      FGridView->SetLevel(this);
      // The view of a top level shows its own data, while a deeper one serves as a template for
      // details; hence the second argument. For a hidden level no relation is attached.
      UpdateViewRelation(FVisible, !IsTop());
      for (TcxGridLevel* child : FItems) CreateChildRelation(child);
      Changed(false);
    } catch (...) {
      FGridView->EndUpdate();
      throw;
    }
    FGridView->EndUpdate();
    // The new view takes the focus in two cases: it is this level's first view in a grid without a
    // focused view, or it replaces the view that had the focus.
    if ((!gridHadFocusedView && !old) || oldFocused) FGridView->SetFocused(true);
  } else if (old && !old->IsDestroying()) {
    if (old->GetDataController()) old->GetDataController()->AttachAsDetailTemplate(nullptr, true);
    old->SetFocused(false);
  }
  if (old && !old->IsDestroying() && old->GetStorageControl() && old->GetControl() != old->GetStorageControl())
    old->SetControl(old->GetStorageControl());
}

// The order differs by direction. Showing attaches the view's relation before the parent is told,
// so the data is connected when the layout runs. Hiding first updates the parent, the active level
// and the focused view, and cuts the relation last.
void TcxGridLevel::SetVisible(Boolean value) {
  if (FVisible == value) return;
  FVisible = value;
  if (value && FGridView) UpdateViewRelation(true, !IsTop());
  if (FParent) FParent->VisibleChildChanged(this);
  if (!value)
    SetActive(false);
  else if (FControl && !FControl->GetActiveLevel())
    SetActive(true);
  Changed(true);
  if (FControl) FControl->CheckFocusedView();
  if (!value && FGridView) {
    UpdateViewRelation(false, !IsTop());
    // The masters laid out above still counted this level's details: they go without them now.
    Changed(true);
  }
}

void TcxGridLevel::VisibleChildChanged(TcxGridLevel* child) {
  // Taken before the refresh, because the controller is told both counts. Hiding one of three
  // visible children reports 3 and then 2.
  const Integer oldCount = GetVisibleCount();
  RefreshVisibleItems();
  if (FGridView) FGridView->DataControllerNotification(child, oldCount, GetVisibleCount());
}

void TcxGridLevel::Changed(Boolean sizeChanged) {
  if (!FControl) return;
  if (sizeChanged)
    FControl->SizeChanged();
  else
    FControl->LayoutChanged();
}

// Negative heights become 0, then the limit applies. With a limit of 300, 450 becomes 300 and 200
// stays; with a limit of 0, 450 stays.
void TcxGridLevel::CheckHeight(Integer& height) {
  if (height < 0) height = 0;
  if (FMaxDetailHeight != 0 && FMaxDetailHeight < height) height = FMaxDetailHeight;
}

orv::ClassOf<TcxGridLevel> TcxGridLevel::GetChildLevelClass() { return TcxGridLevel::StaticClass(); }
TcxGridLevelOptionsClass TcxGridLevel::GetOptionsClass() { return TcxGridLevelOptions::StaticClass(); }
TcxGridLevelStylesClass TcxGridLevel::GetStylesClass() { return TcxGridLevelStyles::StaticClass(); }

// A child level's views are attached through a relation of this level's view's data controller.
void TcxGridLevel::CreateChildRelation(TcxGridLevel* child) {
  if (!FGridView || !FGridView->GetDataController()) return;
  // Frees an earlier relation first, so a repeated call leaves the child with one relation and not
  // two.
  FreeAndNil(child->FDataRelation);
  child->FDataRelation = FGridView->GetDataController()->GetRelationList()->Add(child);
  // The child's controller is attached to the new relation with its present template state handed
  // back, so rebuilding relations does not turn a normal view into a template or the reverse.
  if (TcxCustomGridView* view = child->FGridView)
    if (TcxCustomDataController* controller = view->GetDataController())
      controller->AttachAsDetailTemplate(child->FDataRelation, controller->IsDetailTemplate());
}

void TcxGridLevel::DestroyChildRelation(TcxGridLevel* child) { FreeAndNil(child->FDataRelation); }

void TcxGridLevel::UpdateViewRelation(Boolean visible, Boolean isTemplate) {
  TcxCustomDataController* controller = FGridView ? FGridView->GetDataController() : nullptr;
  if (!controller) return;
  if (visible)
    controller->AttachAsDetailTemplate(FDataRelation, isTemplate);
  else
    controller->AttachAsDetailTemplate(nullptr, true);
}

TcxCustomGridRecord* TcxGridLevel::GetMasterRecord(TcxCustomGridView* masterView, Integer masterRecordIndex) {
  // Records are the table views': the master view's record of the master data record.
  auto* tableView = dynamic_cast<TcxCustomGridTableView*>(masterView);
  TcxCustomGridTableViewData* data = tableView ? tableView->GetTableViewData() : nullptr;
  return data ? data->RecordOfDataRecord(masterRecordIndex) : nullptr;
}

// Returns null when there is no pattern view, the level is hidden or it has no grid, so callers
// must expect to get no view.
TcxCustomGridView* TcxGridLevel::CreateDetailView(TcxCustomDataRelation* relation, Integer masterRecordIndex) {
  TcxCustomGridView* pattern = FGridView;
  if (FOnGetGridView) {
    // The master is the view whose controller holds the relation: for a detail of a detail, the
    // clone that shows the master record, not the parent level's pattern.
    auto* link = dynamic_cast<IcxGridDataControllerLink*>(relation ? relation->GetDataController() : nullptr);
    TcxCustomGridView* master = link ? link->GetGridView() : FParent ? FParent->GetGridView() : nullptr;
    // The handler receives the pattern by reference and may replace it for this one master record,
    // or clear it. FGridView itself is not changed.
    FOnGetGridView(this, GetMasterRecord(master, masterRecordIndex), pattern);
  }
  if (!pattern || !FVisible || !FControl) return nullptr;
  TcxCustomGridView* clone = TcxCustomGridView::CreateTransient(pattern->ClassType(), FControl);
  clone->BeginUpdate();
  try {
    clone->AssignPattern(pattern);
    TcxCustomDataRelationList* relations = clone->GetDataController()->GetRelationList();
    relations->BeginUpdate();
    try {
      relations->Assign(pattern->GetDataController()->GetRelationList());
    } catch (...) {
      relations->EndUpdate();
      throw;
    }
    relations->EndUpdate();
    // The clone shows real data of one master record: it stops being the template it was made as.
    clone->GetDataController()->AttachAsDetailTemplate(nullptr, false);
    clone->GetDataController()->SetMasterRelation(relation, masterRecordIndex);
    clone->SetLevel(this);
  } catch (...) {
    // Until AddClone below, nothing here has registered the clone with its pattern, so a failure
    // has to free it in this method.
    clone->CancelUpdate();
    clone->Free();
    throw;
  }
  // The unlock reads the master record's records: a clone whose reading failed is shown nowhere
  // and goes, instead of staying bound to the dataset; the next layout makes one anew.
  try {
    clone->CancelUpdate();
  } catch (...) {
    clone->Free();
    throw;
  }
  // Registered last, so the pattern does not keep a pointer to a clone that a failed step above
  // has freed.
  pattern->AddClone(clone);
  return clone;
}

// ---- Streaming ----

TComponent* TcxGridLevel::GetParentComponent() const {
  // A top level names the grid as its parent and not the root level. SetParentComponent does the
  // reverse and turns the grid back into its root level.
  if (!FParent) return nullptr;
  if (FParent->IsRoot()) return FControl;
  return FParent;
}

void TcxGridLevel::SetParentComponent(TComponent* value) {
  if (auto* grid = dynamic_cast<TcxCustomGrid*>(value))
    grid->GetRootLevel()->AttachChild(this);
  else if (auto* level = dynamic_cast<TcxGridLevel*>(value))
    level->AttachChild(this);
}

void TcxGridLevel::GetChildren(TGetChildProc proc, TComponent* root) {
  inherited::GetChildren(proc, root);
  // Iterates over a copy, because the callback could change the child list. Children owned by a
  // component other than the given root are left out.
  for (TcxGridLevel* child : std::vector<TcxGridLevel*>(FItems))
    if (child->GetOwner() == root) proc(child);
}

void TcxGridLevel::SetChildOrder(TComponent* child, Integer order) {
  if (auto* level = dynamic_cast<TcxGridLevel*>(child)) SetChildIndex(level, order);
}

// ==== Published properties ======================================================================

namespace {

const orv::EnumNames<TcxGridDetailTabsPosition> kDetailTabsPositionNames("TcxGridDetailTabsPosition",
                                                                         {"dtpNone", "dtpLeft", "dtpTop"});

}  // namespace

// Streaming leaves out a property that equals its declared default, so each default here must
// match the value a new object starts with; otherwise a saved form would load differently.
ORV_PUBLISH(TcxGridLevelOptions) {
  using T = TcxGridLevelOptions;
  p.Property("DetailFrameColor", &T::GetDetailFrameColor, &T::SetDetailFrameColor).Default(clDefault).Kind("TColor");
  p.Property("DetailFrameWidth", &T::GetDetailFrameWidth, &T::SetDetailFrameWidth).Default(1);
  p.Property("DetailTabsPosition", &T::GetDetailTabsPosition, &T::SetDetailTabsPosition).Default(dtpNone);
  p.Property("TabsForEmptyDetails", &T::GetTabsForEmptyDetails, &T::SetTabsForEmptyDetails).Default(true);
}

// Declares the frame width again because the root level's default is 0 where other levels have 1.
ORV_PUBLISH(TcxGridRootLevelOptions) {
  using T = TcxGridRootLevelOptions;
  p.Property("DetailFrameWidth", &T::GetDetailFrameWidth, &T::SetDetailFrameWidth).Default(0);
}

ORV_PUBLISH(TcxGridLevelStyles) {
  using T = TcxGridLevelStyles;
  p.Property("Tab", &T::GetTab, &T::SetTab);
  p.Property("TabsBackground", &T::GetTabsBackground, &T::SetTabsBackground);
  p.Property("OnGetOwnTabStyle", &T::GetOnGetOwnTabStyle, &T::SetOnGetOwnTabStyle);
  p.Property("OnGetTabStyle", &T::GetOnGetTabStyle, &T::SetOnGetTabStyle);
}

ORV_PUBLISH(TcxGridLevel) {
  using T = TcxGridLevel;
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("GridView", &T::GetGridView, &T::SetGridView);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  p.Property("MaxDetailHeight", &T::GetMaxDetailHeight, &T::SetMaxDetailHeight).Default(0);
  // Has no setter: the options object belongs to the level and is changed through its own
  // properties.
  p.Property("Options", &T::GetOptions);
  p.Property("Styles", &T::GetStyles, &T::SetStyles);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
  p.Property("StylesEvents", &T::GetStylesEvents, &T::SetStylesEvents);
  p.Property("OnGetGridView", &T::GetOnGetGridView, &T::SetOnGetGridView);
}
