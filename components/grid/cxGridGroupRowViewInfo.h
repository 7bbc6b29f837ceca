// Group rows of the grid table view (the expand button, the group text and the group's summaries)
// and the group footers shown below the last row of a group, with their painters.
#pragma once

#include <vector>

#include "components/grid/cxGridTableViewInfo.h"

class TcxGridGroupRow;
// The cells below keep a pointer to their group row, while the row's class further down holds
// pointers back to them. This forward declaration breaks that circle. As long as the row's class
// is incomplete, inline bodies in the cell classes can return the pointer but not call through it.
class TcxGridGroupRowViewInfo;
class TcxAutoWidthObject;
class TcxDataGroupSummaryItems;

// The cell right of the row's level indent that shows the group text.
class TcxGridGroupCellViewInfo : public TcxGridCellViewInfo {
  ORV_CLASS(TcxGridGroupCellViewInfo, TcxGridCellViewInfo)
 public:
  using TcxGridCellViewInfo::TcxGridCellViewInfo;
  Integer CalculateHeight() override;
  Integer CalculateWidth() override;
  void GetText(AnsiString& text) override;
  void GetTextAreaBounds(TRect& rect) override;
  TcxAlignmentVert GetAlignmentVert() override;
  TBitmap* GetBackgroundBitmap() override;
  void GetViewParams(TcxViewParams& params) override;
  Boolean ParticipatesInSelection() override { return true; }
  TcxBorders GetBorders() override;
  TColor GetBorderColor(TcxBorder side) override;
  Integer GetBorderWidth(TcxBorder side) override;
  void GetBorderBounds(TcxBorder side, TRect& rect) override;
  Boolean GetShowEndEllipsis() override { return true; }
  // The view's OnCustomDrawGroupCell draws the cell when it says so.
  Boolean CustomDraw(TcxCanvas* canvas) override;
  Boolean HasCustomDraw() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  // The part of the bottom border left of the border actually drawn.
  void GetBottomBorderRestBounds(TRect& rect);
  TcxGridGroupRowViewInfo* RowViewInfo() const;
};

// Literal text of a group row: the summary beginning and ending texts and the separators.
class TcxGridGroupRowSpacerViewInfo : public TcxCustomGridViewCellViewInfo {
  ORV_CLASS(TcxGridGroupRowSpacerViewInfo, TcxCustomGridViewCellViewInfo)
 public:
  TcxGridGroupRowSpacerViewInfo(TcxGridGroupRowViewInfo* rowViewInfo, const AnsiString& text);
  Integer CalculateWidth() override;
  Integer CalculateHeight() override;
  void GetText(AnsiString& text) override { text = FText; }
  void GetTextAreaBounds(TRect& rect) override;
  TcxAlignmentVert GetAlignmentVert() override;
  void GetViewParams(TcxViewParams& params) override;
  // The spacer reports no background of its own, as the summary cell below does too, so both are
  // treated as text placed on the row rather than as separate filled boxes.
  Boolean HasBackground() override { return false; }
  TClass GetHitTestClass() override;
  // Its text width, with its parameters made ready first.
  Integer SpacerWidth();
  // Only stores the string and starts no recalculation. A width taken before the call still
  // belongs to the old text, so set the text first and ask for SpacerWidth or the layout
  // afterwards.
  void SetText(const AnsiString& value) { FText = value; }
  TcxGridGroupRowViewInfo* RowViewInfo() const { return FRowViewInfo; }

 private:
  // A plain back pointer: the class declares no destructor that would release it. The row has to
  // outlive its spacers.
  TcxGridGroupRowViewInfo* FRowViewInfo;
  AnsiString FText;
};

// One group summary value of a group row, followed by its separator.
class TcxGridGroupSummaryCellViewInfo : public TcxCustomGridViewCellViewInfo {
  ORV_CLASS(TcxGridGroupSummaryCellViewInfo, TcxCustomGridViewCellViewInfo)
 public:
  // The value and the item are kept differently. FValue is a Variant member, so the cell holds its
  // own value and does not follow a summary that is computed again later. FSummaryItem is a bare
  // pointer, so the item must still exist whenever the cell is laid out, drawn or hit-tested.
  TcxGridGroupSummaryCellViewInfo(TcxGridGroupRowViewInfo* rowViewInfo, const Variant& value, TcxDataSummaryItem* summaryItem);
  void BeforeDestruction() override;

  virtual void GetSeparatorBounds(TRect& rect);
  virtual void GetSeparatorText(AnsiString& text);

