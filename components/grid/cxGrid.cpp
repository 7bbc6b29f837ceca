/*
 * Implements the grid control, which holds a tree of levels, the views on them and the handlers
 * that paint, calculate and take input. Changes are wrapped in objects that run at once, or wait
 * in a queue while an update lock is held and are thinned out and run when it ends. Mouse and drag
 * input goes from the control to the controller, which finds its target through the view info's
 * hit test. Activating another level moves the focused view, and that view answers the navigator's
 * questions. On destruction the handlers go first, then the levels, then the views.
 */
#include "components/grid/cxGrid.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <unordered_map>

#include "components/data/cxCustomData.h"
#include "components/foundation/cxGraphics.h"
#include "components/grid/cxGridCustomTableView.h"
#include "components/grid/cxGridStrs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"

// ==== Level tabs ================================================================================

TcxGridLevelTabs::TcxGridLevelTabs(TcxCustomGrid* grid) : FGrid(grid) {
  FImagesChangeLink = new TChangeLink;
  FImagesChangeLink->SetOnChange(TNotifyEvent(this, &TcxGridLevelTabs::ImagesChanged));
  FSlants = new TcxTabSlants(this);
  FSlants->SetOnChange(TNotifyEvent(this, &TcxGridLevelTabs::SlantsChanged));
}

TcxGridLevelTabs::~TcxGridLevelTabs() {
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink);
  orv::Free(FImagesChangeLink);
  orv::Free(FSlants);
}

TPersistent* TcxGridLevelTabs::GetOwner() { return FGrid; }

// Goes through the setters, so a property that differs reports its change and the image list gets
// this object's own link registered. The list itself is shared, not copied.
void TcxGridLevelTabs::Assign(TPersistent* source) {
  auto* tabs = dynamic_cast<TcxGridLevelTabs*>(source);
  if (!tabs) {
    inherited::Assign(source);
    return;
  }
  SetCaptionAlignment(tabs->GetCaptionAlignment());
  SetImageBorder(tabs->GetImageBorder());
  SetImages(tabs->GetImages());
  SetSlants(tabs->GetSlants());
  SetStyle(tabs->GetStyle());
}

void TcxGridLevelTabs::Changed() {
  if (FGrid) FGrid->SizeChanged();
}

void TcxGridLevelTabs::SetCaptionAlignment(TAlignment value) {
  if (FCaptionAlignment == value) return;
  FCaptionAlignment = value;
  Changed();
}

void TcxGridLevelTabs::SetImageBorder(Integer value) {
  if (value < 0) value = 0;
  if (FImageBorder == value) return;
  FImageBorder = value;
  Changed();
}

// Two ties go with the list: the change link, which reports new images, and the free notification,
// which makes the list tell the grid when it is destroyed. Both are undone on the old list before
// the pointer moves, or a list no longer used here would keep causing size changes.
void TcxGridLevelTabs::SetImages(TCustomImageList* value) {
  if (FImages == value) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImagesChangeLink);
    if (FGrid) FImages->RemoveFreeNotification(FGrid);
  }
  FImages = value;
  if (FImages) {
    FImages->RegisterChanges(FImagesChangeLink);
    if (FGrid) FImages->FreeNotification(FGrid);
  }
  Changed();
}

// Called from the grid's Notification while the list is being destroyed, so the pointer is just
// dropped and nothing is unregistered from the list.
void TcxGridLevelTabs::ImagesFreed() {
  FImages = nullptr;
  Changed();
}

void TcxGridLevelTabs::ImagesChanged(TObject* sender) { Changed(); }

void TcxGridLevelTabs::SlantsChanged(TObject* sender) { Changed(); }

void TcxGridLevelTabs::SetStyle(TcxPCStyleID value) {
  if (FStyle == value) return;
  FStyle = value;
  Changed();
}

// ==== Grid-level handlers =======================================================================

TcxCustomGridView* TcxCustomGridHandler::GetFocusedView() const { return FControl->GetFocusedView(); }

TcxCustomGridController* TcxCustomGridHandler::GetFocusedController() const {
  TcxCustomGridView* view = GetFocusedView();
  return view ? view->GetController() : nullptr;
}

TcxGridViewInfo* TcxCustomGridHandler::GetViewInfo() const { return FControl->GetViewInfo(); }

Boolean TcxGridDragOpenInfoTab::IsSameTarget(TcxCustomGridDragOpenInfo* info) {
  return inherited::IsSameTarget(info) && static_cast<TcxGridDragOpenInfoTab*>(info)->FLevel == FLevel;
}

void TcxGridDragOpenInfoTab::Open() { FLevel->SetActive(true); }

TcxGridController::~TcxGridController() { StopDragOpen(); }

// The timer goes first, so no tick can come for a target already freed. Both fields end up nil, so
// a further call does nothing.
void TcxGridController::StopDragOpen() {
  FreeAndNil(FDragOpenTimer);
  FreeAndNil(FDragOpenInfo);
}

TcxCustomGridDragOpenInfo* TcxGridController::GetDragOpenInfo(const TPoint& p) {
  // A level tab of the top details site; views offer their own targets.
  auto* hitTest = dynamic_cast<TcxGridDetailsSiteTabHitTest*>(GetViewInfo()->GetHitTest(p));
  return hitTest && hitTest->GetLevel() ? new TcxGridDragOpenInfoTab(hitTest->GetLevel()) : nullptr;
}

void TcxGridController::DragOver(TObject* source, const TPoint& p, Boolean leaving) {
  // A nil target, from leaving the grid, from DragOpening being off or from a point off the tabs,
  // cancels a wait already under way.
  DragOpen((!leaving && GetControl()->GetDragOpening()) ? GetDragOpenInfo(p) : nullptr);
}

// Takes ownership of info. While the pointer stays on one tab, a drag move brings a new info for
// the same target; it is freed and the timer runs on, so moving within the tab does not prolong
// the wait. Another tab replaces the target and starts the wait afresh.
void TcxGridController::DragOpen(TcxCustomGridDragOpenInfo* info) {
  if (!info) {
    StopDragOpen();
    return;
  }
  if (FDragOpenInfo && FDragOpenInfo->IsSameTarget(info)) {
    info->Free();
    return;
  }
  orv::Free(FDragOpenInfo);
  FDragOpenInfo = info;
  if (FDragOpenTimer) {
    FDragOpenTimer->SetEnabled(false);
    FDragOpenTimer->SetEnabled(true);
  } else {
    FDragOpenTimer = new TcxTimer(nullptr);
    // A waiting time of 0, which the setter allows, becomes an interval of 1. The time is read
    // when the timer is made, so a new value does not affect a wait already running.
    FDragOpenTimer->SetInterval(Cardinal(std::max(1, GetControl()->GetDragOpeningWaitTime())));
    FDragOpenTimer->SetOnTimer(TNotifyEvent(this, &TcxGridController::DragOpenTimerHandler));
  }
}

