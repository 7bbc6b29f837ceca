/*
 * Shows a filter as an indented tree of rows, lets the user edit it in place by mouse or keyboard,
 * and converts it to filter criteria and back. BuildFromCriteria makes group and condition rows
 * from the criteria, RebuildRowList flattens that tree into display order, and BuildCriteria
 * writes the rows back. Changed does nothing while FLockCount is raised; otherwise the view info
 * measures the rows, and painting and hit testing use the stored rectangles. The focused row, part
 * and value index steer navigation, the choosers and the value editor, so the list must be rebuilt
 * whenever rows are added or freed.
 */
#include "components/filtercontrol/cxFilterControl.h"

#include <algorithm>
#include <memory>

#include "components/data/cxFilterConsts.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxEdit.h"
#include "components/editors/cxTextEdit.h"
#include "components/filtercontrol/cxFilterControlStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/Menus.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Streams.h"
#include "platform/windowing/User.h"

namespace {

// The position in this table is the operator's code: GetBoolOperatorText indexes it with the code,
// and SelectBoolOperator stores the position in the chooser entry, which ChooserCloseUp casts back
// to TcxFilterBoolCode. Reordering the entries would therefore change which operator a choice
// sets.
const TResStringRec* const kBoolOperatorTexts[4] = {&cxSFilterBoolOperatorAnd, &cxSFilterBoolOperatorOr,
                                                    &cxSFilterBoolOperatorNotAnd, &cxSFilterBoolOperatorNotOr};

// Raises a counter for the scope.
class TFilterControlLock {
 public:
  // Holds the counter by reference, so the counter must outlive the scope. Locks nest: with two
  // alive the counter is 2, and Changed stays quiet until both have gone, also when a scope is
  // left by an exception.
  explicit TFilterControlLock(Integer& counter) : FCounter(counter) { ++FCounter; }
  ~TFilterControlLock() { --FCounter; }
  // A copy would lower the counter a second time for a single raise, so copying is ruled out.
  TFilterControlLock(const TFilterControlLock&) = delete;
  TFilterControlLock& operator=(const TFilterControlLock&) = delete;