  Integer CalculateWidth() override;
  Integer CalculateHeight() override;
  void GetText(AnsiString& text) override;
  void GetTextAreaBounds(TRect& rect) override;
  TAlignment GetAlignmentHorz() override;
  TcxAlignmentVert GetAlignmentVert() override;
  void GetViewParams(TcxViewParams& params) override;
  Boolean GetShowEndEllipsis() override { return true; }
  Boolean HasBackground() override { return false; }
  void GetFocusRectBounds(TRect& rect) override;
  TClass GetHitTestClass() override;
  void InitHitTest(TcxCustomGridHitTest* hitTest) override;
  void BeforeRecalculation() override;
  // The separator is a view info of its own, with its own bounds, so a move of the cell concerns
  // two objects. Keep that in mind when changing how the cell is shifted.
  void Offset(Integer dx, Integer dy) override;
  // Declaring Calculate here would hide the base class's other overloads of that name from callers
  // of this class. The using line that follows brings them back, and the same pattern is repeated
  // for the other Calculate overrides in this header.
  void Calculate(Integer leftBound, Integer topBound, Integer width = -1, Integer height = -1) override;
  using TcxCustomGridViewCellViewInfo::Calculate;
  // The column's OnCustomDrawGroupSummaryCell first, then the view's.
  Boolean CustomDraw(TcxCanvas* canvas) override;
  Boolean HasCustomDraw() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;

  TcxGridColumn* Column() const;
  void SetIsLast(Boolean value);
  Boolean IsLast() const { return FIsLast; }
  TcxDataSummaryItem* SummaryItem() const { return FSummaryItem; }
  const Variant& Value() const { return FValue; }
  TcxGridGroupRowSpacerViewInfo* SeparatorViewInfo() const { return FSeparatorViewInfo; }
  TcxGridGroupRowViewInfo* RowViewInfo() const { return FRowViewInfo; }

 private:
  // A new cell counts as one with more cells after it until SetIsLast says otherwise, so whoever
  // builds the list has to mark its final cell.
  Boolean FIsLast = false;
  TcxGridGroupRowViewInfo* FRowViewInfo;
  // Null until a separator has been created. SeparatorViewInfo returns the field as it is, so a
  // caller can receive null.
  TcxGridGroupRowSpacerViewInfo* FSeparatorViewInfo = nullptr;
  TcxDataSummaryItem* FSummaryItem;
  Variant FValue;
};