void TcxGridController::EndDrag() { StopDragOpen(); }

void TcxGridController::LevelRemoved(TcxGridLevel* level) {
  // The info holds a bare pointer to its level, so a wait on a level being removed must end before
  // the timer tries to open it.
  if (auto* tab = dynamic_cast<TcxGridDragOpenInfoTab*>(FDragOpenInfo); tab && tab->GetLevel() == level) StopDragOpen();
}

void TcxGridController::DragOpenTimerHandler(TObject* sender) {
  // Switched off first, so the timer cannot tick again while Open is still at work. The wait is
  // then cleared whether Open succeeds or throws.
  FDragOpenTimer->SetEnabled(false);
  try {
    if (FDragOpenInfo) FDragOpenInfo->Open();
  } catch (...) {
    StopDragOpen();
    throw;
  }
  StopDragOpen();
}

void TcxGridController::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // A point that hits nothing gives a hit test whose view info is nil, so the press goes no
  // further. MouseMove and MouseUp work the same way.
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(TPoint{x, y});
  if (hitTest && hitTest->GetViewInfo()) hitTest->GetViewInfo()->MouseDown(hitTest, button, shift);
}

void TcxGridController::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(TPoint{x, y});
  if (hitTest && hitTest->GetViewInfo()) hitTest->GetViewInfo()->MouseMove(hitTest, shift);
}

void TcxGridController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(TPoint{x, y});
  if (hitTest && hitTest->GetViewInfo()) hitTest->GetViewInfo()->MouseUp(hitTest, button, shift);
}

void TcxGridPainter::Paint() {
  // The active view paints itself in its own site window; the grid draws the frame and tabs.
  TcxGridTopDetailsSiteViewInfo* site = GetViewInfo()->GetDetailsSiteViewInfo();
  if (site && site->GetVisible()) site->Paint(GetControl()->GetCanvas());
}

// With invalidateDetails a full layout change is requested and the site windows are repainted too;
// without it the grid's own area is invalidated. Either way the level tree is walked with an
// explicit stack, and RefreshAll(false) is called on the views found there.
void TcxGridPainter::Invalidate(Boolean invalidateDetails) {
  TcxCustomGrid* grid = GetControl();
  if (invalidateDetails)
    grid->LayoutChanged();
  else
    grid->InvalidateArea(grid->GetBounds(), false);
  std::vector<TcxGridLevel*> levels{grid->GetRootLevel()};
  while (!levels.empty()) {
    TcxGridLevel* level = levels.back();
    levels.pop_back();
    if (level->GetGridView()) level->GetGridView()->RefreshAll(false);
    for (Integer i = 0; i < level->GetCount(); ++i) levels.push_back(level->GetItem(i));
  }
  if (invalidateDetails)
    for (Integer i = 0; i < grid->GetControlCount(); ++i)
      if (auto* site = dynamic_cast<TcxGridSite*>(grid->GetControl(i))) site->Invalidate();
}

void TcxGridPainter::InvalidateWindows() {
  TcxCustomGrid* grid = GetControl();
  grid->Invalidate();
  for (Integer i = 0; i < grid->GetControlCount(); ++i)
    if (auto* site = dynamic_cast<TcxGridSite*>(grid->GetControl(i))) site->Invalidate();
}

void TcxGridPainter::Invalidate(const TRect& rect) { GetControl()->InvalidateArea(rect, false); }

TcxGridTopDetailsSiteViewInfo::TcxGridTopDetailsSiteViewInfo(TcxCustomGrid* control)
    : TcxCustomGridDetailsSiteViewInfo(control->GetRootLevel()), FControl(control) {}

Integer TcxGridTopDetailsSiteViewInfo::CalculateHeight() {
  // The top site fills the client area whatever it holds, so it counts as fully visible and its
  // normal height is the maximum height.
  FFullyVisible = true;
  FNormalHeight = GetMaxHeight();
  return FNormalHeight;
}

Integer TcxGridTopDetailsSiteViewInfo::CalculateWidth() { return GetMaxWidth(); }

TcxCanvas* TcxGridTopDetailsSiteViewInfo::GetCanvas() { return FControl->GetCanvas(); }

TcxControl* TcxGridTopDetailsSiteViewInfo::GetContainer() { return FControl; }

Integer TcxGridTopDetailsSiteViewInfo::GetMaxHeight() { return FControl->GetViewInfo()->GetClientBounds().Height(); }

Integer TcxGridTopDetailsSiteViewInfo::GetMaxWidth() { return FControl->GetViewInfo()->GetClientBounds().Width(); }

TcxCustomGridView* TcxGridTopDetailsSiteViewInfo::FindActiveGridView() {
  TcxCustomGridView* view = FControl->ActiveView();
  return view && view->GetViewInfo() && view->CanCalculate() ? view : nullptr;
}

TcxGridLevel* TcxGridTopDetailsSiteViewInfo::GetActiveLevel() { return FControl->GetActiveLevel(); }

void TcxGridTopDetailsSiteViewInfo::InitTabHitTest(TcxGridDetailsSiteTabHitTest* hitTest) { hitTest->SetOwner(FControl); }

void TcxGridTopDetailsSiteViewInfo::ActiveLevelChanged(TcxGridLevel* level, Boolean focusView) {
  // focusView is not needed: SetActiveLevel hands the focus to the level's view itself, and
  // returns at once if the level is already active.
  FControl->SetActiveLevel(level);
}

Boolean TcxGridTopDetailsSiteViewInfo::HasData(TcxGridLevel* level) {
  TcxCustomGridView* view = level->GetGridView();
  return view && view->GetDataController() && view->GetDataController()->GetRecordCount() > 0;
}

void TcxGridViewInfo::BeforeDestruction() {
  // Destroying the site stores its state in FDetailsSiteCachedInfo, so the cache has to be freed
  // after it and not before, or the newly stored one would leak.
  DestroyDetailsSiteViewInfo();
  FreeAndNil(FDetailsSiteCachedInfo);
  inherited::BeforeDestruction();
}

void TcxGridViewInfo::DestroyDetailsSiteViewInfo() {
  if (!FDetailsSiteViewInfo) return;
  // The cached info carries the site's state from one calculation to the next: the old copy gives
  // way to one taken from the site just before it is freed, and Calculate hands that to the site
  // that follows.
  FreeAndNil(FDetailsSiteCachedInfo);
  FDetailsSiteViewInfo->GetCachedInfo(FDetailsSiteCachedInfo);
  FreeAndNil(FDetailsSiteViewInfo);
}

TcxGridTopDetailsSiteViewInfoClass TcxGridViewInfo::GetDetailsSiteViewInfoClass() {
  return TcxGridTopDetailsSiteViewInfo::StaticClass();
}

