/*
 * Implements the base grid view along with the change objects, options, styles and hit tests
 * around it. A setter ends in Changed, which takes the update lock, queues a layout or size change
 * where one is needed and marks the view for synchronization with its pattern or clones. The grid
 * takes the queued change objects, or a view without a grid runs them at once, and their Run
 * methods drive the view info and the painter. Options are created before the handlers and
 * destroyed after them, and BeginUpdate must be paired with EndUpdate or CancelUpdate because each
 * pair locks the grid, the view and the data controller together.
 */
#include "components/grid/cxGridCustomView.h"

#include <algorithm>
#include <memory>

#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableView.h"
#include "components/grid/cxGridLevel.h"
#include "platform/controls/Forms.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"

// ==== Changes ===================================================================================

namespace {

// Whether `view` is a detail, at any depth, of `master`.
Boolean IsDetailOf(TcxCustomGridView* view, TcxCustomGridView* master) {
  // HasAsMaster starts its walk at the view's master, so a view does not count as its own detail.
  // A null on either side gives false.
  return view && master && view->HasAsMaster(master);
}

}  // namespace

// Compares the exact class, not the ancestry: a derived change never equals a change of its base
// class.
Boolean TcxCustomGridChange::IsSameAs(TcxCustomGridChange* other) { return other->ClassType() == ClassType(); }

Boolean TcxCustomGridViewChange::IsSameAs(TcxCustomGridChange* other) {
  // The cast relies on the inherited test having run first. Once the classes are identical,
  // `other` is known to be a view change too.
  return inherited::IsSameAs(other) && static_cast<TcxCustomGridViewChange*>(other)->GetGridView() == GetGridView();
}

// With no view the whole grid is calculated and its windows repainted; with a view only that view
// is recalculated, inside the bounds its site has now. The grid hears of the layout at the end in
// either case, even when the view could not be calculated or had no area.
void TcxGridLayoutChange::Run() {
  TcxCustomGridView* view = GetGridView();
  TcxCustomGrid* grid = GetControl();
  if (!view) {
    if (grid && grid->GetViewInfo()) {
      TcxGridViewInfo* viewInfo = grid->GetViewInfo();
      // The old flag is put back rather than cleared, so a run nested in another calculation does
      // not end the outer one's state. The catch block does the same, because a flag left on would
      // outlive the failed calculation.
      const Boolean saved = viewInfo->IsCalculating();
      viewInfo->SetIsCalculating(true);
      try {
        viewInfo->Calculate();
      } catch (...) {
        viewInfo->SetIsCalculating(saved);
        throw;
      }
      viewInfo->SetIsCalculating(saved);
      grid->GetPainterObject()->InvalidateWindows();
    }
  } else if (view->CanCalculate() && view->GetSite()) {
    const TRect bounds = view->GetSite()->GetBoundsRect();
    if (!RectIsEmpty(bounds)) {
      view->GetViewInfo()->Calculate(bounds);
      view->GetPainter()->Invalidate();
    }
  }
  if (grid) grid->DoLayoutChanged(view);
}

// A layout change with no view covers every other layout change, since it recalculates the whole
// grid. Otherwise a master's change covers its details. For a detail D of master M, the layout of
// D is covered by a layout of M and by a size change of M or of D itself. A layout of D does not
// cover it here; that pair is what IsSameAs matches.
Boolean TcxGridLayoutChange::IsCoveredBy(TcxCustomGridChange* other) {
  auto* viewChange = dynamic_cast<TcxCustomGridViewChange*>(other);
  if (!viewChange) return false;
  TcxCustomGridView* otherView = viewChange->GetGridView();
  if (other->InheritsFrom(TcxGridLayoutChange::StaticClass()))
    return !otherView || IsDetailOf(GetGridView(), otherView);
  if (other->InheritsFrom(TcxGridSizeChange::StaticClass()))
    return !otherView || (GetGridView() && (GetGridView() == otherView || IsDetailOf(GetGridView(), otherView)));
  return false;
}

// Drops the view's cached values and then decides how far up the layout must go: this view alone,
// its master, or the whole grid. Without a view the work is passed to the grid's active view, or
// becomes a plain layout of the grid when there is none.
void TcxGridSizeChange::Run() {
  TcxCustomGridView* view = GetGridView();
  TcxCustomGrid* grid = GetControl();
  if (!view) {
    if (!grid) return;
    if (TcxCustomGridView* active = grid->ActiveView())
      active->SizeChanged(false, FPartialReset);
    else
      grid->LayoutChanged();
    return;
  }
  if (!view->CanCalculate()) return;
  // Comes before all the branches below, so that whichever layout follows does not start from the
  // old cached values.
  if (TcxCustomGridViewInfoCache* cache = view->GetViewInfoCache()) cache->UnassignValues(FPartialReset);
  // Both flags are needed to stop at this view. A full reset goes on to the master or the grid.
  if (FViewOnly && FPartialReset) {
    view->LayoutChanged(true);
    return;
  }
  // A detail takes up room inside its master, so the change is posted again for the master and
  // climbs one level per run. For C inside B inside A, C posts to B, B posts to A, and A, having
  // no master, lays out the grid. If the master refuses the change, AddChange has already freed it
  // and the detail lays out only itself.
  if (TcxCustomGridView* master = view->MasterGridView()) {
    if (view->IsPattern()) return;
    if (!master->AddChange(new TcxGridSizeChange(master, false, FPartialReset))) view->LayoutChanged(true);
    return;
  }
  if (view->IsPattern())
    view->LayoutChanged(true);
  else if (grid)
    grid->LayoutChanged();
  else
    view->LayoutChanged(true);
}

// A view-only change is covered by any size change of the same view with the same kind of reset,
// whether that one is view-only or not. The reverse does not hold: a change that reaches beyond
// the view must not be dropped in favour of a view-only one. A data change of the same view covers
// either kind.
Boolean TcxGridSizeChange::IsCoveredBy(TcxCustomGridChange* other) {
  auto* viewChange = dynamic_cast<TcxCustomGridViewChange*>(other);
  if (!viewChange || viewChange->GetGridView() != GetGridView()) return false;
  if (auto* size = dynamic_cast<TcxGridSizeChange*>(other))
    return size->FPartialReset == FPartialReset && FViewOnly;
  return other->InheritsFrom(TcxGridDataChange::StaticClass());
}

Boolean TcxGridSizeChange::IsSameAs(TcxCustomGridChange* other) {
  if (!inherited::IsSameAs(other)) return false;
  auto* size = static_cast<TcxGridSizeChange*>(other);
  // Run picks its branch by these two flags, so changes that differ in either do different work
  // and must both stay.
  return size->FPartialReset == FPartialReset && size->FViewOnly == FViewOnly;
}

// The change fills a region of its own from the caller's and frees it in the destructor, so it can
// wait in a queue without depending on the caller's object. A null region leaves none, which Run
// takes as a repaint of the whole view.
TcxGridViewChange::TcxGridViewChange(TcxCustomGridView* gridView, TcxRegion* updateRegion)
    : TcxCustomGridViewChange(gridView) {
  if (updateRegion) {
    FUpdateRegion = new TcxRegion();
    FUpdateRegion->CombineWith(updateRegion, roSet, false);
  }
}

TcxGridViewChange::~TcxGridViewChange() { orv::Free(FUpdateRegion); }

// Bounds are looked at first, then the region; with neither, the whole view is repainted. The
// painter is tested when the change runs, since the view may have given up its handlers after the
// change was queued.
void TcxGridViewChange::Run() {
  TcxCustomGridView* view = GetGridView();
  if (!view || !view->GetPainter()) return;
  if (RectIsEmpty(FUpdateBounds)) {
    if (FUpdateRegion)
      view->GetPainter()->Invalidate(FUpdateRegion);
    else
      view->GetPainter()->Invalidate();
  } else {
    view->GetPainter()->Invalidate(FUpdateBounds);
  }
}

