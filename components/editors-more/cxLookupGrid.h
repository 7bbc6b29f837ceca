// The lookup grid: the small read-only grid a lookup editor shows in its drop-down window (a
// header row of captions, one row per record of its own data controller, a focused row, sorting
// by header clicks, keys, mouse, a vertical scroll bar and auto-scrolling), with the view info
// that lays it out and the painter that draws it.
#pragma once

#include <memory>
#include <vector>

#include "components/data/cxCustomData.h"
#include "components/editors/cxEdit.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "platform/runtime/Collection.h"

class TcxCustomLookupGrid;
class TcxLookupGridColumn;
class TcxTimer;

// Which lines the lookup grid draws (the same kinds as the grid table view's lines, scoped here
// because both kinds meet in the grid's sources).
enum class TcxLookupGridLines : Byte { glBoth, glNone, glVertical, glHorizontal };

using TcxLookupGridCloseUpEvent = orv::Event<void(TObject* sender, Boolean accept)>;

// ==== Columns ==================================================================================

class TcxLookupGridDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
  ORV_CLASS(TcxLookupGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
 public:
  explicit TcxLookupGridDefaultValuesProvider(TPersistent* owner) : TcxCustomEditDefaultValuesProvider(owner) {}
  Boolean HasDefaultDisplayFormat(Boolean formatsItself) override;
};

// One column, which also listens to its shared repository item. When that item is removed, the
// column drops its pointer through SetRepositoryItem(nullptr), and when the item's properties
// change, it reports just itself as changed to the collection. Caption and width have fields here,
// but the sort order has none, so it has to be read from outside the column.
class TcxLookupGridColumn : public TcxInterfacedCollectionItem, public IcxEditRepositoryItemListener {
  ORV_CLASS(TcxLookupGridColumn, TcxInterfacedCollectionItem)
 public:
  explicit TcxLookupGridColumn(TCollection* collection);
  void BeforeDestruction() override;
  ~TcxLookupGridColumn() override;
  void Assign(TPersistent* source) override;
  void SetIndex(Integer value) override;

  // ---- IcxEditRepositoryItemListener ----
  void ItemRemoved(TcxEditRepositoryItem* sender) override { SetRepositoryItem(nullptr); }
  void PropertiesChanged(TcxEditRepositoryItem* sender) override { Changed(false); }

  TcxCustomLookupGrid* GetGrid() const;
  TcxCustomEditDefaultValuesProvider* GetDefaultValuesProvider() const { return FDefaultValuesProvider; }