TRect TcxGridViewInfo::GetClientBounds() { return GetControl()->GetClientBounds(); }

void TcxGridViewInfo::Calculate() {
  DestroyDetailsSiteViewInfo();
  FDetailsSiteViewInfo = GetDetailsSiteViewInfoClass().Create(GetControl());
  FDetailsSiteViewInfo->CreateTabs();
  FDetailsSiteViewInfo->SetCachedInfo(FDetailsSiteCachedInfo);
  const TRect client = GetClientBounds();
  if (FDetailsSiteViewInfo->GetVisible()) FDetailsSiteViewInfo->Calculate(client.Left, client.Top);
}

TcxCustomGridHitTest* TcxGridViewInfo::GetHitTest(const TPoint& p) {
  if (FDetailsSiteViewInfo)
    if (TcxCustomGridHitTest* hitTest = FDetailsSiteViewInfo->GetHitTest(p)) return hitTest;
  // Where no part is hit, callers get a hit test of the none kind instead of nil, with its view
  // info cleared, which is what the mouse handlers check.
  TcxCustomGridHitTest* hitTest = TcxCustomGridHitTest::Instance(TcxGridNoneHitTest::StaticClass(), p);
  hitTest->SetViewInfo(nullptr);
  return hitTest;
}

// ==== The grid ==================================================================================

TcxCustomGrid::TcxCustomGrid(TComponent* owner) : TcxControl(owner) {
  orv::InitializeGridCommonUnit();
  // The grid never takes the focus itself (MayFocus), so its own window is no tab stop: the base
  // constructor cannot ask this class. The published TabStop is the views' sites'.
  TcxControl::SetTabStop(MayFocus());
  SetBorderStyle(cxcbsDefault);
  // A drag shows its image over the grid, as over its views.
  TControlStyle style = GetControlStyle();
  style.Include(csDisplayDragImage);
  SetControlStyle(style);
  FLevelTabs = GetLevelTabsClass().Create(this);
  // The root level is created without an owner, so no owner will free it; BeforeDestruction does.
  FRootLevel = static_cast<TcxGridRootLevel*>(GetRootLevelClass().Create(nullptr));
  FRootLevel->SetControl(this);
  // The handlers come before the bounds are set, since SetBounds can report a size change and,
  // with no lock held, that change runs at once.
  CreateHandlers();
  SetBounds(GetLeft(), GetTop(), 250, 200);
}

void TcxCustomGrid::BeforeDestruction() {
  // Marks the grid as being destroyed before it is taken apart. From here on RunChange frees
  // changes without running them, and the focus events and the search for a substitute view are
  // held back.
  Destroying();
  for (Integer i = 0; i < FRootLevel->GetCount(); ++i)
    if (TcxCustomGridView* view = FRootLevel->GetItem(i)->GetGridView())
      if (view->GetViewInfo()) view->GetViewInfo()->SetAllowHideSite(true);
  DestroyHandlers();
  // Freed before the views and set to nil, which TabsDependOnData relies on when a view reports
  // its data for the last time.
  FreeAndNil(FRootLevel);
  // Both pointers are cleared directly and not through their setters, so no tab or focus event
  // fires. The loop after them ends because a freed view has to leave FViews, which is the work of
  // UnregisterView.
  FActiveLevel = nullptr;
  FFocusedView = nullptr;
  while (!FViews.empty()) FViews.back()->Free();
  for (TcxCustomGridChange* change : FChanges) change->Free();
  FChanges.clear();
  FListeners.clear();
  inherited::BeforeDestruction();
}

TcxCustomGrid::~TcxCustomGrid() {
  orv::Free(FLevelTabs);
  for (TcxCustomGridChange* change : FChanges) change->Free();
}

void TcxCustomGrid::CreateHandlers() {
  FController = GetControllerClass().Create(this);
  FPainter = GetPainterClass().Create(this);
  FViewInfo = GetViewInfoClass().Create(this);
  FNavigatorNotifier = new TcxNavigatorControlNotifier;
}

void TcxCustomGrid::DestroyHandlers() {
  FreeAndNil(FNavigatorNotifier);
  FreeAndNil(FViewInfo);
  FreeAndNil(FPainter);
  FreeAndNil(FController);
}

TcxGridControllerClass TcxCustomGrid::GetControllerClass() { return TcxGridController::StaticClass(); }
TcxGridRootLevelClass TcxCustomGrid::GetRootLevelClass() { return TcxGridRootLevel::StaticClass(); }
TcxGridLevelTabsClass TcxCustomGrid::GetLevelTabsClass() { return TcxGridLevelTabs::StaticClass(); }
TcxGridPainterClass TcxCustomGrid::GetPainterClass() { return TcxGridPainter::StaticClass(); }
TcxGridViewInfoClass TcxCustomGrid::GetViewInfoClass() { return TcxGridViewInfo::StaticClass(); }

void TcxCustomGrid::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && FLevelTabs && component == FLevelTabs->GetImages()) FLevelTabs->ImagesFreed();
}

// ---- Update lock and queue ----

// The lock holds back the grid's own changes; its views' data controllers go on following their
// datasets, so what a controller holds and counts is current inside the lock too.
void TcxCustomGrid::BeginUpdate() { ++FUpdateLockCount; }

// Locks nest: after two BeginUpdate calls the first EndUpdate merely lowers the count to 1 and the
// second runs the queue. A call without a lock is ignored, so the count cannot fall below 0.
void TcxCustomGrid::EndUpdate() {
  if (FUpdateLockCount <= 0) return;
  if (--FUpdateLockCount == 0) ProcessChanges();
}

// Drops the queued changes when the outermost lock ends this way; an inner CancelUpdate just
// lowers the count and leaves the queue to whoever ends the outer lock. The swap empties the queue
// first, so a change added while the dropped ones are freed does not disturb the loop.
void TcxCustomGrid::CancelUpdate() {
  if (FUpdateLockCount <= 0) return;
  if (--FUpdateLockCount == 0) {
    std::vector<TcxCustomGridChange*> dropped;
    dropped.swap(FChanges);
    for (TcxCustomGridChange* change : dropped) change->Free();
  }
}

// Takes ownership of change. One that cannot be queued runs at once even inside a lock, ahead of
// those already waiting.
void TcxCustomGrid::AddChange(TcxCustomGridChange* change) {
  if (change->CanBeQueued() && FUpdateLockCount != 0)
    FChanges.push_back(change);
  else
    RunChange(change);
}

void TcxCustomGrid::RunChange(TcxCustomGridChange* change) {
  // The holder frees the change on every way out, including an exception from Run and the early
  // return while the grid is being destroyed.
  std::unique_ptr<TcxCustomGridChange, orv::FreeDeleter> holder(change);
  if (IsDestroying()) return;
  change->SetControl(this);
  change->Run();
}

