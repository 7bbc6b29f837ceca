// The grid table view: the hit tests of its parts (header, footers, indicator, group-by box,
// rows), which the layout of the view produces.
#pragma once

#include "components/grid/cxGridCustomTableView.h"

// Where a column header stands.
enum TcxGridItemContainerKind : Byte { ckNone, ckCustomizationForm, ckHeader, ckGroupByBox };

// The drag objects that sizing edges start; the table view's sizing installs them.
extern TcxDragAndDropObjectClass cxGridColumnHorzSizingObjectClass;
// A variable rather than a fixed class: TcxGridRowSizingEdgeHitTest reads it anew on each request
// for its drag class. A value assigned later therefore takes effect at once, even for hit tests
// that already exist.
extern TcxDragAndDropObjectClass cxGridRowSizingObjectClass;
// The column moving object of the table controller, for movable columns.
extern TcxDragAndDropObjectClass cxGridColumnMovingObjectClass;

// Adds a hit code and nothing else. It descends from the plain view hit test, not from the column
// one, so a hit on the box itself carries no column and code that handles it must not ask for one.
class TcxGridGroupByBoxHitTest : public TcxCustomGridViewHitTest {
  ORV_CLASS(TcxGridGroupByBoxHitTest, TcxCustomGridViewHitTest)
 public:
  TcxGridGroupByBoxHitTest() = default;
  Integer GetHitTestCode() const override { return htGroupByBox; }
};

// Common base for hits that belong to one column: the header, its sizing edge, its filter button
// and the footer cells. It adds the column and the place it was hit in, and leaves the hit code to
// its descendants. Code that needs just the column can test for this class instead of listing the
// codes.
class TcxCustomGridColumnHitTest : public TcxCustomGridViewHitTest {
  ORV_CLASS(TcxCustomGridColumnHitTest, TcxCustomGridViewHitTest)
 public:
  TcxCustomGridColumnHitTest() = default;
  // Null until SetColumn is called. The result has the general item type, so a caller that needs
  // members of TcxGridColumn has to cast it.
  TcxCustomGridTableItem* GetColumn() const { return FColumn; }
  void SetColumn(TcxCustomGridTableItem* value) { FColumn = value; }
  TcxGridItemContainerKind GetHitContainerKind() const { return FHitContainerKind; }
  // Set apart from the column because the hit code does not tell the places apart: a header in the
  // group-by box and one in the header row can both report htColumnHeader, and this kind is what
  // distinguishes them. It stays ckNone until it is set.
  void SetHitContainerKind(TcxGridItemContainerKind value) { FHitContainerKind = value; }

 private:
  // A plain reference: this class neither creates nor frees the column, so the hit test must not
  // be used once the column has been destroyed.
  TcxCustomGridTableItem* FColumn = nullptr;
  TcxGridItemContainerKind FHitContainerKind = ckNone;
};

class TcxGridColumnHeaderHitTest : public TcxCustomGridColumnHitTest {
  ORV_CLASS(TcxGridColumnHeaderHitTest, TcxCustomGridColumnHitTest)
 public:
  TcxGridColumnHeaderHitTest() = default;
  Integer GetHitTestCode() const override { return htColumnHeader; }
  // The column moving object when the column can be moved.
  TcxDragAndDropObjectClass DragAndDropObjectClass() override;
};

// The code, the cursor and the drag class have to agree, as together they make the edge act as a
// sizing handle. The drag class is returned without looking at the column, so the choice of
// whether an edge can be dragged at all falls to whoever produces this hit test.
class TcxGridColumnHeaderHorzSizingEdgeHitTest : public TcxCustomGridColumnHitTest {
  ORV_CLASS(TcxGridColumnHeaderHorzSizingEdgeHitTest, TcxCustomGridColumnHitTest)
 public:
  TcxGridColumnHeaderHorzSizingEdgeHitTest() = default;
  Integer GetHitTestCode() const override { return htColumnHeaderHorzSizingEdge; }
  TCursor Cursor() override { return crcxGridHorzSize; }
  TcxDragAndDropObjectClass DragAndDropObjectClass() override { return cxGridColumnHorzSizingObjectClass; }
};

// A sibling of the header hit test, not a descendant. It therefore does not pick up the header's
// column moving object, and a test for the header class does not match a hit on the button.
class TcxGridColumnHeaderFilterButtonHitTest : public TcxCustomGridColumnHitTest {
  ORV_CLASS(TcxGridColumnHeaderFilterButtonHitTest, TcxCustomGridColumnHitTest)
 public:
  TcxGridColumnHeaderFilterButtonHitTest() = default;
  Integer GetHitTestCode() const override { return htColumnHeaderFilterButton; }
};

class TcxGridFooterHitTest : public TcxCustomGridViewHitTest {
  ORV_CLASS(TcxGridFooterHitTest, TcxCustomGridViewHitTest)
 public:
  TcxGridFooterHitTest() = default;
  Integer GetHitTestCode() const override { return htFooter; }
};

// Descends from the column hit test and not from TcxGridFooterHitTest, because a cell needs a
// column. A class test for the footer therefore misses its cells: code that means the whole footer
// area has to accept both classes.
class TcxGridFooterCellHitTest : public TcxCustomGridColumnHitTest {
  ORV_CLASS(TcxGridFooterCellHitTest, TcxCustomGridColumnHitTest)
 public:
  TcxGridFooterCellHitTest() = default;
  Integer GetHitTestCode() const override { return htFooterCell; }
  // The summary item of the cell (a TcxDataSummaryItem).
  TObject* GetSummaryItem() const { return FSummaryItem; }
  // Keeps the pointer alone and takes no ownership. The parameter is a TObject, so the compiler
  // does not check that a summary item is passed, while readers will cast it to one.
  void SetSummaryItem(TObject* value) { FSummaryItem = value; }

 private:
  TObject* FSummaryItem = nullptr;
};

// Is a footer hit test by class but reports its own code. A class test for TcxGridFooterHitTest is
// therefore also true for group footers, and code that must tell the two apart has to compare
// htFooter with htGroupFooter.
class TcxGridGroupFooterHitTest : public TcxGridFooterHitTest {
  ORV_CLASS(TcxGridGroupFooterHitTest, TcxGridFooterHitTest)
 public:
  TcxGridGroupFooterHitTest() = default;
  Integer GetHitTestCode() const override { return htGroupFooter; }
};

// Inherits the column and the summary item from the footer cell and changes the code alone. As
// with the group footer, a class test for the parent also matches this class, so compare the codes
// where the difference matters.
class TcxGridGroupFooterCellHitTest : public TcxGridFooterCellHitTest {
  ORV_CLASS(TcxGridGroupFooterCellHitTest, TcxGridFooterCellHitTest)
 public:
  TcxGridGroupFooterCellHitTest() = default;
  Integer GetHitTestCode() const override { return htGroupFooterCell; }
};

// Descends from the record hit test, so the indicator of a row counts as a hit on that row. The
// part of the indicator column that belongs to no row is covered by TcxGridIndicatorHitTest, which
// is not a record hit.
class TcxGridRowIndicatorHitTest : public TcxGridRecordHitTest {
  ORV_CLASS(TcxGridRowIndicatorHitTest, TcxGridRecordHitTest)
 public:
  TcxGridRowIndicatorHitTest() = default;
  Integer GetHitTestCode() const override { return htRowIndicator; }
  // Depends on FMultiSelect, so SetMultiSelect has to come before the cursor is asked for. With
  // the initial False the result is crDefault; after SetMultiSelect(True) it is crcxGridSelectRow.
  TCursor Cursor() override { return FMultiSelect ? crcxGridSelectRow : crDefault; }
  Boolean GetMultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(Boolean value) { FMultiSelect = value; }

 private:
  Boolean FMultiSelect = false;
};

// The row counterpart of the column sizing edge: code, cursor and drag class belong together here
// too. As a record hit test it stays tied to the row whose edge was hit, which is the row to be
// sized.
class TcxGridRowSizingEdgeHitTest : public TcxGridRecordHitTest {
  ORV_CLASS(TcxGridRowSizingEdgeHitTest, TcxGridRecordHitTest)
 public:
  TcxGridRowSizingEdgeHitTest() = default;
  Integer GetHitTestCode() const override { return htRowSizingEdge; }
  TCursor Cursor() override { return crcxGridVertSize; }
  TcxDragAndDropObjectClass DragAndDropObjectClass() override { return cxGridRowSizingObjectClass; }
};

class TcxGridIndicatorHitTest : public TcxCustomGridViewHitTest {
  ORV_CLASS(TcxGridIndicatorHitTest, TcxCustomGridViewHitTest)
 public:
  TcxGridIndicatorHitTest() = default;
  Integer GetHitTestCode() const override { return htIndicator; }
};

// Extends the indicator hit test, so a class test for TcxGridIndicatorHitTest accepts the header
// corner too, while the code htIndicatorHeader still singles it out.
class TcxGridIndicatorHeaderHitTest : public TcxGridIndicatorHitTest {
  ORV_CLASS(TcxGridIndicatorHeaderHitTest, TcxGridIndicatorHitTest)
 public:
  TcxGridIndicatorHeaderHitTest() = default;
  Integer GetHitTestCode() const override { return htIndicatorHeader; }
};

// Still a record hit test, so a hit on the indent can be traced to its row, but it withdraws from
// the record area through IsRecordArea.
class TcxGridRowLevelIndentHitTest : public TcxGridRecordHitTest {
  ORV_CLASS(TcxGridRowLevelIndentHitTest, TcxGridRecordHitTest)
 public:
  TcxGridRowLevelIndentHitTest() = default;
  Integer GetHitTestCode() const override { return htRowLevelIndent; }
  // Code that asks IsRecordArea treats the indent as lying outside the record's own area although
  // the class is a record hit test. Removing this override would make a click on the indent count
  // like one on the row.
  Boolean IsRecordArea() const override { return false; }
};

class TcxGridHeaderHitTest : public TcxCustomGridViewHitTest {
  ORV_CLASS(TcxGridHeaderHitTest, TcxCustomGridViewHitTest)
 public:
  TcxGridHeaderHitTest() = default;
  Integer GetHitTestCode() const override { return htHeader; }
};

// Tied to a record and not to a column, because a group row's summary is a part of that row. That
// is why it keeps a summary item of its own instead of inheriting the one in
// TcxGridFooterCellHitTest.
class TcxGridGroupSummaryHitTest : public TcxGridRecordHitTest {
  ORV_CLASS(TcxGridGroupSummaryHitTest, TcxGridRecordHitTest)
 public:
  TcxGridGroupSummaryHitTest() = default;
  Integer GetHitTestCode() const override { return htGroupSummary; }
  TObject* GetSummaryItem() const { return FSummaryItem; }
  void SetSummaryItem(TObject* value) { FSummaryItem = value; }

 private:
  TObject* FSummaryItem = nullptr;
};

// Based on the record cell hit test, not the plain record one, since the preview shows the value
// of one column. Handlers written for record cells therefore accept it as well, and the code
// htPreview tells it from an ordinary cell.
class TcxGridPreviewHitTest : public TcxGridRecordCellHitTest {
  ORV_CLASS(TcxGridPreviewHitTest, TcxGridRecordCellHitTest)
 public:
  TcxGridPreviewHitTest() = default;
  Integer GetHitTestCode() const override { return htPreview; }
};

// ==== The grid table view: view, columns, rows, options and styles ============================
//
// Records shown as rows under a row of column headers. The view's layout classes (table view
// info, row, header, footer and indicator view infos, painters) live in their own sources; the
// view and the rows reach them through the class factories declared here.

class TcxGridTableView;
class TcxGridColumn;
class TcxCustomGridRow;
class TcxGridGroupRow;
class TcxGridDataRow;
class TcxGridFilterRow;
class TcxGridViewData;
class TcxGridTableViewStyles;
class TcxGridTableOptionsView;
class TcxGridFilterRowOptions;
class TcxGridNewItemRowOptions;
class TcxGridPreview;
class TcxGridColumnHeaderViewInfo;
class TcxCustomGridIndicatorItemViewInfo;
// Pointers to this class need no more than the declaration, but TcxGridTableSummaryItem further
// down derives from it, and a base class must be complete. The full definition therefore has to
// come in through the include above.
class TcxDataSummaryItem;
// As with the summary item, the style sheet class at the end of the styles section derives from
// this one, so its full definition must be known by then.
class TcxCustomStyleSheet;