 private:
  Integer& FCounter;
};

// Null and unassigned variants both count as missing. An empty string does not; callers that want
// it treated as blank ask for that through emptyIsBlank.
Boolean FilterValueIsBlank(const Variant& value) { return VarIsNull(value) || VarIsEmpty(value); }

// Gives the text stored beside a value in the criteria. With emptyIsBlank set, a value whose text
// is empty also gets the blank caption; without it the empty text is kept, so a comparison with an
// empty string stays distinct from one with a missing value.
AnsiString FilterValueDisplayText(const TcxValueInfo* info, Boolean emptyIsBlank) {
  if (FilterValueIsBlank(info->Value) || (emptyIsBlank && info->ValueText.empty()))
    return FilterCaptionText(&cxSFilterBlankCaption);
  return info->ValueText;
}

TRect SizedRect(Integer left, Integer top, Integer width, Integer height) {
  return TRect{left, top, left + width, top + height};
}

// The right and bottom edges are outside, so two adjoining rows never both claim a point: with
// rows at 0..24 and 24..48, y = 24 belongs to the second. An empty rectangle contains no point,
// which lets callers clear a rectangle to switch off its hit test.
Boolean PointIn(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

}  // namespace

// ==== Criteria =================================================================================

TcxFilterControlCriteria::TcxFilterControlCriteria(TcxCustomFilterControl* control) : FControl(control) {
  SetStreamVersion(kDefaultFilterStreamVersion);
}

// Finds the item by identity in the control's current link. The index is a position in that link
// and goes stale when the link changes, so it is looked up again on each call. Without a link, or
// for a null item, the answer is -1.
Integer TcxFilterControlCriteria::IndexOfLink(TObject* itemLink) {
  IcxFilterControl* link = FControl->GetFilterLink();
  if (!link || !itemLink) return -1;
  for (Integer i = 0; i < link->GetCount(); ++i)
    if (link->GetItemLink(i) == itemLink) return i;
  return -1;
}

// An item the link does not hold gives -1. The link is dereferenced only for a found index, which
// proves that there is one.
Integer TcxFilterControlCriteria::GetIDByItemLink(TObject* itemLink) {
  const Integer index = IndexOfLink(itemLink);
  return index < 0 ? -1 : FControl->GetFilterLink()->GetItemLinkID(index);
}

AnsiString TcxFilterControlCriteria::GetNameByItemLink(TObject* itemLink) {
  const Integer index = IndexOfLink(itemLink);
  return index < 0 ? AnsiString() : FControl->GetFilterLink()->GetItemLinkName(index);
}

// The first item with the ID wins if several share it; no link or no match gives null.
TObject* TcxFilterControlCriteria::GetItemLinkByID(Integer id) {
  IcxFilterControl* link = FControl->GetFilterLink();
  if (!link) return nullptr;
  for (Integer i = 0; i < link->GetCount(); ++i)
    if (link->GetItemLinkID(i) == id) return link->GetItemLink(i);
  return nullptr;
}

// Names are compared without regard to case, and the first match in link order wins.
TObject* TcxFilterControlCriteria::GetItemLinkByName(const AnsiString& name) {
  IcxFilterControl* link = FControl->GetFilterLink();
  if (!link) return nullptr;
  for (Integer i = 0; i < link->GetCount(); ++i)
    if (SameText(link->GetItemLinkName(i), name)) return link->GetItemLink(i);
  return nullptr;
}

// The item class named here takes its captions, field names and operator class from the control
// and its link.
TcxFilterCriteriaItemClass TcxFilterControlCriteria::GetItemClass() {
  return TcxFilterControlCriteriaItem::StaticClass();
}

// Reaches the link by way of the owning criteria and its control. An item whose owner is some
// other criteria class gets null, and the getters below then fall back to -1 or an empty string.
IcxFilterControl* TcxFilterControlCriteriaItem::Link() {
  auto* criteria = dynamic_cast<TcxFilterControlCriteria*>(OwnerCriteria());
  return criteria ? criteria->GetControl()->GetFilterLink() : nullptr;
}

// Searches on each call instead of caching, so the index follows a link whose items have been
// changed or reordered.
Integer TcxFilterControlCriteriaItem::GetItemIndex() {
  IcxFilterControl* link = Link();
  if (!link) return -1;
  for (Integer i = 0; i < link->GetCount(); ++i)
    if (link->GetItemLink(i) == GetLinkedItem()) return i;
  return -1;
}

AnsiString TcxFilterControlCriteriaItem::GetFieldCaption() {
  const Integer index = GetItemIndex();
  return index < 0 ? AnsiString() : Link()->GetCaption(index);
}

AnsiString TcxFilterControlCriteriaItem::GetFieldName() {
  const Integer index = GetItemIndex();
  return index < 0 ? AnsiString() : Link()->GetFieldName(index);
}

// The inherited choice is made first and then handed to the control by reference, so
// AdjustOperatorClass can replace it. Items of other criteria keep the inherited class.
TcxFilterOperatorClass TcxFilterControlCriteriaItem::GetOperatorClass() {
  TcxFilterOperatorClass result = inherited::GetOperatorClass();
  if (auto* criteria = dynamic_cast<TcxFilterControlCriteria*>(OwnerCriteria()))
    if (TcxCustomFilterControl* control = criteria->GetControl()) control->AdjustOperatorClass(result);
  return result;
}

// ==== Rows =====================================================================================

TcxCustomRowViewInfo::TcxCustomRowViewInfo(TcxCustomFilterControl* control, TcxCustomFilterCriteriaItem* criteriaItem,
                                           TcxGroupViewInfo* parent)
    : FControl(control), FCriteriaItem(criteriaItem), FParent(parent) {
  // A new row adds itself to the end of its parent's list, which is why callers can create a row
  // without storing the pointer. The control's flat FRows list does not change here;
  // RebuildRowList has to follow.
  if (FParent) FParent->FRows.push_back(this);
}

// The row takes itself off its parent's list before it goes. The loops that free the last child
// until none is left depend on this: without it they would free the same row again.
void TcxCustomRowViewInfo::BeforeDestruction() {
  if (FParent) {
    auto& rows = FParent->FRows;
    rows.erase(std::remove(rows.begin(), rows.end(), this), rows.end());
  }
  inherited::BeforeDestruction();
}

Boolean TcxCustomRowViewInfo::IsGroup() const { return InheritsFrom(TcxGroupViewInfo::StaticClass()); }

// Tells the level lines whether a sibling follows below. The root has no siblings and counts as
// last.
Boolean TcxCustomRowViewInfo::IsLast() {
  return !FParent || FParent->GetRow(FParent->GetRowCount() - 1) == this;
}

Integer TcxCustomRowViewInfo::GetWidth() { return FButtonRect.Width() + FIndent + 5; }

// Centres a part vertically in the row. For a row at top 20 with height 30 and a part 16 high, the
// top is 20 + (30 - 16) / 2 = 27. FRowRect must already be set.
TRect TcxCustomRowViewInfo::CenteredRect(Integer left, Integer width, Integer height) const {
  const Integer top = FRowRect.Top + (FRowRect.Height() - height) / 2;
  return SizedRect(left, top, width, height);
}

// The tests run in order of precedence: disabled beats focused, and focused beats hot, so a
// focused button does not change its look under the pointer. Focus shows as cxbsDefault.
TcxButtonState TcxCustomRowViewInfo::PartButtonState(TcxFilterControlHitTest part) {
  TcxFilterControlViewInfo* viewInfo = FControl->GetViewInfo();
  if (!viewInfo->GetEnabled()) return cxbsDisabled;
  if (FControl->GetFocusedRow() == this && FControl->GetFocusedPart() == part) return cxbsDefault;
  const TcxFilterControlHitData& hot = FControl->GetHotData();
  if (FControl->HotTrackApplies() && hot.Row == this && hot.HitTest == part) return cxbsHot;
  return cxbsNormal;
}

// Lays out the part common to all rows: level, indent and button. The derived classes call this
// first, because they place their own parts to the right of FButtonRect.
void TcxCustomRowViewInfo::Calculate(const TRect& rowRect) {
  FRowRect = rowRect;
  TcxCanvas* canvas = FControl->GetViewInfo()->GetCanvas();
  canvas->SetFont(FControl->GetFont());
  if (FParent) {
    FButtonText = "...";
    FLevel = 0;
    // The level is the number of ancestors: 0 for the root, 1 for its direct children, 2 for rows
    // of a nested group.
    for (TcxGroupViewInfo* p = FParent; p; p = p->GetParent()) ++FLevel;
  } else {
    FButtonText = GetLocalizedResourceString(&cxSFilterRootButtonCaption);
    FLevel = 0;
  }
  const Integer rowHeight = FControl->GetViewInfo()->GetRowHeight();
  // One row height of indent per level. With a row height of 24, a level 2 row is indented by 48
  // and its button starts 52 from the row's left edge.
  FIndent = rowHeight * FLevel;
  // The short button is three digits wide, while the root's is sized to its caption plus two
  // digits of padding. The font must have been set on the canvas above for either measure to hold.
  const Integer buttonWidth = FParent ? 3 * canvas->TextWidth("0") : canvas->TextWidth(FButtonText + "00");
  FButtonRect = CenteredRect(FRowRect.Left + FIndent + 4, buttonWidth, rowHeight - 4);
  FButtonState = PartButtonState(fhtButton);
}

// Leaves HitTest as it was when the button is missed. The derived versions rely on that: they test
// their own parts only while it is still fhtNone.
void TcxCustomRowViewInfo::GetHitTestInfo(const TPoint& point, TcxFilterControlHitData& hitInfo) {
  if (PointIn(FButtonRect, point)) hitInfo.HitTest = fhtButton;
}

TcxGroupViewInfo::TcxGroupViewInfo(TcxCustomFilterControl* control, TcxCustomFilterCriteriaItem* criteriaItem,
                                   TcxGroupViewInfo* parent)
    : TcxCustomRowViewInfo(control, criteriaItem, parent) {
  // The cast gives null for a null criteria item as well as for one that is no group, so a group
  // added by the user keeps the member's initial operator.
  if (auto* group = dynamic_cast<TcxFilterCriteriaItemList*>(criteriaItem)) FBoolOperator = group->GetBoolOperator();
  FCaption = GetLocalizedResourceString(parent ? &cxSFilterGroupCaption : &cxSFilterRootGroupCaption);
}

// Each child's BeforeDestruction erases it from FRows, so the loop ends once the list is empty.
// The children go first, while their parent pointer still leads to a live group, and only then
// does the group leave its own parent.
void TcxGroupViewInfo::BeforeDestruction() {
  while (!FRows.empty()) FRows.back()->Free();
  inherited::BeforeDestruction();
}

// The mask keeps the index within the four table entries whatever number the code holds. The text
// is looked up on each call, so a changed localisation shows at the next layout and paint.
AnsiString TcxGroupViewInfo::GetBoolOperatorText() const {
  return GetLocalizedResourceString(kBoolOperatorTexts[FBoolOperator & 3]);
}

Integer TcxGroupViewInfo::IndexOf(const TcxCustomRowViewInfo* row) const {
  auto it = std::find(FRows.begin(), FRows.end(), row);
  return it == FRows.end() ? -1 : Integer(it - FRows.begin());
}

// The 16 covers the two gaps of 8 that Calculate leaves, one before the operator and one before
// the caption.
Integer TcxGroupViewInfo::GetWidth() {
  return inherited::GetWidth() + FBoolOperatorRect.Width() + FCaptionRect.Width() + 16;
}

// The parts are placed from left to right, each from the right edge of the one before it: button,
// operator, caption. Each text is measured in the font it will be drawn in, so the font must be
// switched before each measurement.
void TcxGroupViewInfo::Calculate(const TRect& rowRect) {
  inherited::Calculate(rowRect);
  TcxCanvas* canvas = FControl->GetViewInfo()->GetCanvas();
  canvas->SetFont(FControl->GetFontBoolOperator());
  TSize size = canvas->GetTextSize(GetBoolOperatorText());
  FBoolOperatorRect = CenteredRect(FButtonRect.Right + 8, size.cx + 2, size.cy + 2);
  canvas->SetFont(FControl->GetFont());
  size = canvas->GetTextSize(FCaption);
  FCaptionRect = CenteredRect(FBoolOperatorRect.Right + 8, size.cx + 2, size.cy + 2);
}

// The button is tried first, then the operator. The caption takes no clicks: a point on it leaves
// HitTest at fhtNone.
void TcxGroupViewInfo::GetHitTestInfo(const TPoint& point, TcxFilterControlHitData& hitInfo) {
  inherited::GetHitTestInfo(point, hitInfo);
  if (hitInfo.HitTest == fhtNone && PointIn(FBoolOperatorRect, point)) hitInfo.HitTest = fhtBoolOperator;
}

TcxConditionViewInfo::TcxConditionViewInfo(TcxCustomFilterControl* control, TcxCustomFilterCriteriaItem* criteriaItem,
                                           TcxGroupViewInfo* parent)
    : TcxCustomRowViewInfo(control, criteriaItem, parent) {
  // The value list must exist before either branch below, since both InitFromCriteria and SetItem
  // put cells into it.
  FValues = new TcxValuesViewInfo(this);
  if (criteriaItem)
    InitFromCriteria();
  else
    SetItem(-1);
}

void TcxConditionViewInfo::BeforeDestruction() {
  // The editor list finds editors by their properties object, so this entry has to be dropped
  // while the properties are still alive. The list itself may be gone already: the control frees
  // it before the rows when it is destroyed.
  if (FControl->GetEditList() && FEditorProperties) FControl->GetEditList()->RemoveByProperties(FEditorProperties);
  FreeAndNil(FValues);
  FreeAndNil(FEditData);
  FreeAndNil(FEditorProperties);
  inherited::BeforeDestruction();
}

// Operators without an operand have no cells to draw, hit or focus. The comparison with
// fcopYesterday takes in everything numbered from there on, so the order of the enumeration
// matters: an operator that needs a value must come before it.
Boolean TcxConditionViewInfo::HasValues() {
  return !(FOperator == fcopBlanks || FOperator == fcopNonBlanks || FOperator >= fcopYesterday ||
           FOperator == fcopNone);
}

// Falls back to the control's own text properties when there is no link, when the index is outside
// the link, or when the item has none of its own. Callers can use the result without a null check
// while the control still has its default properties.
TcxCustomEditProperties* TcxConditionViewInfo::GetItemProperties() {
  IcxFilterControl* link = FControl->GetFilterLink();
  TcxCustomEditProperties* properties = nullptr;
  if (link && FItemIndex >= 0 && FItemIndex < link->GetCount()) properties = link->GetProperties(FItemIndex);
  return properties ? properties : FControl->GetDefaultProperties();
}

// Sets up everything that depends on the condition's item: the helper, a private set of editor
// properties, the value type and the supported operators. FItemIndex must be set first. The
// operator and the values are left alone, so callers set those themselves.
void TcxConditionViewInfo::PrepareEditor() {
  FreeAndNil(FEditData);
  if (FEditorProperties && FControl->GetEditList()) FControl->GetEditList()->RemoveByProperties(FEditorProperties);
  FreeAndNil(FEditorProperties);
  TcxCustomEditProperties* itemProperties = GetItemProperties();
  FFilterEditHelper = FilterEditsController()->FindFilterEditHelper(itemProperties->ClassType());
  if (!FFilterEditHelper) FFilterEditHelper = FilterTextEditHelper();
  TcxCustomEditPropertiesClass propertiesClass = itemProperties->ClassType();
  // A helper with an editor class of its own decides the kind of properties. An editor is fetched
  // from the list just to ask for its properties class; otherwise the item's own class is used.
  if (TcxCustomEditClass editClass = FFilterEditHelper->GetFilterEditorClass()) {
    TcxCustomEdit* probe = GetFilterEdit(FFilterEditHelper, itemProperties, FControl->GetEditList());
    propertiesClass = probe->GetPropertiesClass();
  }
  // The row gets its own properties object, filled from the item's. The layout code changes
  // settings on it while drawing, which would otherwise touch the object that belongs to the link.
  FEditorProperties = propertiesClass.Create(nullptr);
  FFilterEditHelper->InitFilterProperties(FEditorProperties, itemProperties, true);
  IcxFilterControl* link = FControl->GetFilterLink();
  FValueType = link && FItemIndex >= 0 && FItemIndex < link->GetCount() ? link->GetValueType(FItemIndex)
                                                                        : TcxValueTypeClass();
  // The helper fills the set first and the control then narrows it. In the other order the
  // operators taken out by AdjustSupportedOperators would be put back.
  FFilterEditHelper->GetSupportedOperators(itemProperties, FValueType, FSupportedOperators, true);
  FControl->AdjustSupportedOperators(this);
}

// Fills the row from a criteria item: caption, operator and one cell per value. The values go in
// before PrepareEditor, which needs only the item index and does not touch them.
void TcxConditionViewInfo::InitFromCriteria() {
  auto* condition = static_cast<TcxFilterCriteriaItem*>(FCriteriaItem);
  IcxFilterControl* link = FControl->GetFilterLink();
  FItemLink = condition->GetLinkedItem();
  FItemIndex = -1;
  if (link)
    for (Integer i = 0; i < link->GetCount(); ++i)
      if (link->GetItemLink(i) == FItemLink) FItemIndex = i;
  // The caller made sure the link has the item (a constructor must not raise: the row is already
  // in its parent's list).
  if (!link || FItemIndex < 0) return;
  FItemText = link->GetCaption(FItemIndex);
  const Variant& value = condition->GetValue();
  // WriteCondition stores a blank test with a null value, so the way back needs to know whether
  // the value is blank as well as the operator code.
  FOperator = OperatorKindToFilterControlOperator(condition->GetOperatorCode(), FilterValueIsBlank(value));
  FOperatorText = GetFilterControlOperatorText(FOperator);
  if (IsBetweenOperator(FOperator) || IsListOperator(FOperator)) {
    const AnsiString text = condition->GetDisplayValue();
    // The position is carried from one ExtractListPiece call to the next, so the pieces of the
    // display text are read in step with the array. For the values 1 and 5 with the text "1;5",
    // the first cell gets "1" and the second "5".
    Integer position = 0;
    if (VarIsArray(value)) {
      // The array's own bounds are used, so the cells come out right whatever index it starts at.
      for (Integer i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i) {
        FValues->AddValue();
        TcxValueInfo* info = FValues->GetValue(FValues->GetCount() - 1);
        info->Value = value.GetElement(i);
        info->ValueText = ExtractListPiece(text, position);
      }
    }
  } else {
    // One cell is made even for an operator that takes no operand. It is not shown, but
    // WriteCondition reads the value back from it.
    FValues->AddValue();
    FValues->GetValue(0)->Value = value;
    FValues->GetValue(0)->ValueText = condition->GetDisplayValue();
  }
  PrepareEditor();
}

// Moves the condition to another link item and starts it afresh with a default operator and empty
// values. A negative index asks for the first item as the user would see it. Setting the item it
// already has returns early and so keeps the operator and values.
void TcxConditionViewInfo::SetItem(Integer index) {
  IcxFilterControl* link = FControl->GetFilterLink();
  if (!link || link->GetCount() == 0) return;
  if (index < 0) {
    index = 0;
    if (FControl->GetSortItems()) {
      // With sorted items the first one is the lowest caption, not link item 0. For the captions
      // Name, Age, City the loop ends with index 1. The strict comparison keeps the earliest of
      // equal captions, as the stable sort in FillItems does.
      AnsiString best;
      for (Integer i = 0; i < link->GetCount(); ++i) {
        const AnsiString caption = link->GetCaption(i);
        if (i == 0 || AnsiCompareText(caption, best) < 0) {
          best = caption;
          index = i;
        }
      }
    }
  }
  if (index == FItemIndex) return;
  if (FControl->GetValueEditor() && FEditorProperties) FControl->GetEditList()->RemoveByProperties(FEditorProperties);
  FItemIndex = index;
  FItemLink = link->GetItemLink(index);
  FItemText = link->GetCaption(index);
  PrepareEditor();
  // Like is preferred where the item supports it; otherwise the lowest numbered supported operator
  // is taken. If the set is empty the operator stays fcopNone, and HasValues then reports that
  // there is nothing to enter.
  TcxFilterControlOperator op = fcopNone;
  if (FSupportedOperators.Contains(fcopLike)) {
    op = fcopLike;
  } else {
    for (Integer i = 1; i < kFilterControlOperatorCount && op == fcopNone; ++i)
      if (FSupportedOperators.Contains(i)) op = TcxFilterControlOperator(i);
  }
  FOperator = op;
  FOperatorText = GetFilterControlOperatorText(FOperator);
  // The old values belonged to the previous item and its type, so they are not carried over.
  ResetValues(false);
}

// The operator is stored before the values are reset, because ResetValues decides from the new
// operator how many cells there must be.
void TcxConditionViewInfo::SetOperator(TcxFilterControlOperator value, Boolean keepValues) {
  FOperator = value;
  FOperatorText = GetFilterControlOperatorText(value);
  ResetValues(keepValues);
}

// Brings the number of cells in line with the operator. When values are kept, three cells become
// two for a between operator and one for a single-value operator, dropping from the end; one cell
// gets a second, empty one for between. A list operator keeps as many as there are.
void TcxConditionViewInfo::ResetValues(Boolean keep) {
  if (keep && FValues->GetCount() > 0 && HasValues()) {
    if (IsBetweenOperator(FOperator)) {
      while (FValues->GetCount() > 2) FValues->RemoveValue(FValues->GetCount() - 1);
      while (FValues->GetCount() < 2) FValues->AddValue();
    } else if (!IsListOperator(FOperator)) {
      while (FValues->GetCount() > 1) FValues->RemoveValue(FValues->GetCount() - 1);
    }
    return;
  }
  // The fresh start: one empty cell, or two for between. Operators that take no operand get a cell
  // too, which is not shown.
  FValues->Clear();
  FValues->AddValue();
  if (IsBetweenOperator(FOperator)) FValues->AddValue();
}

// The 16 is for the gaps of 8 before the item and before the operator. The gap after the operator
// is already part of GetExtent.
Integer TcxConditionViewInfo::GetWidth() {
  return inherited::GetWidth() + FItemRect.Width() + FOperatorRect.Width() + FValues->GetExtent() + 16;
}

// A chain from left to right: the item is placed after the button, the operator after the item,
// and the values after the operator. FValues->Calculate reads FRowRect and FOperatorRect, so it
// comes last.
void TcxConditionViewInfo::Calculate(const TRect& rowRect) {
  inherited::Calculate(rowRect);
  TcxCanvas* canvas = FControl->GetViewInfo()->GetCanvas();
  canvas->SetFont(FControl->GetFontItem());
  TSize size = canvas->GetTextSize(FItemText);
  FItemRect = CenteredRect(FButtonRect.Right + 8, size.cx + 2, size.cy + 2);
  canvas->SetFont(FControl->GetFontCondition());
  size = canvas->GetTextSize(FOperatorText);
  FOperatorRect = CenteredRect(FItemRect.Right + 8, size.cx + 2, size.cy + 2);
  FValues->Calculate();
}

// The values are tested only when the operator takes any. Their layout is skipped otherwise, so
// hidden cells keep the rectangles of an earlier layout and could still be hit.
void TcxConditionViewInfo::GetHitTestInfo(const TPoint& point, TcxFilterControlHitData& hitInfo) {
  inherited::GetHitTestInfo(point, hitInfo);
  if (hitInfo.HitTest != fhtNone) return;
  if (PointIn(FItemRect, point))
    hitInfo.HitTest = fhtItem;
  else if (PointIn(FOperatorRect, point))
    hitInfo.HitTest = fhtOperator;
  else if (HasValues())
    FValues->GetHitTestInfo(point, hitInfo);
}

// ---- Values ----

void TcxValuesViewInfo::BeforeDestruction() {
  Clear();
  inherited::BeforeDestruction();
}

// Each value owns the view info it is drawn with, so removing the value drops that as well.
TcxValueInfo::~TcxValueInfo() { orv::Free(ViewInfo); }

void TcxValuesViewInfo::AddValue() { FValues.push_back(new TcxValueInfo); }

// An index outside the list is ignored. Indexes after the removed one move down by one, so the
// caller has to correct a focused value index itself.
void TcxValuesViewInfo::RemoveValue(Integer index) {
  if (index < 0 || index >= GetCount()) return;
  delete FValues[std::size_t(index)];
  FValues.erase(FValues.begin() + index);
}

void TcxValuesViewInfo::Clear() {
  for (TcxValueInfo* info : FValues) delete info;
  FValues.clear();
}

// The distance from the operator's right edge to the last thing drawn: the add button for a list,
// otherwise the last cell. With the operator ending at 120 and the add button at 260 it is 140.
Integer TcxValuesViewInfo::GetExtent() const {
  if (!FCondition->HasValues() || FValues.empty()) return 0;
  const Integer right = IsListOperator(FCondition->GetOperator()) ? FAddButtonRect.Right : FValues.back()->ValueRect.Right;
  return right - FCondition->GetOperatorRect().Right;
}

// Places the cells from left to right after the operator, with room for the separators, and the
// add button after the last cell of a list. The row's own rectangles must be up to date.
void TcxValuesViewInfo::Calculate() {
  TcxCustomFilterControl* control = FCondition->GetControl();
  TcxFilterControlViewInfo* viewInfo = control->GetViewInfo();
  TcxCanvas* canvas = viewInfo->GetCanvas();
  // Emptied before anything else, so a row that has stopped being a list leaves no add button
  // behind to be hit.
  FAddButtonRect = TRect{};
  if (!FCondition->HasValues()) return;
  const TcxFilterControlOperator op = FCondition->GetOperator();
  const TRect& rowRect = FCondition->GetRowRect();
  Integer x = FCondition->GetOperatorRect().Right + 8;
  canvas->SetFont(control->GetFontValue());
  FSeparator.clear();
  if (IsBetweenOperator(op)) FSeparator = FilterCaptionText(&cxSFilterAndCaption);
  // The opening parenthesis is drawn before the first cell, so the cells start that much further
  // right. DrawValues uses the same widths; the two have to change together.
  if (IsListOperator(op)) {
    FSeparator = ", ";
    x += canvas->TextWidth("(");
  }
  // The gap holds the separator text plus 8 pixels of air. A separator 10 wide gives 18; with a
  // single value the gap is 4 and nothing is drawn in it.
  const Integer gap = (IsBetweenOperator(op) || IsListOperator(op)) ? canvas->TextWidth(FSeparator) + 8 : 4;
  const TcxFilterControlHitData& hot = control->GetHotData();
  for (Integer i = 0; i < GetCount(); ++i) {
    TcxValueInfo* info = FValues[std::size_t(i)];
    // An active cell is drawn like an open editor, with its buttons and a window background. It is
    // either the value under the pointer while no menu, chooser or editor is in use, or the
    // focused value while the control has the focus or an editor is open.
    const Boolean active =
        (control->HotTrackApplies() && hot.Row == FCondition && hot.HitTest == fhtValue && hot.ValueIndex == i &&
         control->GetChooserMode() == 0) ||
        (control->GetFocusedRow() == FCondition && control->GetFocusedPart() == fhtValue &&
         control->GetFocusedValueIndex() == i && (control->IsFocused() || control->GetValueEditor()));
    // The cell's width is known only after this call, and the next cell's position depends on it.
    CalculateValue(info, x, active);
    x = info->ValueRect.Right + gap;
  }
  if (IsListOperator(op) && !FValues.empty()) {
    // Leaves room for the closing parenthesis and one more digit's width between the last cell and
    // the button.
    const Integer left = FValues.back()->ValueRect.Right + canvas->TextWidth(")0");
    const Integer height = viewInfo->GetRowHeight() - 4;
    FAddButtonRect = SizedRect(left, rowRect.Top + (rowRect.Height() - height) / 2, canvas->TextWidth("000"), height);
    if (!viewInfo->GetEnabled())
      FAddButtonState = cxbsDisabled;
    else if (control->GetFocusedRow() == FCondition && control->GetFocusedPart() == fhtAddValue)
      FAddButtonState = cxbsDefault;
    else if (control->HotTrackApplies() && hot.Row == FCondition && hot.HitTest == fhtAddValue)
      FAddButtonState = cxbsHot;
    else
      FAddButtonState = cxbsNormal;
  }
}

// Sizes one cell and builds the view info it will be painted with. The cell is a picture made by
// the value's editor kind, not a live control; ShowValueEditor puts a real editor over it when
// needed.
void TcxValuesViewInfo::CalculateValue(TcxValueInfo* info, Integer left, Boolean active) {
  TcxCustomFilterControl* control = FCondition->GetControl();
  TcxFilterControlViewInfo* viewInfo = control->GetViewInfo();
  TcxCanvas* canvas = viewInfo->GetCanvas();
  const TRect& rowRect = FCondition->GetRowRect();
  // A missing value shows the null text as plain text; a value shows through its item's editor,
  // as its text where the editor kind filters by display texts.
  const Boolean blank = FilterValueIsBlank(info->Value);
  // A missing value goes through the text properties, because the null text need not be something
  // the item's own editor kind could show.
  TcxCustomEditProperties* properties =
      blank || !FCondition->GetEditorProperties() ? control->GetDefaultProperties() : FCondition->GetEditorProperties();
  Variant displayValue;
  if (blank)
    displayValue = control->GetNullString();
  else if (FCondition->GetFilterEditHelper() && FCondition->GetFilterEditHelper()->UsesDisplayText())
    displayValue = info->ValueText;
  else
    displayValue = info->Value;
  // The control has one style object for all cells, so its colours and button look are set again
  // for each cell just before the view data is created from it.
  TcxCustomEditStyle* style = control->GetEditStyle();
  style->SetTextColor(viewInfo->GetEnabled() ? control->GetFontValue()->GetColor() : clBtnShadow);
  style->SetButtonTransparency(active ? ebtNone : ebtHideInactive);
  style->SetColor(active ? clWindow : viewInfo->GetPainter()->GetBackgroundColor());
  TcxCustomFilterEditHelperClass helper = FilterEditsController()->FindFilterEditHelper(properties->ClassType());
  if (!helper) helper = FilterTextEditHelper();
  // The cell is drawn for the filter alone: the item's data must not format it, nor may the
  // properties tell their users of the change.
  IcxEditDefaultValuesProvider* provider = properties->GetDefaultValuesProvider();
  // The lock is taken before the provider is removed, so that the removal is not announced.
  properties->SetChangeLock(true);
  properties->SetDefaultValuesProvider(nullptr);
  // Puts the provider back and then releases the lock, also when one of the calls below throws.
  // The order matters: restoring the provider while still locked keeps that change quiet too.
  struct TRestore {
    TcxCustomEditProperties* Properties;
    IcxEditDefaultValuesProvider* Provider;
    ~TRestore() {
      Properties->SetDefaultValuesProvider(Provider);
      Properties->SetChangeLock(false);
    }
  } restore{properties, provider};
  // Declared after the restoring object and therefore destroyed before it, so the view data never
  // sees the provider come back.
  std::unique_ptr<TcxCustomEditViewData, orv::FreeDeleter> viewData(properties->CreateViewData(style, true));
  viewData->IsEnabledView = viewInfo->GetEnabled();
  TSize size{0, 0};
  TcxEditSizeProperties limits;
  viewData->CalculateEditorSize(canvas, displayValue, size, nullptr, limits);
  Integer width = size.cx;
  // Only an active cell is widened to the minimum. A short value therefore grows when it gets the
  // focus or the pointer and pushes the cells after it to the right, which is why a hot change
  // needs a new layout.
  if (active) width = std::max(width, viewInfo->GetMinValueWidth());
  // An editor taller than the row is cut to the row's height, so it cannot run into the rows above
  // and below.
  const Integer height = std::min<Integer>(size.cy, rowRect.Height());
  info->ValueRect = SizedRect(left, rowRect.Top + (rowRect.Height() - height) / 2, width, height);
  // Comes after the measuring and before the layout of the view info, so it affects what is shown
  // in the cell and not the size found above.
  if (!helper->KeepsEditButtons()) viewData->VisibleButtonCount = 0;
  // The pointer is cleared before the new object is made: if that throws, the value's destructor
  // does not free the old one a second time.
  orv::Free(info->ViewInfo);
  info->ViewInfo = nullptr;
  info->ViewInfo = properties->GetViewInfoClass().Create();
  viewData->SetViewInfoValue(canvas, displayValue, info->ViewInfo);
  viewData->CalculateViewInfo(canvas, info->ValueRect, false, info->ViewInfo);
}

// The add button is tried before the cells. ValueIndex is set only for a hit on a cell, and a miss
// leaves hitInfo unchanged.
void TcxValuesViewInfo::GetHitTestInfo(const TPoint& point, TcxFilterControlHitData& hitInfo) {
  if (PointIn(FAddButtonRect, point)) {
    hitInfo.HitTest = fhtAddValue;
    return;
  }
  for (Integer i = 0; i < GetCount(); ++i)
    if (PointIn(FValues[std::size_t(i)]->ValueRect, point)) {
      hitInfo.HitTest = fhtValue;
      hitInfo.ValueIndex = i;
      return;
    }
}

// ==== View info ================================================================================

TcxFilterControlViewInfo::TcxFilterControlViewInfo(TcxCustomFilterControl* control) : FControl(control) {
  // The control is painted into this bitmap and copied to the screen in one go, so the separate
  // drawing steps do not flicker. The same canvas serves to measure texts.
  FBitmap = new TBitmap;
  FCanvas = new TcxCanvas(FBitmap->GetCanvas());
  FAddConditionCaption = GetLocalizedResourceString(&cxSFilterFooterAddCondition);
}

// The canvas wraps the bitmap's own canvas, so it goes before the bitmap.
TcxFilterControlViewInfo::~TcxFilterControlViewInfo() {
  orv::Free(FPainter);
  orv::Free(FCanvas);
  orv::Free(FBitmap);
}

// Made on first use and then kept. The const_cast lets a const getter fill the cache.
TcxFilterControlPainter* TcxFilterControlViewInfo::GetPainter() const {
  auto* self = const_cast<TcxFilterControlViewInfo*>(this);
  if (!self->FPainter) self->FPainter = self->GetPainterClass().Create(FControl);
  return self->FPainter;
}

orv::ClassOf<TcxFilterControlPainter> TcxFilterControlViewInfo::GetPainterClass() {
  return TcxFilterControlPainter::StaticClass();
}

// Lays out the whole control from the current scroll position: row height, row rectangles, the
// add-condition button and the focus frame. It neither scrolls nor repaints; LayoutChanged does
// that around it.
void TcxFilterControlViewInfo::Calculate() {
  // The bitmap follows the control's size but is kept at least one pixel each way, as a control
  // can have no width or height.
  FBitmap->SetSize(std::max<Integer>(FControl->GetWidth(), 1), std::max<Integer>(FControl->GetHeight(), 1));
  // A control without link items is drawn as disabled, since there is nothing a condition could
  // refer to.
  FEnabled = FControl->HasItems() && FControl->GetEnabled();
  Integer height = 0;
  for (TFont* font : {FControl->GetFont(), FControl->GetFontBoolOperator(), FControl->GetFontItem(),
                      FControl->GetFontCondition()})
    height = std::max(height, FCanvas->FontHeight(font));
  // The value cells' height: the text editor's for a line in FontValue.
  if (TcxCustomEditStyle* style = FControl->GetEditStyle()) {
    // The style must carry the value font before it is used to measure, as the editor height
    // depends on it.
    style->SetFont(FControl->GetFontValue());
    TcxEditSizeProperties limits;
    height = std::max(height,
                      FControl->GetDefaultProperties()->CalculateEditSize(FCanvas, style, true, Variant("Yy"), limits).cy);
  }
  // All rows share one height, half as much again as the tallest text or editor: 16 becomes 24.
  FRowHeight = MulDiv(height, 3, 2);
  FCanvas->SetFont(FControl->GetFont());
  FMinValueWidth = 12 * FCanvas->TextWidth("0");

  const TRect client = FControl->GetClientBounds();
  // The first row's rectangle is shifted up by the rows scrolled away, so visible rows land in the
  // client area. With three rows of 24 scrolled off, the root starts 72 above it.
  TRect rowRect{client.Left - FControl->GetLeftOffset(), client.Top, client.Right, client.Top + FRowHeight};
  rowRect.Top -= FControl->GetTopVisibleRow() * FRowHeight;
  rowRect.Bottom -= FControl->GetTopVisibleRow() * FRowHeight;
  FMaxRowWidth = 0;
  TcxCustomRowViewInfo* last = nullptr;
  // Rows scrolled out of view are laid out as well. The scroll range needs the widest of all rows,
  // and MakeFocusedVisible needs the position of a row that is not yet visible.
  for (Integer i = 0; i < FControl->GetRowCount(); ++i) {
    last = FControl->GetRow(i);
    last->Calculate(rowRect);
    FMaxRowWidth = std::max(FMaxRowWidth, last->GetWidth());
    rowRect.Top += FRowHeight;
    rowRect.Bottom += FRowHeight;
  }
  // The add-condition button lines up with the button of the last row, at that row's indent. After
  // the loop rowRect is the line just below that row.
  const Integer indent = last ? last->GetIndent() : 0;
  // Measured in the font it is drawn in: the rows leave the canvas in one of theirs.
  FCanvas->SetFont(FControl->GetFont());
  const Integer buttonWidth = FCanvas->TextWidth(FAddConditionCaption + "00");
  FAddConditionRect =
      SizedRect(rowRect.Left + indent + 4, rowRect.Top + 2, buttonWidth, FRowHeight - 4);
  FMaxRowWidth = std::max(FMaxRowWidth, buttonWidth + indent + 4);
  if (!FEnabled)
    FAddConditionButtonState = cxbsDisabled;
  else if (FControl->GetFocusedPart() == fhtAddCondition)
    FAddConditionButtonState = cxbsDefault;
  else if (FControl->HotTrackApplies() && FControl->GetHotData().HitTest == fhtAddCondition)
    FAddConditionButtonState = cxbsHot;
  else
    FAddConditionButtonState = cxbsNormal;
  // Last, because the frame is taken from part rectangles that the rows have only now computed.
  CalculateFocusRect();
}

// The add-condition button belongs to no row, so it is repainted along with whichever row is
// given. With a null row only the button is repainted.
void TcxFilterControlViewInfo::InvalidateRow(TcxCustomRowViewInfo* row) {
  if (row) FControl->InvalidateArea(row->GetRowRect(), false);
  FControl->InvalidateArea(FAddConditionRect, false);
}

// Finds the frame around the focused part. Buttons get none, as they show the focus through their
// state and fall into the default case. Without link items the frame runs round the whole client
// area, so that a focused but empty control can still be recognised.
void TcxFilterControlViewInfo::CalculateFocusRect() {
  FFocusRect = TRect{};
  if (!FControl->HasItems()) {
    TRect r = FControl->GetClientBounds();
    FFocusRect = TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    return;
  }
  TcxCustomRowViewInfo* row = FControl->GetFocusedRow();
  if (!row) return;
  TRect r{};
  switch (FControl->GetFocusedPart()) {
    case fhtBoolOperator:
      if (row->IsGroup()) r = static_cast<TcxGroupViewInfo*>(row)->GetBoolOperatorRect();
      break;
    case fhtItem:
      if (!row->IsGroup()) r = static_cast<TcxConditionViewInfo*>(row)->GetItemRect();
      break;
    case fhtOperator:
      if (!row->IsGroup()) r = static_cast<TcxConditionViewInfo*>(row)->GetOperatorRect();
      break;
    case fhtValue:
      if (!row->IsGroup()) {
        TcxValuesViewInfo* values = static_cast<TcxConditionViewInfo*>(row)->GetValues();
        const Integer index = FControl->GetFocusedValueIndex();
        // The focused index can lag behind the list after values are removed, so it is checked
        // before it is used.
        if (index >= 0 && index < values->GetCount()) r = values->GetValue(index)->ValueRect;
      }
      break;
    default:
      return;
  }
  // The frame lies one pixel outside the part: a part at 10..50 gets 9..51. A part with an empty
  // rectangle gets no frame.
  if (!RectIsEmpty(r)) FFocusRect = TRect{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
}

// Starts from a cleared record and fills in what is found. Row is the focused row, or the root,
// unless the point lies on a row, so a hit on the add-condition button still names a row.
void TcxFilterControlViewInfo::GetHitTestInfo(TShiftState shift, const TPoint& point,
                                              TcxFilterControlHitData& hitInfo) {
  hitInfo = TcxFilterControlHitData{};
  hitInfo.Pos = point;
  hitInfo.Shift = shift;
  hitInfo.Row = FControl->GetFocusedRow() ? FControl->GetFocusedRow() : FControl->GetRoot();
  if (!PointIn(FControl->GetClientBounds(), point)) return;
  if (PointIn(FAddConditionRect, point)) {
    hitInfo.HitTest = fhtAddCondition;
    return;
  }
  // Rows before the top visible one lie above the client area and cannot contain the point. A hit
  // on a row ends the search even if no part of it was met; HitTest then stays fhtNone with Row
  // set.
  for (Integer i = FControl->GetTopVisibleRow(); i < FControl->GetRowCount(); ++i) {
    TcxCustomRowViewInfo* row = FControl->GetRow(i);
    if (PointIn(row->GetRowRect(), point)) {
      hitInfo.Row = row;
      row->GetHitTestInfo(point, hitInfo);
      return;
    }
  }
}

// Draws into the bitmap in layers: background, rows, add button, focus frame, border. Layout is
// not done here, so the rectangles must be current.
void TcxFilterControlViewInfo::Paint(TcxCanvas* target) {
  const TRect client = FControl->GetClientBounds();
  const TRect bounds = FControl->GetBounds();
  FCanvas->FillRect(client, GetPainter()->GetBackgroundColor());
  for (Integer i = FControl->GetTopVisibleRow(); i < FControl->GetRowCount(); ++i) {
    TcxCustomRowViewInfo* row = FControl->GetRow(i);
    // Rows come in order from top to bottom, so the first one that starts below the client area
    // ends the loop.
    if (row->GetRowRect().Top >= client.Bottom) break;
    GetPainter()->DrawRow(FCanvas, row);
  }
  FCanvas->SetFont(FControl->GetFont());
  FControl->GetPainter()->DrawPushButton(FCanvas, FAddConditionRect, FAddConditionCaption, FAddConditionButtonState);
  // The frame is also shown while the chooser or the value editor has the focus, because to the
  // user these are still part of this control.
  if (!RectIsEmpty(FFocusRect) &&
      (FControl->IsFocused() || (FControl->GetChooser() && FControl->GetChooser()->Focused()) ||
       (FControl->GetValueEditor() && FControl->GetValueEditor()->Focused())))
    FCanvas->DrawFocusFrame(FFocusRect);
  // Drawn after the rows, so it covers what a partly visible row painted beyond the client area.
  // Only then is the finished picture copied to the target.
  FControl->GetPainter()->DrawControlBorder(FCanvas, bounds);
  target->CopyRectFrom(bounds, FCanvas, bounds);
}

// ==== Painter ==================================================================================

TColor TcxFilterControlPainter::GetBackgroundColor() {
  if (const TcxCustomLookAndFeelPainterClass skin = FControl->GetLookAndFeel()->GetSkinPainter()) {
    const TColor content = skin->DefaultContentColor();
    if (content != clDefault) return content;
  }
  return FControl->GetColor();
}

// Disabled text is drawn twice to look engraved: a highlight one pixel down and to the right, then
// the shadow colour on top. The brush is made clear first, or the second pass would wipe out the
// first, and is set back at the end.
void TcxFilterControlPainter::DrawText(TcxCanvas* canvas, const AnsiString& text, Integer x, Integer y, TFont* font,
                                       Boolean enabled) {
  canvas->SetFont(font);
  canvas->SetBrushClear(true);
  const TSize size = canvas->GetTextSize(text);
  if (enabled) {
    canvas->DrawTextInRect(text, TRect{x, y, x + size.cx, y + size.cy}, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, true);
  } else {
    canvas->SetFontColor(clBtnHighlight);
    canvas->DrawTextInRect(text, TRect{x + 1, y + 1, x + 1 + size.cx, y + 1 + size.cy},
                           DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, true);
    canvas->SetFontColor(clBtnShadow);
    canvas->DrawTextInRect(text, TRect{x, y, x + size.cx, y + size.cy}, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, true);
  }
  canvas->SetBrushClear(false);
}

void TcxFilterControlPainter::DrawLevelLines(TcxCanvas* canvas, TcxCustomRowViewInfo* row) {
  // The root is the only row with level 0 and has no parent, so this test also protects the use of
  // the parent below.
  if (!FControl->GetShowLevelLines() || row->GetLevel() == 0) return;
  const TRect& rowRect = row->GetRowRect();
  const Integer half = rowRect.Height() / 2;
  // Half the width of a child's button. The lines hang at this distance from the left edge of the
  // parent's button, also under the root, whose own button is wider.
  const Integer buttonHalf = row->GetButtonRect().Width() / 2;
  const TColor background = GetBackgroundColor();
  // Dotted as a checker brush draws them: the line colour where the pixel's column and row
  // parities differ, the background where they are equal.
  auto dot = [&](Integer x, Integer y) { canvas->SetPixelColor(x, y, ((x + y) & 1) != 0 ? cl3DDkShadow : background); };
  auto vertical = [&](Integer x, Integer top, Integer height) {
    for (Integer y = top; y < top + height; ++y) dot(x, y);
  };
  TcxGroupViewInfo* parent = row->GetParent();
  const Integer x = parent->GetButtonRect().Left + buttonHalf;
  // The upper half joins the row to its parent or to the sibling above. The lower half is added
  // only when a sibling follows, so the line of the last child ends as a corner.
  vertical(x, rowRect.Top, half);
  if (!row->IsLast()) vertical(x, rowRect.Top + half, half + 1);
  for (Integer px = x; px < row->GetButtonRect().Left - 3; ++px)
    dot(px, rowRect.Top + half);
  // Carries the lines of outer levels through this row: for each ancestor below the root that
  // still has a sibling further down, a full-height piece at that ancestor's level. Without it the
  // line between two siblings would break wherever the first one has rows beneath it.
  for (TcxCustomRowViewInfo* ancestor = parent; ancestor && ancestor->GetParent(); ancestor = ancestor->GetParent())
    if (!ancestor->IsLast())
      vertical(ancestor->GetParent()->GetButtonRect().Left + buttonHalf, rowRect.Top, rowRect.Height());
}

void TcxFilterControlPainter::DrawValues(TcxCanvas* canvas, TcxConditionViewInfo* row) {
  TcxValuesViewInfo* values = row->GetValues();
  const Boolean enabled = FControl->GetViewInfo()->GetEnabled();
  TFont* font = FControl->GetFontValue();
  const TcxFilterControlOperator op = row->GetOperator();
  for (Integer i = 0; i < values->GetCount(); ++i) {
    TcxValueInfo* info = values->GetValue(i);
    // A cell added since the last layout has no view info yet and is passed over.
    if (info->ViewInfo) info->ViewInfo->Paint(canvas);
    const Boolean last = i == values->GetCount() - 1;
    if (IsBetweenOperator(op) && !last)
      DrawText(canvas, values->GetSeparator(), info->ValueRect.Right + 4, info->ValueRect.Top + 1,
               FControl->GetFontCondition(), enabled);
    if (IsListOperator(op) && !last)
      DrawText(canvas, values->GetSeparator(), info->ValueRect.Right + 2, info->ValueRect.Top + 1, font, enabled);
  }
  // The parentheses are drawn in the space that Calculate kept free: "(" between the operator and
  // the first cell, ")" between the last cell and the add button.
  if (IsListOperator(op) && values->GetCount() > 0) {
    const TRect& opRect = row->GetOperatorRect();
    DrawText(canvas, "(", opRect.Right + 4, opRect.Top, font, enabled);
    const TRect& lastRect = values->GetValue(values->GetCount() - 1)->ValueRect;
    DrawText(canvas, ")", lastRect.Right + 3, lastRect.Top + 1, font, enabled);
    canvas->SetFont(FControl->GetFont());
    FControl->GetPainter()->DrawPushButton(canvas, values->GetAddButtonRect(), "+", values->GetAddButtonState());
  }
}

// The background comes first since it would cover everything else. The row's fields are only read
// here, so a change to a row shows up after the next layout and repaint.
void TcxFilterControlPainter::DrawRow(TcxCanvas* canvas, TcxCustomRowViewInfo* row) {
  canvas->FillRect(row->GetRowRect(), GetBackgroundColor());
  DrawLevelLines(canvas, row);
  canvas->SetFont(FControl->GetFont());
  FControl->GetPainter()->DrawPushButton(canvas, row->GetButtonRect(), row->GetButtonText(), row->GetButtonState());
  const Boolean enabled = FControl->GetViewInfo()->GetEnabled();
  if (row->IsGroup()) {
    auto* group = static_cast<TcxGroupViewInfo*>(row);
    DrawText(canvas, group->GetCaption(), group->GetCaptionRect().Left, group->GetCaptionRect().Top + 1,
             FControl->GetFont(), enabled);
    DrawText(canvas, group->GetBoolOperatorText(), group->GetBoolOperatorRect().Left + 1,
             group->GetBoolOperatorRect().Top + 1, FControl->GetFontBoolOperator(), enabled);
    return;
  }
  auto* condition = static_cast<TcxConditionViewInfo*>(row);
  DrawText(canvas, condition->GetItemText(), condition->GetItemRect().Left + 1, condition->GetItemRect().Top + 1,
           FControl->GetFontItem(), enabled);
  DrawText(canvas, condition->GetOperatorText(), condition->GetOperatorRect().Left + 1,
           condition->GetOperatorRect().Top + 1, FControl->GetFontCondition(), enabled);
  // Operators without an operand still hold a cell, and this test keeps it from being drawn.
  if (condition->HasValues()) DrawValues(canvas, condition);
}

// ==== The control ==============================================================================

namespace {

// The part fonts' own colours and styles: boolean operator, item, condition, value.
const TColor kPartFontColors[4] = {TColor(0x0000FF), TColor(0x008000), TColor(0x000080), TColor(0xFF0000)};

// The underline marks the parts that open a chooser when clicked. Values, index 3, are drawn as
// editor cells and stay plain.
TFontStyles PartFontStyle(Integer index) { return index < 3 ? TFontStyles{fsUnderline} : TFontStyles{}; }

}  // namespace

TcxCustomFilterControl::TcxCustomFilterControl(TComponent* owner) : TcxControl(owner) {
  SetBounds(GetLeft(), GetTop(), 300, 200);
  SetColor(clBtnFace);
  SetTabStop(true);
  SetWantedKeys(TcxKeys{kArrows, kChars});
  // The root exists for as long as the control does and is always the first entry of FRows;
  // clearing the filter removes its children and not the root itself.
  FRoot = new TcxGroupViewInfo(this, nullptr, nullptr);
  FRows.push_back(FRoot);
  for (Integer i = 0; i < 4; ++i) {
    FFonts[i] = new TFont;
    FFonts[i]->Assign(GetFont());
    FFonts[i]->SetColor(kPartFontColors[i]);
    FFonts[i]->SetStyle(PartFontStyle(i));
    // Hooked up after the font has its initial settings, so that setting those does not call the
    // change handler during construction.
    FFonts[i]->SetOnChange(TNotifyEvent(this, &TcxCustomFilterControl::FontChangedHandler));
    // Remembers which name, height and character set the part font was given. While a description
    // is being read, FontChanged compares against this to tell a font the description set from one
    // that still follows the control.
    FPartFontFaces[i] = FaceOf(FFonts[i]);
  }
  FFontState = StateOf(GetFont());
  // Must come after the part fonts, because the edit style takes the value font here.
  CreateInternalControls();
  FFocusedRow = FRoot;
  FFocusedPart = fhtBoolOperator;
  FNullString = GetLocalizedResourceString(&cxSFilterControlNullString);
  // No layout yet: the view info (and the criteria) are made by the first use, once the control
  // is whole; the first layout comes with the window.
  GetFormatController()->AddFormatListener(this);
  FFormatListening = true;
}

// Takes the control apart in dependency order: outside callbacks first, then the open editor, the
// shared editing objects, the rows and finally the criteria. The view info and the part fonts stay
// until the destructor.
void TcxCustomFilterControl::BeforeDestruction() {
  Destroying();
  StopMouseTracking(this);
  if (FFormatListening) {
    FFormatListening = false;
    if (TcxFormatController* controller = GetFormatController()) controller->RemoveFormatListener(this);
  }
  if (FValueEditor) {
    // The handlers are removed before the parent. Taking a focused editor off its parent can make
    // it report an exit, and EditorExit would then try to accept the value into a row of a dying
    // control.
    FValueEditor->SetOnKeyDown(TKeyEvent());
    FValueEditor->SetOnExit(TNotifyEvent());
    FValueEditor->SetParent(nullptr);
    FValueEditor = nullptr;
  }
  // The edit list goes before the rows and its pointer becomes null, which the rows check for when
  // they drop their own editors.
  DestroyInternalControls();
  // FRows holds plain pointers; the tree under FRoot owns the rows. The list is emptied first so
  // that it never refers to freed rows.
  FRows.clear();
  FreeAndNil(FRoot);
  FreeAndNil(FCriteria);
  inherited::BeforeDestruction();
}

TcxCustomFilterControl::~TcxCustomFilterControl() {
  orv::Free(FViewInfo);
  for (TFont*& font : FFonts) FreeAndNil(font);
}

// Made on first use, because the class comes from a method that a descendant may supply and the
// control must be complete before that is asked.
TcxFilterControlCriteria* TcxCustomFilterControl::GetCriteria() const {
  auto* self = const_cast<TcxCustomFilterControl*>(this);
  if (!self->FCriteria) self->FCriteria = self->GetCriteriaClass().Create(self);
  return self->FCriteria;
}

TcxFilterControlViewInfo* TcxCustomFilterControl::GetViewInfo() const {
  auto* self = const_cast<TcxCustomFilterControl*>(this);
  if (!self->FViewInfo) {
    // The pointer is stored before Calculate runs. The rows call GetViewInfo during that layout,
    // and would start making another view info without end if it were still null.
    self->FViewInfo = self->GetViewInfoClass().Create(self);
    self->FViewInfo->Calculate();
  }
  return self->FViewInfo;
}

orv::ClassOf<TcxFilterControlCriteria> TcxCustomFilterControl::GetCriteriaClass() {
  return TcxFilterControlCriteria::StaticClass();
}

orv::ClassOf<TcxFilterControlViewInfo> TcxCustomFilterControl::GetViewInfoClass() {
  return TcxFilterControlViewInfo::StaticClass();
}

// Makes the helpers that the rows share: one combo box for all the choosers, one menu, one editor
// list and one cell style. Only one of them is in use at a time, and FChooserMode tells which.
void TcxCustomFilterControl::CreateInternalControls() {
  FChooser = new TcxComboBox(this);
  FChooser->SetVisible(false);
  // It lies exactly over the part it changes, whatever its font's height.
  FChooser->SetAutoSize(false);
  TcxComboBoxProperties* properties = FChooser->GetProperties();
  properties->SetDropDownListStyle(lsFixedList);
  // Without its button the combo box looks like the text it covers; ShowChooser opens the list
  // from code.
  properties->GetButtons()->Clear();
  properties->SetOnCloseUp(TNotifyEvent(this, &TcxCustomFilterControl::ChooserCloseUp));
  properties->SetOnPopup(TNotifyEvent(this, &TcxCustomFilterControl::ChooserPopup));
  FChooser->SetOnExit(TNotifyEvent(this, &TcxCustomFilterControl::ChooserExit));
  FChooser->SetOnKeyPress(TKeyPressEvent(this, &TcxCustomFilterControl::ChooserKeyPress));
  FRowMenu = new TPopupMenu(this);
  for (Integer i = 0; i < 4; ++i) {
    auto* item = new TMenuItem(FRowMenu);
    // MenuItemClick acts on this tag. Item 2 is the separator, item 3 gets its caption in
    // ShowRowMenu, where it depends on the row.
    item->SetTag(i);
    item->SetOnClick(TNotifyEvent(this, &TcxCustomFilterControl::MenuItemClick));
    FRowMenu->GetItems()->Add(item);
  }
  FRowMenu->GetItems()->GetItem(2)->SetCaption("-");
  FEditList = new TcxInplaceEditList(this);
  FDefaultProperties = new TcxTextEditProperties(nullptr);
  FEditStyle = new TcxCustomEditStyle(nullptr, true);
  FEditStyle->SetFont(GetFontValue());
  // Makes the cells follow the control's own look and feel.
  FEditStyle->GetLookAndFeel()->SetMaster(GetLookAndFeel());
  FEditStyle->SetButtonTransparency(ebtHideUnselected);
}

// The menu and the chooser were created with this control as owner, so only the pointers are
// cleared here. The other three have no such owner to rely on and are freed.
void TcxCustomFilterControl::DestroyInternalControls() {
  FreeAndNil(FEditStyle);
  FreeAndNil(FDefaultProperties);
  FreeAndNil(FEditList);
  FRowMenu = nullptr;
  FChooser = nullptr;
}

TcxCustomEditProperties* TcxCustomFilterControl::GetDefaultProperties() { return FDefaultProperties; }

Integer TcxCustomFilterControl::LinkCount() {
  IcxFilterControl* link = GetFilterLink();
  return link ? link->GetCount() : 0;
}

Boolean TcxCustomFilterControl::HasItems() { return LinkCount() > 0; }

Integer TcxCustomFilterControl::IndexOfRow(const TcxCustomRowViewInfo* row) const {
  auto it = std::find(FRows.begin(), FRows.end(), row);
  return it == FRows.end() ? -1 : Integer(it - FRows.begin());
}

// Says whether hot parts are shown at all: the control must be enabled, have link items, and hold
// the focus itself or through its value editor, unless HotTrackOnUnfocused lifts the need for the
// focus.
Boolean TcxCustomFilterControl::HotTrackApplies() {
  return GetEnabled() && (FHotTrackOnUnfocused || IsFocused() || (FValueEditor && FValueEditor->Focused())) &&
         HasItems();
}

void TcxCustomFilterControl::ReadState(TReader* reader) {
  // The parent's font reaches a control only once its description is read. Taken before that, it
  // is the font the part fonts of the description were saved against: a part font the description
  // gives (even one of the face a new font has) differs from it and is kept, the others follow it,
  // and the same font handed over again after reading changes nothing.
  if (GetParentFont() && GetParent()) Perform(CM_PARENTFONTCHANGED, 0, 0);
  inherited::ReadState(reader);
}

void TcxCustomFilterControl::Loaded() {
  inherited::Loaded();
  // From here on the fonts just read are the reference that a later read is compared with.
  for (Integer i = 0; i < 4; ++i) FPartFontFaces[i] = FaceOf(FFonts[i]);
  // Laid out anew in the fonts and size the stream gave (a window made while loading kept the
  // layout of construction).
  Changed();
}

// The gate for layout after any change. It does nothing while locked, loading, being destroyed or
// without a window, so callers may call it freely, but inside a lock a change shows only if
// someone lays out afterwards.
void TcxCustomFilterControl::Changed() {
  inherited::Changed();
  if (FLockCount != 0 || IsLoading() || IsDestroying() || !HandleAllocated()) return;
  // The open list belongs to a chooser lying over a part; the layout waits until it closes, and
  // ChooserCloseUp brings it up to date.
  if (FChooser && FChooser->HasOpenPopup()) return;
  // Updating scroll bars can resize the client area and call back into Changed. The lock makes
  // such an inner call return at once.
  TFilterControlLock lock(FLockCount);
  LayoutChanged();
}

// Lays out, then scrolls back where the filter has become smaller than the view, and finally
// updates the scroll bars and repaints. It ignores FLockCount, so code holding the lock calls it
// directly when it needs the result.
void TcxCustomFilterControl::LayoutChanged() {
  GetViewInfo()->Calculate();
  const TRect client = GetClientBounds();
  const Integer rowHeight = GetViewInfo()->GetRowHeight();
  while (FTopVisibleRow > 0 && rowHeight > 0 &&
         client.Bottom - GetViewInfo()->GetAddConditionRect().Bottom >= rowHeight + 2) {
    // One row is scrolled back for as long as a whole row fits below the add button. With the
    // client bottom at 200, a row height of 24 and the button bottom at 150, the free 50 and then
    // 26 each bring back a row; 2 stops the loop.
    --FTopVisibleRow;
    GetViewInfo()->Calculate();
  }
  if (FLeftOffset > 0 && client.Right + FLeftOffset > GetViewInfo()->GetMaxRowWidth() + 2) {
    // Takes back the part of the offset that only shows empty space right of the widest row. With
    // a client right of 300, an offset of 80 and a widest row of 330, the excess is 300 + 80 - 330
    // - 2 = 48, which leaves 32.
    FLeftOffset = std::max<Integer>(0, FLeftOffset - (client.Right + FLeftOffset - GetViewInfo()->GetMaxRowWidth() - 2));
    GetViewInfo()->Calculate();
  }
  if (HandleAllocated()) {
    UpdateScrollBars();
    Invalidate();
  }
}

// Must follow every creation or freeing of rows, because layout, painting, hit testing and focus
// movement walk FRows and not the tree. It also repairs the focused and hot rows if these are no
// longer listed.
void TcxCustomFilterControl::RebuildRowList() {
  FRows.clear();
  FRows.push_back(FRoot);
  AddRowsOf(FRoot);
  // The search compares addresses and does not follow the pointer, so it works even if the focused
  // row has been freed.
  if (IndexOfRow(FFocusedRow) < 0) {
    // The focused row is gone: the focus goes to a part the root has.
    FFocusedRow = FRoot;
    if (FFocusedPart != fhtAddCondition) FFocusedPart = fhtBoolOperator;
    FFocusedValueIndex = -1;
  }
  // Hot data may also point to a row that has gone; it is dropped so that a later repaint does not
  // use it.
  if (IndexOfRow(FHotData.Row) < 0) FHotData.Row = nullptr;
}

// Each group is followed at once by everything inside it, so FRows is the order from top to bottom
// on the screen.
void TcxCustomFilterControl::AddRowsOf(TcxGroupViewInfo* group) {
  for (Integer i = 0; i < group->GetRowCount(); ++i) {
    TcxCustomRowViewInfo* row = group->GetRow(i);
    FRows.push_back(row);
    if (row->IsGroup()) AddRowsOf(static_cast<TcxGroupViewInfo*>(row));
  }
}

// Frees all rows except the root. The focus pointer is cleared beforehand because a later row
// could get the same address, and the search in RebuildRowList would then take it for the old one.
void TcxCustomFilterControl::RemoveAllRows() {
  // The focused row goes with the others (a new row may take its place in memory).
  if (FFocusedRow != FRoot) FFocusedRow = nullptr;
  while (FRoot->GetRowCount() > 0) FRoot->GetRow(FRoot->GetRowCount() - 1)->Free();
  FHotData = TcxFilterControlHitData{};
  RebuildRowList();
}

void TcxCustomFilterControl::Clear() {
  {
    // The lock ends with the inner block. It has to be gone before the call to Changed below,
    // which would otherwise do nothing.
    TFilterControlLock lock(FLockCount);
    // The open editor refers to one of the rows, so it is closed while that row still exists; what
    // was typed is dropped.
    CloseValueEditor(false);
    RemoveAllRows();
    FRoot->SetBoolOperator(fbcAnd);
    FFocusedRow = FRoot;
    FFocusedPart = fhtBoolOperator;
    FFocusedValueIndex = -1;
    FTopVisibleRow = 0;
    FLeftOffset = 0;
    GetCriteria()->RemoveAllItems();
  }
  Changed();
}

// Copies one criteria group into a row group and calls itself for nested groups. The new rows
// attach themselves to the given parent. A condition whose item is not in the link raises an
// error, which leaves the tree partly built for BuildFromCriteria to clear.
void TcxCustomFilterControl::BuildGroup(TcxGroupViewInfo* row, TcxFilterCriteriaItemList* group) {
  row->SetBoolOperator(group->GetBoolOperator());
  for (Integer i = 0; i < group->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* item = group->GetItem(i);
    // The test for the item comes before the row is made, since InitFromCriteria simply leaves a
    // row unfinished when it cannot find its item.
    if (item->IsGroup())
      BuildGroup(new TcxGroupViewInfo(this, item, row), static_cast<TcxFilterCriteriaItemList*>(item));
    else if (IndexOfLinkItem(static_cast<TcxFilterCriteriaItem*>(item)->GetLinkedItem()) >= 0)
      new TcxConditionViewInfo(this, item, row);
    else
      RaiseFilterControlError(GetLocalizedResourceString(&cxSFilterErrorBuilding));
  }
}

Integer TcxCustomFilterControl::IndexOfLinkItem(TObject* item) {
  IcxFilterControl* link = GetFilterLink();
  if (!link || !item) return -1;
  for (Integer i = 0; i < link->GetCount(); ++i)
    if (link->GetItemLink(i) == item) return i;
  return -1;
}

// Replaces the whole tree by what the criteria hold. It works under the lock and does no layout at
// the end, so callers follow it with Changed. If building fails only the root is left, and the
// error goes on to the caller.
void TcxCustomFilterControl::BuildFromCriteria() {
  TFilterControlLock lock(FLockCount);
  // The open editor belongs to a row about to go: what it holds is dropped with the row.
  CloseValueEditor(false);
  RemoveAllRows();
  try {
    BuildGroup(FRoot, GetCriteria()->GetRoot());
  } catch (...) {
    // A condition the link cannot show: nothing of the tree stays half built.
    RemoveAllRows();
    RebuildRowList();
    throw;
  }
  // BuildGroup fills only the tree, so the flat list is made here.
  RebuildRowList();
}

// Turns one condition row into a criteria item with operator, value and display text. Between and
// list values become an array, with their texts joined by semicolons, which is the form
// InitFromCriteria takes apart again.
void TcxCustomFilterControl::WriteCondition(TcxConditionViewInfo* row, TcxFilterCriteriaItemList* group) {
  const TcxFilterControlOperator op = row->GetOperator();
  TcxValuesViewInfo* values = row->GetValues();
  Variant value = Null();
  AnsiString text;
  if (IsBetweenOperator(op) && values->GetCount() >= 2) {
    TcxValueInfo* first = values->GetValue(0);
    TcxValueInfo* second = values->GetValue(1);
    // Puts the lower bound first whichever way round the user typed them: 9 and 3 are stored as 3
    // and 9 with the text "3;9". Only the local pointers are swapped, so the cells keep their
    // order.
    if (VarCompareValue(second->Value, first->Value) == vrLessThan) std::swap(first, second);
    value = VarArrayOf({first->Value, second->Value});
    text = FilterValueDisplayText(first, false) + ";" + FilterValueDisplayText(second, false);
  } else if (IsListOperator(op)) {
    // Bounds from 0 to count - 1, so that element i belongs to cell i.
    value = VarArrayCreate(0, values->GetCount() - 1, varVariant);
    for (Integer i = 0; i < values->GetCount(); ++i) {
      value.PutElement(i, values->GetValue(i)->Value);
      if (i > 0) text += ";";
      text += FilterValueDisplayText(values->GetValue(i), false);
    }
  } else if (op == fcopBlanks || op == fcopNonBlanks) {
    value = values->GetCount() > 0 ? values->GetValue(0)->Value : Null();
    // An untouched cell holds an unassigned variant; blank tests are stored with Null instead.
    if (VarIsEmpty(value)) value = Null();
    text = FilterCaptionText(&cxSFilterBlankCaption);
  } else if (values->GetCount() > 0) {
    value = values->GetValue(0)->Value;
    // For equal and not equal an empty text is kept as it is, because it can be a real value to
    // compare with. For the other operators it is shown as the blank caption.
    text = FilterValueDisplayText(values->GetValue(0), op != fcopEqual && op != fcopNotEqual);
  }
  group->AddItem(row->GetItemLink(), FilterControlOperatorToOperatorKind(op), value, text);
}

// The mirror of BuildGroup. A nested group is first added with a placeholder operator, and the
// inner call then sets the one its row has.
void TcxCustomFilterControl::WriteGroup(TcxGroupViewInfo* row, TcxFilterCriteriaItemList* group) {
  group->SetBoolOperator(row->GetBoolOperator());
  for (Integer i = 0; i < row->GetRowCount(); ++i) {
    TcxCustomRowViewInfo* child = row->GetRow(i);
    if (child->IsGroup())
      WriteGroup(static_cast<TcxGroupViewInfo*>(child), group->AddGroup(fbcAnd));
    else
      WriteCondition(static_cast<TcxConditionViewInfo*>(child), group);
  }
}

// A single row that is not ready makes the whole filter invalid, and BuildCriteria then writes
// nothing.
Boolean TcxCustomFilterControl::IsValid() {
  for (TcxCustomRowViewInfo* row : FRows)
    if (!row->Ready()) return false;
  return true;
}

// Writes the rows to the control's criteria. An open editor is accepted first, so its value is
// included; if it is rejected, the exception leaves before the criteria are touched. With an
// unready row the criteria keep their earlier contents, and callers that read them afterwards get
// those.
void TcxCustomFilterControl::BuildCriteria() {
  CloseValueEditor(true);
  if (!IsValid()) return;
  // Groups the removal and all the additions into one change. The lock is released on both ways
  // out, since a lock left behind would keep the criteria silent for good.
  GetCriteria()->LockChanges();
  try {
    GetCriteria()->RemoveAllItems();
    WriteGroup(FRoot, GetCriteria()->GetRoot());
    // Comes after all items have been written, as it works on the finished set.
    GetCriteria()->PrepareItemOperators();
  } catch (...) {
    GetCriteria()->UnlockChanges();
    throw;
  }
  GetCriteria()->UnlockChanges();
}

// Passes the filter to the link's criteria, calls OnApplyFilter and then reads the result back
// into the rows. Without a link or without criteria in it nothing happens, not even the build.
void TcxCustomFilterControl::ApplyFilter() {
  IcxFilterControl* link = GetFilterLink();
  if (!link || !link->GetCriteria()) return;
  BuildCriteria();
  TcxFilterCriteria* target = link->GetCriteria();
  // The link may hand out the control's own criteria. Then there is nothing to copy in either
  // direction and the rows stay as they are.
  const Boolean other = target != GetCriteria();
  auto copyBack = [&] {
    if (!other) return;
    // The rows come back from the same conditions: the focus takes its place among them again.
    const Integer focusedRow = IndexOfRow(FFocusedRow);
    const TcxFilterControlHitTest focusedPart = FFocusedPart;
    const Integer focusedValue = FFocusedValueIndex;
    GetCriteria()->AssignCriteria(target);
    BuildFromCriteria();
    RestoreFocus(focusedRow, focusedPart, focusedValue);
    Changed();
  };
  try {
    // The assignment and the event handler run under one lock on the target, so it sees them as a
    // single change. The unlock is inside the outer try, so an error raised by it also leads to
    // the copy back.
    target->LockChanges();
    try {
      if (other) target->AssignItems(GetCriteria(), true);
      if (FOnApplyFilter) FOnApplyFilter(this);
    } catch (...) {
      target->UnlockChanges();
      throw;
    }
    target->UnlockChanges();
  } catch (...) {
    // The rows are read back after a failure too, so that they show what the target really holds,
    // and then the error goes on.
    copyBack();
    throw;
  }
  copyBack();
}

// Sets the focus on a row given by its number, if the row is there and has the part asked for.
// Otherwise the focus chosen by RebuildRowList stays. A value index is accepted only within the
// cells that the operator shows.
void TcxCustomFilterControl::RestoreFocus(Integer rowIndex, TcxFilterControlHitTest part, Integer valueIndex) {
  if (part == fhtAddCondition) {
    FFocusedPart = part;
    return;
  }
  if (rowIndex < 0 || rowIndex >= GetRowCount()) return;
  TcxCustomRowViewInfo* row = GetRow(rowIndex);
  Boolean fits = part == fhtButton;
  if (row->IsGroup()) {
    fits = fits || part == fhtBoolOperator;
  } else {
    auto* condition = static_cast<TcxConditionViewInfo*>(row);
    const Integer values = condition->HasValues() ? condition->GetValues()->GetCount() : 0;
    fits = fits || part == fhtItem || part == fhtOperator || (part == fhtValue && valueIndex >= 0 && valueIndex < values) ||
           (part == fhtAddValue && values > 0 && IsListOperator(condition->GetOperator()));
  }
  if (!fits) return;
  FFocusedRow = row;
  FFocusedPart = part;
  FFocusedValueIndex = part == fhtValue || part == fhtAddValue ? valueIndex : -1;
}

// Builds first, so the caption reflects the rows as they are now, including a value still being
// typed. A rejected value therefore raises its error from this getter.
AnsiString TcxCustomFilterControl::GetFilterCaption() {
  BuildCriteria();
  return GetCriteria()->GetFilterCaption();
}

AnsiString TcxCustomFilterControl::GetFilterText() {
  BuildCriteria();
  return GetCriteria()->GetFilterText();
}

void TcxCustomFilterControl::LoadFromFile(const AnsiString& fileName) {
  std::unique_ptr<TFileStream, orv::FreeDeleter> stream(new TFileStream(fileName, fmOpenRead | fmShareDenyWrite));
  LoadFromStream(stream.get());
}

void TcxCustomFilterControl::LoadFromStream(TStream* stream) {
  // Checked before Clear, so a load that cannot work leaves the present filter in place.
  if (!HasItems()) RaiseFilterControlError(GetLocalizedResourceString(&cxSFilterErrorBuilding));
  // Removes the old rows before the criteria are read, because these still refer to items the
  // reader replaces.
  Clear();
  try {
    GetCriteria()->ReadBinaryData(stream);
    BuildFromCriteria();
  } catch (...) {
    // A damaged file shows no part of a filter: only the root stays. The criteria keep what the
    // reader got to; the next build from the rows replaces them.
    {
      // The lock is confined to this block so that the Changed after it takes effect.
      TFilterControlLock lock(FLockCount);
      RemoveAllRows();
    }
    Changed();
    throw;
  }
  Changed();
}

void TcxCustomFilterControl::SaveToFile(const AnsiString& fileName) {
  // Built first, so that a rejected value leaves any existing file alone.
  BuildCriteria();
  std::unique_ptr<TFileStream, orv::FreeDeleter> stream(new TFileStream(fileName, fmCreate));
  GetCriteria()->WriteToStream(stream.get());
}

void TcxCustomFilterControl::SaveToStream(TStream* stream) {
  BuildCriteria();
  GetCriteria()->WriteToStream(stream);
}

// Fetches the localised texts again that are kept in members. Group operators are not among them,
// since these are looked up when they are used.
void TcxCustomFilterControl::RefreshTexts() {
  if (FRowMenu) {
    FRowMenu->GetItems()->GetItem(0)->SetCaption(GetLocalizedResourceString(&cxSFilterAddCondition));
    FRowMenu->GetItems()->GetItem(1)->SetCaption(GetLocalizedResourceString(&cxSFilterAddGroup));
    FRowMenu->GetItems()->GetItem(2)->SetCaption("-");
  }
  FRoot->SetCaption(GetLocalizedResourceString(&cxSFilterRootGroupCaption));
  GetViewInfo()->SetAddConditionCaption(GetLocalizedResourceString(&cxSFilterFooterAddCondition));
  FNullString = GetLocalizedResourceString(&cxSFilterControlNullString);
  for (TcxCustomRowViewInfo* row : FRows)
    if (!row->IsGroup()) {
      auto* condition = static_cast<TcxConditionViewInfo*>(row);
      condition->FOperatorText = GetFilterControlOperatorText(condition->GetOperator());
    }
  Changed();
}

// ---- properties ----

void TcxCustomFilterControl::FontChangedHandler(TObject* sender) { Changed(); }

// The setters copy the settings into the existing font, whose change handler then lays the control
// out anew. The indexes match the tables above: 0 operator of a group, 1 item, 2 condition, 3
// value.
void TcxCustomFilterControl::SetFontBoolOperator(TFont* value) { FFonts[0]->Assign(value); }
void TcxCustomFilterControl::SetFontItem(TFont* value) { FFonts[1]->Assign(value); }
void TcxCustomFilterControl::SetFontCondition(TFont* value) { FFonts[2]->Assign(value); }
void TcxCustomFilterControl::SetFontValue(TFont* value) { FFonts[3]->Assign(value); }

void TcxCustomFilterControl::SetHotTrackOnUnfocused(Boolean value) {
  if (FHotTrackOnUnfocused == value) return;
  FHotTrackOnUnfocused = value;
  Changed();
}

// A part font is written out only if it differs from what it would be by default: the control's
// name, height and character set with the part's own colour and underline. A font that merely
// follows the control is left out and goes on following it after loading.
Boolean TcxCustomFilterControl::IsPartFontStored(Integer index) const {
  const TFont* font = FFonts[index];
  const TFont* own = GetFont();
  return !SameText(font->GetName(), own->GetName()) || font->GetHeight() != own->GetHeight() ||
         font->GetCharset() != own->GetCharset() || font->GetColor() != kPartFontColors[index] ||
         font->GetStyle() != PartFontStyle(index);
}

Boolean TcxCustomFilterControl::IsNullStringStored() const {
  return FNullString != GetLocalizedResourceString(&cxSFilterControlNullString);
}

void TcxCustomFilterControl::SetNullString(const AnsiString& value) {
  if (FNullString == value) return;
  FNullString = value;
  Changed();
}

void TcxCustomFilterControl::SetShowLevelLines(Boolean value) {
  if (FShowLevelLines == value) return;
  FShowLevelLines = value;
  Changed();
}

// Arrows and characters are wanted in any case. Tab is added only with this option; without it the
// key is left to move the focus between controls.
void TcxCustomFilterControl::SetWantTabs(Boolean value) {
  if (FWantTabs == value) return;
  FWantTabs = value;
  TcxKeys keys{kArrows, kChars};
  if (value) keys.Include(kTab);
  SetWantedKeys(keys);
}

TcxCustomFilterControl::TFontState TcxCustomFilterControl::StateOf(const TFont* font) {
  return TFontState{font->GetName(),  font->GetHeight(), font->GetCharset(),   font->GetColor(),
                    font->GetStyle(), font->GetPitch(),  font->GetOrientation()};
}

// The face is the part of a font that follows the control's font. Colour and style are left out
// because they belong to the part.
TcxCustomFilterControl::TFontFace TcxCustomFilterControl::FaceOf(const TFont* font) {
  return TFontFace{font->GetName(), font->GetHeight(), font->GetCharset()};
}

// Passes a new control font on to the four part fonts, but only its name, height and character
// set. A call that changes nothing returns early, and so does one made before the part fonts
// exist.
void TcxCustomFilterControl::FontChanged() {
  inherited::FontChanged();
  const TFontState state = StateOf(GetFont());
  const bool changed = !(state == FFontState);
  FFontState = state;
  if (!changed || !FFonts[0] || (IsLoading() && !GetComponentState().Contains(csReading))) return;
  {
    // Each of the three settings on each of the four fonts fires the change handler. The lock
    // silences these up to twelve calls, and the single Changed at the end does the layout.
    TFilterControlLock lock(FLockCount);
    const bool loading = IsLoading();
    for (Integer i = 0; i < 4; ++i) {
      // During reading, a font whose face no longer matches the remembered one was given by the
      // description and is kept. Outside loading all four follow.
      if (loading && !(FaceOf(FFonts[i]) == FPartFontFaces[i])) continue;
      FFonts[i]->SetName(GetFont()->GetName());
      FFonts[i]->SetHeight(GetFont()->GetHeight());
      FFonts[i]->SetCharset(GetFont()->GetCharset());
      FPartFontFaces[i] = FaceOf(FFonts[i]);
    }
  }
  Changed();
}

void TcxCustomFilterControl::ControlColorChanged() {
  inherited::ControlColorChanged();
  Changed();
}

// ---- window ----

void TcxCustomFilterControl::CreateWnd() {
  inherited::CreateWnd();
  // The call to Changed at the end of RefreshTexts now finds a window, so this also brings about
  // the first full layout with scroll bars.
  RefreshTexts();
}

void TcxCustomFilterControl::Dispatch(TMessage& message) {
  inherited::Dispatch(message);
  // Acted on after the inherited handling, so the layout sees the new enabled state; it decides
  // the button states and the text colours.
  if (message.Msg == CM_ENABLEDCHANGED) Changed();
}

void TcxCustomFilterControl::SetInternalControlsParent() {
  inherited::SetInternalControlsParent();
  if (FChooser) FChooser->SetParent(this);
}

Integer TcxCustomFilterControl::GetBorderSize() { return GetPainter()->ControlBorderWidth(); }

void TcxCustomFilterControl::UpdateChooserColor() {
  if (FChooser) FChooser->GetStyle()->SetColor(GetViewInfo()->GetPainter()->GetBackgroundColor());
}

void TcxCustomFilterControl::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) {
  inherited::LookAndFeelChanged(sender, changedValues);
  Changed();
  UpdateChooserColor();
}

void TcxCustomFilterControl::Resize() {
  inherited::Resize();
  Changed();
}

void TcxCustomFilterControl::Paint() { GetViewInfo()->Paint(GetCanvas()); }

// Relies on FHotData being current, which is why MouseMove updates it before calling its inherited
// version.
TCursor TcxCustomFilterControl::GetCurrentCursor(Integer x, Integer y) {
  if (HotTrackApplies() && FHotData.HitTest != fhtNone) return crHandPoint;
  return inherited::GetCurrentCursor(x, y);
}

// ---- scrolling ----

void TcxCustomFilterControl::InitScrollBarsParameters() {
  const Integer rowHeight = GetViewInfo()->GetRowHeight();
  // Without a row height there is no layout to scroll, and the page size below could not be
  // divided.
  if (rowHeight == 0) return;
  const TRect client = GetClientBounds();
  // The vertical bar counts in rows and the horizontal one in pixels. With a client height of 200
  // and rows of 24, 8 rows fit and the page is 7, so a page step keeps one row in sight.
  SetScrollBarParams(sbVertical, 0, GetRowCount() - 1, 1, client.Height() / rowHeight - 1, FTopVisibleRow, true,
                     true);
  SetScrollBarParams(sbHorizontal, 0, GetViewInfo()->GetMaxRowWidth(), 1, client.Width(), FLeftOffset, true, true);
}

// Works out the wanted position, limits it to the filter and hands it back through position, so
// that the bar shows what was really reached. Codes other than those listed leave everything
// unchanged.
void TcxCustomFilterControl::Scroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  const TRect client = GetClientBounds();
  const Integer rowHeight = std::max<Integer>(GetViewInfo()->GetRowHeight(), 1);
  if (kind == sbVertical) {
    const Integer page = std::max<Integer>(client.Height() / rowHeight - 1, 1);
    Integer value = FTopVisibleRow;
    switch (code) {
      case scLineUp: value -= 1; break;
      case scLineDown: value += 1; break;
      case scPageUp: value -= page; break;
      case scPageDown: value += page; break;
      case scTrack: case scPosition: value = position; break;
      default: return;
    }
    // The limit leaves the add-condition line as the last one in view. With 20 rows and room for
    // 8, the highest top row is 20 - 8 + 1 = 13: rows 13 to 19 and the button fill the eight
    // lines.
    value = std::clamp<Integer>(value, 0, std::max<Integer>(GetRowCount() - client.Height() / rowHeight + 1, 0));
    position = value;
    if (value != FTopVisibleRow) {
      FTopVisibleRow = value;
      Changed();
    }
  } else {
    Integer value = FLeftOffset;
    switch (code) {
      case scLineUp: value -= 8; break;
      case scLineDown: value += 8; break;
      case scPageUp: value -= client.Width(); break;
      case scPageDown: value += client.Width(); break;
      case scTrack: case scPosition: value = position; break;
      default: return;
    }
    value = std::clamp<Integer>(value, 0, std::max<Integer>(GetViewInfo()->GetMaxRowWidth() - client.Width() + 1, 0));
    position = value;
    if (value != FLeftOffset) {
      FLeftOffset = value;
      Changed();
    }
  }
}