namespace {

// A record change of the table views' own kind, which the queue sorts out by keys: two of them
// are the same when view, record, row and item agree, one never covers another, and changes of
// one record (view, record, row) recalculate and repaint the same row.
TcxGridRecordChange* AsPlainRecordChange(TcxCustomGridChange* change) {
  return change->ClassType() == TcxGridRecordChange::StaticClass() ? static_cast<TcxGridRecordChange*>(change)
                                                                    : nullptr;
}

// The item is not part of the key, so changes to two cells of one row get equal keys and can be
// joined. The pointers are compared as addresses and not followed.
struct TQueuedRecordKey {
  const void* View;
  const void* Record;
  Integer RecordIndex;
  bool operator==(const TQueuedRecordKey&) const = default;
};

struct TQueuedRecordKeyHash {
  std::size_t operator()(const TQueuedRecordKey& key) const {
    const std::size_t h = std::hash<const void*>()(key.View) * 31 + std::hash<const void*>()(key.Record);
    return h * 31 + std::hash<Integer>()(key.RecordIndex);
  }
};

// The kinds of change that may cover another queued with them (see TcxCustomGridChange::IsCoveredBy).
Boolean CanCoverChanges(TcxCustomGridChange* change) {
  return change->InheritsFrom(TcxGridLayoutChange::StaticClass()) ||
         change->InheritsFrom(TcxGridSizeChange::StaticClass()) || change->InheritsFrom(TcxGridDataChange::StaticClass());
}

// While record changes run one after another, the items of their views share one edit view
// data for their cells, as a full calculation of the view does, instead of making and freeing one
// per cell recalculated. Only the items that had none get one, when a cell first asks, and lose it
// when the run of record changes ends (before any other change runs).
class TSharedCellViewData {
 public:
  // Closes on an exception too, so the items do not go on sharing after the batch.
  ~TSharedCellViewData() { Close(); }
  void Open(TcxCustomGridView* view) {
    if (view == FView) return;
    auto* tableView = dynamic_cast<TcxCustomGridTableView*>(view);
    FView = view;
    if (!tableView) return;
    for (Integer i = 0; i < tableView->GetItemCount(); ++i) {
      TcxCustomGridTableItem* item = tableView->GetItem(i);
      // An item that already shares view data is kept out of FMade, because Close would otherwise
      // end a sharing that was not started here.
      if (item->GetSharedEditViewData()) continue;
      item->SetSharesEditViewDataOnDemand(true);
      FMade.push_back(item);
    }
  }
  void Close() {
    for (TcxCustomGridTableItem* item : FMade) item->SetSharesEditViewDataOnDemand(false);
    FMade.clear();
    FView = nullptr;
  }

 private:
  TcxCustomGridView* FView = nullptr;
  std::vector<TcxCustomGridTableItem*> FMade;
};

// A repaint of one rectangle of a view (no region), or nil.
TcxGridViewChange* AsRectRepaint(TcxCustomGridChange* change) {
  if (!change || change->ClassType() != TcxGridViewChange::StaticClass()) return nullptr;
  auto* repaint = static_cast<TcxGridViewChange*>(change);
  return !repaint->GetUpdateRegion() && !RectIsEmpty(repaint->GetUpdateBounds()) ? repaint : nullptr;
}

// The end of the run of rectangle repaints of one view that starts at `first` (`first` itself
// when the change there is none).
template <typename TList>
std::size_t RectRepaintsEnd(const TList& list, std::size_t first) {
  // With repaints of views A, A and B in a row, starting at 0 gives 2, one past the last that
  // fits. An entry emptied by Drop ends the run as well, as AsRectRepaint answers nil for it.
  TcxGridViewChange* repaint = AsRectRepaint(list[first].get());
  if (!repaint) return first;
  std::size_t end = first + 1;
  for (; end < list.size(); ++end) {
    TcxGridViewChange* next = AsRectRepaint(list[end].get());
    if (!next || next->GetGridView() != repaint->GetGridView()) break;
  }
  return end;
}

// Runs the rectangle repaints [first, end) of one view: the window is invalidated in the fewest
// rectangles that cover the same area (each changed row queues its own repaint; rows one under
// another, as wide, become one rectangle).
template <typename TList>
void RepaintRects(const TList& list, std::size_t first, std::size_t end) {
  TcxCustomGridView* view = static_cast<TcxGridViewChange*>(list[first].get())->GetGridView();
  if (!view || !view->GetPainter()) return;
  std::vector<TRect> rects;
  rects.reserve(end - first);
  for (std::size_t k = first; k < end; ++k) rects.push_back(static_cast<TcxGridViewChange*>(list[k].get())->GetUpdateBounds());
  // Sorted by left, right and then top, rectangles of one column and width lie next to each other
  // from top to bottom, so a single pass can join them.
  std::sort(rects.begin(), rects.end(), [](const TRect& a, const TRect& b) {
    return a.Left != b.Left ? a.Left < b.Left : a.Right != b.Right ? a.Right < b.Right : a.Top < b.Top;
  });
  // rects[kept] is the rectangle still growing. With a width from 0 to 100, rows 0-20, 20-40 and
  // 60-80 become 0-40 and 60-80, since touching edges join and a gap does not. The maximum keeps a
  // tall run from shrinking when the next rectangle lies inside it. The caller must pass first
  // below end, as at least one rectangle is taken to exist.
  std::size_t kept = 0;
  for (std::size_t k = 1; k < rects.size(); ++k) {
    TRect& run = rects[kept];
    const TRect& next = rects[k];
    if (next.Left == run.Left && next.Right == run.Right && next.Top <= run.Bottom)
      run.Bottom = std::max(run.Bottom, next.Bottom);
    else
      rects[++kept] = next;
  }
  rects.resize(kept + 1);
  for (const TRect& rect : rects) view->GetPainter()->Invalidate(rect);
}

}  // namespace

// The changes of one run of ProcessChanges, in their order; an entry is empty once run or dropped.
struct TcxCustomGrid::TChangeBatch {
  using TOwnedChange = std::unique_ptr<TcxCustomGridChange, orv::FreeDeleter>;
  std::vector<TOwnedChange> List;
  // The plain record changes of `List` (nil for the others), by place.
  std::vector<TcxGridRecordChange*> Records;

  // Frees the waiting changes `drop` answers True for.
  template <typename TDrop>
  void Drop(const TDrop& drop) {
    for (std::size_t i = 0; i < List.size(); ++i)
      if (List[i] && drop(List[i].get())) {
        List[i].reset();
        Records[i] = nullptr;
      }
  }
};