Boolean TcxGridViewChange::IsCoveredBy(TcxCustomGridChange* other) {
  // Asked of every later change of a queue that repaints many rows: the kind, a walk up a short
  // class chain, decides most answers before the view is looked at.
  if (!other->InheritsFrom(TcxGridLayoutChange::StaticClass()) && !other->InheritsFrom(TcxGridSizeChange::StaticClass()))
    return false;
  // Both classes tested above are view changes, which makes the cast valid. A grid-wide layout
  // change carries no view, so it does not cover the repaint of a particular one.
  return static_cast<TcxCustomGridViewChange*>(other)->GetGridView() == GetGridView();
}

// Regions are compared by content, as each change holds its own copy and the pointers always
// differ. A change with a region never equals one without.
Boolean TcxGridViewChange::IsSameAs(TcxCustomGridChange* other) {
  if (!inherited::IsSameAs(other)) return false;
  auto* change = static_cast<TcxGridViewChange*>(other);
  if (!FUpdateRegion && !change->FUpdateRegion) return FUpdateBounds == change->FUpdateBounds;
  if (FUpdateRegion && change->FUpdateRegion) return FUpdateRegion->IsEqual(change->FUpdateRegion);
  return false;
}

// Visibility is tested when the change runs, not when it is made, because the view may have been
// hidden or taken off its grid in the meantime.
void TcxGridControlFocusChange::Run() {
  if (GetGridView() && GetGridView()->CanCalculate()) GetGridView()->GetController()->ControlFocusChanged();
}

// ==== Handlers ==================================================================================

TcxGridViewHandler::TcxGridViewHandler(TcxCustomGridView* gridView)
    : TcxInterfacedPersistent(gridView), FGridView(gridView) {}

// These lookups ask the view on each call and keep nothing. While the view tears its handlers
// down, a handler that is still alive therefore gets null for a part already freed, not a stale
// pointer.
TcxCustomLookAndFeelPainterClass TcxGridViewHandler::LookAndFeelPainter() const { return FGridView->LookAndFeelPainter(); }
TcxCustomGrid* TcxGridViewHandler::GetControl() const { return FGridView->GetControlGrid(); }
TcxCustomGridController* TcxGridViewHandler::GetController() const { return FGridView->GetController(); }
TcxCustomDataController* TcxGridViewHandler::GetDataController() const { return FGridView->GetDataController(); }
TcxCustomGridPainter* TcxGridViewHandler::GetPainter() const { return FGridView->GetPainter(); }
TcxGridSite* TcxGridViewHandler::GetSite() const { return FGridView->GetSite(); }
TcxCustomGridViewData* TcxGridViewHandler::GetViewData() const { return FGridView->GetViewData(); }
TcxCustomGridViewInfo* TcxGridViewHandler::GetViewInfo() const { return FGridView->GetViewInfo(); }
void TcxGridViewHandler::BeginUpdate() { FGridView->BeginUpdate(); }
void TcxGridViewHandler::EndUpdate() { FGridView->EndUpdate(); }

// A link that still has its view takes itself off the view's list. Otherwise the view's
// BeforeDestruction would call Clear on a link that no longer exists.
TcxGridListenerLink::~TcxGridListenerLink() {
  if (FGridView) {
    auto& links = FGridView->FListenerLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
}

// ==== Hit tests =================================================================================

namespace {

// Held by a function-local static, so the table is freed when the program ends and nothing is
// built until a first hit test asks for it.
struct THitTestsHolder {
  TGridHitTests* Value = nullptr;
  ~THitTestsHolder() { FreeAndNil(Value); }
};

THitTestsHolder& HitTestsHolder() {
  static THitTestsHolder holder;
  return holder;
}

}  // namespace

TGridHitTests* GridHitTests() {
  THitTestsHolder& holder = HitTestsHolder();
  if (!holder.Value) holder.Value = new TGridHitTests;
  return holder.Value;
}

// The table owns its instances; callers of Instance get a borrowed pointer and must not free it.
TGridHitTests::~TGridHitTests() {
  for (TcxCustomGridHitTest* item : FItems) item->Free();
}

// Keeps one instance per exact class and creates it on first request. A derived hit test class
// gets an instance of its own, because the match is on ClassType and not on ancestry.
TcxCustomGridHitTest* TGridHitTests::Instance(TClass hitTestClass) {
  for (TcxCustomGridHitTest* item : FItems)
    if (item->ClassType() == hitTestClass) return item;
  TcxCustomGridHitTest* item = orv::ClassOf<TcxCustomGridHitTest>(hitTestClass).Create();
  FItems.push_back(item);
  return item;
}

// Unlinks from the cell first, which would otherwise keep pointing at a freed hit test.
TcxCustomGridHitTest::~TcxCustomGridHitTest() { SetViewInfo(nullptr); }

// The returned object is shared by all hit tests of its class. The next call for that class
// overwrites the position, so read the result before asking again. Only the position is set here;
// the cell stays as last given to SetViewInfo.
TcxCustomGridHitTest* TcxCustomGridHitTest::Instance(TClass hitTestClass, const TPoint& point) {
  TcxCustomGridHitTest* hitTest = GridHitTests()->Instance(hitTestClass);
  hitTest->FPos = point;
  return hitTest;
}

// Keeps the link between hit test and cell two-way and exclusive: each points at the other or at
// nothing. With H1 linked to C1 and H2 to C2, giving C2 to H1 clears C1's link, clears H2's cell,
// and leaves H1 and C2 pointing at each other. Without these steps, whichever side died first
// would leave a dangling pointer behind.
void TcxCustomGridHitTest::SetViewInfo(TcxCustomGridCellViewInfo* value) {
  if (FViewInfo == value) return;
  if (FViewInfo) FViewInfo->FLinkedHitTest = nullptr;
  FViewInfo = value;
  if (FViewInfo) {
    if (FViewInfo->FLinkedHitTest && FViewInfo->FLinkedHitTest != this) FViewInfo->FLinkedHitTest->FViewInfo = nullptr;
    FViewInfo->FLinkedHitTest = this;
  }
}

// ==== Options ===================================================================================

TcxCustomGridOptions::TcxCustomGridOptions(TcxCustomGridView* gridView)
    : TcxInterfacedPersistent(gridView), FGridView(gridView) {
  // Being on the view's list is what brings the view's component notifications to these options.
  if (FGridView) FGridView->AddOptions(this);
}

TcxCustomGridOptions::~TcxCustomGridOptions() {
  if (FGridView) FGridView->RemoveOptions(this);
}

// Derived classes copy their own values and then call inherited. A source that is also an options
// object ends here quietly, while any other kind goes on to the base class to be dealt with there.
void TcxCustomGridOptions::Assign(TPersistent* source) {
  if (dynamic_cast<TcxCustomGridOptions*>(source)) return;
  inherited::Assign(source);
}

void TcxCustomGridOptions::Changed(TcxGridViewChangeKind changeKind) {
  if (FGridView) FGridView->Changed(changeKind);
}

TcxCustomLookAndFeelPainterClass TcxCustomGridOptions::LookAndFeelPainter() const {
  return FGridView ? FGridView->LookAndFeelPainter() : TcxCustomLookAndFeelPainterClass();
}

TcxCustomGridBackgroundBitmaps::~TcxCustomGridBackgroundBitmaps() {
  // Slots that were skipped when the list grew are still null at this point; the others are owned
  // here.
  for (TBitmap* bitmap : FBitmaps) orv::Free(bitmap);
}

void TcxCustomGridBackgroundBitmaps::Assign(TPersistent* source) {
  if (auto* bitmaps = dynamic_cast<TcxCustomGridBackgroundBitmaps*>(source)) SetBackground(bitmaps->GetBackground());
  inherited::Assign(source);
}

// Creates bitmaps on first request. Asking an empty list for index 3 grows it to four slots and
// fills only the last, leaving 0 to 2 null. A negative index gives null.
TBitmap* TcxCustomGridBackgroundBitmaps::GetValue(Integer index) {
  if (index < 0) return nullptr;
  if (std::size_t(index) >= FBitmaps.size()) FBitmaps.resize(std::size_t(index) + 1, nullptr);
  // The reference is taken after the resize, which may move the storage and would invalidate an
  // earlier one.
  TBitmap*& bitmap = FBitmaps[std::size_t(index)];
  if (!bitmap) {
    bitmap = new TBitmap;
    // Edits made directly to the returned bitmap reach the view this way and cause a new layout,
    // without a call to SetValue.
    bitmap->SetOnChange(TNotifyEvent(this, &TcxCustomGridBackgroundBitmaps::BitmapChanged));
  }
  return bitmap;
}

// Copies into the bitmap held here, so the caller keeps its own. The index must be zero or more,
// because GetValue gives null for a negative one.
void TcxCustomGridBackgroundBitmaps::SetValue(Integer index, TBitmap* value) { GetValue(index)->Assign(value); }

void TcxCustomGridBackgroundBitmaps::BitmapChanged(TObject* sender) { Changed(vcLayout); }

// An index of -1 from GetBitmapStyleIndex means that no style stands behind this background.
TBitmap* TcxCustomGridBackgroundBitmaps::GetStyleBitmap(Integer index) {
  const Integer styleIndex = GetBitmapStyleIndex(index);
  if (styleIndex == -1 || !GetGridView()) return nullptr;
  TcxStyle* style = GetGridView()->GetStyles()->GetStyleValue(styleIndex);
  return style ? style->GetBitmap() : nullptr;
}

// Finds the bitmap to draw: its own if it has content, then the one of the matching style,
// otherwise null. It looks into the list directly instead of through GetValue, so that asking does
// not create empty bitmaps.
TBitmap* TcxCustomGridBackgroundBitmaps::GetBitmap(Integer index) {
  if (index >= 0 && std::size_t(index) < FBitmaps.size()) {
    TBitmap* own = FBitmaps[std::size_t(index)];
    if (own && !orv::IsBitmapEmpty(own)) return own;
  }
  TBitmap* styleBitmap = GetStyleBitmap(index);
  return styleBitmap && !orv::IsBitmapEmpty(styleBitmap) ? styleBitmap : nullptr;
}

void TcxCustomGridOptionsBehavior::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TcxCustomGridOptionsBehavior*>(source))
    SetPostponedSynchronization(options->GetPostponedSynchronization());
  inherited::Assign(source);
}