// One group row, composed of the group cell, an optional pair of spacers and the summary cells
// between their texts. The parts are separate view infos reached through bare pointers, not child
// objects managed by a container. Each step that affects the whole row, such as recalculation,
// offset, hit test or destruction, is therefore overridden here as well.
class TcxGridGroupRowViewInfo : public TcxCustomGridRowViewInfo {
  ORV_CLASS(TcxGridGroupRowViewInfo, TcxCustomGridRowViewInfo)
 public:
  TcxGridGroupRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo, TcxCustomGridRecord* record);
  // Runs on the fully built object, where virtual calls reach the overrides of derived classes.
  // Inside a C++ constructor the same calls would stop at this class, so steps that rely on the
  // overridable creators below belong here.
  void AfterConstruction() override;
  // The counterpart of AfterConstruction: the object is still whole, so virtual calls such as
  // DestroySpacers and DestroySummaryCells can reach derived overrides, which they could not do
  // from this class's destructor.
  void BeforeDestruction() override;

  // ---- New virtual operations ----
  virtual void GetSeparatorIndentPartBounds(TRect& rect);
  virtual void CreateSpacers();
  virtual void DestroySpacers();
  // Creation and destruction are separate virtual halves, for the summary cells as for the
  // spacers. A derived class that adds objects in one half has to release them in the other.
  virtual void CreateSummaryCells();
  virtual void DestroySummaryCells();
  virtual void CalculateSummaryCells();
  // The vector is passed as const, but it holds pointers to non-const cells: the order and number
  // of the cells stay fixed here while their bounds can be set.
  virtual void LayoutSummaryCells(const std::vector<TcxGridGroupSummaryCellViewInfo*>& cells, const TRect& area,
                                  Boolean distribute, TAlignment alignment);
  virtual void GetColumnSummaryCellsAreaBounds(TcxGridColumnHeaderViewInfo* header, TRect& rect);
  virtual void GetSummaryBeginningSpacerBounds(TRect& rect);
  virtual void GetSummaryEndingSpacerBounds(TRect& rect);
  virtual void GetSummaryBeginningSpacerText(AnsiString& text);
  virtual void GetSummaryEndingSpacerText(AnsiString& text);
  virtual Boolean IsSummaryDistributed();
  virtual void GetSummaryCellsAreaBounds(Boolean forColumns, TRect& rect);
  virtual Boolean HasInlineRun();

  // ---- Overrides ----
  Integer CalculateRecordHeight() override;
  Boolean HasAutoHeight() override;
  Boolean CanSize() override;
  void CheckHeight(Integer& height) override;
  void SetHeightBySizing(Integer value) override;
  TBitmap* GetBackgroundBitmap() override;
  void GetExpandButtonAreaBounds(TRect& rect) override;
  void CalculateExpandButtonBounds(TRect& rect) override;
  void GetRecordContentBounds(TRect& rect) override;
  Boolean SelectsWholeRecord() override { return true; }
  void GetSeparatorBounds(TRect& rect) override;
  Boolean HasSeparator() override;
  Boolean HasGroupFooter(Integer level) override;
  void BeforeRecalculation() override;
  void Calculate(Integer leftBound, Integer topBound, Integer width = -1, Integer height = -1) override;
  using TcxCustomGridRowViewInfo::Calculate;
  void Offset(Integer dx, Integer dy) override;
  TcxCustomGridHitTest* GetHitTest(const TPoint& point) override;
  TcxCustomGridCellPainterClass GetPainterClass() override;

  // ---- Access ----
  TcxGridGroupRow* GroupRow() const;
  TcxGridGroupRowStyle RowStyle() const;
  TcxGridGroupSummaryLayout SummaryLayout() const;
  TcxGridGroupCellViewInfo* CellViewInfo() const { return FCellViewInfo; }
  Integer SummaryCellCount() const { return Integer(FSummaryCells.size()); }
  // No range check: the index must lie between 0 and SummaryCellCount() - 1. A negative index is
  // not caught either, as -1 turns into the largest size_t value in the cast.
  TcxGridGroupSummaryCellViewInfo* SummaryCell(Integer index) const { return FSummaryCells[std::size_t(index)]; }
  TcxGridGroupRowSpacerViewInfo* BeginningSpacer() const { return FBeginningSpacer; }
  TcxGridGroupRowSpacerViewInfo* EndingSpacer() const { return FEndingSpacer; }
  // The summary items of the row's level (nil without any).
  TcxDataGroupSummaryItems* GroupSummaryItems() const;
  TcxGridGroupRowSpacerViewInfo* CreateSpacer(const AnsiString& text);
  // The summary cells of the column (nil: those without a column), in list order.
  void GetColumnSummaryCells(TcxGridColumn* column, std::vector<TcxGridGroupSummaryCellViewInfo*>& cells);
  // Returns a reference and not a copy. Do not hold it, or keep iterating over it, across a call
  // that creates or destroys summary cells.
  const std::vector<TcxGridGroupSummaryCellViewInfo*>& InlineSummaryCells();

 private:
  void AddSummaryCell(TcxDataSummaryItem* item, const Variant& value);

  TcxGridGroupCellViewInfo* FCellViewInfo = nullptr;
  TcxGridGroupRowSpacerViewInfo* FBeginningSpacer = nullptr;
  // A second list of bare pointers beside FSummaryCells. When cells are destroyed, neither vector
  // may keep a pointer to them.
  std::vector<TcxGridGroupSummaryCellViewInfo*> FSummaryCellsWithoutColumns;
  std::vector<TcxGridGroupSummaryCellViewInfo*> FSummaryCells;
  TcxGridGroupRowSpacerViewInfo* FEndingSpacer = nullptr;
};

// ---- Group footers ----

class TcxGridRowFootersViewInfo;

// A cell of a group footer. It differs from the cell of the grid's own footer in its caption, view
// parameters and hit test class; everything else is inherited, so a change to the base cell shows
// up here too.
class TcxGridRowFooterCellViewInfo : public TcxGridFooterCellViewInfo {
  ORV_CLASS(TcxGridRowFooterCellViewInfo, TcxGridFooterCellViewInfo)
 public:
  using TcxGridFooterCellViewInfo::TcxGridFooterCellViewInfo;
  void GetCaption(AnsiString& text) override;
  void GetViewParams(TcxViewParams& params) override;
  TClass GetHitTestClass() override;
};

// The footer of one group that ends after a row, `Level` levels above the row's own level.
class TcxGridRowFooterViewInfo : public TcxGridFooterViewInfo {
  ORV_CLASS(TcxGridRowFooterViewInfo, TcxGridFooterViewInfo)
 public:
  TcxGridRowFooterViewInfo(TcxGridRowFootersViewInfo* container, Integer level);
  void AfterConstruction() override;

  virtual Integer GetVisualGroupLevel();
  // The group level whose summaries the footer shows.
  Integer GroupLevel();
  Integer IndentWidth();