// Zero is glBoth and glNone is 1, so the value cannot be used as a Boolean for whether there are
// lines. Test for the two directions by name: vertical lines belong to glBoth and glVertical,
// horizontal ones to glBoth and glHorizontal.
enum TcxGridLines : Byte { glBoth, glNone, glVertical, glHorizontal };
// Zero means no group footers. The other two modes both show them, so a test for footers being on
// is a comparison with gfInvisible, not with one of the visible modes.
enum TcxGridGroupFootersMode : Byte { gfInvisible, gfVisibleWhenExpanded, gfAlwaysVisible };
enum TcxGridGroupRowStyle : Byte { grsStandard, grsOffice11 };
enum TcxGridGroupSummaryLayout : Byte { gslStandard, gslAlignWithColumns, gslAlignWithColumnsAndDistribute };
enum TcxGridPreviewPlace : Byte { ppBottom, ppTop };
enum TcxGridFilterRowApplyChangesMode : Byte { fracOnCellExit, fracImmediately };

// Style indexes of the grid table view (after the custom table view's 0 .. 7).
inline constexpr Integer vsFilterRowInfoText = 8;
// These indexes run from 8 to 18 without a gap. The accessors of TcxGridTableViewStyles pass them
// to GetStyleValue and SetStyleValue, so each number must stay unique and clear of the inherited 0
// to 7; two equal numbers would make two properties share one style.
inline constexpr Integer vsFooter = 9;
inline constexpr Integer vsGroup = 10;
inline constexpr Integer vsGroupByBox = 11;
inline constexpr Integer vsGroupFooterSortedSummary = 12;
inline constexpr Integer vsGroupSortedSummary = 13;
inline constexpr Integer vsGroupSummary = 14;
inline constexpr Integer vsHeader = 15;
inline constexpr Integer vsNewItemRowInfoText = 16;
inline constexpr Integer vsIndicator = 17;
inline constexpr Integer vsPreview = 18;
// Style indexes of a column (0 is the item's content).
inline constexpr Integer isFooter = 1;
// A number space of its own, for column styles: the footer is 1 here but vsFooter is 9 for the
// view, and the header is 3 against 15. Both are plain integers, so the compiler does not object
// when an index is handed to the wrong styles object.
inline constexpr Integer isGroupSummary = 2;
inline constexpr Integer isHeader = 3;
// Background bitmap indexes of the grid table view (0 .. 2 as in the custom table view).
inline constexpr Integer bbFooter = 3;
// A third number space, for bitmaps. The same part has different numbers in each: the header is
// bitmap 4 here, style 15 of the view and style 3 of a column.
// TcxGridTableBackgroundBitmaps::GetBitmapStyleIndex is the place that relates bitmap indexes to
// style indexes.
inline constexpr Integer bbHeader = 4;
inline constexpr Integer bbGroup = 5;
inline constexpr Integer bbGroupByBox = 6;
inline constexpr Integer bbIndicator = 7;
inline constexpr Integer bbPreview = 8;

using TcxGridColumnEvent = orv::Event<void(TcxGridTableView* sender, TcxGridColumn* column)>;
using TcxGridColumnCustomDrawHeaderEvent =
    orv::Event<void(TcxGridTableView* sender, TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo, Boolean& done)>;
using TcxGridTableCellCustomDrawEvent =
    orv::Event<void(TcxCustomGridTableView* sender, TcxCanvas* canvas, TcxGridTableCellViewInfo* viewInfo, Boolean& done)>;
using TcxGridGroupSummaryCellCustomDrawEvent =
    orv::Event<void(TObject* sender, TcxCanvas* canvas, TcxGridGroupRow* row, TcxGridColumn* column,
                    TcxDataSummaryItem* summaryItem, TcxCustomGridViewCellViewInfo* viewInfo, Boolean& done)>;
using TcxGridIndicatorCellCustomDrawEvent = orv::Event<void(
    TcxGridTableView* sender, TcxCanvas* canvas, TcxCustomGridIndicatorItemViewInfo* viewInfo, Boolean& done)>;
using TcxGridColumnCompareRowValuesEvent =
    orv::Event<void(TcxGridColumn* sender, TcxGridDataRow* row1, TcxCustomEditProperties* properties1,
                    const Variant& value1, TcxGridDataRow* row2, TcxCustomEditProperties* properties2,
                    const Variant& value2, Boolean& areEqual)>;
using TcxGridColumnCompareValuesEvent =
    orv::Event<void(TcxGridColumn* sender, TcxCustomEditProperties* properties1, const Variant& value1,
                    TcxCustomEditProperties* properties2, const Variant& value2, Boolean& areEqual)>;
using TcxGridGetFooterStyleExEvent = orv::Event<void(TcxGridTableView* sender, TcxCustomGridRow* row,
                                                     TcxGridColumn* column, Integer footerGroupLevel, TcxStyle*& style)>;
using TcxGridGetFooterSummaryStyleEvent =
    orv::Event<void(TcxGridTableView* view, TcxCustomGridRow* row, TcxGridColumn* column, Integer footerGroupLevel,
                    TcxDataSummaryItem* summaryItem, TcxStyle*& style)>;
using TcxGridGetGroupSummaryStyleEvent = orv::Event<void(TcxGridTableView* sender, TcxGridGroupRow* row,
                                                         TcxGridColumn* column, TcxDataSummaryItem* summaryItem,
                                                         TcxStyle*& style)>;
using TcxGridGetHeaderStyleEvent = orv::Event<void(TcxGridTableView* sender, TcxGridColumn* column, TcxStyle*& style)>;
using TcxGridGetGroupStyleEvent =
    orv::Event<void(TcxGridTableView* sender, TcxCustomGridRecord* record, Integer level, TcxStyle*& style)>;

// ==== Columns =================================================================================

class TcxGridColumnOptions : public TcxCustomGridTableItemOptions {
  ORV_CLASS(TcxGridColumnOptions, TcxCustomGridTableItemOptions)
 public:
  explicit TcxGridColumnOptions(TcxCustomGridTableItem* item);
  void Assign(TPersistent* source) override;

  // Off by default, so a column takes part in merging after an explicit choice. This is one of
  // several conditions: TcxGridColumn::CanCellMerging and the view's CanCellMerging are separate
  // virtual questions, and the view has an AllowCellMerging switch as well.
  Boolean GetCellMerging() const { return FCellMerging; }
  void SetCellMerging(Boolean value);
  // TcxGridColumn::HasGroupFooters returns this value as it stands. A descendant can override that
  // method, so ask the column and not its options when deciding whether to lay out a group footer
  // cell.
  Boolean GetGroupFooters() const { return FGroupFooters; }
  void SetGroupFooters(Boolean value);
  // TcxGridColumn::HasFixedWidth returns the opposite of this: with HorzSizing False the column
  // reports a fixed width. Turning the option off thus also affects code that asks which columns
  // may give or take width, not just dragging by the user.
  Boolean GetHorzSizing() const { return FHorzSizing; }
  void SetHorzSizing(Boolean value);

 private:
  Boolean FCellMerging = false;
  Boolean FGroupFooters = true;
  Boolean FHorzSizing = true;
};

// Works on two levels: the stored styles live in the inherited array under the isXxx indexes,
// while the five events are fields here. The lookups for footer, group summary and header bring
// both together into a TcxViewParams, which the caller passes by reference and gets back filled
// in.
class TcxGridColumnStyles : public TcxCustomGridTableItemStyles {
  ORV_CLASS(TcxGridColumnStyles, TcxCustomGridTableItemStyles)
 public:
  explicit TcxGridColumnStyles(TPersistent* owner) : TcxCustomGridTableItemStyles(owner) {}
  void Assign(TPersistent* source) override;
  TcxGridColumn* GetGridColumn() const;
  TcxGridTableView* GetGridTableView() const;

  // Parameter lookups: the events' style over the stored style over the view's defaults.
  virtual void GetFooterParams(TcxCustomGridRow* row, Integer footerGroupLevel, TcxDataSummaryItem* summaryItem,
                               TcxViewParams& params);
  // Takes the group row and the summary item but no column, since the styles object already
  // belongs to one. The matching lookup in the view's styles takes a general record instead of a
  // group row.
  virtual void GetGroupSummaryParams(TcxGridGroupRow* row, TcxDataSummaryItem* summaryItem, TcxViewParams& params);
  virtual void GetHeaderParams(TcxViewParams& params);

  // Returns the style stored for this column alone, which may differ from what is drawn: events
  // can override it and the view's defaults can stand in for it. Use GetFooterParams for the look
  // in effect; the same holds for the group summary and header pairs below.
  TcxStyle* GetFooter() const { return GetStyleValue(isFooter); }
  void SetFooter(TcxStyle* value) { SetStyleValue(isFooter, value); }
  TcxStyle* GetGroupSummary() const { return GetStyleValue(isGroupSummary); }
  void SetGroupSummary(TcxStyle* value) { SetStyleValue(isGroupSummary, value); }
  TcxStyle* GetHeader() const { return GetStyleValue(isHeader); }
  void SetHeader(TcxStyle* value) { SetStyleValue(isHeader, value); }
  const TcxGridGetCellStyleEvent& GetOnGetFooterStyle() const { return FOnGetFooterStyle; }
  void SetOnGetFooterStyle(const TcxGridGetCellStyleEvent& value);
  // The three footer events differ in how closely they can tell cells apart. The plain one has the
  // signature of a content cell event, this one adds the footer's group level, and the summary one
  // adds the summary item too, which matters when a cell shows several summaries.
  const TcxGridGetFooterStyleExEvent& GetOnGetFooterStyleEx() const { return FOnGetFooterStyleEx; }
  void SetOnGetFooterStyleEx(const TcxGridGetFooterStyleExEvent& value);
  const TcxGridGetFooterSummaryStyleEvent& GetOnGetFooterSummaryStyle() const { return FOnGetFooterSummaryStyle; }
  void SetOnGetFooterSummaryStyle(const TcxGridGetFooterSummaryStyleEvent& value);
  const TcxGridGetGroupSummaryStyleEvent& GetOnGetGroupSummaryStyle() const { return FOnGetGroupSummaryStyle; }
  void SetOnGetGroupSummaryStyle(const TcxGridGetGroupSummaryStyleEvent& value);
  const TcxGridGetHeaderStyleEvent& GetOnGetHeaderStyle() const { return FOnGetHeaderStyle; }
  void SetOnGetHeaderStyle(const TcxGridGetHeaderStyleEvent& value);

 protected:
  // The signature has room for one TObject beside the index, yet a footer query depends on a row,
  // a column, a level and a summary item. The two small classes below bundle such arguments into
  // one object; a new kind of query with several arguments needs a similar carrier.
  void GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) override;

 private:
  TcxGridGetCellStyleEvent FOnGetFooterStyle;
  TcxGridGetFooterStyleExEvent FOnGetFooterStyleEx;
  TcxGridGetFooterSummaryStyleEvent FOnGetFooterSummaryStyle;
  TcxGridGetGroupSummaryStyleEvent FOnGetGroupSummaryStyle;
  TcxGridGetHeaderStyleEvent FOnGetHeaderStyle;
};

// Where a footer cell stands, for one style query.
class TcxGridRowFooterCellPos : public TObject {
  ORV_CLASS(TcxGridRowFooterCellPos, TObject)
 public:
  // Copies the four arguments into public fields and does nothing more. It owns none of the
  // objects, so it is meant to live for the length of a query and must not be kept once a row may
  // have been rebuilt.
  TcxGridRowFooterCellPos(TcxCustomGridRow* row, TcxGridColumn* column, Integer footerGroupLevel,
                          TcxDataSummaryItem* summaryItem)
      : Row(row), Column(column), FooterGroupLevel(footerGroupLevel), SummaryItem(summaryItem) {}
  TcxCustomGridRow* Row;
  TcxGridColumn* Column;
  Integer FooterGroupLevel;
  TcxDataSummaryItem* SummaryItem;
};

// A group row's summary, for one style query.
class TcxGridGroupSummaryInfo : public TObject {
  ORV_CLASS(TcxGridGroupSummaryInfo, TObject)
 public:
  // Needs no column or level, unlike the footer position: the group row brings its own level, and
  // the summary item identifies which of its summaries is meant.
  TcxGridGroupSummaryInfo(TcxGridGroupRow* row, TcxDataSummaryItem* summaryItem) : Row(row), SummaryItem(summaryItem) {}
  TcxGridGroupRow* Row;
  TcxDataSummaryItem* SummaryItem;
};

// The column's view of the controller's summary items linked to it (nothing stored of its own).
class TcxGridColumnSummary : public TcxCustomGridTableItemCustomOptions {
  ORV_CLASS(TcxGridColumnSummary, TcxCustomGridTableItemCustomOptions)
 public:
  // Forwards the item and sets up nothing else. As the values belong to the data controller's
  // summary items, two reads can differ without any setter of this class having been called in
  // between.
  explicit TcxGridColumnSummary(TcxCustomGridTableItem* item) : TcxCustomGridTableItemCustomOptions(item) {}
  void Assign(TPersistent* source) override;