// A clone answers with its pattern's field and ignores its own. The test against the view itself
// covers a view that is named as its own pattern.
Boolean TcxCustomGridOptionsBehavior::GetPostponedSynchronization() const {
  TcxCustomGridView* view = GetGridView();
  if (view && view->GetPattern() && view->GetPattern() != view)
    return view->GetPattern()->GetOptionsBehavior()->FPostponedSynchronization;
  return FPostponedSynchronization;
}

void TcxCustomGridOptionsView::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TcxCustomGridOptionsView*>(source)) SetScrollBars(options->GetScrollBars());
  inherited::Assign(source);
}

// The value lives in the site, not in the options. Without a site the getter gives ssBoth, which
// is also the published default, and the setter keeps nothing.
TScrollStyle TcxCustomGridOptionsView::GetScrollBars() const {
  TcxGridSite* site = GetGridView() ? GetGridView()->GetSite() : nullptr;
  return site ? site->GetScrollBars() : ssBoth;
}

void TcxCustomGridOptionsView::SetScrollBars(TScrollStyle value) {
  TcxGridSite* site = GetGridView() ? GetGridView()->GetSite() : nullptr;
  if (!site || site->GetScrollBars() == value) return;
  site->SetScrollBars(value);
  Changed(vcLayout);
}

// Falls back to the standard painter, since GetDefaultStyleParams asks the result for a colour
// without testing it.
TcxCustomLookAndFeelPainterClass TcxCustomGridStyles::LookAndFeelPainter() const {
  TcxCustomGridView* view = GetGridView();
  return view ? view->LookAndFeelPainter() : TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::StaticClass());
}

void TcxCustomGridStyles::StyleChanged(Integer index) {
  inherited::StyleChanged(index);
  // Styles carry fonts, so a change of style can alter sizes. Hence vcSize, which drops cached
  // values, and not a mere repaint.
  if (TcxCustomGridView* view = GetGridView()) view->Changed(vcSize);
}

// The grid's font is used when there is a grid, and the canvas font of the view info otherwise.
// SetControl registers the styles as a font listener on the control for the same reason. With
// neither at hand the inherited font stays.
void TcxCustomGridStyles::GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) {
  inherited::GetDefaultStyleParams(index, data, params);
  TcxCustomGridView* view = GetGridView();
  if (view && view->GetControlGrid())
    params.Font = view->GetControlGrid()->GetFont();
  else if (view && view->GetViewInfo() && view->GetViewInfo()->Canvas())
    params.Font = view->GetViewInfo()->Canvas()->GetFont();
}

// Collects the owners of the styles in use, leaving out the view's own owner. Ten items using
// styles from one outside container add that container once, and a style without an owner adds
// nothing.
void TcxCustomGridStyles::GetFakeComponentLinks(TList* list) {
  TcxCustomGridView* view = GetGridView();
  for (Integer i = 0; i < ItemCount(); ++i) {
    TcxCustomStyle* style = ItemAt(i)->Style;
    TComponent* owner = style ? style->GetOwner() : nullptr;
    if (owner && (!view || owner != view->GetOwner()) && list->IndexOf(owner) == -1) list->Add(owner);
  }
}

TcxCustomGridView* TcxCustomGridViewStyles::GetGridView() const {
  // Asked for every cell's look: the class test, not a dynamic cast's walk of the C++ bases.
  TPersistent* owner = const_cast<TcxCustomGridViewStyles*>(this)->GetOwner();
  return owner && owner->InheritsFrom(TcxCustomGridView::StaticClass()) ? static_cast<TcxCustomGridView*>(owner)
                                                                         : nullptr;
}

void TcxCustomGridViewStyles::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* styles = dynamic_cast<TcxCustomGridViewStyles*>(source)) SetBackground(styles->GetBackground());
}

void TcxCustomGridViewStyles::GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) {
  inherited::GetDefaultStyleParams(index, data, params);
  // Only the background gets look-and-feel colours here; any other index keeps the inherited ones.
  if (index == vsBackground) {
    params.Color = LookAndFeelPainter()->DefaultContentColor();
    params.TextColor = clGrayText;
  }
}

// ==== The view ==================================================================================

TcxCustomGridView::TcxCustomGridView(TComponent* owner) : TcxControlChildComponent(owner) {}

// Set-up happens here and not in the constructor, because a C++ constructor does not dispatch to
// overrides in derived classes and so would not pick up their choice of parts. The options come
// first, so handlers can already read them while being created.
void TcxCustomGridView::Initialize() {
  inherited::Initialize();
  FSynchronization = true;
  CreateOptions();
  CreateHandlers();
}

// Takes the view apart while it is still a complete object. Destroying comes first so that the
// steps below count as teardown and TakesChanges refuses the changes they cause. Focus is given up
// while the grid can still be reached, then the links to pattern, level, clones and control are
// cut, and only then are the handlers and options freed.
void TcxCustomGridView::BeforeDestruction() {
  Destroying();
  SetFocused(false);
  if (FPatternGridView && FPatternGridView != this) FPatternGridView->RemoveClone(this);
  if (auto* level = dynamic_cast<TcxGridLevel*>(FLevel))
    if (level->GetGridView() == this) level->SetGridView(nullptr);
  // Clones may outlive their pattern. With the pointer cleared, PatternGridView makes each of them
  // its own pattern.
  for (std::size_t i = FClones.size(); i > 0; --i) FClones[i - 1]->FPatternGridView = nullptr;
  FClones.clear();
  if (GetControl()) GetControl()->RemoveChildComponent(this);
  DestroyHandlers();
  DestroyOptions();
  // Whoever holds a link learns here that the view is gone. The links are cleared, not deleted.
  for (std::size_t i = FListenerLinks.size(); i > 0; --i) FListenerLinks[i - 1]->Clear();
  FListenerLinks.clear();
  inherited::BeforeDestruction();
}

TcxCustomGridView::~TcxCustomGridView() = default;