// Empties the queue in four steps: take it over, fold duplicates together, remove changes that
// others cover, then run what is left in order. A queueable change made while the batch holds its
// lock waits in FChanges and is not mixed into this batch.
void TcxCustomGrid::ProcessChanges() {
  using TOwnedChange = TChangeBatch::TOwnedChange;
  TChangeBatch batch;
  std::vector<TOwnedChange>& list = batch.List;
  // Which of `list` are plain record changes, and the other changes' places in it.
  std::vector<TcxGridRecordChange*>& records = batch.Records;
  std::vector<std::size_t> others;
  {
    std::vector<TcxCustomGridChange*> queued;
    queued.swap(FChanges);
    // The record changes of the list by record: another change of the same record joins the
    // first, which then repaints the row once for all of them.
    std::unordered_map<TQueuedRecordKey, TcxGridRecordChange*, TQueuedRecordKeyHash> byRecord;
    for (TcxCustomGridChange* change : queued) {
      TOwnedChange owned(change);
      TcxGridRecordChange* record = AsPlainRecordChange(change);
      Boolean duplicate = false;
      if (change->DropsDuplicates()) {
        // Only a change of another kind can equal this one beside a record change of the list
        // (a record change is the same only as a record change).
        for (std::size_t i : others)
          if (list[i]->IsSameAs(change)) {
            // The first of two equal changes keeps its place in the order and is told of the later
            // one, which is then freed with its owner.
            list[i]->JoinDropped(change);
            duplicate = true;
            break;
          }
        if (!duplicate && record) {
          const auto found = byRecord.find({record->GetGridView(), record->GetRecord(), record->GetRecordIndex()});
          // The first change may refuse to join by answering False; the new one then stays in the
          // list as its own entry.
          if (found != byRecord.end()) duplicate = found->second->JoinChangeOfSameRecord(record);
        }
      }
      if (duplicate) continue;
      // emplace leaves an existing key alone, so later changes of a record go on joining its first
      // entry and not one that was refused.
      if (record)
        byRecord.emplace(TQueuedRecordKey{record->GetGridView(), record->GetRecord(), record->GetRecordIndex()}, record);
      else
        others.push_back(list.size());
      records.push_back(record);
      list.push_back(std::move(owned));
    }
  }
  // Changes a later (forward pass) or an earlier (backward pass) one covers go. Only a layout,
  // size or data change covers another, so each change is held against those alone: a batch of
  // repaints and record changes is not compared pair by pair.
  std::vector<std::size_t> coverers;
  // others rises, so coverers is sorted by place, which the binary searches below need.
  for (std::size_t i : others)
    if (CanCoverChanges(list[i].get())) coverers.push_back(i);
  std::vector<char> gone(list.size(), 0);
  // Forward pass: with coverers at 2 and 5, changes 2 and 3 are both held against 5 alone, since
  // upper_bound skips the places up to and including i.
  for (std::size_t i = 0; i < list.size(); ++i)
    for (auto c = std::upper_bound(coverers.begin(), coverers.end(), i); c != coverers.end(); ++c)
      if (list[i]->IsCoveredBy(list[*c].get())) {
        gone[i] = 1;
        break;
      }
  // The backward pass holds a change against earlier coverers, nearest first, if those survived
  // the forward pass. Without that test two changes that cover each other would both vanish: the
  // forward pass drops the first, and the dropped one must not take the second with it.
  for (std::size_t index = list.size(); index-- > 0;) {
    if (gone[index]) continue;
    for (auto c = std::lower_bound(coverers.begin(), coverers.end(), index); c != coverers.begin();) {
      --c;
      if (!gone[*c] && list[index]->IsCoveredBy(list[*c].get())) {
        gone[index] = 1;
        break;
      }
    }
  }
  {
    // Closes the gaps in both lists together, so that Records still matches List by place.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!gone[i]) {
        records[kept] = records[i];
        list[kept++] = std::move(list[i]);
      }
    list.resize(kept);
    records.resize(kept);
  }
  if (list.empty()) return;
  // A single change runs without a lock, so what it causes can run at once instead of being queued
  // again.
  if (list.size() == 1) {
    RunChange(list.front().release());
    return;
  }
  // While the batch runs, a change may free a view whose changes wait further on in it.
  FChangeBatches.push_back(&batch);
  // Takes the batch off the stack on an exception too. Runs started from inside this one push and
  // pop their own, so the last entry is this batch again when it ends.
  struct TBatchEnd {
    std::vector<TChangeBatch*>& Batches;
    ~TBatchEnd() { Batches.pop_back(); }
  } batchEnd{FChangeBatches};
  // Queueable changes made by the running ones now gather in FChanges; the EndUpdate after the
  // loop processes them as a batch of their own.
  BeginUpdate();
  try {
    TSharedCellViewData shared;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Emptied by UnregisterView when an earlier change freed this one's view.
      if (!list[i]) continue;
      if (records[i])
        shared.Open(records[i]->GetGridView());
      else
        shared.Close();
      // Two or more repaints in a row are merged; a single one takes the ordinary path. With i at
      // 3 and end at 6, entries 3 to 5 are freed and i is set to 5, so that the loop goes on with
      // 6.
      if (const std::size_t end = RectRepaintsEnd(list, i); end > i + 1) {
        if (!IsDestroying()) RepaintRects(list, i, end);
        for (std::size_t k = i; k < end; ++k) list[k].reset();
        i = end - 1;
        continue;
      }
      // A change that must not run inside the lock has it released first, and releasing it runs
      // what the changes before it have queued. The lock is taken again afterwards if it is open,
      // so the count is back at 1 for the next entry.
      if (!list[i]->RunsInsideLock()) EndUpdate();
      RunChange(list[i].release());
      if (FUpdateLockCount == 0) BeginUpdate();
    }
  } catch (...) {
    // If the exception came while the lock was released, the count is already 0 and EndUpdate
    // ignores the call.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomGrid::LayoutChanged() {
  // Nothing is queued during loading, when properties arrive one by one; Loaded asks for the
  // layout once at the end.
  if (IsLoading()) return;
  AddChange(new TcxGridLayoutChange(nullptr));
}

void TcxCustomGrid::SizeChanged() {
  if (IsLoading()) return;
  AddChange(new TcxGridSizeChange(nullptr, false, false));
}

void TcxCustomGrid::ViewDataChanged(TcxCustomGridView* view) {
  if (TabsDependOnData()) LayoutChanged();
}

Boolean TcxCustomGrid::TabsDependOnData() {
  // A grid freeing its level tree has no root level left: its views' last data notices (a detail
  // level letting its relation go) find no tabs to follow them.
  if (!FRootLevel) return false;
  TcxGridLevelOptions* options = FRootLevel->GetOptions();
  return options->GetDetailTabsPosition() != dtpNone && !options->GetTabsForEmptyDetails();
}

void TcxCustomGrid::DoLayoutChanged(TcxCustomGridView* gridView) {
  if (FOnLayoutChanged) FOnLayoutChanged(this, gridView);
}

// ---- Views and levels ----