  // Index 0 the footer, 1 the group footers, 2 the group rows.
  TcxSummaryKind GetKind(Integer index);
  // The index chooses one of three collections of summaries, so 0, 1 and 2 are the valid values.
  // It is a plain Integer, which is why the named pairs below are the better entry: they cannot
  // pass a wrong index.
  void SetKind(Integer index, TcxSummaryKind value);
  AnsiString GetFormat(Integer index);
  void SetFormat(Integer index, const AnsiString& value);
  // The named pairs are thin fronts with the index filled in. For example SetGroupFooterFormat(f)
  // is SetFormat(1, f) and GetGroupKind() is GetKind(2). Change the behaviour in the indexed
  // methods, and all three places follow.
  TcxSummaryKind GetFooterKind() { return GetKind(0); }
  void SetFooterKind(TcxSummaryKind value) { SetKind(0, value); }
  AnsiString GetFooterFormat() { return GetFormat(0); }
  void SetFooterFormat(const AnsiString& value) { SetFormat(0, value); }
  TcxSummaryKind GetGroupFooterKind() { return GetKind(1); }
  void SetGroupFooterKind(TcxSummaryKind value) { SetKind(1, value); }
  AnsiString GetGroupFooterFormat() { return GetFormat(1); }
  void SetGroupFooterFormat(const AnsiString& value) { SetFormat(1, value); }
  TcxSummaryKind GetGroupKind() { return GetKind(2); }
  void SetGroupKind(TcxSummaryKind value) { SetKind(2, value); }
  AnsiString GetGroupFormat() { return GetFormat(2); }
  void SetGroupFormat(const AnsiString& value) { SetFormat(2, value); }
  // Sorting by summary is offered for the group footers and the group rows, which are indexes 1
  // and 2. The view's footer has no such pair, because one total for the whole view gives no order
  // between groups.
  Boolean GetSortByGroupFooterSummary();
  void SetSortByGroupFooterSummary(Boolean value);
  Boolean GetSortByGroupSummary();
  void SetSortByGroupSummary(Boolean value);
};

using TcxGridColumnSummaryClass = orv::ClassOf<TcxGridColumnSummary>;

// Adds to a table item what a column under a header needs: header glyph, footer and group summary
// alignment, merging, selection and a summary object. It narrows the inherited options and styles
// to its own classes through the class factories, and answers position questions that the layout
// asks. Its own handlers for drawing and header clicks stand beside similar ones in the view.
class TcxGridColumn : public TcxCustomGridTableItem {
  ORV_CLASS(TcxGridColumn, TcxCustomGridTableItem)
 public:
  explicit TcxGridColumn(TComponent* owner);
  // Teardown that relies on virtual calls belongs here and not in the destructor: once
  // ~TcxGridColumn runs, a virtual call no longer reaches an override in a derived class.
  void BeforeDestruction() override;
  ~TcxGridColumn() override;
  void Assign(TPersistent* source) override;

  TcxGridTableView* GetGridView() const;
  // The unchecked cast holds because GetOptionsClass below names TcxGridColumnOptions as the class
  // to create. A descendant that overrides the factory has to return that class or one derived
  // from it, or this cast would yield an object of the wrong type.
  TcxGridColumnOptions* GetOptions() const { return static_cast<TcxGridColumnOptions*>(inherited::GetOptions()); }
  void SetOptions(TcxGridColumnOptions* value) { inherited::SetOptions(value); }
  // Rests on GetStylesClass in the same way as the options getter rests on its factory: override
  // the factory only with a class derived from TcxGridColumnStyles.
  TcxGridColumnStyles* GetStyles() const { return static_cast<TcxGridColumnStyles*>(inherited::GetStyles()); }
  void SetStyles(TcxGridColumnStyles* value) { inherited::SetStyles(value); }
  TcxGridColumnSummary* GetSummary() const { return FSummary; }
  // Copies the contents and leaves the pointer alone, so the column keeps its own summary object
  // and the caller keeps the one passed in. FSummary starts as null and is not tested here, so the
  // setter is valid after the sub-objects have been created.
  void SetSummary(TcxGridColumnSummary* value) { FSummary->Assign(value); }

  // Has an assigned flag beside the stored value because taLeftJustify in the field is ambiguous:
  // it may have been chosen or may be the initial value. Read the alignment through this getter
  // and not from the field, so that the flag is taken into account.
  TAlignment GetFooterAlignmentHorz();
  void SetFooterAlignmentHorz(TAlignment value);
  Boolean IsFooterAlignmentHorzStored();
  // Follows the same pattern as the footer alignment, with a flag of its own. The two are
  // independent: assigning one alignment does not mark the other as assigned.
  TAlignment GetGroupSummaryAlignment();
  void SetGroupSummaryAlignment(TAlignment value);
  Boolean IsGroupSummaryAlignmentStored();
  // Returns the column's own bitmap object, so a caller can alter its pixels without going through
  // SetHeaderGlyph. HeaderGlyphChanged has the shape of a change handler for that case.
  TBitmap* GetHeaderGlyph() const { return FHeaderGlyph; }
  void SetHeaderGlyph(TBitmap* value);
  TAlignment GetHeaderGlyphAlignmentHorz() const { return FHeaderGlyphAlignmentHorz; }
  void SetHeaderGlyphAlignmentHorz(TAlignment value);
  TcxAlignmentVert GetHeaderGlyphAlignmentVert() const { return FHeaderGlyphAlignmentVert; }
  void SetHeaderGlyphAlignmentVert(TcxAlignmentVert value);
  // Reads a cached flag; the list of selected columns is held by the controller. Change the
  // selection with SetSelected, which works through the controller. SetSelectedValue writes the
  // flag alone, and calling it from elsewhere would leave the flag and the controller's list in
  // disagreement.
  Boolean GetSelected() const { return FSelected; }
  // Joins or leaves the controller's selected columns.
  void SetSelected(Boolean value);
  // Kept by the controller's column selection.
  void SetSelectedValue(Boolean value) { FSelected = value; }

  // ---- Events ----
  const TcxGridColumnCompareRowValuesEvent& GetOnCompareRowValuesForCellMerging() const {
    return FOnCompareRowValuesForCellMerging;
  }
  // The row form of the comparison, for handlers that need other values of the two records. It
  // receives all that the value form does plus the two rows, and both answer through the areEqual
  // reference, so a handler that leaves it alone accepts the value it was given.
  void SetOnCompareRowValuesForCellMerging(const TcxGridColumnCompareRowValuesEvent& value);
  const TcxGridColumnCompareValuesEvent& GetOnCompareValuesForCellMerging() const {
    return FOnCompareValuesForCellMerging;
  }
  void SetOnCompareValuesForCellMerging(const TcxGridColumnCompareValuesEvent& value);
  // Shares its event type with the header, so the handler receives a TcxGridColumnHeaderViewInfo
  // for a footer cell too. A handler attached to both events has to look at the view info to know
  // which part it is drawing.
  const TcxGridColumnCustomDrawHeaderEvent& GetOnCustomDrawFooterCell() const { return FOnCustomDrawFooterCell; }
  void SetOnCustomDrawFooterCell(const TcxGridColumnCustomDrawHeaderEvent& value);
  const TcxGridGroupSummaryCellCustomDrawEvent& GetOnCustomDrawGroupSummaryCell() const {
    return FOnCustomDrawGroupSummaryCell;
  }
  void SetOnCustomDrawGroupSummaryCell(const TcxGridGroupSummaryCellCustomDrawEvent& value);
  const TcxGridColumnCustomDrawHeaderEvent& GetOnCustomDrawHeader() const { return FOnCustomDrawHeader; }
  void SetOnCustomDrawHeader(const TcxGridColumnCustomDrawHeaderEvent& value);
  const TNotifyEvent& GetOnHeaderClick() const { return FOnHeaderClick; }
  void SetOnHeaderClick(const TNotifyEvent& value);

  // ---- New virtual operations ----
  virtual TcxGridColumnSummaryClass GetSummaryClass() { return TcxGridColumnSummary::StaticClass(); }
  // Under ColumnAutoWidth: every column takes the width its header has now.
  virtual void AutoWidthChanged();
  // Virtual so that a descendant can rule merging out whatever the option says. The view's
  // IsCellMergingActive asks about the visible columns, so a change here can also affect how the
  // view treats its rows as a whole.
  virtual Boolean CanCellMerging();
  virtual Boolean HasGroupFooters() { return GetOptions()->GetGroupFooters(); }
  // These answers describe a layout with one line of columns, where each column touches both the
  // top and the bottom edge. With columns A, B and C in view, A is leftmost, C is rightmost, and
  // all three are topmost and bottommost. A descendant that stacks columns has to override them.
  virtual Boolean IsMostBottom() { return true; }
  virtual Boolean IsMostLeft() { return IsFirst(); }
  // The record variants fall back on the plain ones, so overriding IsMostBottom changes this
  // answer too. Override the record variant by itself when the cells of a record are arranged
  // differently from the headers.
  virtual Boolean IsRecordMostBottom() { return IsMostBottom(); }
  virtual Boolean IsRecordMostLeft() { return IsMostLeft(); }
  virtual Boolean IsRecordMostRight() { return IsMostRight(); }
  virtual Boolean IsMostRight() { return IsLast(); }
  virtual Boolean IsMostTop() { return true; }
  // Virtual, so that the choice is made per column. The view-wide setting is
  // ColumnHidingOnGrouping in the customize options; ask this method when grouping a column
  // instead of reading that setting directly.
  virtual Boolean HideOnGrouping();
  // The done flag passes by reference through the handlers: once it is True the default drawing is
  // to be skipped. An override should therefore respect a value that is already True and not reset
  // it.
  virtual void DoCustomDrawFooterCell(TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo, Boolean& done);
  virtual void DoCustomDrawGroupSummaryCell(TcxCanvas* canvas, TcxCustomGridViewCellViewInfo* viewInfo,
                                            Boolean& done);
  virtual void DoCustomDrawHeader(TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo, Boolean& done);
  virtual void DoHeaderClick();
  // Tells whether the column itself has a handler. The view has a footer cell event of its own
  // with a similar question, so both must be asked before deciding that custom drawing can be left
  // out.
  Boolean HasCustomDrawFooterCell() const { return bool(FOnCustomDrawFooterCell); }
  Boolean HasCustomDrawGroupSummaryCell() const { return bool(FOnCustomDrawGroupSummaryCell); }
  Boolean HasCustomDrawHeader() const { return bool(FOnCustomDrawHeader); }

  // ---- Other operations ----
  Boolean IsPreview();
  // Takes everything that either merging event needs: both rows for the row form, and the two
  // properties and values for both. Row order matters to handlers, as row1, properties1 and value1
  // belong together and must not be mixed with the second set.
  Boolean CompareValuesForCellMerging(TcxGridDataRow* row1, TcxCustomEditProperties* properties1,
                                      const Variant& value1, TcxGridDataRow* row2,
                                      TcxCustomEditProperties* properties2, const Variant& value2);
  // Groups or ungroups as a drag to or from the group-by box does; whether grouping is allowed.
  Boolean ChangeGroupIndex(Integer value, Boolean restoreVisibility = true);
  // The group row's summary cell, the header and the footer cells of the layout (set by it).
  void FocusWithSelection();

  // ---- Item overrides ----
  Boolean GetStoredProperties(TStrings* properties) override;
  // The name is the key that links the three stored property methods: a name listed by
  // GetStoredProperties has to be understood by both the reader and the writer. Add a new property
  // to all three, and pass names that are not known here on to the inherited method.
  void GetStoredPropertyValue(const AnsiString& name, Variant& value) override;
  void SetStoredPropertyValue(const AnsiString& name, const Variant& value) override;
  // Paired with DestroySubClasses. What is created here must be released there, and both should
  // call the inherited version so that the options and styles of the base item are handled too.
  void CreateSubClasses() override;
  void DestroySubClasses() override;
  TcxCustomGridTableItemOptionsClass GetOptionsClass() override { return TcxGridColumnOptions::StaticClass(); }
  TcxCustomGridTableItemStylesClass GetStylesClass() override { return TcxGridColumnStyles::StaticClass(); }
  void BestFitApplied(Boolean fireEvents) override;
  Integer CalculateBestFitWidth() override;
  Boolean CanEdit() override;
  Boolean CanFocus(TcxCustomGridRecord* record) override;
  // Concerns sizing by the user, and is a separate question from HasFixedWidth below. One asks
  // whether the edge may be dragged, the other whether the layout must leave the width alone.
  Boolean CanHorzSize() override;
  void ForceWidth(Integer value) override;
  Boolean GetFixed() override;
  // The inverse of the HorzSizing option: True there gives False here, so with the default option
  // a column's width is not fixed.
  Boolean HasFixedWidth() override { return !GetOptions()->GetHorzSizing(); }
  Boolean ReadVisible() override;
  Boolean ReadVisibleForCustomization() override;
  // Goes together with ReadVisible: one decides whether the visible state is written, the other
  // what is read. A change to the rule in one needs the same change in the other, or a column may
  // come back with a different visibility than it was saved with. The customization pair follows
  // the same rule.
  Boolean ShouldStoreVisible() override;
  Boolean ShouldStoreVisibleForCustomization() override;
  void GetEditValue(Variant& value) override;
  void SetEditValue(const Variant& value) override;