  // ---- Properties ----
  AnsiString GetCaption();
  void SetCaption(const AnsiString& value);
  Boolean GetFixed() const { return FFixed; }
  void SetFixed(Boolean value);
  TAlignment GetHeaderAlignment() const { return FHeaderAlignment; }
  void SetHeaderAlignment(TAlignment value);
  Integer GetMinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer value);
  Boolean GetSorting() const { return FSorting; }
  void SetSorting(Boolean value);
  TcxDataSortOrder GetSortOrder();
  void SetSortOrder(TcxDataSortOrder value);
  TcxEditRepositoryItem* GetRepositoryItem() const { return FRepositoryItem; }
  void SetRepositoryItem(TcxEditRepositoryItem* value);
  Integer GetWidth();
  void SetWidth(Integer value);
  // Caption and width are stored only when set (else they follow the field and the font).
  Boolean IsCaptionAssigned() const { return FIsCaptionAssigned; }
  Boolean IsWidthAssigned() const { return FIsWidthAssigned; }

  // ---- New virtual operations ----
  virtual void CheckWidth(Integer& width);
  virtual TcxCustomEditDefaultValuesProviderClass GetDefaultValuesProviderClass() {
    return TcxLookupGridDefaultValuesProvider::StaticClass();
  }
  virtual TcxValueTypeClass ReadItemValueType();
  virtual void AssignItemValueType(TcxValueTypeClass value);
  virtual AnsiString GetDefaultCaption() { return {}; }
  virtual TcxEditRepositoryItem* GetDefaultRepositoryItem();
  virtual Integer DefaultColumnWidth() { return 64; }
  virtual TFont* GetColumnFont();
  virtual TcxEditRepositoryItem* GetDefaultOrInternalRepositoryItem();
  virtual TcxEditRepositoryItem* GetEffectiveRepositoryItem();
  virtual Boolean IsFirstColumn() { return GetIndex() == 0; }
  virtual Boolean IsLastColumn();
  virtual void ResetColumnDefaults();

 private:
  // The flags below, and not the text or the number, tell an assigned value from a default one:
  // IsCaptionAssigned returns only its flag, so an empty caption can still count as assigned.
  AnsiString FCaption;
  TcxCustomEditDefaultValuesProvider* FDefaultValuesProvider = nullptr;
  TAlignment FHeaderAlignment = taLeftJustify;
  TcxEditRepositoryItem* FInternalDefaultRepositoryItem = nullptr;
  Boolean FIsCaptionAssigned = false;
  Boolean FIsWidthAssigned = false;
  Integer FMinWidth = 20;
  Boolean FFixed = false;
  Boolean FSorting = true;
  // Not owned: the item lives in a repository and can go before the column does. ItemRemoved then
  // sets this to null; without that the column would keep pointing at a freed object.
  TcxEditRepositoryItem* FRepositoryItem = nullptr;
  Integer FWidth = 0;
};
using TcxLookupGridColumnClass = orv::ClassOf<TcxLookupGridColumn>;

// The ordered set of columns. The item class is passed in, so a grid can have columns of its own
// class. Order matters beyond the screen: the data controller's item i is column i, so moving a
// column renumbers items too.
class TcxLookupGridColumns : public TCollection {
  ORV_CLASS(TcxLookupGridColumns, TCollection)
 public:
  TcxLookupGridColumns(TcxCustomLookupGrid* grid, TCollectionItemClass itemClass)
      : TCollection(itemClass), FGrid(grid) {}
  TPersistent* GetOwner() override;
  // Pair each call with EndUpdate, on the exception path too, or change notices stay held back:
  // TCollection calls Update only while its update count is zero.
  void BeginUpdate() override;
  void EndUpdate() override;
  // The cast is unchecked. It holds only while the item class given to the constructor derives
  // from TcxLookupGridColumn, which the parameter's wider type does not enforce.
  TcxLookupGridColumn* GetColumn(Integer index) const { return static_cast<TcxLookupGridColumn*>(GetItem(index)); }
  TcxCustomLookupGrid* GetGrid() const { return FGrid; }
  void RestoreDefaults();

 protected:
  void Update(TCollectionItem* item) override;

 private:
  TcxCustomLookupGrid* FGrid;
};

// ==== Options and data controller ==============================================================

class TcxLookupGridOptions : public TPersistent {
  ORV_CLASS(TcxLookupGridOptions, TPersistent)
 public:
  using TCreateSignature = void(TcxCustomLookupGrid* grid);
  explicit TcxLookupGridOptions(TcxCustomLookupGrid* grid) : FGrid(grid) {}
  void Assign(TPersistent* source) override;

  Boolean GetAnsiSort();
  void SetAnsiSort(Boolean value);
  Boolean GetCaseInsensitive();
  void SetCaseInsensitive(Boolean value);
  Boolean GetColumnSorting() const { return FColumnSorting; }
  void SetColumnSorting(Boolean value) { FColumnSorting = value; }
  Boolean GetFocusRowOnMouseMove() const { return FFocusRowOnMouseMove; }
  void SetFocusRowOnMouseMove(Boolean value) { FFocusRowOnMouseMove = value; }
  TcxLookupGridLines GetGridLines() const { return FGridLines; }
  void SetGridLines(TcxLookupGridLines value);
  Boolean GetRowSelect() const { return FRowSelect; }
  void SetRowSelect(Boolean value);
  Boolean GetShowHeader() const { return FShowHeader; }
  void SetShowHeader(Boolean value);
  const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
  void SetOnChanged(const TNotifyEvent& value) { FOnChanged = value; }
  TcxCustomLookupGrid* GetGrid() const { return FGrid; }