// Gives the focused part's rectangle from the last layout, or an empty one when the focused row
// has no such part. Callers test for empty before they scroll to it.
TRect TcxCustomFilterControl::FocusedPartRect() {
  TcxCustomRowViewInfo* row = FFocusedRow;
  if (FFocusedPart == fhtAddCondition) return GetViewInfo()->GetAddConditionRect();
  if (!row) return TRect{};
  switch (FFocusedPart) {
    case fhtButton: {
      TRect r = row->GetButtonRect();
      // The root's button starts 4 pixels in from the row's edge. Widening the rectangle by these
      // 4 lets the view scroll all the way back to the left.
      if (row == FRoot) r.Left -= 4;
      return r;
    }
    case fhtBoolOperator:
      return row->IsGroup() ? static_cast<TcxGroupViewInfo*>(row)->GetBoolOperatorRect() : TRect{};
    case fhtItem:
      return row->IsGroup() ? TRect{} : static_cast<TcxConditionViewInfo*>(row)->GetItemRect();
    case fhtOperator:
      return row->IsGroup() ? TRect{} : static_cast<TcxConditionViewInfo*>(row)->GetOperatorRect();
    case fhtValue: {
      if (row->IsGroup()) return TRect{};
      TcxValuesViewInfo* values = static_cast<TcxConditionViewInfo*>(row)->GetValues();
      return FFocusedValueIndex >= 0 && FFocusedValueIndex < values->GetCount()
                 ? values->GetValue(FFocusedValueIndex)->ValueRect
                 : TRect{};
    }
    case fhtAddValue:
      return row->IsGroup() ? TRect{} : static_cast<TcxConditionViewInfo*>(row)->GetValues()->GetAddButtonRect();
    default:
      return TRect{};
  }
}