 private:
  void HeaderGlyphChanged(TObject* sender);

  TAlignment FFooterAlignmentHorz = taLeftJustify;
  // Starts False, so FFooterAlignmentHorz holds nothing meaningful until an alignment is assigned.
  // Code that sets the field directly has to raise this flag as well.
  Boolean FIsFooterAlignmentHorzAssigned = false;
  TAlignment FGroupSummaryAlignment = taLeftJustify;
  Boolean FIsGroupSummaryAlignmentAssigned = false;
  TBitmap* FHeaderGlyph = nullptr;
  TAlignment FHeaderGlyphAlignmentHorz = taLeftJustify;
  TcxAlignmentVert FHeaderGlyphAlignmentVert = vaCenter;
  Boolean FSelected = false;
  // Null until the column's sub-objects are created. GetSummaryClass supplies the class, so a
  // descendant can substitute its own summary object without touching this field.
  TcxGridColumnSummary* FSummary = nullptr;
  TcxGridColumnCompareRowValuesEvent FOnCompareRowValuesForCellMerging;
  TcxGridColumnCompareValuesEvent FOnCompareValuesForCellMerging;
  TcxGridColumnCustomDrawHeaderEvent FOnCustomDrawFooterCell;
  TcxGridGroupSummaryCellCustomDrawEvent FOnCustomDrawGroupSummaryCell;
  TcxGridColumnCustomDrawHeaderEvent FOnCustomDrawHeader;
  TNotifyEvent FOnHeaderClick;
};

using TcxGridColumnClass = orv::ClassOf<TcxGridColumn>;

// ==== Summary items of the view ===============================================================

class TcxGridTableSummaryItem : public TcxDataSummaryItem, public TcxGridSummaryStoredObject {
  // The macro names TcxDataSummaryItem as the single ancestor, while TcxGridSummaryStoredObject
  // joins as a second C++ base. Because of the two bases, converting a pointer between them may
  // change its address: use proper casts and never reinterpret one as the other.
  ORV_CLASS(TcxGridTableSummaryItem, TcxDataSummaryItem)
 public:
  explicit TcxGridTableSummaryItem(TCollection* collection);
  void Assign(TPersistent* source) override;

  // Returns the general table view type, not TcxGridTableView, so a caller that needs members of
  // the latter must cast.
  TcxCustomGridTableView* GetGridView() const;
  // Gives the item's link as a column. An item need not be linked to a column, so test the result
  // for null before using it.
  TcxGridColumn* GetColumn() const;
  void SetColumn(TcxGridColumn* value);
  const AnsiString& GetDisplayText() const { return FDisplayText; }
  void SetDisplayText(const AnsiString& value);
  // On by default, independent of the display text. It concerns what is offered when the view is
  // customized, not whether the summary is calculated.
  Boolean GetVisibleForCustomization() const { return FVisibleForCustomization; }
  void SetVisibleForCustomization(Boolean value);

 private:
  AnsiString FDisplayText;
  Boolean FVisibleForCustomization = true;
};

// Links a summary group to a column whose grouping it serves. It has the same two bases as the
// summary item above, so the same care with pointer casts applies.
class TcxGridTableSummaryGroupItemLink : public TcxDataSummaryGroupItemLink, public TcxGridSummaryStoredObject {
  ORV_CLASS(TcxGridTableSummaryGroupItemLink, TcxDataSummaryGroupItemLink)
 public:
  explicit TcxGridTableSummaryGroupItemLink(TCollection* collection) : TcxDataSummaryGroupItemLink(collection) {}
  TcxCustomGridTableView* GetGridView() const;
  TcxGridColumn* GetColumn() const;
  void SetColumn(TcxGridColumn* value);
};

// ==== Rows ====================================================================================

class TcxCustomGridRow : public TcxCustomGridRecord {
  ORV_CLASS(TcxCustomGridRow, TcxCustomGridRecord)
 public:
  using TcxCustomGridRecord::TcxCustomGridRecord;
  // Narrows the inherited view to the table view, so that rows can reach its options without
  // casting at each use. It assumes the row was made for a TcxGridTableView, which holds for rows
  // created by TcxGridViewData.
  TcxGridTableView* GetGridView() const;
  TcxGridViewData* GetViewData() const;

  // The key is passed by reference so that a row can consume it: by the VCL convention a handler
  // sets it to 0, and code further along then sees no key. Call the inherited method for keys that
  // the row does not use.
  void KeyDown(Word& key, TShiftState shift) override;

  // ---- New virtual operations ----
  virtual Boolean ExpandOnDblClick() { return GetExpandable(); }
  // False unless a row type opts in. Data rows return True and master rows inherit that; new item
  // rows go back to False and the filter row inherits this; group rows keep the False given here.
  // Range selection of cells thus covers real data alone.
  virtual Boolean TakesPartInCellSelection() { return false; }
};

class TcxGridDataRow : public TcxCustomGridRow {
  ORV_CLASS(TcxGridDataRow, TcxCustomGridRow)
 public:
  using TcxCustomGridRow::TcxCustomGridRow;
  Boolean GetHasCells() override { return true; }
  Boolean TakesPartInCellSelection() override { return true; }
  // Defined with the rows' layout.
  orv::ClassOf<TcxCustomGridRecordViewInfo> GetViewInfoClass() override;
  // Declares the cache item that goes with the view info class above. The two overrides belong
  // together: a row type that switches to another view info should check that the cache item still
  // suits it, as master and group rows do by overriding both.
  TcxCustomGridViewInfoCacheItemClass GetViewInfoCacheItemClass() override;
};

// Reuses the data row so that it has cells and can be edited like one, and leaves cell range
// selection again. A class test for TcxGridDataRow is therefore also true for this row and for the
// filter row.
class TcxGridNewItemRow : public TcxGridDataRow {
  ORV_CLASS(TcxGridNewItemRow, TcxGridDataRow)
 public:
  using TcxGridDataRow::TcxGridDataRow;
  Boolean TakesPartInCellSelection() override { return false; }
};

// The row where the user types filter conditions, one per column.
class TcxGridFilterRow : public TcxGridNewItemRow {
  ORV_CLASS(TcxGridFilterRow, TcxGridNewItemRow)
 public:
  // Declares its own constructor where the other row types inherit theirs, so construction can be
  // given extra steps. The parameters match the usual ones for records, which lets it be created
  // through a class reference like the others.
  TcxGridFilterRow(TcxCustomGridTableViewData* viewData, Integer index, const TcxRowInfo& recordInfo);

  void RefreshRecordInfo() override;
  // Uses a flag in the row itself, since the filter row stands for no record whose selection the
  // data controller could hold. Getter and setter must both stay overridden: if one fell back to
  // the inherited version, they would work on different states.
  Boolean GetSelected() override { return FSelected; }
  void SetSelected(Boolean value) override;
  Boolean CanFocus() override { return true; }
  // Although the class descends from TcxGridDataRow, the row holds filter conditions and no
  // record. Code that walks over data must therefore ask GetIsData and not test the class, or it
  // would take the conditions for values of a record.
  Boolean GetIsData() override { return false; }
  void GetDisplayText(Integer itemIndex, AnsiString& text) override;
  // Reads and writes go to the filter condition of the column and not to a data record. The item
  // index identifies the column, and GetFilterCriteriaItem is the lookup behind it, with nil for a
  // column that has no condition yet.
  void GetValue(Integer itemIndex, Variant& value) override;
  void SetDisplayText(Integer itemIndex, const AnsiString& text) override;
  void SetValue(Integer itemIndex, const Variant& value) override;
  void KeyDown(Word& key, TShiftState shift) override;

  // ---- New operations ----
  virtual AnsiString GetDisplayTextForValue(Integer index, const Variant& value);
  // The default for checkWildcards is bound by the static type of the call. An override that
  // declares another default would act differently when called through a base pointer, so keep the
  // same default, or none, when overriding.
  virtual TcxFilterOperatorCode GetOperatorForValue(const Variant& value, Boolean checkWildcards = true);
  // A separate check because an operator is not valid for each kind of value. Keep it in step with
  // GetOperatorForValue: an operator chosen there should pass here for the same value.
  virtual Boolean IsValueOperatorSupported(TcxFilterOperatorCode operatorKind, const Variant& value);
  // The filter condition of the column (nil when it has none).
  TcxFilterCriteriaItem* GetFilterCriteriaItem(Integer itemIndex);
  Boolean IsEmpty();

 private:
  Boolean FSelected = false;
};

// A data row that can open to show detail views. It replaces the expanding methods as a set,
// because its state depends on details and not on child rows, and remains a data row for cells,
// values and cell selection.
class TcxGridMasterDataRow : public TcxGridDataRow {
  ORV_CLASS(TcxGridMasterDataRow, TcxGridDataRow)
 public:
  using TcxGridDataRow::TcxGridDataRow;
  // Overrides the inherited answer, as being expandable here depends on the details of the row.
  // ToggleExpanded and the double click are overridden as well, so a change to this rule has to be
  // checked against both.
  Boolean GetExpandable() override;
  Boolean GetExpanded() override;
  void DoCollapse(Boolean recursive) override;
  void DoExpand(Boolean recursive) override;
  void ToggleExpanded() override;
  // The base row answers with GetExpandable, so a double click would open any expandable row. The
  // override lets a master row give a different answer, which suits ExpandMasterRowOnDblClick in
  // the behaviour options.
  Boolean ExpandOnDblClick() override;
  // Lets keyboard movement pass from the master row into the detail. The result is a record of
  // another view, so the caller must not treat its index as a position in this one.
  TcxCustomGridRecord* GetFirstChildToFocus() override;
  TcxCustomGridRecord* GetLastChildToFocus(Boolean recursive) override;
  orv::ClassOf<TcxCustomGridRecordViewInfo> GetViewInfoClass() override;
  TcxCustomGridViewInfoCacheItemClass GetViewInfoCacheItemClass() override;

  Boolean HasDetailData();
  Integer GetActiveDetailIndex();
  void SetActiveDetailIndex(Integer value);
  TcxCustomGridView* GetActiveDetailGridView();
};

// Stands for a group and not for a record: it has a caption, a group value and summaries, but no
// editable cells. Its expanded state lives in the row info of the data controller, so collapsing
// and expanding go through the controller and this object does not remember them.
class TcxGridGroupRow : public TcxCustomGridRow {
  ORV_CLASS(TcxGridGroupRow, TcxCustomGridRow)
 public:
  using TcxCustomGridRow::TcxCustomGridRow;
  Boolean GetExpandable() override;
  // Reads the row info at each call and keeps no copy. After an expand or collapse the answer
  // therefore follows the controller without this row having to be told.
  Boolean GetExpanded() override { return GetRecordInfo().Expanded; }
  Boolean GetIsData() override { return false; }
  Boolean GetIsParent() override;
  void DoCollapse(Boolean recursive) override;
  void DoExpand(Boolean recursive) override;
  void GetDisplayText(Integer itemIndex, AnsiString& text) override;
  // An empty override on purpose: a write to a group row is dropped without an error. The same
  // goes for SetValue below. The group value comes from the records in the group, so code that
  // wants to change it has to write to those.
  void SetDisplayText(Integer itemIndex, const AnsiString& text) override {}
  void SetValue(Integer itemIndex, const Variant& value) override {}
  orv::ClassOf<TcxCustomGridRecordViewInfo> GetViewInfoClass() override;
  TcxCustomGridViewInfoCacheItemClass GetViewInfoCacheItemClass() override;

  // ---- New operations ----
  // The grouped column's caption, " : " and the group value's text.
  virtual AnsiString GetCaption();
  // The caption with the row's summaries added. Use GetCaption where the summaries are drawn as
  // cells of their own, or their text would appear twice.
  virtual AnsiString GetDisplayTextWithSummary();
  virtual Variant GetGroupValue();
  // The column this row's level is grouped by, as opposed to any column that merely shows a
  // summary in the row. With two grouped columns, rows of the outer level and rows of the inner
  // level give different answers.
  TcxGridColumn* GetGroupedColumn();
  // The group summary items of the row's level and the row's text of them.
  TcxDataSummaryItems* GetGroupSummaryItems();
  // Joins the texts of the group summaries into one string, for the layout that writes them after
  // the caption. Layouts that align summaries with columns need the single items instead.
  AnsiString GetGroupSummaryText();
};