 protected:
  virtual void Changed();

 private:
  TcxCustomLookupGrid* FGrid;
  Boolean FColumnSorting = true;
  Boolean FFocusRowOnMouseMove = true;
  TcxLookupGridLines FGridLines = TcxLookupGridLines::glBoth;
  Boolean FRowSelect = true;
  Boolean FShowHeader = true;
  TNotifyEvent FOnChanged;
};
using TcxLookupGridOptionsClass = orv::ClassOf<TcxLookupGridOptions>;

// Item i of the controller is column i of its grid.
class TcxLookupGridDataController : public TcxDataController {
  ORV_CLASS(TcxLookupGridDataController, TcxDataController)
 public:
  explicit TcxLookupGridDataController(TComponent* owner) : TcxDataController(owner) {}
  TObject* GetItem(Integer index) override;
};

// ==== View info and painter ====================================================================

struct TcxLookupGridColumnViewInfo {
  TRect Bounds{};
  TRect ContentBounds{};
  AnsiString Text;
  TAlignment Alignment = taLeftJustify;
  TcxNeighbors Neighbors;
  TcxBorders Borders;
  TcxDataSortOrder SortOrder = soNone;
  Integer Index = 0;
  // The look the column's cells are drawn with (of the column properties' style class), and,
  // while a calculation runs, the view data that lays the cells out.
  std::unique_ptr<TcxCustomEditStyle, orv::FreeDeleter> EditStyle;
  // Destroying the struct does not free this. Use it only between CreateCellViewData and
  // ReleaseCellViewData, and never from painting, which comes after the calculation.
  TcxCustomEditViewData* ViewData = nullptr;
};

struct TcxLookupGridCellViewInfo {
  Integer Index = 0;
  Boolean Focused = false;
  TRect Bounds{};
  TRect ContentBounds{};
  TcxBorders Borders;
  // The column editor's own drawing of the cell's value.
  std::unique_ptr<TcxCustomEditViewInfo, orv::FreeDeleter> EditViewInfo;
};

// RecordIndex starts at -1, which no record has, while Index starts at 0, which is a real row;
// only the former can show that a row is not filled in yet. The row owns its cells, so dropping it
// frees their editor drawings too.
struct TcxLookupGridRowViewInfo {
  Integer Index = 0;
  Integer RecordIndex = -1;
  Boolean Focused = false;
  TRect Bounds{};
  TRect ContentBounds{};
  TcxBorders Borders;
  std::vector<TcxLookupGridCellViewInfo> Cells;
};

enum TcxLookupGridTopRowCalculation { tcmNone, tcmForward, tcmBackward };

// Turns the grid's size, columns and data into rectangles and per-cell drawing data, kept in
// public members for the painter. Rows and cells live in vectors, so a reference to one goes stale
// when its vector is refilled; fetch it again after a calculation. Colours and fonts come from
// virtual functions, so a descendant can change them alone.
class TcxLookupGridViewInfo : public TObject {
  ORV_CLASS(TcxLookupGridViewInfo, TObject)
 public:
  explicit TcxLookupGridViewInfo(TcxCustomLookupGrid* grid) : FGrid(grid) {}