TcxCustomGrid* TcxCustomGridView::GetControlGrid() const { return orv::GridObjectAs<TcxCustomGrid>(GetControl()); }

void TcxCustomGridView::CreateOptions() {
  FBackgroundBitmaps = GetBackgroundBitmapsClass().Create(this);
  FOptionsBehavior = GetOptionsBehaviorClass().Create(this);
  FOptionsData = GetOptionsDataClass().Create(this);
  FOptionsSelection = GetOptionsSelectionClass().Create(this);
  FOptionsView = GetOptionsViewClass().Create(this);
  FStyles = GetStylesClass().Create(this);
}

void TcxCustomGridView::DestroyOptions() {
  // The control keeps a pointer to the styles as a font listener, so it has to let go before they
  // are freed.
  if (GetControl() && FStyles) GetControl()->RemoveFontListener(FStyles);
  FreeAndNil(FStyles);
  FreeAndNil(FOptionsView);
  FreeAndNil(FOptionsSelection);
  FreeAndNil(FOptionsData);
  FreeAndNil(FOptionsBehavior);
  FreeAndNil(FBackgroundBitmaps);
  FOptionsList.clear();
}

// Called from the options' destructor, so that Notification does not reach an object already
// freed.
void TcxCustomGridView::RemoveOptions(TcxCustomGridOptions* options) {
  FOptionsList.erase(std::remove(FOptionsList.begin(), FOptionsList.end(), options), FOptionsList.end());
}

// Creates the working parts, each of which can look up the others through the view. The data
// controller is connected to UpdateControl at once, before the painter and the view info exist.
void TcxCustomGridView::CreateHandlers() {
  FController = GetControllerClass().Create(this);
  FDataController = GetDataControllerClass().Create(this);
  InitDataController();
  FPainter = GetPainterClass().Create(this);
  FViewData = GetViewDataClass().Create(this);
  FViewInfo = GetViewInfoClass().Create(this);
  // Runs once FViewInfo is assigned, so code called from there can already reach the view info,
  // and through it the site, by way of the view.
  FViewInfo->AfterConstruction();
  // The cache is optional: a null class leaves FViewInfoCache unset, and users of the cache must
  // test for it.
  if (TcxCustomGridViewInfoCacheClass cacheClass = GetViewInfoCacheClass()) FViewInfoCache = cacheClass.Create(this);
}

// The data controller goes first, so that it cannot report data changes to a view whose view info
// is already gone. Code that may run during teardown must test these pointers for null.
void TcxCustomGridView::DestroyHandlers() {
  FreeAndNil(FDataController);
  FreeAndNil(FViewInfo);
  FreeAndNil(FViewInfoCache);
  FreeAndNil(FViewData);
  FreeAndNil(FPainter);
  FreeAndNil(FController);
}

void TcxCustomGridView::InitDataController() {
  FDataController->SetOnUpdateControl(TcxUpdateControlEvent(this, &TcxCustomGridView::UpdateControl));
}

// CreateOptions builds each part from the class named by these getters, so the kind of a part is
// fixed once Initialize has run.
TcxCustomGridBackgroundBitmapsClass TcxCustomGridView::GetBackgroundBitmapsClass() {
  return TcxCustomGridBackgroundBitmaps::StaticClass();
}
TcxCustomGridOptionsBehaviorClass TcxCustomGridView::GetOptionsBehaviorClass() {
  return TcxCustomGridOptionsBehavior::StaticClass();
}
TcxCustomGridOptionsDataClass TcxCustomGridView::GetOptionsDataClass() { return TcxCustomGridOptionsData::StaticClass(); }
TcxCustomGridOptionsSelectionClass TcxCustomGridView::GetOptionsSelectionClass() {
  return TcxCustomGridOptionsSelection::StaticClass();
}
TcxCustomGridOptionsViewClass TcxCustomGridView::GetOptionsViewClass() { return TcxCustomGridOptionsView::StaticClass(); }
TcxCustomGridViewStylesClass TcxCustomGridView::GetStylesClass() { return TcxCustomGridViewStyles::StaticClass(); }

// The site belongs to the view info, so there is none before CreateHandlers or after
// DestroyHandlers. Drag mode, popup menu, scroll bars and most events are kept in the site and
// depend on this.
TcxGridSite* TcxCustomGridView::GetSite() const { return FViewInfo ? FViewInfo->GetSiteValue() : nullptr; }

TcxLookAndFeel* TcxCustomGridView::LookAndFeel() const {
  return GetControl() ? GetControl()->GetLookAndFeel() : nullptr;
}

TcxCustomLookAndFeelPainterClass TcxCustomGridView::LookAndFeelPainter() const {
  if (GetControl()) return GetControl()->GetPainter();
  return TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::StaticClass());
}

// Detaches fully from the old control before attaching to the new one. The inherited pointer is
// cleared ahead of UnregisterView, so the old grid sees a view that no longer belongs to it. A
// null value only detaches.
void TcxCustomGridView::SetControl(TcxControl* value) {
  if (GetControl() == value) return;
  if (TcxControl* old = GetControl()) {
    if (FStyles) old->RemoveFontListener(FStyles);
    inherited::SetControl(nullptr);
    if (auto* grid = dynamic_cast<TcxCustomGrid*>(old)) grid->UnregisterView(this);
  }
  inherited::SetControl(value);
  if (value) {
    if (auto* grid = dynamic_cast<TcxCustomGrid*>(value)) grid->RegisterView(this);
    // Only the first control becomes the storage parent; moving to another grid later does not
    // change it, and a view kept in a repository never gets one this way.
    if (!FStorageControl && !FRepository) FStorageControl = value;
    if (FStyles) value->AddFontListener(FStyles);
  }
}

// A detail counts as being destroyed as soon as any master above it is, so it stops taking changes
// before its own teardown begins. The const_cast is needed only because MasterGridView is not
// const.
Boolean TcxCustomGridView::IsDestroying() const {
  if (inherited::IsDestroying()) return true;
  auto* self = const_cast<TcxCustomGridView*>(this);
  TcxCustomGridView* master = self->FDataController ? self->MasterGridView() : nullptr;
  return master && master->IsDestroying();
}

TComponent* TcxCustomGridView::GetParentComponent() const {
  return FStorageControl ? static_cast<TComponent*>(FStorageControl) : FRepository;
}

// While a form description is read the view has no storage control yet; it asks for its parent so
// that the reader attaches it to the grid it is written in.
bool TcxCustomGridView::HasParent() const {
  return FStorageControl || FRepository || GetComponentState().Contains(csReading);
}

void TcxCustomGridView::SetParentComponent(TComponent* value) {
  inherited::SetParentComponent(value);
  if (auto* control = dynamic_cast<TcxControl*>(value))
    if (!FStorageControl && !FRepository) FStorageControl = control;
}

// The lock taken here is released in Updated, so the two must come in pairs.
void TcxCustomGridView::Updating() {
  BeginUpdate();
  inherited::Updating();
}

void TcxCustomGridView::Updated() {
  inherited::Updated();
  EndUpdate();
}

void TcxCustomGridView::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // Iterates over a copy, because options that react to the notification may change the list.
  for (TcxCustomGridOptions* options : std::vector<TcxCustomGridOptions*>(FOptionsList))
    options->Notification(component, operation);
  // The image list of a table view's navigator buttons going away: the buttons let it go.
  if (operation == opRemove && component)
    if (auto* table = dynamic_cast<TcxCustomGridTableView*>(this))
      if (TcxCustomNavigatorButtons* buttons = table->GetNavigatorButtons())
        if (component == buttons->GetImages()) buttons->SetImages(nullptr);
}

// Ends with the same AfterAssignOrLoad step as DoAssign, so work placed there runs for a loaded
// view and for a copied one.
void TcxCustomGridView::Loaded() {
  inherited::Loaded();
  BeforeLoaded();
  if (FDataController) FDataController->Loaded();
  AfterAssignOrLoad();
}

TDragMode TcxCustomGridView::GetDragMode() const { return GetSite() ? GetSite()->GetDragMode() : dmManual; }