// ==== View data ===============================================================================

class TcxGridViewData : public TcxCustomGridTableViewData {
  ORV_CLASS(TcxGridViewData, TcxCustomGridTableViewData)
 public:
  explicit TcxGridViewData(TcxCustomGridView* gridView) : TcxCustomGridTableViewData(gridView) {}
  // The filter row is held in a field of this class and not among the indexed records, so clearing
  // the records does not deal with it.
  void BeforeDestruction() override;

  TcxGridTableView* GetGridView() const;
  // The cast is unchecked and holds because RecordClassForRow, overridden here, is the source of
  // the record classes. A descendant that returns other classes must keep them derived from
  // TcxCustomGridRow.
  TcxCustomGridRow* GetRow(Integer index) { return static_cast<TcxCustomGridRow*>(RecordAt(index)); }
  Integer GetRowCount() const { return GetRecordCount(); }
  // Null while there is no filter row. CheckFilterRow can free the object, so fetch it when needed
  // and do not keep the pointer across a change of the options.
  TcxGridFilterRow* GetFilterRow() const { return FFilterRow; }
  // Null stays null through this cast, so the result can be tested as usual. The type itself
  // depends on NewItemRecordClass below returning TcxGridNewItemRow or a descendant.
  TcxGridNewItemRow* GetNewItemRow() const { return static_cast<TcxGridNewItemRow*>(GetNewItemRecord()); }

  TcxCustomGridRecordClass RecordClassForRow(const TcxRowInfo& recordInfo) override;
  TcxCustomGridRecordClass NewItemRecordClass() override { return TcxGridNewItemRow::StaticClass(); }
  Boolean HasNewItemRecord() override;
  // Works in the opposite direction to KindOfRecord: a kind and an index find a record, and a
  // record gives back its kind. The pinned rows need this because they have no place in the
  // ordinary index order. A new kind must be added to both methods.
  TcxCustomGridRecord* RecordOfKind(Integer kind, Integer index) override;
  Integer KindOfRecord(TcxCustomGridRecord* record) override;
  void CollapseAll(Boolean recursive) override;
  void ExpandAll(Boolean recursive) override;
  TClass GetSortingBySummaryEngineClass() override;
  // The new-item record is made again: the pinned rows laid out for it go first.
  void ResetRecords(Integer rowCount) override;

  // ---- New operations ----
  virtual TcxCustomGridRecordClass FilterRowClass() { return TcxGridFilterRow::StaticClass(); }
  // Asks whether there should be a filter row, which is not the same as whether one exists:
  // CheckFilterRow brings the object into line with this answer. Call that method after anything
  // that alters the result.
  virtual Boolean HasFilterRow();
  // Makes the filter row while the options show it and frees it otherwise.
  void CheckFilterRow();
  // Used for finding a detail view: it looks at the rows in view and wants one that is already
  // open. Expect null when none of them is, and let the caller decide whether to open another.
  TcxGridMasterDataRow* GetFirstVisibleExpandedMasterRow();
  // The detail view of a level, shown: the first master row in view that is open (else the first
  // from the top, opened) shows the level when it is one of the view level's children, and is
  // brought into view; nil without such a row or when the row shows another level.
  TcxCustomGridView* GetDetailView(TComponent* detailLevel) override;

 private:
  TcxGridFilterRow* FFilterRow = nullptr;
};

// ==== Options =================================================================================

class TcxGridTableOptionsBehavior : public TcxCustomGridTableOptionsBehavior {
  ORV_CLASS(TcxGridTableOptionsBehavior, TcxCustomGridTableOptionsBehavior)
 public:
  // Forwards the view; the defaults come from the field initializers below, all three of them
  // True. Copying between two such objects goes through Assign, so a new option needs a line there
  // besides its field.
  explicit TcxGridTableOptionsBehavior(TcxCustomGridView* gridView) : TcxCustomGridTableOptionsBehavior(gridView) {}
  void Assign(TPersistent* source) override;

  Boolean GetColumnHeaderHints() const { return FColumnHeaderHints; }
  void SetColumnHeaderHints(Boolean value);
  Boolean GetCopyPreviewToClipboard() const { return FCopyPreviewToClipboard; }
  void SetCopyPreviewToClipboard(Boolean value);
  Boolean GetExpandMasterRowOnDblClick() const { return FExpandMasterRowOnDblClick; }
  void SetExpandMasterRowOnDblClick(Boolean value);

 private:
  Boolean FColumnHeaderHints = true;
  Boolean FCopyPreviewToClipboard = true;
  Boolean FExpandMasterRowOnDblClick = true;
};

class TcxGridTableFiltering : public TcxCustomGridTableFiltering {
  ORV_CLASS(TcxGridTableFiltering, TcxCustomGridTableFiltering)
 public:
  explicit TcxGridTableFiltering(TcxCustomGridView* gridView) : TcxCustomGridTableFiltering(gridView) {}
  // The item settings under column names.
  Boolean GetColumnFilteredItemsList() const { return GetItemFilteredItemsList(); }
  // No column setting is stored here: the pair works on the item setting under another name.
  // ColumnFilteredItemsList and ItemFilteredItemsList are thus one value, and the inherited Assign
  // already copies it.
  void SetColumnFilteredItemsList(Boolean value) { SetItemFilteredItemsList(value); }
  Boolean GetColumnMRUItemsList() const { return GetItemMRUItemsList(); }
  void SetColumnMRUItemsList(Boolean value) { SetItemMRUItemsList(value); }
  Integer GetColumnMRUItemsListCount() const { return GetItemMRUItemsListCount(); }
  void SetColumnMRUItemsListCount(Integer value) { SetItemMRUItemsListCount(value); }
  TcxGridItemFilterPopupOptions* GetColumnPopup() const { return GetItemPopup(); }
  void SetColumnPopup(TcxGridItemFilterPopupOptions* value) { SetItemPopup(value); }

 protected:
  void DefineProperties(TFiler* filer) override;

 private:
  // Stream readers without matching writers among these methods: the two names are understood when
  // a form is loaded, and the values are saved through the popup options object instead.
  void ReadColumnPopupDropDownWidth(TReader* reader);
  void ReadColumnPopupMaxDropDownItemCount(TReader* reader);
};

class TcxGridTableOptionsCustomize : public TcxCustomGridTableOptionsCustomize {
  ORV_CLASS(TcxGridTableOptionsCustomize, TcxCustomGridTableOptionsCustomize)
 public:
  explicit TcxGridTableOptionsCustomize(TcxCustomGridView* gridView) : TcxCustomGridTableOptionsCustomize(gridView) {}
  void Assign(TPersistent* source) override;

  // Most column names in this class, like this one, are aliases of inherited item options. Hiding
  // on grouping, horizontal sizing, data and group row sizing and grouping by sorting are new and
  // have fields here, so those five are what its own Assign has to add.
  Boolean GetColumnFiltering() const { return GetItemFiltering(); }
  void SetColumnFiltering(Boolean value) { SetItemFiltering(value); }
  Boolean GetColumnGrouping() const { return GetItemGrouping(); }
  void SetColumnGrouping(Boolean value) { SetItemGrouping(value); }
  Boolean GetColumnHiding() const { return GetItemHiding(); }
  void SetColumnHiding(Boolean value) { SetItemHiding(value); }
  Boolean GetColumnHidingOnGrouping() const { return FColumnHidingOnGrouping; }
  void SetColumnHidingOnGrouping(Boolean value);
  Boolean GetColumnHorzSizing() const { return FColumnHorzSizing; }
  void SetColumnHorzSizing(Boolean value);
  Boolean GetColumnMoving() const { return GetItemMoving(); }
  void SetColumnMoving(Boolean value) { SetItemMoving(value); }
  Boolean GetColumnSorting() const { return GetItemSorting(); }
  void SetColumnSorting(Boolean value) { SetItemSorting(value); }
  Boolean GetColumnsQuickCustomization() const { return GetItemsQuickCustomization(); }
  void SetColumnsQuickCustomization(Boolean value) { SetItemsQuickCustomization(value); }
  Integer GetColumnsQuickCustomizationMaxDropDownCount() const { return GetItemsQuickCustomizationMaxDropDownCount(); }
  void SetColumnsQuickCustomizationMaxDropDownCount(Integer value) { SetItemsQuickCustomizationMaxDropDownCount(value); }
  TcxGridQuickCustomizationReordering GetColumnsQuickCustomizationReordering() const {
    return GetItemsQuickCustomizationReordering();
  }
  void SetColumnsQuickCustomizationReordering(TcxGridQuickCustomizationReordering value) {
    SetItemsQuickCustomizationReordering(value);
  }
  // Row sizing is off by default for data rows and group rows, while column sizing is on. The two
  // row settings are separate, so an edge between rows has to be judged by the kind of the row
  // above it.
  Boolean GetDataRowSizing() const { return FDataRowSizing; }
  void SetDataRowSizing(Boolean value);
  Boolean GetGroupBySorting() const { return FGroupBySorting; }
  void SetGroupBySorting(Boolean value);
  Boolean GetGroupRowSizing() const { return FGroupRowSizing; }
  void SetGroupRowSizing(Boolean value);

 private:
  Boolean FColumnHidingOnGrouping = true;
  Boolean FColumnHorzSizing = true;
  Boolean FDataRowSizing = false;
  Boolean FGroupBySorting = false;
  Boolean FGroupRowSizing = false;
};

// Adds no member to the inherited data options. It gives the table view a class of its own to
// create and to return from its typed getter.
class TcxGridTableOptionsData : public TcxCustomGridTableOptionsData {
  ORV_CLASS(TcxGridTableOptionsData, TcxCustomGridTableOptionsData)
 public:
  explicit TcxGridTableOptionsData(TcxCustomGridView* gridView) : TcxCustomGridTableOptionsData(gridView) {}
};

class TcxGridTableOptionsSelection : public TcxCustomGridTableOptionsSelection {
  ORV_CLASS(TcxGridTableOptionsSelection, TcxCustomGridTableOptionsSelection)
 public:
  explicit TcxGridTableOptionsSelection(TcxCustomGridView* gridView) : TcxCustomGridTableOptionsSelection(gridView) {}
  void Assign(TPersistent* source) override;

  // A master switch over three other options: it needs cell select and multi select on and invert
  // select off. That is why the setters of those three are overridden below and why they are not
  // stored while it is on.
  Boolean GetCellMultiSelect() const { return FCellMultiSelect; }
  void SetCellMultiSelect(Boolean value);
  // While CellMultiSelect is on, cell select, no invert select and multi select are held.
  void SetCellSelect(Boolean value) override;
  void SetInvertSelect(Boolean value) override;
  void SetMultiSelect(Boolean value) override;
  // True for a single combination: CellMultiSelect off and CellSelect off. With CellSelect True
  // the default need not be written, and with CellMultiSelect True the value is implied by it. The
  // next two add the same condition to the inherited rule, so a saved view does not contain values
  // that the master switch dictates.
  Boolean IsCellSelectStored() const { return !FCellMultiSelect && !GetCellSelect(); }
  Boolean IsInvertSelectStored() override { return !FCellMultiSelect && inherited::IsInvertSelectStored(); }
  Boolean IsMultiSelectStored() override { return !FCellMultiSelect && inherited::IsMultiSelectStored(); }

 private:
  Boolean FCellMultiSelect = false;
};

// The options of a row above the data rows (the filter row, the new item row).
class TcxGridSpecialRowOptions : public TcxCustomGridOptions {
  // Base for the two rows above the data, with text, separator and visibility in common. It is
  // abstract: a descendant supplies the default text and says what has to happen when visibility
  // changes, so this class need not know which row it serves.
  ORV_CLASS(TcxGridSpecialRowOptions, TcxCustomGridOptions)
 public:
  explicit TcxGridSpecialRowOptions(TcxCustomGridView* gridView);
  void Assign(TPersistent* source) override;
  TcxGridTableView* GetGridTableView() const;

  // Returns by value, since the text may be the assigned one or the descendant's default and the
  // latter is computed. An empty text can be a deliberate choice; FIsInfoTextAssigned, not the
  // content of FInfoText, tells the two cases apart.
  AnsiString GetInfoText() const;
  void SetInfoText(const AnsiString& value);
  Boolean IsInfoTextStored() const { return FIsInfoTextAssigned; }
  TColor GetSeparatorColor() const { return FSeparatorColor; }
  void SetSeparatorColor(TColor value);
  Integer GetSeparatorWidth() const { return FSeparatorWidth; }
  void SetSeparatorWidth(Integer value);
  Boolean GetVisible() const { return FVisible; }
  void SetVisible(Boolean value);
  // SeparatorColor, or the look and feel's header colour for clDefault.
  TColor GetSeparatorColorInEffect() const;