TcxCustomGridView* TcxCustomGrid::ActiveView() const { return FActiveLevel ? FActiveLevel->GetGridView() : nullptr; }

TcxCustomGridView* TcxCustomGrid::CreateView(TcxCustomGridViewClass viewClass) {
  return static_cast<TcxCustomGridView*>(TcxControlChildComponent::CreateForControl(viewClass, this, true));
}

void TcxCustomGrid::RegisterView(TcxCustomGridView* view) {
  if (std::find(FViews.begin(), FViews.end(), view) != FViews.end()) return;
  FViews.push_back(view);
  // A view is a detail template without relation until a level attaches it.
  if (view->GetDataController()) view->GetDataController()->AttachAsDetailTemplate(nullptr, true);
}

// Takes out what the grid still holds on the view: its queued changes, those waiting in batches
// now running, and the focused view. That field is cleared without SetFocusedView, so no focus
// event goes out for a view that is leaving. Changes for the grid as a whole do not name this view
// and stay.
void TcxCustomGrid::UnregisterView(TcxCustomGridView* view) {
  FViews.erase(std::remove(FViews.begin(), FViews.end(), view), FViews.end());
  const auto ofView = [view](TcxCustomGridChange* change) {
    auto* viewChange = dynamic_cast<TcxCustomGridViewChange*>(change);
    return viewChange && viewChange->GetGridView() == view;
  };
  for (auto it = FChanges.begin(); it != FChanges.end();) {
    if (ofView(*it)) {
      (*it)->Free();
      it = FChanges.erase(it);
    } else {
      ++it;
    }
  }
  for (TChangeBatch* batch : FChangeBatches) batch->Drop(ofView);
  if (FFocusedView == view) FFocusedView = nullptr;
}

void TcxCustomGrid::RemoveChildComponent(TcxControlChildComponent* component) { inherited::RemoveChildComponent(component); }

// Nil means the first visible top level, or none if there is no such level or the grid is being
// destroyed. A hidden level or one below the top is ignored. The new level is stored before the
// event and the focus move, so a call back for the same level returns at once.
void TcxCustomGrid::SetActiveLevel(TcxGridLevel* value) {
  if (value && value == FActiveLevel) return;
  if (!value) {
    if (!IsDestroying() && FRootLevel)
      for (Integer i = 0; i < FRootLevel->GetCount() && !value; ++i)
        if (FRootLevel->GetItem(i)->GetVisible()) value = FRootLevel->GetItem(i);
    if (value == FActiveLevel) return;
  } else if (!value->GetVisible() || !value->IsTop()) {
    return;
  }
  FActiveLevel = value;
  SizeChanged();
  ActiveTabChanged(value);
  SetFocusedView(value ? value->GetGridView() : nullptr);
}

void TcxCustomGrid::ActiveTabChanged(TcxGridLevel* level) {
  if (IsLoading() || !level) return;
  if (FOnActiveTabChanged) FOnActiveTabChanged(this, level);
}

// Tries the previous view itself, then its masters from the inside out, then the views of the top
// levels in order. A focused detail that is being freed thus passes the focus to its nearest
// living master.
TcxCustomGridView* TcxCustomGrid::ChooseSubstituteView(TcxCustomGridView* previous) {
  for (TcxCustomGridView* view = previous; view; view = view->MasterGridView())
    if (!view->IsDestroying()) return view;
  for (Integer i = 0; i < FRootLevel->GetCount(); ++i)
    if (TcxCustomGridView* view = FRootLevel->GetItem(i)->GetGridView())
      if (!view->IsDestroying()) return view;
  return nullptr;
}

void TcxCustomGrid::SetFocusedView(TcxCustomGridView* value) {
  if (value && !value->CanFocus()) return;
  if (value == FFocusedView) return;
  TcxCustomGridView* previous = FFocusedView;
  if (!IsDestroying() && !IsDesigning()) {
    // Passing nil while there is an active view does not simply clear the focus: a substitute is
    // looked for, and a previous view that is not being destroyed is its own substitute, so
    // nothing changes.
    const Boolean needSubstitute = (!value && ActiveView()) || (value && value->IsDestroying());
    if (needSubstitute) {
      value = ChooseSubstituteView(previous);
      if (value == FFocusedView) return;
    }
  }
  FFocusedView = value;
  if (previous && !previous->IsDestroying()) {
    // Noted before FocusedChanged, which may cost the grid the window focus; in that case the grid
    // takes it back below.
    const Boolean wasFocused = IsFocused();
    try {
      previous->FocusedChanged(false);
    } catch (...) {
      // The old view failed to let go, so it is put back. With the field at nil first,
      // SetFocusedView has no other view to leave and goes straight to the old view's
      // FocusedChanged(true); the error then travels on to the caller.
      FFocusedView = nullptr;
      SetFocusedView(previous);
      throw;
    }
    if (wasFocused && !IsFocused() && CanFocus()) SetFocus();
  }
  if (FFocusedView) {
    FFocusedView->FocusedChanged(true);
    if (auto* level = dynamic_cast<TcxGridLevel*>(FFocusedView->GetLevel())) level->SetActive(true);
  } else if (IsFocused() && CanFocusWithParentForm()) {
    SetFocus();
  }
  FocusedViewChanged(previous, FFocusedView);
}

void TcxCustomGrid::FocusedViewChanged(TcxCustomGridView* prevFocusedView, TcxCustomGridView* focusedView) {
  if (IsDestroying()) return;
  if (FNavigatorNotifier) FNavigatorNotifier->NotifyNavigators();
  NotifyListeners(gnkFocusedViewChanged, nullptr);
  if (FOnFocusedViewChanged) FOnFocusedViewChanged(this, prevFocusedView, focusedView);
}

// ---- The navigator interface ----

namespace {

// The grid acts as a navigator on behalf of its focused view. When this gives nil, the queries
// below answer False and the two actions do nothing.
IcxNavigator* GridNavigatedView(const TcxCustomGrid* grid) { return Supports<IcxNavigator>(grid->GetFocusedView()); }

}  // namespace

Boolean TcxCustomGrid::CanAppend() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->CanAppend();
}

Boolean TcxCustomGrid::CanDelete() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->CanDelete();
}

Boolean TcxCustomGrid::CanEdit() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->CanEdit();
}

Boolean TcxCustomGrid::CanInsert() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->CanInsert();
}

Boolean TcxCustomGrid::IsActive() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->IsActive();
}

Boolean TcxCustomGrid::IsBof() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->IsBof();
}

Boolean TcxCustomGrid::IsBookmarkAvailable() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->IsBookmarkAvailable();
}

Boolean TcxCustomGrid::IsEditing() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->IsEditing();
}

Boolean TcxCustomGrid::IsEof() {
  IcxNavigator* view = GridNavigatedView(this);
  return view && view->IsEof();
}