// Scrolls until the focused part can be seen, first by rows and then sideways, and repaints. It
// lays out directly through LayoutChanged, so it also works when called under a lock.
void TcxCustomFilterControl::MakeFocusedVisible() {
  TFilterControlLock lock(FLockCount);
  // A scroll bar that the new layout brings or takes away changes the client area the part was
  // scrolled into (a horizontal one covers the bottom line): the part is scrolled again into the
  // area left. Each bar comes or goes at most once, so three passes settle it.
  for (Integer pass = 0; pass < 3; ++pass) {
    GetViewInfo()->Calculate();
    const TRect client = GetClientBounds();
    const Integer rowHeight = GetViewInfo()->GetRowHeight();
    // The add-condition button counts as the line after the last row.
    const Integer index = FFocusedPart == fhtAddCondition ? GetRowCount() : IndexOfRow(FFocusedRow);
    if (index >= 0 && index < FTopVisibleRow) {
      FTopVisibleRow = index;
    } else if (rowHeight > 0) {
      Integer bottom = FFocusedPart == fhtAddCondition ? GetViewInfo()->GetAddConditionRect().Bottom
                                                       : (FFocusedRow ? FFocusedRow->GetRowRect().Bottom : 0);
      // Drops rows from the top until the focused line ends inside the client area. With a bottom
      // of 230, a client bottom of 200 and rows of 24, two steps give 206 and then 182.
      while (bottom > client.Bottom && FTopVisibleRow < GetRowCount()) {
        ++FTopVisibleRow;
        bottom -= rowHeight;
      }
    }
    // The rectangles still belong to the old top row, so they are computed again before the
    // sideways step.
    GetViewInfo()->Calculate();
    TRect r = FocusedPartRect();
    if (!RectIsEmpty(r)) {
      Integer dx = 0;
      if (r.Right >= client.Right) dx = r.Right - (client.Right - 2);
      // The left edge has the last word, so a part wider than the view shows its beginning. In a
      // client area 0..300, a part at 310..360 moves by 62; one at 10..400 would end up at -92 and
      // moves by 10 instead.
      if (r.Left - dx < client.Left) dx = r.Left - client.Left;
      FLeftOffset = std::max<Integer>(0, FLeftOffset + dx);
    }
    LayoutChanged();
    if (GetClientBounds() == client) break;
  }
}