  void GetSummaryItemsList(std::vector<TcxDataSummaryItem*>& items) override;
  Boolean AllowsMultipleSummaries() override;
  Boolean HasFooterSeparator() override { return false; }
  TClass GetCellHitTestClass() override { return TcxGridGroupFooterCellHitTest::StaticClass(); }
  // A row footer that exists counts as visible, whatever the base footer would answer. Whether a
  // group footer is shown is thus a question of having an item for it in the container.
  Boolean GetVisible() override { return true; }
  Integer GetPartWidth() override;
  // Takes its result from the virtual GetPartWidth, so an override of that method changes both
  // widths together and they cannot drift apart.
  Integer CalculateWidth() override { return GetPartWidth(); }
  Integer GetCellWidthForColumn(TcxGridColumn* column) override;
  void CalculateCell(Integer index) override;
  void Calculate(Integer leftBound, Integer topBound, Integer width = -1, Integer height = -1) override;
  using TcxGridFooterViewInfo::Calculate;
  TcxGridColumnHeaderViewInfoClass GetItemClass() override;
  void GetViewParams(TcxViewParams& params) override;
  TClass GetHitTestClass() override;
  TcxCustomGridRow* Row() const;
  TcxGridRowFootersViewInfo* Container() const { return FContainer; }
  Integer Level() const { return FLevel; }

 private:
  TcxGridRowFootersViewInfo* FContainer;
  Integer FLevel;
};

// Every group footer below one row.
class TcxGridRowFootersViewInfo : public TObject {
  ORV_CLASS(TcxGridRowFootersViewInfo, TObject)
 public:
  using TCreateSignature = void(TcxCustomGridRowViewInfo* rowViewInfo);
  explicit TcxGridRowFootersViewInfo(TcxCustomGridRowViewInfo* rowViewInfo);
  void BeforeDestruction() override;

  virtual void BeforeRecalculation();
  virtual void Calculate(Integer left, Integer top);
  virtual Integer CalculateHeight();
  virtual TcxCustomGridHitTest* GetHitTest(const TPoint& point);
  virtual void Offset(Integer dx, Integer dy);

  Integer GetFootersHeight();
  Integer GetFootersBestFitWidth(TcxGridColumn* column);
  // Success is reported apart from the coordinate because any integer can be a real top, including
  // a negative one. Use top only when the result is true.
  Boolean GetFooterTopForLevel(Integer level, Integer& top);
  void PaintFooters(TcxCanvas* canvas);
  Integer Count() const { return Integer(FItems.size()); }
  TcxGridRowFooterViewInfo* Item(Integer index) const { return FItems[std::size_t(index)]; }
  TcxCustomGridRowViewInfo* RowViewInfo() const { return FRowViewInfo; }

 private:
  // Starts at -1, which no real height can be, so that 0 stays available as the height of a row
  // without footers.
  Integer FHeight = -1;
  // Item indexes this vector without a range check, so valid indexes run from 0 to Count() - 1.
  std::vector<TcxGridRowFooterViewInfo*> FItems;
  TcxCustomGridRowViewInfo* FRowViewInfo;
};

// ---- Painters ----

class TcxGridGroupRowPainter : public TcxCustomGridRowPainter {
  ORV_CLASS(TcxGridGroupRowPainter, TcxCustomGridRowPainter)
 public:
  using TcxCustomGridRowPainter::TcxCustomGridRowPainter;
  virtual void DrawSummaryCells();
  // Deliberately empty: the row painter fills no background in this overload. The using line below
  // keeps the base class's other DrawBackground overloads callable.
  void DrawBackground(const TRect& rect) override {}
  using TcxCustomGridRowPainter::DrawBackground;
  void DrawRowSeparator() override;
  void Paint() override;
  // An unchecked downcast. The painter must be created for a TcxGridGroupRowViewInfo and nothing
  // else, since a different row view info would be read with the wrong layout and without an
  // error.
  TcxGridGroupRowViewInfo* GroupRowViewInfo() const { return static_cast<TcxGridGroupRowViewInfo*>(GetViewInfo()); }
};

class TcxGridGroupCellPainter : public TcxCustomGridCellPainter {
  ORV_CLASS(TcxGridGroupCellPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawBorder(TcxBorder side) override;
};

// Replaces the whole Paint step, unlike the group cell's painter above, which only changes how a
// border is drawn.
class TcxGridGroupSummaryCellPainter : public TcxCustomGridCellPainter {
  ORV_CLASS(TcxGridGroupSummaryCellPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void Paint() override;
};