void TcxCustomGrid::ClearBookmark() {
  if (IcxNavigator* view = GridNavigatedView(this)) view->ClearBookmark();
}

void TcxCustomGrid::DoAction(Integer buttonIndex) {
  if (IcxNavigator* view = GridNavigatedView(this)) view->DoAction(buttonIndex);
}

void TcxCustomGrid::CheckFocusedView() {
  if (!FFocusedView || FFocusedView->CanFocus()) return;
  TcxCustomGridView* active = ActiveView();
  if (active && active->CanFocus())
    SetFocusedView(active);
  else
    SetFocusedView(nullptr);
}

// ---- Published ----

void TcxCustomGrid::SetDragOpeningWaitTime(Integer value) { FDragOpeningWaitTime = std::max(0, value); }

void TcxCustomGrid::SetTabStopValue(Boolean value) {
  if (FTabStop == value) return;
  FTabStop = value;
  for (TcxCustomGridView* view : FViews) view->RefreshSiteTabStop();
}

// ---- Listeners ----

void TcxCustomGrid::AddListener(IcxGridNotificationHandler* listener) {
  if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end()) FListeners.push_back(listener);
}

void TcxCustomGrid::RemoveListener(IcxGridNotificationHandler* listener) {
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}

Boolean TcxCustomGrid::NotifyListeners(TcxGridNotificationKind kind, TObject* data) {
  if (kind == gnkContextMenu && IsDesigning()) return false;
  Boolean handled = false;
  // Works on a copy, because a listener may add or remove listeners from Notify. One removed
  // during the round is skipped, as it may no longer exist, and one added waits for the next
  // round. The first to set handled ends the round.
  for (IcxGridNotificationHandler* listener : std::vector<IcxGridNotificationHandler*>(FListeners)) {
    if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end()) continue;
    if (!listener->NotificationKinds().Contains(kind)) continue;
    listener->Notify(kind, data, handled);
    if (handled) break;
  }
  return handled;
}

// ---- Focus ----

Boolean TcxCustomGrid::IsFocused() {
  // The focus may sit in a control inside the grid. The form's active control is looked up and its
  // parents followed to see if they lead here, and it must hold the window focus itself, since a
  // form keeps its active control while another window has the focus.
  if (Focused()) return true;
  TCustomForm* form = GetParentForm(this);
  TWinControl* active = form ? form->GetActiveControl() : nullptr;
  if (!active || active == this) return false;
  Boolean inside = false;
  for (TWinControl* p = active->GetParent(); p; p = p->GetParent())
    if (p == this) inside = true;
  if (!inside || !active->Focused()) return false;
  if (auto* control = dynamic_cast<TcxControl*>(active)) {
    if (auto* site = dynamic_cast<TcxGridSite*>(control)) return site->Focused();
    return control->IsFocused();
  }
  return true;
}

void TcxCustomGrid::SiteFocusChanged(Boolean focused) {
  if (IsDestroying()) return;
  // A further gain is ignored while FSiteFocused is set, and a loss counts once IsFocused no
  // longer finds the focus inside the grid, so moving between sites need not repaint the
  // selection.
  if ((focused && !FSiteFocused) || (!focused && !IsFocused())) {
    FSiteFocused = focused;
    if (TcxCustomGridController* controller = FController->GetFocusedController()) controller->SubmitControlFocusChange();
    // The masters of a focused detail show their selection in the control's focus too.
    if (FFocusedView)
      for (TcxCustomGridView* master = FFocusedView->MasterGridView(); master; master = master->MasterGridView())
        if (master->GetController()) master->GetController()->SubmitControlFocusChange();
  }
}

void TcxCustomGrid::FocusNextControl(Boolean goForward) {
  if (!IsFocused()) return;
  // Posted and not sent, so the focus moves after the current handler has returned. The message
  // takes 0 for the next control and 1 for the previous one. The handle is checked first, because
  // asking for it could create the window.
  if (TCustomForm* form = GetParentForm(this))
    if (form->HandleAllocated()) PostMessage(form->GetHandle(), WM_NEXTDLGCTL, goForward ? 0 : 1, 0);
}

// ---- Window behaviour ----

void TcxCustomGrid::Paint() {
  inherited::Paint();
  FPainter->Paint();
}

void TcxCustomGrid::BoundsChanged() {
  // If the calculation itself moves the bounds, a size change from here would ask for another
  // calculation, so none is made. FViewInfo is nil before CreateHandlers and after
  // DestroyHandlers.
  if (!FViewInfo || !FViewInfo->IsCalculating()) SizeChanged();
  inherited::BoundsChanged();
}

void TcxCustomGrid::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) {
  inherited::LookAndFeelChanged(sender, changedValues);
  if (IsDestroying()) return;
  for (TcxCustomGridView* view : std::vector<TcxCustomGridView*>(FViews)) view->LookAndFeelChanged();
  SizeChanged();
}

void TcxCustomGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Application handlers called by the inherited method may free the grid, so FController is used
  // only if the guard says the grid still exists. MouseMove and MouseUp do the same.
  orv::TObjectLinkGuard guard(this);
  inherited::MouseDown(button, shift, x, y);
  if (guard.Alive()) FController->MouseDown(button, shift, x, y);
}

void TcxCustomGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  if (guard.Alive()) FController->MouseMove(shift, x, y);
}

void TcxCustomGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  if (guard.Alive()) FController->MouseUp(button, shift, x, y);
}

void TcxCustomGrid::CancelMouseOperation() {
  inherited::CancelMouseOperation();
  if (TcxCustomGridController* controller = FController->GetFocusedController()) controller->CancelMouseOperation();
}

void TcxCustomGrid::DoContextPopup(TPoint mousePos, bool& handled) {
  inherited::DoContextPopup(mousePos, handled);
  // The data argument is a flag and not an object: 1 when the position is (-1, -1), which is how a
  // menu asked for by keyboard arrives, and nil otherwise. Listeners must not follow it as a
  // pointer.
  if (!handled)
    handled = NotifyListeners(gnkContextMenu, reinterpret_cast<TObject*>(mousePos.X == -1 && mousePos.Y == -1 ? 1 : 0));
}

void TcxCustomGrid::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  inherited::DragOver(source, x, y, state, accept);
  FController->DragOver(source, TPoint{x, y}, state == dsDragLeave);
}

void TcxCustomGrid::DragDrop(TObject* source, Integer x, Integer y) {
  FController->EndDrag();
  inherited::DragDrop(source, x, y);
}

void TcxCustomGrid::DoEndDrag(TObject* target, Integer x, Integer y) {
  FController->EndDrag();
  inherited::DoEndDrag(target, x, y);
}