  // Asked for when no text was assigned. It must not be called from the constructor of this class,
  // where the descendant's override is not yet in place and the function is pure.
  virtual AnsiString DefaultInfoText() const = 0;

 protected:
  // The hook behind SetVisible. The two rows come about in different ways, so each descendant
  // answers with its own steps. Being pure, it forces a new kind of special row to decide this.
  virtual void VisibleChanged() = 0;

 private:
  AnsiString FInfoText;
  Boolean FIsInfoTextAssigned = false;
  TColor FSeparatorColor = clDefault;
  Integer FSeparatorWidth = 6;
  Boolean FVisible = false;
};

class TcxGridFilterRowOptions : public TcxGridSpecialRowOptions {
  ORV_CLASS(TcxGridFilterRowOptions, TcxGridSpecialRowOptions)
 public:
  // A descendant constructor is declared so that the filter row can set itself up apart from the
  // new item row. ApplyChanges has its default in the field initializer.
  explicit TcxGridFilterRowOptions(TcxCustomGridView* gridView);
  void Assign(TPersistent* source) override;
  AnsiString DefaultInfoText() const override;

  // With fracOnCellExit, the default, a condition takes effect when the user leaves the cell; with
  // fracImmediately it follows the typing, so the filter is applied much more often.
  TcxGridFilterRowApplyChangesMode GetApplyChanges() const { return FApplyChanges; }
  void SetApplyChanges(TcxGridFilterRowApplyChangesMode value);

 protected:
  void VisibleChanged() override;

 private:
  TcxGridFilterRowApplyChangesMode FApplyChanges = fracOnCellExit;
};

// Adds no option of its own: it fills in the two hooks of the base. It has no Assign either, as
// the inherited one covers all its state.
class TcxGridNewItemRowOptions : public TcxGridSpecialRowOptions {
  ORV_CLASS(TcxGridNewItemRowOptions, TcxGridSpecialRowOptions)
 public:
  explicit TcxGridNewItemRowOptions(TcxCustomGridView* gridView);
  AnsiString DefaultInfoText() const override;

 protected:
  void VisibleChanged() override;
};

using TcxGridFilterRowOptionsClass = orv::ClassOf<TcxGridFilterRowOptions>;
using TcxGridNewItemRowOptionsClass = orv::ClassOf<TcxGridNewItemRowOptions>;

class TcxGridTableOptionsView : public TcxCustomGridTableOptionsView {
  ORV_CLASS(TcxGridTableOptionsView, TcxCustomGridTableOptionsView)
 public:
  explicit TcxGridTableOptionsView(TcxCustomGridView* gridView);
  void Assign(TPersistent* source) override;
  TcxGridTableView* GetGridTableView() const;

  Boolean GetColumnAutoWidth() const { return FColumnAutoWidth; }
  void SetColumnAutoWidth(Boolean value);
  // Zero means that no height is set and the layout decides. CheckRowHeight raises positive values
  // alone: with a least height of 17, a value of 10 becomes 17, 25 stays 25, and 0 stays 0.
  Integer GetDataRowHeight() const { return FDataRowHeight; }
  void SetDataRowHeight(Integer value);
  // False when the view's level hides tabs of empty details.
  Boolean GetExpandButtonsForEmptyDetails() const;
  // The getter can answer False although True was stored, because the level's setting takes part.
  // Do not use the getter to save and restore the value, or the level's answer would become the
  // stored one.
  void SetExpandButtonsForEmptyDetails(Boolean value);
  Boolean GetFooter() const { return FFooter; }
  void SetFooter(Boolean value);
  Boolean GetFooterAutoHeight() const { return FFooterAutoHeight; }
  void SetFooterAutoHeight(Boolean value);
  Boolean GetFooterMultiSummaries() const { return FFooterMultiSummaries; }
  void SetFooterMultiSummaries(Boolean value);
  TColor GetGridLineColor() const { return FGridLineColor; }
  void SetGridLineColor(TColor value);
  TcxGridLines GetGridLines() const { return FGridLines; }
  void SetGridLines(TcxGridLines value);
  Boolean GetGroupByBox() const { return FGroupByBox; }
  void SetGroupByBox(Boolean value);
  Boolean GetGroupFooterMultiSummaries() const { return FGroupFooterMultiSummaries; }
  void SetGroupFooterMultiSummaries(Boolean value);
  // The mode in use now. To switch the footers off and on again without losing the choice between
  // the two visible modes, use this together with GetPrevGroupFooters.
  TcxGridGroupFootersMode GetGroupFooters() const { return FGroupFooters; }
  void SetGroupFooters(TcxGridGroupFootersMode value);
  // Starts as gfVisibleWhenExpanded while the current mode starts as gfInvisible, so there is a
  // visible mode to turn to even before the user has picked one.
  TcxGridGroupFootersMode GetPrevGroupFooters() const { return FPrevGroupFooters; }
  Integer GetGroupRowHeight() const { return FGroupRowHeight; }
  void SetGroupRowHeight(Integer value);
  TcxGridGroupRowStyle GetGroupRowStyle() const { return FGroupRowStyle; }
  void SetGroupRowStyle(TcxGridGroupRowStyle value);
  TcxGridGroupSummaryLayout GetGroupSummaryLayout() const { return FGroupSummaryLayout; }
  void SetGroupSummaryLayout(TcxGridGroupSummaryLayout value);
  Boolean GetHeader() const { return FHeader; }
  void SetHeader(Boolean value);
  // An alias of the inherited item caption setting, as are the end ellipsis pair and the column
  // filter buttons below. The header height, by contrast, has its own field, where 0 is the
  // initial value.
  Boolean GetHeaderAutoHeight() const { return GetItemCaptionAutoHeight(); }
  void SetHeaderAutoHeight(Boolean value) { SetItemCaptionAutoHeight(value); }
  Boolean GetHeaderEndEllipsis() const { return GetItemCaptionEndEllipsis(); }
  void SetHeaderEndEllipsis(Boolean value) { SetItemCaptionEndEllipsis(value); }
  Integer GetHeaderHeight() const { return FHeaderHeight; }
  void SetHeaderHeight(Integer value);
  Boolean GetIndicator() const { return FIndicator; }
  void SetIndicator(Boolean value);
  Integer GetIndicatorWidth() const { return FIndicatorWidth; }
  void SetIndicatorWidth(Integer value);
  TColor GetRowSeparatorColor() const { return FRowSeparatorColor; }
  void SetRowSeparatorColor(TColor value);
  Integer GetRowSeparatorWidth() const { return FRowSeparatorWidth; }
  void SetRowSeparatorWidth(Integer value);
  TcxGridShowItemFilterButtons GetShowColumnFilterButtons() const { return GetShowItemFilterButtons(); }
  void SetShowColumnFilterButtons(TcxGridShowItemFilterButtons value) { SetShowItemFilterButtons(value); }

  // ---- Values in effect ----
  TColor GetGridLineColorInEffect() const;
  // Resolves clDefault into a real colour, as the grid line version does. Drawing code should call
  // these; the plain getters return clDefault as it was stored, which is right for saving but not
  // for painting.
  TColor GetRowSeparatorColorInEffect() const;
  // The stored option is a wish, and the view's CanShowMultiSummaries says whether the current
  // layout can fulfil it. Layout code should ask here, or it would reserve room for several
  // summaries where one is shown.
  Boolean GetFooterMultiSummariesInEffect() const;
  Boolean GetGroupFooterMultiSummariesInEffect() const;
  // Combines the stored layout with the view's CanAlignGroupSummariesWithColumns. The stored value
  // is left alone, so the aligned layout returns by itself once the view allows it again.
  TcxGridGroupSummaryLayout GetGroupSummaryLayoutInEffect() const;

 protected:
  void DefineProperties(TFiler* filer) override;

 private:
  // Raises a positive row height to the least the rows' layout allows.
  Integer CheckRowHeight(Integer value, Boolean group) const;
  // The four readers take old stream names for settings that now belong to
  // TcxGridNewItemRowOptions. They have to pass the values to that object, so it must exist before
  // the view options are loaded.
  void ReadNewItemRow(TReader* reader);
  void ReadNewItemRowInfoText(TReader* reader);
  void ReadNewItemRowSeparatorColor(TReader* reader);
  void ReadNewItemRowSeparatorWidth(TReader* reader);

  Boolean FColumnAutoWidth = false;
  Integer FDataRowHeight = 0;
  Boolean FExpandButtonsForEmptyDetails = true;
  Boolean FFooter = false;
  Boolean FFooterAutoHeight = false;
  Boolean FFooterMultiSummaries = false;
  TColor FGridLineColor = clDefault;
  TcxGridLines FGridLines = glBoth;
  Boolean FGroupByBox = true;
  Boolean FGroupFooterMultiSummaries = false;
  TcxGridGroupFootersMode FGroupFooters = gfInvisible;
  // Differs from the initial FGroupFooters on purpose; giving both the same gfInvisible would
  // leave nothing to restore when footers are turned on for the first time.
  TcxGridGroupFootersMode FPrevGroupFooters = gfVisibleWhenExpanded;
  Integer FGroupRowHeight = 0;
  TcxGridGroupRowStyle FGroupRowStyle = grsStandard;
  TcxGridGroupSummaryLayout FGroupSummaryLayout = gslStandard;
  Boolean FHeader = true;
  Integer FHeaderHeight = 0;
  Boolean FIndicator = false;
  Integer FIndicatorWidth = 12;
  TColor FRowSeparatorColor = clDefault;
  Integer FRowSeparatorWidth = 0;
};

// A line under (or over) each data row showing the value of one column.
class TcxGridPreview : public TcxCustomGridOptions {
  // Describes the preview by a reference to a column plus measures. Visibility alone is not enough
  // to show it: GetActive requires a column too, so layout and hit testing should ask that method
  // and not GetVisible.
  ORV_CLASS(TcxGridPreview, TcxCustomGridOptions)
 public:
  explicit TcxGridPreview(TcxCustomGridView* gridView) : TcxCustomGridOptions(gridView) {}
  void Assign(TPersistent* source) override;
  TcxGridTableView* GetGridTableView() const;

  Boolean GetAutoHeight() const { return FAutoHeight; }
  void SetAutoHeight(Boolean value);
  // Null means that no preview can be shown. The column belongs to the view and not to this
  // object; ColumnRemoved is the call that keeps the pointer from outliving it.
  TcxGridColumn* GetColumn() const { return FColumn; }
  // A column of another view is taken as nil.
  void SetColumn(TcxGridColumn* value);
  Integer GetLeftIndent() const { return FLeftIndent; }
  void SetLeftIndent(Integer value);
  // A limit on the text height, 3 lines at first. It works together with AutoHeight, so look at
  // both when calculating the height of a row.
  Integer GetMaxLineCount() const { return FMaxLineCount; }
  void SetMaxLineCount(Integer value);
  TcxGridPreviewPlace GetPlace() const { return FPlace; }
  void SetPlace(TcxGridPreviewPlace value);
  Integer GetRightIndent() const { return FRightIndent; }
  void SetRightIndent(Integer value);
  Boolean GetVisible() const { return FVisible; }
  // May be set before a column is chosen. With Visible True and no column GetActive is False, and
  // it becomes True as soon as a column is set, without Visible being touched again.
  void SetVisible(Boolean value);
  // Shown: visible with a column.
  Boolean GetActive() const { return FVisible && FColumn != nullptr; }
  // The view tells it that the column goes.
  void ColumnRemoved(TcxGridColumn* column);

 private:
  // The common end of the setters, so that a change of any preview setting reaches the view in the
  // same way. A new setter should compare, store and then call it.
  void PropertyChanged();

  Boolean FAutoHeight = true;
  TcxGridColumn* FColumn = nullptr;
  Integer FLeftIndent = 20;
  Integer FMaxLineCount = 3;
  TcxGridPreviewPlace FPlace = ppBottom;
  Integer FRightIndent = 5;
  Boolean FVisible = false;
};

using TcxGridPreviewClass = orv::ClassOf<TcxGridPreview>;

class TcxGridTableBackgroundBitmaps : public TcxCustomGridTableBackgroundBitmaps {
  ORV_CLASS(TcxGridTableBackgroundBitmaps, TcxCustomGridTableBackgroundBitmaps)
 public:
  explicit TcxGridTableBackgroundBitmaps(TcxCustomGridView* gridView) : TcxCustomGridTableBackgroundBitmaps(gridView) {}
  void Assign(TPersistent* source) override;
  // Relates a bitmap index to the style index of the same part, for instance bbFooter, which is 3,
  // to vsFooter, which is 9. A new bitmap index needs a case here, and indexes 0 to 2 belong to
  // the inherited method.
  Integer GetBitmapStyleIndex(Integer index) override;