  virtual Integer GetHeaderHeight();
  virtual void CalculateHeaderArea();
  virtual void CalculateEmptyAreas();
  virtual void CalculateHeaderCells();
  virtual void CalculateRows();
  virtual void Calculate();
  virtual Integer CorrectTopRowIndex(Integer index);
  virtual TColor GetBackgroundColor();
  virtual TFont* GetGridFont();
  virtual TColor GetGridTextColor();
  virtual TColor GetGridLineColor() { return clBtnFace; }
  virtual Integer GetGridLineWidth() { return 1; }
  virtual TColor GetHeaderColor();
  virtual TFont* GetHeaderFont();
  virtual TColor GetHeaderTextColor();
  virtual TColor GetSelectionColor();
  virtual TColor GetSelectionTextColor();
  virtual void InitColumnStyle(TcxLookupGridColumnViewInfo& columnViewInfo, TcxLookupGridColumn* column);
  virtual void CreateCellViewData(TcxLookupGridColumnViewInfo& columnViewInfo, TcxLookupGridColumn* column);
  virtual void ReleaseCellViewData(TcxLookupGridColumnViewInfo& columnViewInfo, TcxLookupGridColumn* column);

  // The height the rows are sized by: the minimum height, plus a horizontal line.
  Integer GetRowHeight();
  // Lays out one row's cells again (focus or selection changed).
  void RecalculateRow(TcxLookupGridRowViewInfo& row);

  std::vector<TcxLookupGridColumnViewInfo> Columns;
  std::vector<TcxLookupGridRowViewInfo> Rows;
  Integer BorderSize = 0;
  TRect HeaderArea{};
  TRect EmptyAreaBottom{};
  TRect EmptyAreaRight{};
  Integer PartVisibleRowCount = 0;
  Integer VisibleRowCount = 0;
  TRect RowsArea{};
  TRect VisibleRowsArea{};
  Integer RowMinHeight = 0;

 private:
  void CalculateRowMinHeight();
  void AddRow(Integer rowIndex, Integer y);
  void CalculateCells(TcxLookupGridRowViewInfo& row);
  void CalculateCell(TcxLookupGridRowViewInfo& row, TcxLookupGridCellViewInfo& cell, Boolean selected);
  TcxCustomLookupGrid* FGrid;
  Integer FInternalTopRowIndex = 0;
  TcxLookupGridTopRowCalculation FTopRowCalculation = tcmNone;
};

// Draws what the view info has laid out, going from the whole content to rows and on to single
// cells. It works for one grid, which it does not own, and LFPainter is a class reference, not an
// object to free.
class TcxLookupGridPainter : public TObject {
  ORV_CLASS(TcxLookupGridPainter, TObject)
 public:
  explicit TcxLookupGridPainter(TcxCustomLookupGrid* grid) : FGrid(grid) {}
  virtual void PaintBorder();
  virtual void PaintCell(TcxLookupGridCellViewInfo& cell);
  virtual void PaintContent();
  virtual void PaintEmptyAreas();
  virtual void PaintHeaders();
  virtual void PaintRow(TcxLookupGridRowViewInfo& row);
  virtual void PaintRows();
  TcxCanvas* GetCanvas();
  TcxCustomLookAndFeelPainterClass LFPainter;

 private:
  TcxCustomLookupGrid* FGrid;
};

// ==== The grid =================================================================================

enum TcxLookupGridHitKind { lghtNone, lghtHeader, lghtRow };
// A fresh result is a miss: no kind and both indexes -1. Check Kind before using an index, because
// -1 addresses no row or column.
struct TcxLookupGridHitTest {
  TcxLookupGridHitKind Kind = lghtNone;
  Integer RowIndex = -1;
  Integer ColumnIndex = -1;
};

// The control ties its parts together: columns and options hold the settings, the data controller
// holds the records, the view info lays them out and the painter draws them. The parts are made
// late, so reach them through the getters and not through the fields, which may still be null.
// Several changes in a row belong between BeginUpdate and EndUpdate.
class TcxCustomLookupGrid : public TcxControl {
  ORV_CLASS(TcxCustomLookupGrid, TcxControl)
 public:
  explicit TcxCustomLookupGrid(TComponent* owner);
  // Runs before any destructor, while the object is still whole. Virtual calls made here still
  // reach a descendant's overrides, DestroySubClasses for one; the same calls from the destructor
  // would stop at this class's versions.
  void BeforeDestruction() override;
  ~TcxCustomLookupGrid() override;
  // Makes the parts (the class operations are virtual, so this runs after construction).
  void EnsureCreated();