// A null row keeps the focused row, and an index outside the cells keeps the present value index.
// MoveLeft depends on the latter: going from the add button back to a value, it gives no index and
// lands on the one kept.
void TcxCustomFilterControl::SetFocusedPart(TcxFilterControlHitTest part, TcxCustomRowViewInfo* row,
                                            Integer valueIndex) {
  if (row) FFocusedRow = row;
  FFocusedPart = part;
  if (FFocusedRow && !FFocusedRow->IsGroup()) {
    TcxValuesViewInfo* values = static_cast<TcxConditionViewInfo*>(FFocusedRow)->GetValues();
    if (valueIndex >= 0 && valueIndex < values->GetCount()) FFocusedValueIndex = valueIndex;
  }
  MakeFocusedVisible();
}

// ---- moving the focus ----

namespace {

TcxFilterControlHitTest FirstPartOf(TcxCustomRowViewInfo* row) { return row->IsGroup() ? fhtBoolOperator : fhtItem; }

}  // namespace

// Goes to the next line on the screen, whatever its level. With wrap, as used for Tab, it lands on
// the next row's button so that no part is passed over; without it, on the first text part. After
// the last row comes the add-condition button.
void TcxCustomFilterControl::MoveDown(Boolean wrap) {
  const Integer index = IndexOfRow(FFocusedRow);
  if (FFocusedPart == fhtAddCondition) return;
  if (index >= GetRowCount() - 1) {
    SetFocusedPart(fhtAddCondition);
    return;
  }
  TcxCustomRowViewInfo* next = GetRow(index + 1);
  SetFocusedPart(wrap ? fhtButton : FirstPartOf(next), next);
}