Boolean TcxCustomGrid::GetDesignHitTest(Integer x, Integer y, TShiftState shift) {
  if (inherited::GetDesignHitTest(x, y, shift)) return true;
  // At design time this lets a left click on a tab reach the grid, while other clicks stay with
  // the designer unless the inherited test claims them.
  if (!shift.Contains(ssLeft)) return false;
  TcxCustomGridHitTest* hitTest = FViewInfo->GetHitTest(TPoint{x, y});
  return hitTest && hitTest->GetHitTestCode() == htTab;
}

void TcxCustomGrid::Dispatch(TMessage& message) {
  if (message.Msg == CM_DIALOGCHAR && FViewInfo && FViewInfo->GetDetailsSiteViewInfo() &&
      FViewInfo->GetDetailsSiteViewInfo()->ProcessDialogChar(char(message.WParam))) {
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

// ---- Streaming and names ----

void TcxCustomGrid::GetChildren(TGetChildProc proc, TComponent* root) {
  inherited::GetChildren(proc, root);  // the controls the root owns
  // Views are listed before levels, the order SetChildOrder counts on. Transient views are left
  // out, and so is a view or level whose owner is not root.
  for (TcxCustomGridView* view : std::vector<TcxCustomGridView*>(FViews))
    if (view->GetOwner() == root && !view->IsTransient()) proc(view);
  for (Integer i = 0; i < FRootLevel->GetCount(); ++i)
    if (FRootLevel->GetItem(i)->GetOwner() == root) proc(FRootLevel->GetItem(i));
}

void TcxCustomGrid::SetChildOrder(TComponent* child, Integer order) {
  if (auto* level = dynamic_cast<TcxGridLevel*>(child)) {
    // Orders count views and levels together, so with 2 views an order of 3 means level index 1. A
    // level below the top is left where it is.
    if (level->GetParent() == FRootLevel) level->SetIndex(order - GetViewCount());
    return;
  }
  inherited::SetChildOrder(child, order);
}

namespace {

// Numbers the views first and then the levels, parent before children. Children are pushed last to
// first so that the first is popped first: a root with A, holding A1, and B gives A, A1, B. An
// index past the end gives nil.
TComponent* GridChildAt(TComponent* caller, Integer index) {
  auto* grid = static_cast<TcxCustomGrid*>(caller);
  if (index < grid->GetViewCount()) return grid->GetView(index);
  index -= grid->GetViewCount();
  std::vector<TcxGridLevel*> levels;
  std::vector<TcxGridLevel*> stack{grid->GetRootLevel()};
  while (!stack.empty()) {
    TcxGridLevel* level = stack.back();
    stack.pop_back();
    for (Integer i = level->GetCount(); i > 0; --i) stack.push_back(level->GetItem(i - 1));
    if (level != grid->GetRootLevel()) levels.push_back(level);
  }
  return index < Integer(levels.size()) ? levels[std::size_t(index)] : nullptr;
}

// Has to count exactly what GridChildAt numbers. Adding up the child counts of the levels, root
// included, counts every level but the root once.
Integer GridChildCount(TcxCustomGrid* grid) {
  Integer count = grid->GetViewCount();
  std::vector<TcxGridLevel*> stack{grid->GetRootLevel()};
  while (!stack.empty()) {
    TcxGridLevel* level = stack.back();
    stack.pop_back();
    count += level->GetCount();
    for (Integer i = 0; i < level->GetCount(); ++i) stack.push_back(level->GetItem(i));
  }
  return count;
}

}  // namespace

void TcxCustomGrid::SetName(const AnsiString& newName) {
  // Read before the inherited call changes it, since the children are matched by the old name.
  const AnsiString oldName = GetName();
  inherited::SetName(newName);
  // The views and levels named after the grid follow it: those of the grid's own owner (none,
  // for a grid made without one).
  if (!oldName.empty() && oldName != newName)
    RenameChildComponents(this, GetOwner(), newName, oldName, GridChildCount(this), &GridChildAt);
}

void TcxCustomGrid::Loaded() {
  // The inherited call ends the loading state and so must come first, or LayoutChanged would
  // return without doing anything.
  inherited::Loaded();
  BeginUpdate();
  try {
    LayoutChanged();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ==== Published properties ======================================================================

namespace {

const orv::EnumNames<TcxControlBorderStyle> kBorderStyleNames("TcxControlBorderStyle", {"cxcbsNone", "cxcbsDefault"});

}  // namespace

// A default has to match the value a new object starts with: form streaming leaves out a property
// that equals its default, so loading would not set it.
ORV_PUBLISH(TcxGridLevelTabs) {
  using T = TcxGridLevelTabs;
  p.Property("CaptionAlignment", &T::GetCaptionAlignment, &T::SetCaptionAlignment).Default(taCenter);
  p.Property("ImageBorder", &T::GetImageBorder, &T::SetImageBorder).Default(0);
  p.Property("Images", &T::GetImages, &T::SetImages);
  p.Property("Slants", &T::GetSlants, &T::SetSlants);
  p.Property("Style", &T::GetStyle, &T::SetStyle).Default(0);
}

ORV_PUBLISH(TcxCustomGrid) {
  using T = TcxCustomGrid;
  p.Property("RootLevelStylesEvents", &T::GetRootLevelStylesEvents, &T::SetRootLevelStylesEvents);
}

ORV_PUBLISH(TcxGrid) {
  using T = TcxGrid;
  p.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(cxcbsDefault);
  p.Property("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(TBorderWidth(0));
  // Goes through the value accessors and not the window's own TabStop; the setter passes a change
  // on to the sites of the views.
  p.Property("TabStop", &T::GetTabStopValue, &T::SetTabStopValue).Default(true);
  p.Property("DragOpening", &T::GetDragOpening, &T::SetDragOpening).Default(true);
  p.Property("DragOpeningWaitTime", &T::GetDragOpeningWaitTime, &T::SetDragOpeningWaitTime).Default(800);
  p.Property("LevelTabs", &T::GetLevelTabs, &T::SetLevelTabs);
  p.Property("LookAndFeel", &T::GetLookAndFeel, &T::SetLookAndFeel);
  p.Property("RootLevelOptions", &T::GetRootLevelOptions, &T::SetRootLevelOptions);
  p.Property("RootLevelStyles", &T::GetRootLevelStyles, &T::SetRootLevelStyles);
  p.Property("OnActiveTabChanged", &T::GetOnActiveTabChanged, &T::SetOnActiveTabChanged);
  p.Property("OnFocusedViewChanged", &T::GetOnFocusedViewChanged, &T::SetOnFocusedViewChanged);
  p.Property("OnLayoutChanged", &T::GetOnLayoutChanged, &T::SetOnLayoutChanged);
  p.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  p.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
  // The platform's control properties and events (the grid keeps TabStop in its own field).
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishFont(p);
  orv::PublishDrag(p);
  p.Property("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(TTabOrder(-1));
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishKeyEvents(p);
  p.Property("OnResize", &TControl::GetOnResize, &TControl::SetOnResize);
}