  void BeginUpdate();
  void EndUpdate();
  // The lock is a counter and not a flag, so locks can nest: with a count of 2, one EndUpdate
  // leaves 1 and the grid stays locked until the count is 0.
  Boolean IsLocked() const { return FLockCount > 0; }

  // The parts are made on first use: their classes come from virtual operations.
  TcxLookupGridColumns* GetColumns();
  void SetColumns(TcxLookupGridColumns* value) { GetColumns()->Assign(value); }
  TcxCustomDataController* GetDataController();
  TcxLookupGridOptions* GetOptions();
  void SetOptions(TcxLookupGridOptions* value) { GetOptions()->Assign(value); }
  TcxLookupGridViewInfo* GetViewInfo();
  TcxLookupGridPainter* GetGridPainter();
  TcxLookupGridColumn* GetFocusedColumn() const { return FFocusedColumn; }
  void SetFocusedColumn(TcxLookupGridColumn* value);
  // The grid has a field for the focused column and the top row but none for the focused row, so
  // this index comes from elsewhere and may change without a call of SetFocusedRowIndex.
  Integer GetFocusedRowIndex();
  void SetFocusedRowIndex(Integer value);
  Integer GetTopRowIndex() const { return FTopRowIndex; }
  void SetTopRowIndex(Integer value);
  Integer GetRowCount();
  Boolean GetPopupMode() const { return FPopupMode; }
  void SetPopupMode(Boolean value);
  const TcxLookupGridCloseUpEvent& GetOnCloseUp() const { return FOnCloseUp; }
  void SetOnCloseUp(const TcxLookupGridCloseUpEvent& value) { FOnCloseUp = value; }
  const TNotifyEvent& GetOnDataChanged() const { return FOnDataChanged; }
  void SetOnDataChanged(const TNotifyEvent& value) { FOnDataChanged = value; }
  // The lookup combo box's hooks.
  const TNotifyEvent& GetOnConfirm() const { return FOnConfirm; }
  void SetOnConfirm(const TNotifyEvent& value) { FOnConfirm = value; }
  const TNotifyEvent& GetOnFocusedRowChanged() const { return FOnFocusedRowChanged; }
  void SetOnFocusedRowChanged(const TNotifyEvent& value) { FOnFocusedRowChanged = value; }

  TcxLookupGridHitTest HitTest(const TPoint& point);
  Integer GetRowHeight();
  Integer GetHeaderHeight();
  Integer GetListHeightForRows(Integer rowCount);
  Integer SnapListHeight(Integer height);
  Boolean IsRowAtPoint(const TPoint& point) { return HitTest(point).Kind == lghtRow; }
  void MakeFocusedRowVisible();
  void MoveFocusedRow(Boolean forward);
  void ScrollPage(Boolean up);
  // The screen position the last mouse move saw (the lookup combo box sets it before showing
  // the list, so a list opening under a resting mouse does not move the focus).
  static void SetLastCursorPos(const TPoint& value);
  Integer GetScrollTimerDirection() const { return FScrollTimerDirection; }