// The reverse of MoveDown. With wrap it lands on the last part of the row above; for a group that
// is the operator, which is also its first text part. The root is row 0, so any other row has one
// before it.
void TcxCustomFilterControl::MoveUp(Boolean wrap) {
  TcxCustomRowViewInfo* target = nullptr;
  if (FFocusedPart == fhtAddCondition)
    target = GetRow(GetRowCount() - 1);
  else if (FFocusedRow == FRoot)
    return;
  else
    target = GetRow(IndexOfRow(FFocusedRow) - 1);
  if (!wrap || target->IsGroup()) {
    SetFocusedPart(FirstPartOf(target), target);
    return;
  }
  auto* condition = static_cast<TcxConditionViewInfo*>(target);
  if (condition->HasValues() && condition->GetValues()->GetCount() > 0) {
    // The list's last value goes with its add-value button, so that Left comes back to it.
    if (IsListOperator(condition->GetOperator()))
      SetFocusedPart(fhtAddValue, target, condition->GetValues()->GetCount() - 1);
    else
      SetFocusedPart(fhtValue, target, condition->GetValues()->GetCount() - 1);
  } else {
    SetFocusedPart(fhtOperator, target);
  }
}

// Steps through the parts in the order they are drawn: button, item, operator, values, add button.
// At the end of the row only wrap goes on to the next one. From the add-condition button, a step
// without wrap returns to the last row.
void TcxCustomFilterControl::MoveRight(Boolean wrap) {
  TcxCustomRowViewInfo* row = FFocusedRow;
  auto* condition = row && !row->IsGroup() ? static_cast<TcxConditionViewInfo*>(row) : nullptr;
  switch (FFocusedPart) {
    case fhtButton:
      SetFocusedPart(FirstPartOf(row));
      break;
    case fhtBoolOperator:
      if (wrap) MoveDown(true);
      break;
    case fhtItem:
      SetFocusedPart(fhtOperator);
      break;
    case fhtOperator:
      if (condition && condition->HasValues() && condition->GetValues()->GetCount() > 0)
        SetFocusedPart(fhtValue, nullptr, 0);
      else if (wrap)
        MoveDown(true);
      break;
    case fhtValue:
      // The next cell if there is one, then the add button of a list, then with wrap the next row.
      if (condition && FFocusedValueIndex < condition->GetValues()->GetCount() - 1)
        SetFocusedPart(fhtValue, nullptr, FFocusedValueIndex + 1);
      else if (condition && IsListOperator(condition->GetOperator()))
        SetFocusedPart(fhtAddValue);
      else if (wrap)
        MoveDown(true);
      break;
    case fhtAddCondition:
      if (!wrap) {
        TcxCustomRowViewInfo* last = GetRow(GetRowCount() - 1);
        SetFocusedPart(FirstPartOf(last), last);
      }
      break;
    case fhtAddValue:
      if (wrap) MoveDown(true);
      break;
    default:
      break;
  }
}

void TcxCustomFilterControl::MoveLeft(Boolean wrap) {
  switch (FFocusedPart) {
    case fhtButton:
      if (wrap) MoveUp(true);
      break;
    case fhtBoolOperator:
    case fhtItem:
      SetFocusedPart(fhtButton);
      break;
    case fhtOperator:
      SetFocusedPart(fhtItem);
      break;
    case fhtValue:
      if (FFocusedValueIndex > 0)
        SetFocusedPart(fhtValue, nullptr, FFocusedValueIndex - 1);
      else
        SetFocusedPart(fhtOperator);
      break;
    case fhtAddValue:
      // No index is given: the one kept from before is still valid, so the focus returns to that
      // cell.
      SetFocusedPart(fhtValue);
      break;
    case fhtAddCondition:
      MoveUp(wrap);
      break;
    default:
      break;
  }
}