  // The getters here are not const because the inherited GetValue is reached through them and may
  // need a modifiable object. SetValue is the one way in for all six bitmaps, so the rules on
  // copying lie there.
  TBitmap* GetFooter() { return GetValue(bbFooter); }
  void SetFooter(TBitmap* value) { SetValue(bbFooter, value); }
  TBitmap* GetHeader() { return GetValue(bbHeader); }
  void SetHeader(TBitmap* value) { SetValue(bbHeader, value); }
  TBitmap* GetGroup() { return GetValue(bbGroup); }
  void SetGroup(TBitmap* value) { SetValue(bbGroup, value); }
  TBitmap* GetGroupByBox() { return GetValue(bbGroupByBox); }
  void SetGroupByBox(TBitmap* value) { SetValue(bbGroupByBox, value); }
  TBitmap* GetIndicator() { return GetValue(bbIndicator); }
  void SetIndicator(TBitmap* value) { SetValue(bbIndicator, value); }
  TBitmap* GetPreview() { return GetValue(bbPreview); }
  void SetPreview(TBitmap* value) { SetValue(bbPreview, value); }
};

class TcxGridTableDateTimeHandling : public TcxCustomGridTableDateTimeHandling {
  ORV_CLASS(TcxGridTableDateTimeHandling, TcxCustomGridTableDateTimeHandling)
 public:
  explicit TcxGridTableDateTimeHandling(TcxCustomGridView* gridView) : TcxCustomGridTableDateTimeHandling(gridView) {}
};

// ==== Styles ==================================================================================

class TcxGridTableViewStyles : public TcxCustomGridTableViewStyles {
  // The view-wide side of the style lookups. A query goes from events to stored styles and then to
  // defaults, with a TcxViewParams filled in along the way. The column styles answer for a single
  // column and can fall back on this object, so a changed default here shows in each column that
  // sets nothing itself.
  ORV_CLASS(TcxGridTableViewStyles, TcxCustomGridTableViewStyles)
 public:
  explicit TcxGridTableViewStyles(TPersistent* owner) : TcxCustomGridTableViewStyles(owner) {}
  void Assign(TPersistent* source) override;
  TcxGridTableView* GetGridTableView() const;

  // ---- Parameter lookups ----
  virtual void GetFooterParams(TcxCustomGridRow* row, TcxGridColumn* column, Integer footerGroupLevel,
                               TcxDataSummaryItem* summaryItem, TcxViewParams& params);
  // Kept apart from GetFooterParams so that the cell with its summary text and the footer behind
  // it can look different. The parameters are the same, which lets one start from the result of
  // the other.
  virtual void GetFooterCellParams(TcxCustomGridRow* row, TcxGridColumn* column, Integer footerGroupLevel,
                                   TcxDataSummaryItem* summaryItem, TcxViewParams& params);
  // Takes the level beside the record because a group's look can be wanted for a level other than
  // the record's own, such as the indent of an outer group drawn in front of an inner row.
  virtual void GetGroupParams(TcxCustomGridRecord* record, Integer level, TcxViewParams& params);
  virtual void GetGroupSummaryCellContentParams(TcxGridGroupRow* row, TcxDataSummaryItem* summaryItem,
                                                TcxViewParams& params);
  virtual void GetGroupSummaryParams(TcxCustomGridRecord* record, TcxDataSummaryItem* summaryItem,
                                     TcxViewParams& params);
  // The look of a group row's summary texts: the group summary cell's, or the selection's while
  // the row is drawn selected.
  virtual void GetGroupRowSummaryParams(TcxGridGroupRow* row, TcxDataSummaryItem* summaryItem, TcxViewParams& params);
  virtual void GetHeaderParams(TcxGridColumn* column, TcxViewParams& params);
  virtual void GetPreviewParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item, TcxViewParams& params);
  // Overrides the inherited lookup so that the rows added by the table view can be considered too.
  // Group and filter rows pass through the same path as data rows, so do not assume that the
  // record holds data.
  void GetContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item, TcxViewParams& params) override;
  void GetCellContentParams(TcxCustomGridRecord* record, TObject* item, TcxViewParams& params) override;

  TcxStyle* GetFilterRowInfoText() const { return GetStyleValue(vsFilterRowInfoText); }
  void SetFilterRowInfoText(TcxStyle* value) { SetStyleValue(vsFilterRowInfoText, value); }
  TcxStyle* GetFooter() const { return GetStyleValue(vsFooter); }
  void SetFooter(TcxStyle* value) { SetStyleValue(vsFooter, value); }
  TcxStyle* GetGroup() const { return GetStyleValue(vsGroup); }
  void SetGroup(TcxStyle* value) { SetStyleValue(vsGroup, value); }
  TcxStyle* GetGroupByBox() const { return GetStyleValue(vsGroupByBox); }
  void SetGroupByBox(TcxStyle* value) { SetStyleValue(vsGroupByBox, value); }
  TcxStyle* GetGroupFooterSortedSummary() const { return GetStyleValue(vsGroupFooterSortedSummary); }
  // Sorted summaries have styles of their own beside the normal ones, so a summary that determines
  // the order of groups can be made to stand out. This one is for group footers, the next pair for
  // group rows.
  void SetGroupFooterSortedSummary(TcxStyle* value) { SetStyleValue(vsGroupFooterSortedSummary, value); }
  TcxStyle* GetGroupSortedSummary() const { return GetStyleValue(vsGroupSortedSummary); }
  void SetGroupSortedSummary(TcxStyle* value) { SetStyleValue(vsGroupSortedSummary, value); }
  TcxStyle* GetGroupSummary() const { return GetStyleValue(vsGroupSummary); }
  void SetGroupSummary(TcxStyle* value) { SetStyleValue(vsGroupSummary, value); }
  TcxStyle* GetHeader() const { return GetStyleValue(vsHeader); }
  void SetHeader(TcxStyle* value) { SetStyleValue(vsHeader, value); }
  TcxStyle* GetNewItemRowInfoText() const { return GetStyleValue(vsNewItemRowInfoText); }
  void SetNewItemRowInfoText(TcxStyle* value) { SetStyleValue(vsNewItemRowInfoText, value); }
  TcxStyle* GetIndicator() const { return GetStyleValue(vsIndicator); }
  void SetIndicator(TcxStyle* value) { SetStyleValue(vsIndicator, value); }
  TcxStyle* GetPreview() const { return GetStyleValue(vsPreview); }
  void SetPreview(TcxStyle* value) { SetStyleValue(vsPreview, value); }

  // Each getter returns a reference to the stored event, so copying one does not detach it. The
  // events here apply to the view as a whole, whereas the column styles hold their own set with
  // five of the same kinds.
  const TcxGridGetCellStyleEvent& GetOnGetFooterStyle() const { return FOnGetFooterStyle; }
  void SetOnGetFooterStyle(const TcxGridGetCellStyleEvent& value);
  const TcxGridGetFooterStyleExEvent& GetOnGetFooterStyleEx() const { return FOnGetFooterStyleEx; }
  void SetOnGetFooterStyleEx(const TcxGridGetFooterStyleExEvent& value);
  const TcxGridGetFooterSummaryStyleEvent& GetOnGetFooterSummaryStyle() const { return FOnGetFooterSummaryStyle; }
  void SetOnGetFooterSummaryStyle(const TcxGridGetFooterSummaryStyleEvent& value);
  const TcxGridGetGroupStyleEvent& GetOnGetGroupStyle() const { return FOnGetGroupStyle; }
  void SetOnGetGroupStyle(const TcxGridGetGroupStyleEvent& value);
  const TcxGridGetGroupSummaryStyleEvent& GetOnGetGroupSummaryStyle() const { return FOnGetGroupSummaryStyle; }
  void SetOnGetGroupSummaryStyle(const TcxGridGetGroupSummaryStyleEvent& value);
  const TcxGridGetHeaderStyleEvent& GetOnGetHeaderStyle() const { return FOnGetHeaderStyle; }
  void SetOnGetHeaderStyle(const TcxGridGetHeaderStyleEvent& value);
  const TcxGridGetCellStyleEvent& GetOnGetPreviewStyle() const { return FOnGetPreviewStyle; }
  void SetOnGetPreviewStyle(const TcxGridGetCellStyleEvent& value);
  // Lets callers find out whether a content lookup would run a handler. An added content event has
  // to be included here, or results could be reused for cells whose handler would have answered
  // differently.
  Boolean AsksContentStyleEvents(TcxCustomGridTableItem* item) override;

 protected:
  // The last step of a lookup, reached when neither an event nor a stored style settles a value.
  // It must fill the parameters for indexes 8 to 18 and hand the others to the inherited method.
  void GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) override;

 private:
  TcxGridGetCellStyleEvent FOnGetFooterStyle;
  TcxGridGetFooterStyleExEvent FOnGetFooterStyleEx;
  TcxGridGetFooterSummaryStyleEvent FOnGetFooterSummaryStyle;
  TcxGridGetGroupStyleEvent FOnGetGroupStyle;
  TcxGridGetGroupSummaryStyleEvent FOnGetGroupSummaryStyle;
  TcxGridGetHeaderStyleEvent FOnGetHeaderStyle;
  TcxGridGetCellStyleEvent FOnGetPreviewStyle;
  // Guards the sorted group summary lookup against running into itself.
  Boolean FInSortedGroupSummaryLookup = false;
};

// A named set of table view styles kept in a style repository.
class TcxGridTableViewStyleSheet : public TcxCustomStyleSheet {
  ORV_CLASS(TcxGridTableViewStyleSheet, TcxCustomStyleSheet)
 public:
  explicit TcxGridTableViewStyleSheet(TComponent* owner);
  // Returns the sheet's styles as the table view's class. That holds because StylesClass below
  // creates TcxGridTableViewStyles; overriding one without the other would break the type.
  TcxGridTableViewStyles* GetStylesValue() const;
  void SetStylesValue(TcxGridTableViewStyles* value);
  TcxCustomStylesClass StylesClass() const override { return TcxGridTableViewStyles::StaticClass(); }
};

// ==== The view ================================================================================

class TcxGridTableView : public TcxCustomGridTableView {
  // Brings the parts above together. Class factories near the end name the classes that the base
  // view creates, and typed getters give the same objects back without casts at the call sites.
  // The filter row, new item row and preview options are created by this class itself. Changes to
  // the properties lead to Changed, and the layout then asks the virtual questions below to
  // rebuild itself.
  ORV_CLASS(TcxGridTableView, TcxCustomGridTableView)
 public:
  explicit TcxGridTableView(TComponent* owner);

  // ---- Handlers and options ----
  TcxGridDataController* GetDataController() const;
  void SetDataController(TcxGridDataController* value);
  // Like the other typed getters it relies on a factory, here GetViewDataClass. A descendant may
  // replace the class, provided that the new one derives from TcxGridViewData.
  TcxGridViewData* GetViewData() const;
  TcxGridTableOptionsBehavior* GetOptionsBehavior() const;
  void SetOptionsBehavior(TcxGridTableOptionsBehavior* value);
  TcxGridTableOptionsCustomize* GetOptionsCustomize() const;
  void SetOptionsCustomize(TcxGridTableOptionsCustomize* value);
  TcxGridTableOptionsData* GetOptionsData() const;
  void SetOptionsData(TcxGridTableOptionsData* value);
  TcxGridTableOptionsSelection* GetOptionsSelection() const;
  void SetOptionsSelection(TcxGridTableOptionsSelection* value);
  TcxGridTableOptionsView* GetOptionsView() const;
  void SetOptionsView(TcxGridTableOptionsView* value);
  TcxGridTableViewStyles* GetStyles() const;
  void SetStyles(TcxGridTableViewStyles* value);
  TcxGridTableBackgroundBitmaps* GetBackgroundBitmaps() const;
  void SetBackgroundBitmaps(TcxGridTableBackgroundBitmaps* value);
  TcxGridTableDateTimeHandling* GetDateTimeHandling() const;
  void SetDateTimeHandling(TcxGridTableDateTimeHandling* value);
  TcxGridTableFiltering* GetFiltering() const;
  void SetFiltering(TcxGridTableFiltering* value);
  // FFilterRow starts as null, so CheckInitialized comes before the field is read. Keep that
  // order: reading the field first could return the pointer from before the options exist.
  TcxGridFilterRowOptions* GetFilterRow() const { CheckInitialized(); return FFilterRow; }
  // Copies the settings into the view's own object; the pointer passed in is neither kept nor
  // freed. The new item row and the preview are set in the same way, which lets one view's options
  // be assigned to another without sharing them.
  void SetFilterRow(TcxGridFilterRowOptions* value) {
    CheckInitialized();
    FFilterRow->Assign(value);
  }
  TcxGridNewItemRowOptions* GetNewItemRow() const { CheckInitialized(); return FNewItemRow; }
  void SetNewItemRow(TcxGridNewItemRowOptions* value) {
    CheckInitialized();
    FNewItemRow->Assign(value);
  }
  TcxGridPreview* GetPreview() const { CheckInitialized(); return FPreview; }
  void SetPreview(TcxGridPreview* value) {
    CheckInitialized();
    FPreview->Assign(value);
  }
  Boolean GetAllowCellMerging() const { return FAllowCellMerging; }
  // Writes the flag without calling Changed, unlike the event setters below. A caller that wants
  // the new value to show at once has to trigger the update itself.
  void SetAllowCellMerging(Boolean value) { FAllowCellMerging = value; }