  // ---- New virtual operations ----
  virtual void ColumnAdded(TcxLookupGridColumn* column);
  virtual void NotifyChanges(Byte flags);
  virtual void CreateSubClasses();
  virtual void CreateDataController();
  virtual void DestroySubClasses();
  virtual void DestroyDataController();
  virtual void CellMouseDown(Integer rowIndex, Integer columnIndex, TShiftState shift);
  virtual void HeaderMouseDown(Integer columnIndex, TShiftState shift);
  virtual TcxLookupGridColumnClass GetColumnClass() { return TcxLookupGridColumn::StaticClass(); }
  // An override may return any data controller class, but item i must remain column i. A class not
  // derived from TcxLookupGridDataController has to supply that mapping itself.
  virtual orv::ClassOf<TcxCustomDataController> GetDataControllerClass() {
    return TcxLookupGridDataController::StaticClass();
  }
  virtual TcxLookupGridOptionsClass GetOptionsClass() { return TcxLookupGridOptions::StaticClass(); }
  virtual Integer GetScrollReserveAbove();
  virtual Integer GetScrollReserveBelow();
  // Both conditions are needed. The option starts true but FPopupMode starts false, so in a new
  // grid the focus does not follow the mouse until popup mode is set. Outside popup mode the
  // options are not even fetched, so this call does not create them.
  virtual Boolean IsFocusRowOnMouseMove() { return FPopupMode && GetOptions()->GetFocusRowOnMouseMove(); }
  virtual void ColumnRemoved(TcxLookupGridColumn* column);
  virtual void SetScrollTimer(Integer direction);
  virtual void RefreshFocusedRow();
  virtual void InvalidateRow(Integer rowIndex, Boolean recalculate);
  virtual void RecalculateLayout();
  virtual void DataChanged();
  virtual void LayoutChangedNotify() { UpdateLayout(); }
  virtual void DoCloseUp(Boolean accept);
  // Gets both indexes because two rows look different afterwards, the one that lost the focus and
  // the one that gained it. A move from row 3 to row 5 concerns those two, while row 4 stays as it
  // was.
  virtual void FocusedRowChanged(Integer prevRowIndex, Integer newRowIndex);
  virtual void UpdateLayout();
  virtual void SelectionChanged(TcxSelectionChangedInfo* info);
  virtual void HandleControllerNotification(TcxUpdateControlInfo* info);
  virtual void SetFocusedRowSelected(Boolean selected);

  // ---- Overrides ----
  Integer GetBorderSize() override;

 protected:
  // The columns collection (of the grid's collection class).
  virtual TcxLookupGridColumns* CreateColumns();
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void InitScrollBarsParameters() override;
  void Scroll(TScrollBarKind kind, TScrollCode code, Integer& position) override;
  void LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) override;
  void BoundsChanged() override;
  void FontChanged() override;
  void ControlColorChanged() override { UpdateLayout(); }
  void FocusChanged() override;
  void CancelMouseOperation() override;
  // Lets a press be handled without the focus. A list dropped down by an editor needs this when
  // the focus stays in the editor while a row is clicked.
  Boolean AllowMouseDownWithoutFocus() override { return true; }
  void Loaded() override;

 private:
  void ScrollTimerTick(TObject* sender);
  void DoSetTopRowIndex(Integer value);
  Byte FChangeFlags = 0;
  TcxLookupGridColumns* FColumns = nullptr;
  // Points at an item of FColumns and owns nothing. It must be cleared or moved before that column
  // is freed; ColumnRemoved is told which column is going.
  TcxLookupGridColumn* FFocusedColumn = nullptr;
  Boolean FPopupMode = false;
  Integer FLockCount = 0;
  TcxLookupGridPainter* FPainter = nullptr;
  Boolean FMousePressed = false;
  Integer FScrollTimerDirection = 0;
  TcxTimer* FScrollTimer = nullptr;
  Integer FTopRowIndex = 0;
  TcxLookupGridViewInfo* FViewInfo = nullptr;
  TcxLookupGridCloseUpEvent FOnCloseUp;
  TNotifyEvent FOnDataChanged;
  TNotifyEvent FOnConfirm;
  TNotifyEvent FOnFocusedRowChanged;
  TcxCustomDataController* FDataController = nullptr;
  TcxLookupGridOptions* FOptions = nullptr;
  // Still false when the constructor ends, since the parts are chosen by virtual class functions,
  // and a base constructor cannot reach a descendant's overrides.
  Boolean FCreated = false;
};

// Adds no behaviour: it takes over the base constructors and gives the grid a concrete class of
// its own.
class TcxLookupGrid : public TcxCustomLookupGrid {
  ORV_CLASS(TcxLookupGrid, TcxCustomLookupGrid)
 public:
  using TcxCustomLookupGrid::TcxCustomLookupGrid;
};