// ---- row operations ----

TcxGroupViewInfo* TcxCustomFilterControl::GroupOf(TcxCustomRowViewInfo* row) {
  if (!row) row = FRoot;
  return row->IsGroup() ? static_cast<TcxGroupViewInfo*>(row) : row->GetParent();
}

// Appends a condition to the group of the given row, or of the last row if none is given, and puts
// the focus on its item. Without link items there is nothing it could refer to, so nothing is
// added.
void TcxCustomFilterControl::AddCondition(TcxCustomRowViewInfo* row) {
  if (!HasItems()) return;
  if (!row) row = GetRow(GetRowCount() - 1);
  TcxConditionViewInfo* condition = nullptr;
  {
    TFilterControlLock lock(FLockCount);
    condition = new TcxConditionViewInfo(this, nullptr, GroupOf(row));
    RebuildRowList();
    // The focus is set on the bottom line for a moment, so that the view scrolls to the end and
    // the add button stays visible below the new row.
    FFocusedPart = fhtAddCondition;
    MakeFocusedVisible();
  }
  SetFocusedPart(fhtItem, condition);
}

// A group is never added empty: AddCondition puts a first condition into it straight away, and the
// focus goes there.
void TcxCustomFilterControl::AddGroup() {
  if (!HasItems()) return;
  TcxGroupViewInfo* group = nullptr;
  {
    TFilterControlLock lock(FLockCount);
    group = new TcxGroupViewInfo(this, nullptr, GroupOf(FFocusedRow));
    RebuildRowList();
  }
  AddCondition(group);
}

void TcxCustomFilterControl::AddValue() {
  if (!HasItems() || !FFocusedRow || FFocusedRow->IsGroup()) return;
  TcxValuesViewInfo* values = static_cast<TcxConditionViewInfo*>(FFocusedRow)->GetValues();
  // The new cell is empty and goes to the end, so its index is the count less one. It has no view
  // info until the layout below.
  values->AddValue();
  FFocusedPart = fhtValue;
  FFocusedValueIndex = values->GetCount() - 1;
  // The end of the row comes into view. The wider row may bring the horizontal scroll bar over the
  // bottom line, and that bar the vertical one, which narrows the client area: the offset is taken
  // again from the area the layout leaves, and the new value scrolled into it, until it settles.
  for (Integer pass = 0; pass < 3; ++pass) {
    GetViewInfo()->Calculate();
    const TRect client = GetClientBounds();
    FLeftOffset = std::max<Integer>(0, GetViewInfo()->GetMaxRowWidth() - client.Width() + 2);
    MakeFocusedVisible();
    if (GetClientBounds() == client) break;
  }
}

// Removes the focused value if it is one of several in a list, and otherwise the whole row. The
// root cannot be removed here; the menu clears the filter instead.
void TcxCustomFilterControl::Remove() {
  if (!HasItems() || !FFocusedRow) return;
  // An open editor edits the value or row about to go: its text goes with them.
  CloseValueEditor(false);
  if (FFocusedPart == fhtValue && !FFocusedRow->IsGroup()) {
    auto* condition = static_cast<TcxConditionViewInfo*>(FFocusedRow);
    if (IsListOperator(condition->GetOperator()) && condition->GetValues()->GetCount() > 1) {
      condition->GetValues()->RemoveValue(FFocusedValueIndex);
      // The focus goes to the value before the removed one, or stays at 0 when the first is
      // removed. As at least two were there, the index stays valid.
      if (FFocusedValueIndex > 0) --FFocusedValueIndex;
      LayoutChanged();
      return;
    }
  }
  if (FFocusedRow == FRoot) return;
  // Climbs while the row is the only child of a group below the root, so that no empty group
  // remains. If a nested group holds a single condition, removing that condition removes the
  // group.
  TcxCustomRowViewInfo* row = FFocusedRow;
  while (row->GetParent() != FRoot && row->GetParent()->GetRowCount() == 1) row = row->GetParent();
  // Taken while the list is still intact. The row above is the parent or lies inside an earlier
  // sibling, so it is not among the rows about to be freed.
  TcxCustomRowViewInfo* previous = GetRow(IndexOfRow(row) - 1);
  {
    TFilterControlLock lock(FLockCount);
    // The focus and the hot data leave the doomed rows before these are freed, so nothing points
    // to them while the list is rebuilt.
    FFocusedRow = previous;
    FFocusedPart = FirstPartOf(previous);
    FHotData = TcxFilterControlHitData{};
    row->Free();
    RebuildRowList();
  }
  MakeFocusedVisible();
}

// ---- activation, menu and choosers ----

void TcxCustomFilterControl::ActivatePart(Boolean byMouse) {
  switch (FFocusedPart) {
    case fhtButton: ShowRowMenu(); break;
    case fhtBoolOperator: SelectBoolOperator(); break;
    case fhtItem: SelectItem(); break;
    case fhtOperator: SelectOperator(); break;
    case fhtValue: ShowValueEditor(byMouse ? 2 : 0); break;
    case fhtAddCondition: AddCondition(); break;
    case fhtAddValue: AddValue(); break;
    default: break;
  }
}

void TcxCustomFilterControl::ShowRowMenu() {
  if (!FRowMenu || !FFocusedRow) return;
  TMenuItem* items = FRowMenu->GetItems();
  const Boolean root = FFocusedRow == FRoot;
  items->GetItem(3)->SetCaption(GetLocalizedResourceString(root ? &cxSFilterClearAll : &cxSFilterRemoveRow));
  // With no rows below the root there is nothing to clear, so the last entry and its separator are
  // hidden.
  const Boolean removable = !root || FRoot->GetRowCount() > 0;
  items->GetItem(2)->SetVisible(removable);
  items->GetItem(3)->SetVisible(removable);
  const TRect button = FFocusedRow->GetButtonRect();
  const TPoint at = ClientToScreen(TPoint{button.Left, button.Bottom});
  // While the menu is up the mode is not 0, and MouseDown ignores presses on the control. It is
  // reset on an error too, or the control would stay deaf to the mouse.
  FChooserMode = 1;
  try {
    FRowMenu->Popup(at.X, at.Y);
  } catch (...) {
    FChooserMode = 0;
    throw;
  }
  FChooserMode = 0;
}

// Acts on the tags given in CreateInternalControls. The third function clears the whole filter
// from the root and removes the row elsewhere, as the caption set in ShowRowMenu says.
void TcxCustomFilterControl::MenuItemClick(TObject* sender) {
  auto* item = static_cast<TMenuItem*>(sender);
  switch (item->GetTag()) {
    case 0: AddCondition(FFocusedRow); break;
    case 1: AddGroup(); break;
    case 3:
      if (FFocusedRow == FRoot)
        Clear();
      else
        Remove();
      break;
    default: break;
  }
}

namespace {
// The bit of an editor's capabilities that says it can enter filter values.
constexpr Word kFilteringCapability = 8;
}  // namespace

// The link index travels with each caption as the entry's object. Sorting and leaving out items
// make the list position useless for finding the item again, and captions may repeat.
void TcxCustomFilterControl::FillItems(TStrings* items) {
  IcxFilterControl* link = GetFilterLink();
  if (!link) return;
  std::vector<std::pair<AnsiString, Integer>> entries;
  for (Integer i = 0; i < link->GetCount(); ++i) {
    // Only items whose editor can enter filter values (an item without properties of its own
    // gets the text editor, which can).
    TcxCustomEditProperties* properties = link->GetProperties(i);
    if (properties && (properties->GetCapabilities() & kFilteringCapability) == 0) continue;
    entries.emplace_back(link->GetCaption(i), i);
  }
  if (FSortItems)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
  for (const auto& entry : entries)
    items->AddObject(entry.first, reinterpret_cast<TObject*>(static_cast<intptr_t>(entry.second)));
}

// As with the items, the entry's object holds the operator's number, since unsupported operators
// leave gaps in the list.
void TcxCustomFilterControl::FillOperators(TStrings* items) {
  if (!FFocusedRow || FFocusedRow->IsGroup()) return;
  auto* condition = static_cast<TcxConditionViewInfo*>(FFocusedRow);
  for (Integer op = 1; op < kFilterControlOperatorCount; ++op)
    if (condition->GetSupportedOperators().Contains(op))
      items->AddObject(GetFilterControlOperatorText(op), reinterpret_cast<TObject*>(static_cast<intptr_t>(op)));
}

// Takes both Like operators away when the criteria do not support them, whatever the item's editor
// offers.
void TcxCustomFilterControl::AdjustSupportedOperators(TcxConditionViewInfo* row) {
  if (!GetCriteria()->GetSupportedLike()) {
    row->FSupportedOperators.Exclude(fcopLike);
    row->FSupportedOperators.Exclude(fcopNotLike);
  }
}

// Puts the shared combo box over a part and opens its list. The mode tells ChooserCloseUp what to
// change: 2 the item, 3 the group operator, 4 the condition operator. The list must be filled
// beforehand; with an empty one nothing is shown.
void TcxCustomFilterControl::ShowChooser(Integer mode, TFont* font, const TRect& rect, const AnsiString& text,
                                         Integer current) {
  TStrings* items = FChooser->GetProperties()->GetItems();
  if (items->GetCount() == 0) return;
  FChooserMode = mode;
  FChooser->GetStyle()->GetFont()->Assign(font);
  FChooser->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  FChooser->GetProperties()->SetDropDownRows(std::min<Integer>(items->GetCount(), 12));
  FChooser->SetVisible(true);
  // The part's own entry is the chooser's current one (not one of the list it showed last), so
  // that closing without a choice reads the part's own value. It is found by its object: two
  // items may share a caption. A part the list does not offer (an item whose editor enters no
  // filter values) leaves no entry current, so that closing without a choice changes nothing.
  FChooser->SetItemIndexProperty(-1);
  FChooser->SetEditValueProperty(Variant(text));
  Integer entry = -1;
  for (Integer i = 0; i < items->GetCount() && entry < 0; ++i)
    if (Integer(reinterpret_cast<intptr_t>(items->GetObject(i))) == current) entry = i;
  if (entry >= 0) FChooser->SetItemIndexProperty(entry);
  // Setting the entry above is no input by the user, so the modified mark is taken off again.
  FChooser->SetModifiedAfterEnter(false);
  // The focus goes to the chooser before its list opens.
  FChooser->SetFocus();
  FChooser->ChangeDropState(true);
}

// The list takes the part's font when it opens; its entries read plainly, without the underline
// that marks the part in the row.
void TcxCustomFilterControl::ChooserPopup(TObject* sender) {
  TcxCustomTextEditLookupData* lookup = FChooser->GetLookupData();
  TcxCustomEditListBox* list = lookup ? lookup->GetListBox() : nullptr;
  if (!list) return;
  list->GetFont()->SetStyle(TFontStyles{});
  list->GetCanvas()->SetCanvasFont(list->GetFont());
  list->Invalidate();
}

// The combo box is shared by three kinds of choice, so its list is emptied and filled again each
// time.
void TcxCustomFilterControl::SelectItem() {
  if (!HasItems() || !FFocusedRow || FFocusedRow->IsGroup()) return;
  TStrings* items = FChooser->GetProperties()->GetItems();
  items->Clear();
  FillItems(items);
  auto* condition = static_cast<TcxConditionViewInfo*>(FFocusedRow);
  ShowChooser(2, GetFontItem(), condition->GetItemRect(), condition->GetItemText(), condition->GetItemIndex());
}

void TcxCustomFilterControl::SelectOperator() {
  if (!HasItems() || !FFocusedRow || FFocusedRow->IsGroup()) return;
  TStrings* items = FChooser->GetProperties()->GetItems();
  items->Clear();
  FillOperators(items);
  auto* condition = static_cast<TcxConditionViewInfo*>(FFocusedRow);
  ShowChooser(4, GetFontCondition(), condition->GetOperatorRect(), condition->GetOperatorText(),
              condition->GetOperator());
}

void TcxCustomFilterControl::SelectBoolOperator() {
  if (!HasItems() || !FFocusedRow || !FFocusedRow->IsGroup()) return;
  TStrings* items = FChooser->GetProperties()->GetItems();
  items->Clear();
  for (Integer i = 0; i < 4; ++i)
    items->AddObject(GetLocalizedResourceString(kBoolOperatorTexts[i]), reinterpret_cast<TObject*>(intptr_t(i)));
  auto* group = static_cast<TcxGroupViewInfo*>(FFocusedRow);
  ShowChooser(3, GetFontBoolOperator(), group->GetBoolOperatorRect(), group->GetBoolOperatorText(),
              group->GetBoolOperator());
}

// Space accepts the highlighted entry like Enter. The key is cleared so that it does not reach the
// combo box as text.
void TcxCustomFilterControl::ChooserKeyPress(TObject* sender, char& key) {
  if (key == ' ') {
    key = 0;
    if (FChooser->HasOpenPopup()) FChooser->CloseUp(dcrAccept);
  }
}

// Applies the choice to the focused row, hides the chooser and gives the focus back. It also runs
// when the list closes without a choice; the entry is then the part's own, and the comparisons
// below leave the row as it was.
void TcxCustomFilterControl::ChooserCloseUp(TObject* sender) {
  // The mode and the chosen value are read before anything changes, and the mode is then reset, so
  // later steps find the control idle.
  const Integer mode = FChooserMode;
  const Integer index = FChooser->GetItemIndexProperty();
  TStrings* items = FChooser->GetProperties()->GetItems();
  const Boolean chosen = index >= 0 && index < items->GetCount();
  const Integer value = chosen ? Integer(reinterpret_cast<intptr_t>(items->GetObject(index))) : -1;
  FChooserMode = 0;
  if (chosen && FFocusedRow) {
    // Keeps the row changes from causing layouts of their own; MakeFocusedVisible does one after
    // the lock has ended.
    TFilterControlLock lock(FLockCount);
    if (mode == 2 && !FFocusedRow->IsGroup()) {
      auto* condition = static_cast<TcxConditionViewInfo*>(FFocusedRow);
      // Closed without a change (Esc, or Enter on the entry it showed): the focus stays.
      if (value != condition->GetItemIndex()) {
        condition->SetItem(value);
        if (condition->GetSupportedOperators().Contains(fcopLike) && condition->GetValueType().Get() &&
            condition->GetValueType()->IsString())
          condition->SetOperator(fcopLike);
        // A new item brings a new operator, so the focus moves on to it as the next thing to
        // choose.
        FFocusedPart = fhtOperator;
      }
    } else if (mode == 3 && FFocusedRow->IsGroup()) {
      static_cast<TcxGroupViewInfo*>(FFocusedRow)->SetBoolOperator(TcxFilterBoolCode(value));
    } else if (mode == 4 && !FFocusedRow->IsGroup()) {
      auto* condition = static_cast<TcxConditionViewInfo*>(FFocusedRow);
      if (value != condition->GetOperator()) {
        condition->SetOperator(TcxFilterControlOperator(value));
        if (condition->HasValues()) {
          // The operator now needs something to compare with, so the focus goes to the first
          // value.
          FFocusedPart = fhtValue;
          FFocusedValueIndex = 0;
        }
      }
    }
  }
  FChooser->SetVisible(false);
  MakeFocusedVisible();
  if (CanFocus()) SetFocus();
}

// The focus also leaves the combo box when its own list opens. Hiding it then would close the list
// at once, so that case is left to ChooserCloseUp.
void TcxCustomFilterControl::ChooserExit(TObject* sender) {
  if (FChooser->HasOpenPopup()) return;
  FChooser->SetVisible(false);
  FChooserMode = 0;
}

// ---- value editor ----