  // ---- Columns ----
  Integer GetColumnCount() const { return GetItemCount(); }
  // The index counts all columns in the order of the items, hidden ones included. It is not
  // interchangeable with the index of GetVisibleColumn: if the first of three columns is hidden,
  // column 1 is visible column 0.
  TcxGridColumn* GetColumn(Integer index) const;
  Integer GetVisibleColumnCount() const { return GetVisibleItemCount(); }
  TcxGridColumn* GetVisibleColumn(Integer index) const;
  Integer GetGroupedColumnCount() { return GetGroupedItemCount(); }
  TcxGridColumn* GetGroupedColumn(Integer index);
  // Creates a column through the item factory and returns it as a TcxGridColumn. The view takes
  // charge of it, so the caller does not free it merely because it asked for it.
  TcxGridColumn* CreateColumn();
  // Whether any visible column merges its cells now.
  Boolean IsCellMergingActive();
  // The master view's level has child levels.
  Boolean IsMaster();

  // ---- Events ----
#define ORV_GRID_TABLE_VIEW_EVENT(Type, Name)                  \
  const Type& GetOn##Name() const { return FOn##Name; }        \
  void SetOn##Name(const Type& value) {                        \
    if (FOn##Name == value) return;                            \
    FOn##Name = value;                                         \
    Changed(vcProperty);                                       \
  }
  // Each use declares a getter and a setter for a field FOn plus the name, so the name must match
  // a field at the end of the class. Assigning an equal handler returns early; a different one is
  // stored and then reported with Changed(vcProperty). The macro is undefined after the list so
  // that it does not leak into other sources.
  ORV_GRID_TABLE_VIEW_EVENT(TcxGridColumnEvent, ColumnHeaderClick)
  ORV_GRID_TABLE_VIEW_EVENT(TcxGridColumnEvent, ColumnPosChanged)
  ORV_GRID_TABLE_VIEW_EVENT(TcxGridColumnEvent, ColumnSizeChanged)
  ORV_GRID_TABLE_VIEW_EVENT(TcxGridColumnCustomDrawHeaderEvent, CustomDrawColumnHeader)
  ORV_GRID_TABLE_VIEW_EVENT(TcxGridColumnCustomDrawHeaderEvent, CustomDrawFooterCell)
  ORV_GRID_TABLE_VIEW_EVENT(TcxGridTableCellCustomDrawEvent, CustomDrawGroupCell)
  ORV_GRID_TABLE_VIEW_EVENT(TcxGridGroupSummaryCellCustomDrawEvent, CustomDrawGroupSummaryCell)
  ORV_GRID_TABLE_VIEW_EVENT(TcxGridIndicatorCellCustomDrawEvent, CustomDrawIndicatorCell)
  ORV_GRID_TABLE_VIEW_EVENT(TNotifyEvent, LeftPosChanged)
#undef ORV_GRID_TABLE_VIEW_EVENT

  // ---- Questions the layout answers ----
  // The least height of a data row (a group row) for the current fonts; 0 without a layout.
  virtual Integer GetMinRowHeight(Boolean group);
  // Whether a footer (a group footer) can show several summaries per column.
  virtual Boolean CanShowMultiSummaries(Boolean groupFooter);
  // A property of the layout, not an option. GetGroupSummaryLayoutInEffect depends on it, so a
  // view whose rows have no columns to align with can refuse here and the stored option stays as
  // it is.
  virtual Boolean CanAlignGroupSummariesWithColumns();

  // ---- New virtual operations ----
  virtual Boolean CanCellMerging();
  // Says whether the view can move its content sideways by shifting what is drawn. CanOffset below
  // is the question for one particular move, with record and pixel distances.
  virtual Boolean CanOffsetHorz();
  virtual Boolean ExpandButtonsDependOnDetailData();
  // These factories are virtual so that a descendant can extend the options of a single part. They
  // are called when the options are created, so an override must not rely on state set up later.
  virtual TcxGridFilterRowOptionsClass GetFilterRowOptionsClass() { return TcxGridFilterRowOptions::StaticClass(); }
  virtual TcxGridNewItemRowOptionsClass GetNewItemRowOptionsClass() {
    return TcxGridNewItemRowOptions::StaticClass();
  }
  virtual TcxGridPreviewClass GetPreviewClass() { return TcxGridPreview::StaticClass(); }
  // The Do methods are where the view's events are fired, and are virtual so that a descendant can
  // act on the same occasion. An override should call the inherited method, or the user's handler
  // will not run.
  virtual void DoColumnHeaderClick(TcxGridColumn* column);
  virtual void DoColumnPosChanged(TcxGridColumn* column);
  virtual void DoColumnSizeChanged(TcxGridColumn* column);
  virtual void DoCustomDrawColumnHeader(TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo, Boolean& done);
  virtual void DoCustomDrawFooterCell(TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo, Boolean& done);
  virtual void DoCustomDrawGroupCell(TcxCanvas* canvas, TcxGridTableCellViewInfo* viewInfo, Boolean& done);
  virtual void DoCustomDrawGroupSummaryCell(TcxCanvas* canvas, TcxCustomGridViewCellViewInfo* viewInfo,
                                            Boolean& done);
  virtual void DoCustomDrawIndicatorCell(TcxCanvas* canvas, TcxCustomGridIndicatorItemViewInfo* viewInfo,
                                         Boolean& done);
  virtual void DoLeftPosChanged();
  // Lets drawing code skip the preparation for a handler when there is none. It covers the view's
  // own event; a column may have a handler even when this is False.
  Boolean HasCustomDrawColumnHeader() const { return bool(FOnCustomDrawColumnHeader); }
  Boolean HasCustomDrawFooterCell() const { return bool(FOnCustomDrawFooterCell); }
  Boolean HasCustomDrawGroupCell() const { return bool(FOnCustomDrawGroupCell); }
  Boolean HasCustomDrawGroupSummaryCell() const { return bool(FOnCustomDrawGroupSummaryCell); }
  Boolean HasCustomDrawIndicatorCell() const { return bool(FOnCustomDrawIndicatorCell); }

  // ---- Overrides ----
  void CreateOptions() override;
  // Counterpart of CreateOptions: the three options objects made there are released here. The
  // inherited part should come after them, as they were created on top of it.
  void DestroyOptions() override;
  void DoAssign(TcxCustomGridView* source) override;
  Boolean GetStoredProperties(TStrings* properties) override;
  void GetStoredPropertyValue(const AnsiString& name, Variant& value) override;
  // Works with the two methods above by property name, as in the column: a name must be listed,
  // read and written alike. Saved layouts contain these names, so renaming one makes old layouts
  // lose that value.
  void SetStoredPropertyValue(const AnsiString& name, const Variant& value) override;
  // Takes over the arrangement from the layout view that PrepareLayoutView set up. The two are the
  // ends of one exchange, so a setting that is prepared there but not taken back here would be
  // lost when the user confirms.
  void AssignLayout(TcxCustomGridView* layoutView) override;
  void PrepareLayoutView(TcxCustomGridView* layoutView) override;
  AnsiString GetLayoutCustomizationCaption() override;
  Boolean SizeDependsOnWidth() override;
  void DetailDataChanged(TcxCustomGridView* detail) override;
  void GetItemsForCopy(std::vector<TcxCustomGridTableItem*>& list, Boolean copyAll) override;
  Boolean IsRecordCellDrawnSelected(TcxCustomGridRecord* record, TcxCustomGridTableItem* item) override;
  // Asks whether all rows can be given one height without measuring each. Options such as
  // automatic cell height, a preview or group footers bear on this, so a new feature that changes
  // a row's height has to be considered here and in RecordHeightsVary.
  Boolean RecordHeightsFixed() override;
  // Takes a distance in records and one in pixels for both axes. A False answer sends the caller
  // to a full rebuild, which is slower but correct, so refuse in doubtful cases.
  Boolean CanOffset(Integer recordCountDelta, Integer dx, Integer dy) override;
  Boolean RecordHeightsVary() override;
  // A True answer lets a changed value be redrawn without a new layout. That is valid only while
  // no size or merge depends on the values; with merged cells or automatic heights a new value can
  // move its neighbours.
  Boolean ValueChangesKeepLayout() override;
  void ItemVisibilityChanged(TcxCustomGridTableItem* item, Boolean value) override;
  // The preview holds a pointer to one of the columns, and ColumnRemoved exists to clear it. It
  // has to be told while the item is being removed, before the pointer goes stale.
  void RemoveItem(TcxCustomGridTableItem* item) override;

  // The item factory: GetColumn and the other typed column getters depend on each item being a
  // TcxGridColumn, so a descendant may return a derived class but not an unrelated one.
  TcxCustomGridTableItemClass GetItemClass() override { return TcxGridColumn::StaticClass(); }
  TcxCustomGridControllerClass GetControllerClass() override;
  TcxCustomDataControllerClass GetDataControllerClass() override;
  TcxCustomGridViewDataClass GetViewDataClass() override { return TcxGridViewData::StaticClass(); }
  // The layout classes (view info and painter) come with the table view's layout.
  TcxCustomGridPainterClass GetPainterClass() override;
  TcxCustomGridViewInfoClass GetViewInfoClass() override;
  TcxCustomGridBackgroundBitmapsClass GetBackgroundBitmapsClass() override;
  TcxCustomGridTableDateTimeHandlingClass GetDateTimeHandlingClass() override;
  TcxCustomGridTableFilteringClass GetFilteringClass() override;
  TcxCustomGridOptionsBehaviorClass GetOptionsBehaviorClass() override;
  TcxCustomGridTableOptionsCustomizeClass GetOptionsCustomizeClass() override;
  TcxCustomGridOptionsDataClass GetOptionsDataClass() override;
  TcxCustomGridOptionsSelectionClass GetOptionsSelectionClass() override;
  TcxCustomGridOptionsViewClass GetOptionsViewClass() override;
  TcxCustomGridViewStylesClass GetStylesClass() override;
  // Makes the data controller create summary items that know the view and its columns. The group
  // links below need the same, as the column accessors exist in the table view's own classes and
  // not in the general ones.
  TcxDataSummaryItemClass GetSummaryItemClass() override { return TcxGridTableSummaryItem::StaticClass(); }
  TcxDataSummaryGroupItemLinkClass GetSummaryGroupItemLinkClass() override {
    return TcxGridTableSummaryGroupItemLink::StaticClass();
  }

 private:
  // On at first, so merging depends on the columns' own options, which are off by default.
  // Switching this off rules merging out for the view without changing the setting of any column.
  Boolean FAllowCellMerging = true;
  TcxGridFilterRowOptions* FFilterRow = nullptr;
  TcxGridNewItemRowOptions* FNewItemRow = nullptr;
  // Null until the options are created, like the two fields above it. Inside the class, code that
  // can run early should go through the getters, which call CheckInitialized, and not read these
  // fields directly.
  TcxGridPreview* FPreview = nullptr;
  TcxGridColumnEvent FOnColumnHeaderClick;
  TcxGridColumnEvent FOnColumnPosChanged;
  TcxGridColumnEvent FOnColumnSizeChanged;
  TcxGridColumnCustomDrawHeaderEvent FOnCustomDrawColumnHeader;
  TcxGridColumnCustomDrawHeaderEvent FOnCustomDrawFooterCell;
  TcxGridTableCellCustomDrawEvent FOnCustomDrawGroupCell;
  TcxGridGroupSummaryCellCustomDrawEvent FOnCustomDrawGroupSummaryCell;
  TcxGridIndicatorCellCustomDrawEvent FOnCustomDrawIndicatorCell;
  TNotifyEvent FOnLeftPosChanged;
};

using TcxGridTableViewClass = orv::ClassOf<TcxGridTableView>;