// Without a site there is nowhere to keep the value and it is dropped. vcProperty queues no layout
// or size change, but the clones still get the new value through Changed.
void TcxCustomGridView::SetDragMode(TDragMode value) {
  if (!GetSite() || GetDragMode() == value) return;
  GetSite()->SetDragMode(value);
  Changed(vcProperty);
}

TComponent* TcxCustomGridView::GetPopupMenu() const { return GetSite() ? GetSite()->GetPopupMenuValue() : nullptr; }

void TcxCustomGridView::SetPopupMenu(TComponent* value) {
  if (!GetSite() || GetPopupMenu() == value) return;
  GetSite()->SetPopupMenu(value);
  Changed(vcProperty);
}

// On a clone the answer is the pattern's flag, so one setting rules the whole family.
Boolean TcxCustomGridView::GetSynchronization() const {
  if (FPatternGridView && FPatternGridView != this) return FPatternGridView->FSynchronization;
  return FSynchronization;
}

// Has no effect on a view that has a pattern. Turning the flag on sends the present state to the
// clones at the next chance; turning it off drops a synchronization still waiting.
void TcxCustomGridView::SetSynchronization(Boolean value) {
  if (FPatternGridView || FSynchronization == value) return;
  FSynchronization = value;
  if (value)
    SynchronizeClones(true);
  else
    FSynchronizationNeeded = false;
}

namespace {

template <class TEvent>
Boolean SameCode(const TEvent& a, const TEvent& b) {
  return a == b;
}

}  // namespace