void TcxCustomFilterControl::ShowValueEditor(Integer activation, char key) {
  if (!HasItems() || !FFocusedRow || FFocusedRow->IsGroup() || FFocusedPart != fhtValue) return;
  auto* condition = static_cast<TcxConditionViewInfo*>(FFocusedRow);
  TcxValuesViewInfo* values = condition->GetValues();
  if (FFocusedValueIndex < 0 || FFocusedValueIndex >= values->GetCount()) return;
  // Scrolling comes first, since it moves the cells; the editor is placed from the rectangle as it
  // is afterwards.
  MakeFocusedVisible();
  TcxValueInfo* info = values->GetValue(FFocusedValueIndex);
  // The helper reads and writes values with the item's own properties (a check box's checked
  // and unchecked values, a radio group's items), not with those of the editor that enters them.
  TcxCustomEdit* edit = GetFilterEdit(condition->GetFilterEditHelper(), condition->GetItemProperties(), FEditList);
  condition->GetFilterEditHelper()->SetEditValue(edit, condition->GetItemProperties(), info->Value);
  if (auto* text = dynamic_cast<TcxCustomTextEditProperties*>(edit->GetEffectiveProperties())) {
    const TcxFilterControlOperator op = condition->GetOperator();
    // Like patterns contain wildcards that a restricted text editor might refuse. They are added
    // to the characters already allowed, not put in their place.
    if (op == fcopLike || op == fcopNotLike) {
      TcxCharSet chars = text->GetExtraValidChars();
      chars.set(static_cast<unsigned char>(GetCriteria()->GetPercentWildcard()));
      chars.set(static_cast<unsigned char>(GetCriteria()->GetUnderscoreWildcard()));
      text->SetExtraValidChars(chars);
    }
  }
  FValueEditor = edit;
  // The row and value being edited are remembered apart from the focus, which code may move while
  // the editor is open.
  FEditedRow = condition;
  FEditedValueIndex = FFocusedValueIndex;
  edit->SetParent(this);
  edit->SendToBack();
  // The value cells' own style (FontValue, the control's look and feel, its button look) on a
  // white ground, so the open editor looks like the cell it covers.
  edit->GetStyle()->Assign(FEditStyle);
  edit->GetStyle()->SetColor(clWindow);
  const TRect r = info->ValueRect;
  // At least the minimum width, so that a short value leaves room for typing.
  edit->SetBounds(r.Left, r.Top, std::max<Integer>(r.Width(), GetViewInfo()->GetMinValueWidth()), r.Height());
  edit->SetOnKeyDown(TKeyEvent(this, &TcxCustomFilterControl::EditorKeyDown));
  edit->SetOnExit(TNotifyEvent(this, &TcxCustomFilterControl::EditorExit));
  // Mode 5 stands for an open editor: presses on other parts are ignored until it is closed.
  FChooserMode = 5;
  switch (activation) {
    case 1: edit->ActivateByKey(key, condition->EditData()); break;
    // The press is replayed where it was made: the editor takes the point in this control's
    // coordinates and converts it to its own.
    case 2: edit->ActivateByMouse(FMouseDownShift, FMouseDownPos.X, FMouseDownPos.Y, condition->EditData()); break;
    default: edit->Activate(condition->EditData()); break;
  }
}

// Closes the value editor, either storing its value or dropping it. If the value is refused an
// exception leaves before the editor is detached, so it stays open with its text and the members
// still describe it. Without an editor only the flags are reset.
void TcxCustomFilterControl::CloseValueEditor(Boolean accept) {
  FValueRejected = false;
  FChooserMode = 0;
  TcxCustomEdit* edit = FValueEditor;
  if (!edit) return;
  if (accept) {
    FChooserMode = 5;
    // The editor itself turned its content down. EAbort stops the caller without a message of its
    // own.
    if (!edit->Deactivate()) throw EAbort("");
    // The value goes into the cell it was typed in, wherever a program has moved the focus since.
    TcxConditionViewInfo* condition = FEditedRow;
    Variant value;
    AnsiString text;
    condition->GetFilterEditHelper()->GetEditValueAndText(edit, condition->GetItemProperties(), text, value);
    try {
      ValidateFilterValue(edit, value, condition->GetOperator(), condition->GetValueType(),
                          condition->GetFilterEditHelper());
    } catch (...) {
      // Remembered so that the mouse press that caused the closing is not acted on while the
      // editor stays open.
      FValueRejected = true;
      throw;
    }
    FChooserMode = 0;
    TcxValuesViewInfo* values = condition->GetValues();
    // The list may have become shorter since the editor was opened; the value is then dropped.
    if (FEditedValueIndex >= 0 && FEditedValueIndex < values->GetCount()) {
      values->GetValue(FEditedValueIndex)->Value = value;
      // A null value keeps no text, so the cell shows the null text instead of what the editor
      // displayed.
      values->GetValue(FEditedValueIndex)->ValueText = VarIsNull(value) ? AnsiString() : text;
    }
  }
  // Cleared before the editor is detached, because losing its parent can make it report an exit;
  // EditorExit returns at once when there is no editor.
  FValueEditor = nullptr;
  FEditedRow = nullptr;
  FEditedValueIndex = -1;
  edit->SetOnKeyDown(TKeyEvent());
  edit->SetOnExit(TNotifyEvent());
  edit->SetModifiedAfterEnter(false);
  // Asked before the parent is taken away, as the editor cannot hold the focus after that.
  const Boolean hadFocus = edit->Focused();
  edit->SetParent(nullptr);
  if (hadFocus && CanFocus()) SetFocus();
  MakeFocusedVisible();
}

// Handles the keys that end editing. Each key used is set to 0 before the value is accepted, so
// that the editor does not act on it as well, even if accepting throws.
void TcxCustomFilterControl::EditorKeyDown(TObject* sender, Word& key, TShiftState shift) {
  // On a refused value the focus goes back to the editor and the exception ends the key handling,
  // so the moves that follow a successful accept do not take place.
  auto accept = [&] {
    try {
      CloseValueEditor(true);
    } catch (...) {
      if (FValueEditor && FValueEditor->CanFocus()) FValueEditor->SetFocus();
      throw;
    }
    if (CanFocus()) SetFocus();
  };
  switch (key) {
    case VK_RETURN:
      key = 0;
      accept();
      break;
    case VK_ESCAPE:
      key = 0;
      CloseValueEditor(false);
      if (CanFocus()) SetFocus();
      break;
    case VK_DELETE:
      // Ctrl+Delete removes the value or row being edited. The text is dropped, as it would go
      // with them anyway; plain Delete stays with the editor.
      if (shift.Contains(ssCtrl)) {
        key = 0;
        CloseValueEditor(false);
        if (CanFocus()) SetFocus();
        Remove();
      }
      break;
    case VK_TAB:
      if (FWantTabs) {
        key = 0;
        accept();
        if (shift.Contains(ssShift))
          MoveLeft(true);
        else
          MoveRight(true);
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      // The key is copied because it is cleared before the direction is needed.
      const Word k = key;
      key = 0;
      accept();
      if (k == VK_UP)
        MoveUp(false);
      else
        MoveDown(false);
      break;
    }
    default:
      break;
  }
}

// Leaving the editor accepts its value; a value it or the control rejects keeps the editor open
// and gives it the focus back, so the user corrects the value where it was typed.
void TcxCustomFilterControl::EditorExit(TObject* sender) {
  // CloseValueEditor clears the member before it detaches the editor, so an exit caused by the
  // closing itself ends here.
  if (!FValueEditor) return;
  try {
    CloseValueEditor(true);
  } catch (...) {
    if (FValueEditor && FValueEditor->CanFocus()) FValueEditor->SetFocus();
    throw;
  }
}

// ---- keyboard and mouse ----

void TcxCustomFilterControl::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  if (!HasItems()) return;
  switch (key) {
    case VK_TAB:
      if (shift.Contains(ssCtrl)) {
        if (TWinControl* parent = GetParent()) parent->SelectNext(this, !shift.Contains(ssShift), true);
      } else if (shift.Contains(ssShift)) {
        MoveLeft(true);
      } else {
        MoveRight(true);
      }
      key = 0;
      break;
    case VK_LEFT: MoveLeft(false); break;
    case VK_RIGHT: MoveRight(false); break;
    case VK_UP: MoveUp(false); break;
    case VK_DOWN: MoveDown(false); break;
    case VK_INSERT:
      if (shift.Empty()) AddCondition(FFocusedRow);
      break;
    case VK_DELETE:
      if (shift.Contains(ssCtrl)) Remove();
      break;
    default:
      break;
  }
}

// Enter and Space activate the focused part. On a value any other character opens the editor and
// is passed on as its first input; Escape and Tab are left out. The key is cleared so that it is
// not handled twice.
void TcxCustomFilterControl::KeyPress(char& key) {
  inherited::KeyPress(key);
  if (!HasItems() || key == 0) return;
  if (key == '\r' || key == ' ') {
    key = 0;
    ActivatePart(false);
  } else if (key != 27 && key != '\t' && FFocusedPart == fhtValue) {
    // Every other character starts editing the value with it (Backspace too); Tab was taken by
    // the key handling already.
    const char typed = key;
    key = 0;
    ShowValueEditor(1, typed);
  }
}

void TcxCustomFilterControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  // Tested after the inherited call: if that takes the focus from an open editor, EditorExit runs,
  // and a refused value sets the flag. The press is then ignored and the user stays with the
  // value.
  if (FValueRejected || !HasItems()) return;
  GetViewInfo()->GetHitTestInfo(shift, TPoint{x, y}, FHotData);
  if (FHotData.HitTest == fhtNone || FChooserMode != 0 || button != mbLeft) return;
  // Kept because a value's editor is opened only after scrolling; ShowValueEditor replays the
  // press to it from here.
  FMouseDownPos = TPoint{x, y};
  FMouseDownShift = shift;
  FFocusedPart = FHotData.HitTest;
  // The add-condition button has no row of its own, so the focused row stays as it was.
  if (FHotData.HitTest != fhtAddCondition) FFocusedRow = FHotData.Row;
  if (FHotData.HitTest == fhtValue) FFocusedValueIndex = FHotData.ValueIndex;
  // The layout must be settled before the part is activated, since choosers and editors are placed
  // over its rectangle.
  MakeFocusedVisible();
  ActivatePart(true);
}

void TcxCustomFilterControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  // Watched while over the control, so that the hot part goes when the pointer leaves it for a
  // place where no window of the program would say so.
  StartMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
  // The hot part first: the inherited move sets the cursor from it.
  TcxFilterControlHitData old = FHotData;
  GetViewInfo()->GetHitTestInfo(shift, TPoint{x, y}, FHotData);
  inherited::MouseMove(shift, x, y);
  // Only these parts look different when hot. Over an item or an operator just the cursor changes,
  // so moves between those need no repainting.
  auto shows = [](TcxFilterControlHitTest part) {
    return part == fhtButton || part == fhtValue || part == fhtAddCondition || part == fhtAddValue;
  };
  if (!shows(old.HitTest) && !shows(FHotData.HitTest)) return;
  if (old.Row != FHotData.Row || old.HitTest != FHotData.HitTest || old.ValueIndex != FHotData.ValueIndex) {
    // Button states and the width of the active cell are fixed by the layout, so it is computed
    // again before the two rows are repainted: the one left and the one entered.
    GetViewInfo()->Calculate();
    GetViewInfo()->InvalidateRow(old.Row);
    GetViewInfo()->InvalidateRow(FHotData.Row);
  }
}

void TcxCustomFilterControl::MouseEnter(TControl* control) {
  inherited::MouseEnter(control);
  StartMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
}

void TcxCustomFilterControl::MouseLeave(TControl* control) {
  inherited::MouseLeave(control);
  StopMouseTracking(this);
  FHotData = TcxFilterControlHitData{};
  Changed();
}

// Called by the mouse tracking, for which this control registered itself, once the pointer has
// left the watched area. It may come late, hence the test for destruction.
void TcxCustomFilterControl::MouseLeave() {
  if (IsDestroying()) return;
  FHotData = TcxFilterControlHitData{};
  Changed();
}

// The layout may have moved under a resting pointer (an edited value grew, the view scrolled):
// the hot part is taken again at the cursor.
void TcxCustomFilterControl::FocusChanged() {
  inherited::FocusChanged();
  Changed();
  if (!HandleAllocated() || IsDestroying()) return;
  POINT cursor;
  GetCursorPos(&cursor);
  // The hot part is looked up in the layout just made. A second layout follows only if another
  // part now lies under the cursor, since its state and width are part of that layout.
  const TcxFilterControlHitData old = FHotData;
  GetViewInfo()->GetHitTestInfo(TShiftState(), ScreenToClient(cursor), FHotData);
  if (old.Row != FHotData.Row || old.HitTest != FHotData.HitTest || old.ValueIndex != FHotData.ValueIndex) Changed();
}

// ==== The published control ====================================================================

IcxFilterControl* TcxFilterControl::GetFilterLink() {
  return FLinkComponent ? Supports<IcxFilterControl>(FLinkComponent) : nullptr;
}

// A component without the filter interface is treated as null. The free notification moves from
// the old component to the new one, so that Notification hears when the present one is destroyed.
void TcxFilterControl::SetLinkComponent(TComponent* value) {
  if (value && !Supports<IcxFilterControl>(value)) value = nullptr;
  if (FLinkComponent == value) return;
  if (FLinkComponent) FLinkComponent->RemoveFreeNotification(this);
  FLinkComponent = value;
  if (FLinkComponent) FLinkComponent->FreeNotification(this);
  LinkChanged();
}

void TcxFilterControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FLinkComponent) {
    // Cleared before LinkChanged, which then finds no link and empties the filter instead of
    // asking a component that is going away. While this control is being destroyed its rows need
    // no such update.
    FLinkComponent = nullptr;
    if (!IsDestroying()) LinkChanged();
  }
}

// Takes over the link's filter, or shows an empty one if the link or its criteria are missing.
// BuildFromCriteria raises an error if a condition names an item the link does not have.
void TcxFilterControl::LinkChanged() {
  IcxFilterControl* link = GetFilterLink();
  if (link && link->GetCriteria()) {
    // When the link returns this control's own criteria there is nothing to copy, and the rows are
    // simply built from them.
    if (link->GetCriteria() != GetCriteria()) GetCriteria()->AssignCriteria(link->GetCriteria(), true);
    BuildFromCriteria();
    Changed();
  } else {
    Clear();
  }
}

// Lists the properties that are saved and can be edited. The part fonts and the null text are
// stored on a test made at saving time, because their defaults depend on the control's font and on
// the localised text. The numbers passed to IsPartFontStored are the positions in FFonts, not the
// order of the lines here.
ORV_PUBLISH(TcxFilterControl) {
  using T = TcxFilterControl;
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishFont(p);
  orv::PublishTabs(p, true);
  orv::PublishKeyEvents(p);
  orv::PublishColor(p, clBtnFace, false);
  p.Property("FontBoolOperator", &T::GetFontBoolOperator, &T::SetFontBoolOperator)
      .Stored([](T* c) { return c->IsPartFontStored(0); });
  p.Property("FontCondition", &T::GetFontCondition, &T::SetFontCondition)
      .Stored([](T* c) { return c->IsPartFontStored(2); });
  p.Property("FontItem", &T::GetFontItem, &T::SetFontItem).Stored([](T* c) { return c->IsPartFontStored(1); });
  p.Property("FontValue", &T::GetFontValue, &T::SetFontValue).Stored([](T* c) { return c->IsPartFontStored(3); });
  p.Property("HotTrackOnUnfocused", &T::GetHotTrackOnUnfocused, &T::SetHotTrackOnUnfocused).Default(true);
  p.Property("LinkComponent", &T::GetLinkComponent, &T::SetLinkComponent);
  p.Property("LookAndFeel", &T::GetLookAndFeel, &T::SetLookAndFeel);
  p.Property("NullString", &T::GetNullString, &T::SetNullString)
      .Stored([](T* c) { return c->IsNullStringStored(); });
  p.Property("ShowLevelLines", &T::GetShowLevelLines, &T::SetShowLevelLines).Default(true);
  p.Property("SortItems", &T::GetSortItems, &T::SetSortItems).Default(false);
  p.Property("WantTabs", &T::GetWantTabs, &T::SetWantTabs).Default(false);
  p.Property("OnApplyFilter", &T::GetOnApplyFilter, &T::SetOnApplyFilter);
}