// These handlers are stored in the site. Without one the getter gives an empty handler and the
// setter does nothing. Setting the handler already in place is ignored, so DoAssign can pass every
// event without starting a synchronization for each.
#define ORV_VIEW_EVENT(Type, Name)                                        \
  Type TcxCustomGridView::Get##Name() const {                             \
    return GetSite() ? GetSite()->Get##Name() : Type();                   \
  }                                                                       \
  void TcxCustomGridView::Set##Name(const Type& value) {                  \
    if (!GetSite() || SameCode(GetSite()->Get##Name(), value)) return;    \
    GetSite()->Set##Name(value);                                          \
    Changed(vcProperty);                                                  \
  }

ORV_VIEW_EVENT(TNotifyEvent, OnDblClick)
ORV_VIEW_EVENT(TDragDropEvent, OnDragDrop)
ORV_VIEW_EVENT(TDragOverEvent, OnDragOver)
ORV_VIEW_EVENT(TEndDragEvent, OnEndDrag)
ORV_VIEW_EVENT(TKeyEvent, OnKeyDown)
ORV_VIEW_EVENT(TKeyPressEvent, OnKeyPress)
ORV_VIEW_EVENT(TKeyEvent, OnKeyUp)
ORV_VIEW_EVENT(TMouseEvent, OnMouseDown)
ORV_VIEW_EVENT(TNotifyEvent, OnMouseEnter)
ORV_VIEW_EVENT(TNotifyEvent, OnMouseLeave)
ORV_VIEW_EVENT(TMouseMoveEvent, OnMouseMove)
ORV_VIEW_EVENT(TMouseEvent, OnMouseUp)
ORV_VIEW_EVENT(TMouseWheelEvent, OnMouseWheel)
ORV_VIEW_EVENT(TMouseWheelUpDownEvent, OnMouseWheelDown)
ORV_VIEW_EVENT(TMouseWheelUpDownEvent, OnMouseWheelUp)
ORV_VIEW_EVENT(TStartDragEvent, OnStartDrag)

#undef ORV_VIEW_EVENT

#define ORV_OWN_EVENT(Type, Name)                              \
  void TcxCustomGridView::Set##Name(const Type& value) {       \
    if (F##Name == value) return;                              \
    F##Name = value;                                           \
    Changed(vcProperty);                                       \
  }

ORV_OWN_EVENT(TNotifyEvent, OnCustomization)
ORV_OWN_EVENT(TcxGridViewGetStoredPropertiesEvent, OnGetStoredProperties)
ORV_OWN_EVENT(TcxGridViewGetStoredPropertyValueEvent, OnGetStoredPropertyValue)
ORV_OWN_EVENT(TcxGridInitStoredObjectEvent, OnInitStoredObject)
ORV_OWN_EVENT(TcxGridViewSetStoredPropertyValueEvent, OnSetStoredPropertyValue)

#undef ORV_OWN_EVENT

// ---- Update lock and changes ----

void TcxCustomGridView::BeginUpdate() {
  // The grid is locked first and released last, so the changes made under the view's lock are held
  // until the view has finished its own closing work.
  if (TcxCustomGrid* grid = GetControlGrid()) grid->BeginUpdate();
  ++FUpdateLockCount;
  if (FDataController) FDataController->LockUpdate();
}

// Only the outermost call does the closing work. After two BeginUpdate calls the first EndUpdate
// takes the count from 2 to 1. The second synchronizes the clones if needed, takes the count to 0,
// runs the postponed refreshes and then releases the grid.
void TcxCustomGridView::EndUpdate() {
  try {
    if (FDataController) FDataController->UnlockUpdate();
    if (IsUpdateLocked()) {
      // Runs while the count is still 1, so that updates begun and ended during the
      // synchronization are nested and do not start this closing work again.
      if (FUpdateLockCount == 1 && FSynchronizationNeeded) SynchronizeClones(false);
      --FUpdateLockCount;
    }
    if (!IsUpdateLocked()) RunPostponedWork();
  } catch (...) {
    // The grid's own lock is released on failure too; otherwise the grid would stay locked.
    if (TcxCustomGrid* grid = GetControlGrid()) grid->EndUpdate();
    throw;
  }
  if (TcxCustomGrid* grid = GetControlGrid()) grid->EndUpdate();
}

// Unwinds the same locks as EndUpdate but forgets a waiting synchronization when the count reaches
// 0. Postponed customization refreshes are not run here; their flags wait for a later EndUpdate.
void TcxCustomGridView::CancelUpdate() {
  try {
    if (FDataController) FDataController->UnlockUpdate();
    if (IsUpdateLocked()) {
      --FUpdateLockCount;
      if (FUpdateLockCount == 0) FSynchronizationNeeded = false;
    }
  } catch (...) {
    if (TcxCustomGrid* grid = GetControlGrid()) grid->CancelUpdate();
    throw;
  }
  if (TcxCustomGrid* grid = GetControlGrid()) grid->CancelUpdate();
}

// The common end of property setters. The lock makes the layout or size change and the
// synchronization one step: both are only noted inside it and carried out by EndUpdate, or by an
// outer one if the view was already locked.
void TcxCustomGridView::Changed(TcxGridViewChangeKind changeKind) {
  // Options, events and items the styles' defaults read are the view's: every change of the view
  // counts as a change of what its styles resolve to.
  orv::NoteStylesChanged();
  // While the provider is locked nothing is queued or synchronized, and DoChanged is not called
  // either.
  if (FDataController && FDataController->IsProviderLocked()) return;
  BeginUpdate();
  try {
    if (changeKind == vcLayout) LayoutChanged(true);
    if (changeKind == vcSize) SizeChanged(false, false);
    SynchronizeClones(true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  DoChanged(changeKind);
}

// Refusing changes during a calculation keeps the calculation from starting itself again through
// the setters it touches.
Boolean TcxCustomGridView::TakesChanges() {
  return !IsLoading() && !IsDestroying() && FViewInfo && !FViewInfo->GetIsCalculating();
}

// Gives the newest waiting change, or null unless the grid is locked and has one. The pointer is
// borrowed from the queue.
TcxCustomGridChange* TcxCustomGridView::QueuedChangesTail() {
  if (!TakesChanges()) return nullptr;
  TcxCustomGrid* grid = GetControlGrid();
  if (!grid || !grid->IsUpdateLocked() || grid->GetChangeCount() == 0) return nullptr;
  return grid->GetChange(grid->GetChangeCount() - 1);
}

// Takes over the change whatever happens: a refused one is freed, one for a grid is handed over,
// and one without a grid is run at once and freed even if Run throws. Callers must not use the
// pointer afterwards. False means refused, not failed.
Boolean TcxCustomGridView::AddChange(TcxCustomGridViewChange* change) {
  if (!TakesChanges()) {
    change->Free();
    return false;
  }
  if (TcxCustomGrid* grid = GetControlGrid()) {
    grid->AddChange(change);
  } else {
    std::unique_ptr<TcxCustomGridViewChange, orv::FreeDeleter> holder(change);
    change->SetControl(nullptr);
    change->Run();
  }
  return true;
}

// A change with no view stands for the whole grid, which is why `viewOnly` decides whether the
// view is passed.
void TcxCustomGridView::LayoutChanged(Boolean viewOnly) { AddChange(new TcxGridLayoutChange(viewOnly ? this : nullptr)); }

void TcxCustomGridView::SizeChanged(Boolean viewOnly, Boolean partialReset) {
  AddChange(new TcxGridSizeChange(this, viewOnly || !GetControlGrid(), partialReset));
}

void TcxCustomGridView::ViewChanged() { AddChange(new TcxGridViewChange(this)); }

void TcxCustomGridView::ViewChanged(const TRect& rect) {
  // Must not be queued, because TcxGridViewChange::Run reads empty bounds as a request to repaint
  // the whole view.
  if (RectIsEmpty(rect)) return;
  AddChange(new TcxGridViewChange(this, rect));
}

void TcxCustomGridView::ViewChanged(TcxRegion* region) { AddChange(new TcxGridViewChange(this, region)); }

// A pattern is never visible itself, so the refresh goes to its clones. The copied list keeps the
// loop valid if a clone is added or removed on the way.
void TcxCustomGridView::RefreshAll(Boolean layout) {
  if (IsPattern()) {
    for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(FClones)) clone->RefreshAll(layout);
    return;
  }
  if (layout)
    LayoutChanged(true);
  else
    ViewChanged();
}

// Under the lock only a flag is set, so many requests in one update lead to a single refresh, run
// by RunPostponedWork when the lock count reaches 0.
void TcxCustomGridView::RefreshCustomization() {
  if (IsUpdateLocked()) {
    FCustomizationRefreshPending = true;
    return;
  }
  FCustomizationRefreshPending = false;
  if (FController) FController->RefreshCustomizationForm();
}

void TcxCustomGridView::RefreshCustomizationForm() {
  if (IsUpdateLocked()) {
    FCustomizationFormRefreshPending = true;
    return;
  }
  FCustomizationFormRefreshPending = false;
  if (FController) FController->RefreshCustomizationForm();
}

void TcxCustomGridView::RunPostponedWork() {
  if (FCustomizationRefreshPending) RefreshCustomization();
  if (FCustomizationFormRefreshPending) RefreshCustomizationForm();
}

// ---- Master and detail ----

Boolean TcxCustomGridView::IsPattern() { return FDataController && FDataController->IsDetailTemplate(); }

Boolean TcxCustomGridView::IsDetail() { return FDataController && FDataController->IsDetailMode(); }

// Null for a view that is not a detail, and also for a detail whose master data controller leads
// to no view. Callers must test the result even after IsDetail.
TcxCustomGridView* TcxCustomGridView::MasterGridView() {
  if (!IsDetail()) return nullptr;
  // A grid data controller names its view; any other belongs to its view.
  TcxCustomDataController* master = FDataController->GetMasterDataController();
  if (auto* link = dynamic_cast<IcxGridDataControllerLink*>(master)) return link->GetGridView();
  return master ? dynamic_cast<TcxCustomGridView*>(master->GetOwnerComponent()) : nullptr;
}

Integer TcxCustomGridView::MasterRecordIndex() { return FDataController ? FDataController->GetMasterRecordIndex() : -1; }

// Turns the master's record index into its row index, which can differ from it. Gives -1 for a
// view without a master.
Integer TcxCustomGridView::MasterGridRecordIndex() {
  const Integer recordIndex = MasterRecordIndex();
  TcxCustomGridView* master = MasterGridView();
  if (recordIndex == -1 || !master) return -1;
  return master->GetDataController()->GetRowIndexByRecordIndex(recordIndex, false);
}

// Climbs the chain of masters. For C inside B inside A, C has A as master, while A does not have
// itself.
Boolean TcxCustomGridView::HasAsMaster(TcxCustomGridView* view) {
  for (TcxCustomGridView* master = MasterGridView(); master; master = master->MasterGridView())
    if (master == view) return true;
  return false;
}

// A view without a pattern is its own pattern, so this never gives null.
TcxCustomGridView* TcxCustomGridView::PatternGridView() { return FPatternGridView ? FPatternGridView : this; }

// Sets both sides of the link. The list is not searched for duplicates, so a clone must be added
// only once.
void TcxCustomGridView::AddClone(TcxCustomGridView* view) {
  view->FPatternGridView = this;
  FClones.push_back(view);
}

void TcxCustomGridView::RemoveClone(TcxCustomGridView* view) {
  FClones.erase(std::remove(FClones.begin(), FClones.end(), view), FClones.end());
  view->FPatternGridView = nullptr;
}

Boolean TcxCustomGridView::IsSynchronizationActive() { return PatternGridView()->FSynchronization || IsDesignTime(); }

// Spreads a change through the family. A pattern copies itself to each clone; a clone copies
// itself to the pattern, which then passes the state on. With clones A and B of P, a change in A
// goes to P, and P's EndUpdate sends it to A and B. A refuses, since its FIsSynchronizing is still
// set, and B takes it.
void TcxCustomGridView::SynchronizeClones(Boolean postpone) {
  if (IsLoading() || IsDestroying() || !GetControlGrid() || !IsSynchronizationActive() || FAssigningPattern ||
      FSynchronizationAssignNeeded)
    return;
  // The flag makes the outermost EndUpdate call this again with `postpone` off, so many edits cost
  // one copy.
  if (postpone && IsUpdateLocked()) {
    FSynchronizationNeeded = true;
    return;
  }
  if (FIsSynchronizing) return;
  FIsSynchronizing = true;
  try {
    if (IsPattern()) {
      BeginUpdate();
      try {
        for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(FClones)) clone->SynchronizeWith(this);
      } catch (...) {
        EndUpdate();
        throw;
      }
      EndUpdate();
    } else {
      // For a view with no pattern this calls the view itself, and SynchronizeWith returns at once
      // because FIsSynchronizing is set.
      PatternGridView()->SynchronizeWith(this);
    }
  } catch (...) {
    FIsSynchronizing = false;
    // Cleared after a failure as well, so a copy that threw is not tried again by the next
    // EndUpdate.
    FSynchronizationNeeded = false;
    throw;
  }
  FIsSynchronizing = false;
  FSynchronizationNeeded = false;
}

// Takes over the state of `source` now, or only notes that it must. A hidden clone with postponed
// synchronization sets FSynchronizationAssignNeeded and copies later, in
// CheckSynchronizationAssignNeeded. While that flag is set, SynchronizeClones does nothing, so a
// clone with outdated settings cannot push them to the pattern.
void TcxCustomGridView::SynchronizeWith(TcxCustomGridView* source) {
  if (!IsSynchronizationActive() || FIsSynchronizing || FAssigningPattern) return;
  if (!FOptionsBehavior->GetPostponedSynchronization() || IsPattern() || IsVisible()) {
    BeginUpdate();
    try {
      // The setters used by the copy call Changed, which would send the half-copied state back.
      // SynchronizeClones returns early while this flag is set.
      FAssigningPattern = true;
      try {
        AssignPattern(source);
      } catch (...) {
        FAssigningPattern = false;
        throw;
      }
      FAssigningPattern = false;
      // A pattern that has taken a clone's state passes it on. The lock is still held, so this
      // only sets the flag and the copying starts in EndUpdate below.
      if (IsPattern()) SynchronizeClones(true);
    } catch (...) {
      EndUpdate();
      FSynchronizationAssignNeeded = false;
      throw;
    }
    EndUpdate();
    FSynchronizationAssignNeeded = false;
  } else {
    FSynchronizationAssignNeeded = true;
  }
}

void TcxCustomGridView::CheckSynchronizationAssignNeeded() {
  if (!FSynchronizationAssignNeeded) return;
  BeginUpdate();
  // Cleared before the call, because SynchronizeWith sets it again if the view is still hidden;
  // clearing it afterwards would lose that.
  FSynchronizationAssignNeeded = false;
  try {
    SynchronizeWith(PatternGridView());
  } catch (...) {
    CancelUpdate();
    throw;
  }
  // CancelUpdate and not EndUpdate: the view has just taken the pattern's state, so a
  // synchronization waiting in the other direction is dropped if this was the only lock.
  CancelUpdate();
}

void TcxCustomGridView::Assign(TPersistent* source) {
  auto* view = dynamic_cast<TcxCustomGridView*>(source);
  if (!view) {
    inherited::Assign(source);
    return;
  }
  // Either view may have been made with its own constructor and not yet set up: its options and
  // handlers exist before they are copied.
  CheckInitialized();
  view->CheckInitialized();
  BeginUpdate();
  try {
    BeforeAssign(view);
    DoAssign(view);
    AfterAssign(view);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomGridView::BeforeAssign(TcxCustomGridView* source) {
  if (FDataController && source->FDataController) FDataController->Assign(source->FDataController);
}

void TcxCustomGridView::AfterAssign(TcxCustomGridView* source) {
  if (FDataController && source->FDataController) FDataController->Assign(source->FDataController);
}

// Goes through setters and Assign, so values that differ reach the site and call Changed. The lock
// held by Assign gathers these into one update. On a clone SetSynchronization is ignored, as the
// pattern's flag rules there.
void TcxCustomGridView::DoAssign(TcxCustomGridView* source) {
  FBackgroundBitmaps->Assign(source->FBackgroundBitmaps);
  SetDragMode(source->GetDragMode());
  FOptionsBehavior->Assign(source->FOptionsBehavior);
  FOptionsData->Assign(source->FOptionsData);
  FOptionsSelection->Assign(source->FOptionsSelection);
  FOptionsView->Assign(source->FOptionsView);
  SetPopupMenu(source->GetPopupMenu());
  FStyles->Assign(source->FStyles);
  SetSynchronization(source->GetSynchronization());
  SetOnCustomization(source->GetOnCustomization());
  SetOnDblClick(source->GetOnDblClick());
  SetOnDragDrop(source->GetOnDragDrop());
  SetOnDragOver(source->GetOnDragOver());
  SetOnEndDrag(source->GetOnEndDrag());
  SetOnGetStoredProperties(source->GetOnGetStoredProperties());
  SetOnGetStoredPropertyValue(source->GetOnGetStoredPropertyValue());
  SetOnInitStoredObject(source->GetOnInitStoredObject());
  SetOnKeyDown(source->GetOnKeyDown());
  SetOnKeyPress(source->GetOnKeyPress());
  SetOnKeyUp(source->GetOnKeyUp());
  SetOnMouseDown(source->GetOnMouseDown());
  SetOnMouseEnter(source->GetOnMouseEnter());
  SetOnMouseLeave(source->GetOnMouseLeave());
  SetOnMouseMove(source->GetOnMouseMove());
  SetOnMouseUp(source->GetOnMouseUp());
  SetOnMouseWheel(source->GetOnMouseWheel());
  SetOnMouseWheelDown(source->GetOnMouseWheelDown());
  SetOnMouseWheelUp(source->GetOnMouseWheelUp());
  SetOnSetStoredPropertyValue(source->GetOnSetStoredPropertyValue());
  SetOnStartDrag(source->GetOnStartDrag());
  AfterAssignOrLoad();
}

// ---- Visibility and focus ----

Boolean TcxCustomGridView::CanBeTabStop() { return GetControlGrid() && GetControlGrid()->GetTabStopValue(); }

// A pattern may be calculated although it is never visible, but either kind needs a grid.
Boolean TcxCustomGridView::CanCalculate() { return (IsVisible() || IsPattern()) && GetControlGrid(); }

// A detail is visible only if its master is visible and shows it, which repeats up the chain
// through IsVisible. One hidden master hides everything below it.
Boolean TcxCustomGridView::IsVisibleAtLevel(Boolean levelVisible) {
  if (!levelVisible || IsPattern()) return false;
  if (!IsDetail()) return true;
  TcxCustomGridView* master = MasterGridView();
  return master && master->IsVisible() && master->IsDetailVisible(this);
}

Boolean TcxCustomGridView::IsVisible() {
  if (inherited::IsDestroying()) return false;
  // A view with no level, or with a level that is not shown, is not visible.
  auto* level = dynamic_cast<TcxGridLevel*>(FLevel);
  return IsVisibleAtLevel(level && level->IsShown());
}

Boolean TcxCustomGridView::HasFocusedControls() { return GetControlGrid() && GetControlGrid()->IsFocused(); }

Boolean TcxCustomGridView::GetIsFocused() { return GetControlGrid() && GetControlGrid()->GetFocusedView() == this; }

// Giving up the focus clears the grid's focused view only when it is this one, so
// BeforeDestruction can call this without taking the focus from another view.
void TcxCustomGridView::SetFocused(Boolean value) {
  TcxCustomGrid* grid = GetControlGrid();
  if (!grid || GetIsFocused() == value) return;
  grid->SetFocusedView(value ? this : nullptr);
}

Boolean TcxCustomGridView::IsControlFocused() {
  TcxCustomGrid* grid = GetControlGrid();
  if (IsDesignTime() || !grid) return false;
  TCustomForm* form = GetParentForm(grid);
  if (form && form->GetFormStyle() == fsMDIForm) return grid->IsFocused();
  return HasFocusedControls();
}

void TcxCustomGridView::FocusedChanged(Boolean focused) {
  if (focused) {
    if (TcxCustomDataController* dataController = GetDataController()) dataController->CheckDetailDataSetCurrent();
    FController->DoFocusedChanged(true);
  } else {
    FController->FocusLost();
  }
}

void TcxCustomGridView::LookAndFeelChanged() {
  for (TcxCustomGridView* clone : std::vector<TcxCustomGridView*>(FClones)) clone->LookAndFeelChanged();
}

// The controller hears of the change while FLevel still names the old level. Only a view on a top
// level becomes a tab stop.
void TcxCustomGridView::SetLevel(TComponent* value) {
  if (FLevel == value) return;
  if (FLevel && FController) FController->LevelChanged(false);
  FLevel = value;
  if (GetSite()) {
    auto* level = dynamic_cast<TcxGridLevel*>(FLevel);
    SetSiteTabStop(level && level->IsTop());
  }
}

void TcxCustomGridView::SetSiteTabStop(Boolean value) {
  // The wish is kept apart from what the site gets, since the site's value also depends on the
  // grid's own tab stop. It is recorded even when there is no site.
  FSiteTabStopWanted = value;
  if (TcxGridSite* site = GetSite()) site->SetTabStopValue(value && CanBeTabStop());
}

// The data controller's callback, set in InitDataController. Only data changes count. A detail
// passes the news to its master, unless the master or its data is locked, and only if it has a
// pattern of its own; a top view tells the grid.
void TcxCustomGridView::UpdateControl(TcxUpdateControlInfo* info) {
  if (IsLoading() || IsDestroying() || IsPattern() || !dynamic_cast<TcxDataChangedInfo*>(info)) return;
  if (IsDetail()) {
    TcxCustomGridView* master = MasterGridView();
    if (!master || master->IsUpdateLocked() || master->GetDataController()->IsUpdateLocked()) return;
    if (FPatternGridView && FPatternGridView != this) master->DetailDataChanged(this);
    return;
  }
  if (TcxCustomGrid* grid = GetControlGrid()) grid->ViewDataChanged(this);
}

// Cached values are dropped only where sizes depend on the width; otherwise a layout is enough.
void TcxCustomGridView::BoundsChanged(Boolean viewOnly, Boolean partialReset) {
  if (SizeDependsOnWidth())
    SizeChanged(viewOnly, partialReset);
  else
    LayoutChanged(viewOnly);
}

void TcxCustomGridView::RunLayoutCustomization() { FController->SetCustomization(true); }

void TcxCustomGridView::DoCustomization() { FireNotifyEvent(this, FOnCustomization); }

void TcxCustomGridView::DoInitStoredObject(TObject* object) {
  if (object && FOnInitStoredObject) FOnInitStoredObject(this, object);
}

TcxCustomGridView* TcxCustomGridView::CreateTransient(orv::ClassOf<TcxCustomGridView> viewClass, TcxCustomGrid* grid) {
  auto* view = static_cast<TcxCustomGridView*>(TcxControlChildComponent::CreateForControl(viewClass, grid, true));
  // Set after CreateForControl returns, so code running during creation does not see the mark yet.
  view->FTransient = true;
  return view;
}

// ---- Guards ----

TcxGridListenerLink* TcxCustomGridView::AddListenerLink() {
  auto* link = new TcxGridListenerLink(this);
  // The view lists the link but does not free it in its own teardown. RemoveListenerLink or the
  // link's destructor takes it off the list.
  FListenerLinks.push_back(link);
  return link;
}

void TcxCustomGridView::RemoveListenerLink(TcxGridListenerLink* link) {
  FListenerLinks.erase(std::remove(FListenerLinks.begin(), FListenerLinks.end(), link), FListenerLinks.end());
  link->Clear();
}

// ---- Layout storage ----

AnsiString TcxCustomGridView::GetObjectName() {
  AnsiString name;
  GetStoredObjectName(name);
  return name;
}

// A name given for storing takes precedence over the component name.
void TcxCustomGridView::GetStoredObjectName(AnsiString& name) { name = FStoringName.empty() ? GetName() : FStoringName; }

Boolean TcxCustomGridView::GetStoredProperties(TStrings* properties) {
  properties->Add("Version");
  if (FOnGetStoredProperties) FOnGetStoredProperties(this, properties);
  return true;
}

void TcxCustomGridView::GetStoredPropertyValue(const AnsiString& name, Variant& value) {
  // The built-in value is set before the event, so a handler can replace it.
  if (name == "Version") value = Variant(Integer(1));
  if (FOnGetStoredPropertyValue) FOnGetStoredPropertyValue(this, name, value);
}

void TcxCustomGridView::SetStoredPropertyValue(const AnsiString& name, const Variant& value) {
  if (name == "Version") FStoredVersion = value.AsInteger();
  if (FOnSetStoredPropertyValue) FOnSetStoredPropertyValue(this, name, value);
}

void TcxCustomGridView::DeleteStoredObject(TObject* object) { orv::Free(object); }

// Under a separate storing name the component's own name is left alone. A null result is passed
// through, as both the cast and DoInitStoredObject accept it.
TObject* TcxCustomGridView::CreateStoredChild(const AnsiString& objectName, const AnsiString& className) {
  TObject* result = CreateStoredObject(objectName, className);
  if (FStoringName.empty())
    if (auto* component = dynamic_cast<TComponent*>(result)) component->SetName(objectName);
  DoInitStoredObject(result);
  return result;
}

void TcxCustomGridView::AssignLayoutInUpdate(TcxCustomGridView* layoutView) {
  BeginUpdate();
  try {
    AssignLayout(layoutView);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ==== Registry of view kinds ====================================================================

Integer TcxGridRegisteredViews::CompareDescriptions(Integer index1, Integer index2) const {
  const Boolean db1 = GetItemDescription(index1).rfind("DB", 0) == 0;
  const Boolean db2 = GetItemDescription(index2).rfind("DB", 0) == 0;
  if (db1 != db2) return db1 ? 1 : -1;
  return inherited::CompareDescriptions(index1, index2);
}

namespace {

struct TRegisteredViewsHolder {
  TcxGridRegisteredViews* Value = nullptr;
  ~TRegisteredViewsHolder() { FreeAndNil(Value); }
};

}  // namespace

// Creates the registry on first use, so registrations can come from static initializers in any
// order. It is freed at program end by the holder.
TcxGridRegisteredViews* cxGridRegisteredViews() {
  static TRegisteredViewsHolder holder;
  if (!holder.Value) {
    holder.Value = new TcxGridRegisteredViews(true);
    holder.Value->SetSortedState(true);
  }
  return holder.Value;
}

// ==== Published properties ======================================================================

ORV_PUBLISH(TcxCustomGridView) {
  using T = TcxCustomGridView;
  p.Property("DataControllerEvents", &T::GetDataControllerEvents, &T::SetDataControllerEvents);
  // The default equals what the getter gives without a site. A default names the value a fresh
  // object has, so the two must be changed together.
  p.Property("DragMode", &T::GetDragMode, &T::SetDragMode).Default(dmManual);
  p.Property("PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
  p.Property("StylesEvents", &T::GetStylesEvents, &T::SetStylesEvents);
  // Matches the value set in Initialize. On a clone the getter gives the pattern's flag.
  p.Property("Synchronization", &T::GetSynchronization, &T::SetSynchronization).Default(true);
  p.Property("OnDblClick", &T::GetOnDblClick, &T::SetOnDblClick);
  p.Property("OnDragDrop", &T::GetOnDragDrop, &T::SetOnDragDrop);
  p.Property("OnDragOver", &T::GetOnDragOver, &T::SetOnDragOver);
  p.Property("OnEndDrag", &T::GetOnEndDrag, &T::SetOnEndDrag);
  p.Property("OnKeyDown", &T::GetOnKeyDown, &T::SetOnKeyDown);
  p.Property("OnKeyPress", &T::GetOnKeyPress, &T::SetOnKeyPress);
  p.Property("OnKeyUp", &T::GetOnKeyUp, &T::SetOnKeyUp);
  p.Property("OnMouseDown", &T::GetOnMouseDown, &T::SetOnMouseDown);
  p.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  p.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
  p.Property("OnMouseMove", &T::GetOnMouseMove, &T::SetOnMouseMove);
  p.Property("OnMouseUp", &T::GetOnMouseUp, &T::SetOnMouseUp);
  p.Property("OnMouseWheel", &T::GetOnMouseWheel, &T::SetOnMouseWheel);
  p.Property("OnMouseWheelDown", &T::GetOnMouseWheelDown, &T::SetOnMouseWheelDown);
  p.Property("OnMouseWheelUp", &T::GetOnMouseWheelUp, &T::SetOnMouseWheelUp);
  p.Property("OnStartDrag", &T::GetOnStartDrag, &T::SetOnStartDrag);
  p.Property("OnGetStoredProperties", &T::GetOnGetStoredProperties, &T::SetOnGetStoredProperties);
  p.Property("OnGetStoredPropertyValue", &T::GetOnGetStoredPropertyValue, &T::SetOnGetStoredPropertyValue);
  p.Property("OnSetStoredPropertyValue", &T::GetOnSetStoredPropertyValue, &T::SetOnSetStoredPropertyValue);
}

ORV_PUBLISH(TcxCustomGridBackgroundBitmaps) {
  using T = TcxCustomGridBackgroundBitmaps;
  p.Property("Background", &T::GetBackground, &T::SetBackground);
}

ORV_PUBLISH(TcxCustomGridOptionsView) {
  using T = TcxCustomGridOptionsView;
  // The default is the same ssBoth that the getter falls back to without a site.
  p.Property("ScrollBars", &T::GetScrollBars, &T::SetScrollBars).Default(ssBoth);
}

ORV_PUBLISH(TcxCustomGridOptionsBehavior) {
  using T = TcxCustomGridOptionsBehavior;
  // Read through the getter, so a clone shows its pattern's setting here and not its own field.
  p.Property("PostponedSynchronization", &T::GetPostponedSynchronization, &T::SetPostponedSynchronization).Default(true);
}

ORV_PUBLISH(TcxCustomGridViewStyles) {
  using T = TcxCustomGridViewStyles;
  p.Property("Background", &T::GetBackground, &T::SetBackground);
}
