// Every editor class of the library, read from and written to a form description: each
// published property is set to a value other than its current one, the form is written, read
// into a new form and written again, and both editors must agree on every published value.
// A property that a class does not publish, publishes under a wrong default or drops when
// writing shows here by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "components/editors-more/cxBlobEdit.h"
#include "components/editors-more/cxButtonEdit.h"
#include "components/editors-more/cxCalc.h"
#include "components/editors-more/cxCheckBox.h"
#include "components/editors-more/cxCheckListBox.h"
#include "components/editors-more/cxCurrencyEdit.h"
#include "components/editors-more/cxDBLookupComboBox.h"
#include "components/editors-more/cxDateEdit.h"
#include "components/editors-more/cxGroupBox.h"
#include "components/editors-more/cxHyperLinkEdit.h"
#include "components/editors-more/cxImage.h"
#include "components/editors-more/cxImageComboBox.h"
#include "components/editors-more/cxLabel.h"
#include "components/editors-more/cxListBox.h"
#include "components/editors-more/cxMRUEdit.h"
#include "components/editors-more/cxMemo.h"
#include "components/editors-more/cxProgressBar.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors-more/cxSpinEdit.h"
#include "components/editors-more/cxTimeEdit.h"
#include "components/editors/cxButtons.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxMaskEdit.h"
#include "components/editors/cxTextEdit.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

namespace {

// A form with one handler of each event signature the editors publish (named apart from the
// form's own virtual KeyPress, MouseMove, DragOver and DragDrop, which they would hide).
class TRoundTripForm : public TForm {
  // The descriptions written and read below give their root object the class name TRoundTripForm,
  // so the name here and the one in those texts must stay the same.
  ORV_CLASS(TRoundTripForm, TForm)
 public:
  explicit TRoundTripForm(TComponent* owner) : TForm(owner) {}
  // The handlers are empty on purpose of the tests: what counts is the parameter list, which
  // decides the events a handler can be bound to, and the method's identity, which is compared
  // after reading. A setter that fires an event already bound during the walk therefore changes
  // nothing.
  void Notify(TObject*) {}
  void Key(TObject*, Word&, TShiftState) {}
  void KeyPressed(TObject*, char&) {}
  void Mouse(TObject*, TMouseButton, TShiftState, Integer, Integer) {}
  void MouseMoved(TObject*, TShiftState, Integer, Integer) {}
  void ContextPopup(TObject*, TPoint, bool&) {}
  void DraggedOver(TObject*, TObject*, Integer, Integer, TDragState, bool&) {}
  void Dropped(TObject*, TObject*, Integer, Integer) {}
  void StartDrag(TObject*, TDragObject*&) {}
  void EndDrag(TObject*, TObject*, Integer, Integer) {}
  void StartDock(TObject*, TDragDockObject*&) {}
  void Editing(TObject*, Boolean&) {}
  void Validate(TObject*, Variant&, AnsiString&, Boolean&) {}
  void DrawItem(TcxCustomComboBox*, TcxCanvas*, Integer, const TRect&, TOwnerDrawState) {}
  void MeasureItem(TcxCustomComboBox*, Integer, TcxCanvas*, Integer&) {}
  void NewLookupDisplayText(TObject*, const AnsiString&) {}
};

// A description stores an event as the name of a method of the root form, so each handler needs a
// published name by which reading can find it again. ChangeEverything and CollectValues look the
// handlers up by the names in kRoundTripHandlers; a method published here but not listed there is
// never bound or recognised.
ORV_PUBLISH(TRoundTripForm) {
  using T = TRoundTripForm;
  p.Method("Notify", &T::Notify);
  p.Method("Key", &T::Key);
  // The published name need not be the C++ name. The description and kRoundTripHandlers use
  // KeyPress, while the method behind it is KeyPressed.
  p.Method("KeyPress", &T::KeyPressed);
  p.Method("Mouse", &T::Mouse);
  p.Method("MouseMove", &T::MouseMoved);
  p.Method("ContextPopup", &T::ContextPopup);
  p.Method("DragOver", &T::DraggedOver);
  // DragDrop and EndDrag have the same parameter list, so both fit the same events. Which of the
  // two gets bound is settled by their order in kRoundTripHandlers, not by the order here.
  p.Method("DragDrop", &T::Dropped);
  p.Method("StartDrag", &T::StartDrag);
  p.Method("EndDrag", &T::EndDrag);
  p.Method("StartDock", &T::StartDock);
  p.Method("Editing", &T::Editing);
  p.Method("Validate", &T::Validate);
  p.Method("DrawItem", &T::DrawItem);
  p.Method("MeasureItem", &T::MeasureItem);
  p.Method("NewLookupDisplayText", &T::NewLookupDisplayText);
}

// The order matters when an event is bound, because ChangeEverything stops at the first handler
// that fits. With DragDrop listed before EndDrag and both taking two objects and two integers, an
// event of that shape is bound to DragDrop, even when the event is OnEndDrag. Each name must also
// be published by TRoundTripForm above.
const char* const kRoundTripHandlers[] = {"Notify",      "Key",      "KeyPress",  "Mouse",   "MouseMove",
                                          "ContextPopup", "DragOver", "DragDrop",  "StartDrag", "EndDrag",
                                          "StartDock",   "Editing",  "Validate",  "DrawItem", "MeasureItem",
                                          "NewLookupDisplayText"};

// The written form of a scalar; a value the writer cannot name (a set element without a name)
// fails the test and is compared by its message.
std::string DescribeScalar(const orv::PropInfo* info, void* self) {
  // Reading the value is inside the try as well as describing it, since either may throw for a
  // value without a written form.
  try {
    return info->GetValue(self).Describe();
  } catch (const Exception& e) {
    ADD_FAILURE() << info->GetName() << " cannot be written: " << e.GetMessage();
    // Returning a text instead of rethrowing lets the walk reach the remaining properties. Two
    // editors that fail with the same message compare equal here, but the failure recorded above
    // has already failed the test.
    return "unwritable: " + e.GetMessage();
  }
}

// A value of the same kind other than `v`, tried on the property until one takes.
void ChangeScalar(const orv::PropInfo* info, void* self) {
  // Kept for the whole function: it decides the candidates, tells whether a candidate made a
  // difference, and is put back when the changed value is not stored.
  orv::FormValue before;
  try {
    before = info->GetValue(self);
  } catch (const Exception& e) {
    ADD_FAILURE() << info->GetName() << " cannot be written: " << e.GetMessage();
    return;  // nothing to set it from
  }
  std::vector<orv::FormValue> candidates;
  // The kind of the written value, not the declared type of the property, picks the candidates. An
  // enumeration and a named colour therefore both arrive as identifiers, and a colour without a
  // name as an integer.
  switch (before.Kind) {
    case orv::FormValueKind::Ident:
      // A Boolean has one other value, so the flipped one is the single candidate. Without this
      // test True and False would fall into the numbered candidates below.
      if (before.IsIdent("True")) candidates.push_back(orv::FormValue::Bool(false));
      else if (before.IsIdent("False")) candidates.push_back(orv::FormValue::Bool(true));
      else
        // An enumeration by ordinal, a named integer (a colour) by number, Null by a number.
        for (Int64 n : {1, 2, 0, 3}) candidates.push_back(orv::FormValue::Int(n));
      break;
    // Adding to the present value gives one that differs whatever the default is: 0 becomes 3 and
    // -1 becomes 2. If the setter refuses or limits the result there is no second candidate, and
    // the property stays with what the setter made of it.
    case orv::FormValueKind::Integer: candidates.push_back(orv::FormValue::Int(before.IntValue + 3)); break;
    // The added half makes a whole number fractional, so 0 becomes 1.5 and the description has to
    // carry decimals. The value 1.5 is exact in binary, which keeps rounding out of the
    // comparison.
    case orv::FormValueKind::Float: candidates.push_back(orv::FormValue::Float(before.FloatValue + 1.5)); break;
    // The suffix makes even an empty string non-empty, so '' becomes 'Ab'. It holds letters of
    // both cases, and a setter that folds the case still leaves a text longer than the one before.
    case orv::FormValueKind::String: candidates.push_back(orv::FormValue::Str(before.Text + "Ab")); break;
    case orv::FormValueKind::Set:
      // A set is cut down to its first element, so [a, b] becomes [a]. A set of one element yields
      // the value it already has, which the loop below passes over, and an empty set yields no
      // candidate because the value itself names no elements to add.
      if (!before.Names.empty()) candidates.push_back(orv::FormValue::SetOf({before.Names.front()}));
      break;
    // Values of other kinds get no candidate and are left as they are. CollectValues still
    // compares them if they are published scalars.
    default: break;
  }
  // Candidates are tried in order until the value read back differs. For an enumeration at ordinal
  // 1 the first candidate, 1, changes nothing, so 2 is tried next, then 0 and 3 if 2 is refused or
  // has no effect.
  for (const orv::FormValue& v : candidates) {
    try {
      info->SetValue(self, v);
    } catch (const Exception&) {
      // A refusal is an ordinary outcome here, not a test failure, because the candidates are made
      // without knowing the property's range.
      continue;  // the setter refuses this value
    }
    // The property is read back because a setter may ignore or adjust a value without throwing.
    // Written forms are compared, so a value that is stored differently but written the same
    // counts as unchanged.
    if (DescribeScalar(info, self) == before.Describe()) continue;
    // A value the class does not store (one derived from others, or left out on purpose) goes
    // back: only what a description carries must survive it.
    if (!info->IsStored(self)) info->SetValue(self, before);
    // The first candidate that takes ends the search, including the case where the old value was
    // just put back. If none takes, the function simply runs out, and the property is compared
    // later with whatever it holds.
    return;
  }
}

// Values whose change would make the editor set and the editor read differ for reasons of
// their own, not of writing and reading.
bool IsLeftAsMade(TObject* object, const AnsiString& name) {
  // A masked editor re-reads its value from its text once loaded, and a lookup without a list
  // shows no text for its key: a mask would lose the key for want of a list, not of writing.
  if (name == "EditMask" && dynamic_cast<TcxLookupComboBoxProperties*>(object)) return true;
  // The alignment makes the bounds the (empty) form's; a fixed list keeps only texts of its
  // items (the editors here have none); an integral height snaps the height once read.
  for (const char* left : {"Align", "DropDownListStyle", "IntegralHeight"})
    if (name == left) return true;
  return false;
}

// Sets every published scalar of `object` and of the objects nested in it, and binds every
// event to the form's handler of its signature.
// `parentFont`: the editor takes its parent's font when read (it publishes no ParentFont), so
// the fonts of its styles are left as made.
void ChangeEverything(TObject* object, TObject* root, int depth, bool parentFont) {
  // Properties are visited in published order and each is changed from the value it holds when its
  // turn comes, so a property already altered by an earlier setter still gets a value other than
  // its present one. Accessors are given bound.Self, the pointer paired with the property, not the
  // object itself.
  for (const orv::BoundProperty& bound : orv::GetPublishedProperties(orv::Instance::Of(object))) {
    const orv::PropInfo* info = bound.Info;
    // Depth 0 is the editor itself, so only a Font inside a nested object, such as that of Style,
    // is passed over. Changed here, it would be replaced by the parent's font on the copy and the
    // two editors would differ.
    if (parentFont && depth > 0 && info->GetName() == "Font") continue;
    switch (info->GetKind()) {
      case orv::PropKind::Scalar:
        if (!IsLeftAsMade(object, info->GetName())) ChangeScalar(info, bound.Self);
        break;
      // The depth bound keeps the walk finite. The editor is at 0, its Style at 1 and the objects
      // inside that style at 2; an object at depth 3 still has its own scalars and events set, but
      // nothing nested in it is entered. CollectValues uses the same bound, so the two walks reach
      // equally deep. A null nested object is skipped.
      case orv::PropKind::Object:
        // Size constraints would squeeze the copy but not the original, which keeps its size.
        if (TPersistent* nested = info->GetObject(bound.Self); nested && depth < 3 && info->GetName() != "Constraints")
          ChangeEverything(nested, root, depth + 1, parentFont);
        break;
      // SetEvent reports whether the handler fits the event, and the first one that does ends the
      // loop. The form is passed along with the method because an event holds both the method and
      // the object it is called on. An event that no handler fits stays unbound.
      case orv::PropKind::Event:
        for (const char* handler : kRoundTripHandlers)
          if (info->SetEvent(bound.Self, orv::FindPublishedMethod(root, handler), root)) break;
        break;
      default: break;
    }
  }
}

// The names and written values of every published scalar and event, nested objects by their
// qualified names.
void CollectValues(TObject* object, TObject* root, const std::string& prefix, int depth,
                   std::vector<std::pair<std::string, std::string>>& out) {
  // Entries come out in published order, which is the same for two editors of one class. The
  // caller relies on this when it compares the two lists position by position.
  for (const orv::BoundProperty& bound : orv::GetPublishedProperties(orv::Instance::Of(object))) {
    const orv::PropInfo* info = bound.Info;
    // The prefix grows with the nesting: at the top it is empty and gives Style, and inside that
    // object it is "Style." and gives Style.Color. A difference is thus reported under the name
    // the description uses.
    const std::string name = prefix + info->GetName();
    // What the class does not store (values derived from others, or left out on purpose) need
    // not survive.
    if (!info->IsStored(bound.Self)) continue;
    switch (info->GetKind()) {
      case orv::PropKind::Scalar: out.emplace_back(name, DescribeScalar(info, bound.Self)); break;
      // A nested object adds no entry of its own, only those of its scalars and events. The depth
      // bound must match the one in ChangeEverything; a smaller one here would leave changed
      // values uncompared.
      case orv::PropKind::Object:
        if (TPersistent* nested = info->GetObject(bound.Self); nested && depth < 3)
          CollectValues(nested, root, name + ".", depth + 1, out);
        break;
      case orv::PropKind::Event: {
        // The dash stands for an event bound to none of the form's handlers. It is recorded all
        // the same, so an event lost in reading shows as a handler name against a dash and does
        // not shorten the list.
        std::string bound_to = "-";
        // The handler's name is recorded because the events themselves cannot be compared: each
        // editor's events point to its own form. For the same reason root must be the form that
        // owns the object being collected.
        for (const char* handler : kRoundTripHandlers)
          if (info->EventIs(bound.Self, orv::FindPublishedMethod(root, handler), root)) bound_to = handler;
        out.emplace_back(name, bound_to);
        break;
      }
      default: break;
    }
  }
}

// The names of the combo box run that an editor deriving from the combo box publishes beside its
// own, each set, written and read back by the round trip below.
struct TComboRun {
  // The editor class the names belong to. The round trip applies a run only to exactly this class,
  // not to classes derived from it.
  TClass Class;
  // Names as the editor's properties object publishes them, without the "Properties." prefix,
  // which is added when the written text is searched.
  std::vector<const char*> Names;
};

// The run is a function's static so that the class reference is asked for on first use and not
// while the program's static objects are being set up. Callers keep the address of the returned
// object, which stays valid until the program ends.
const TComboRun& ImageComboRun() {
  static const TComboRun run{
      TcxImageComboBox::StaticClass(),
      {"AutoSelect", "BeepOnError", "CaseInsensitive", "CharCase", "DropDownListStyle", "HideSelection",
       "IgnoreMaskBlank", "ItemHeight", "MaskKind", "EditMask", "MaxLength", "OEMConvert", "UseLeftAlignmentOnEditing",
       "OnDrawItem", "OnMeasureItem", "OnNewLookupDisplayText"}};
  return run;
}

// Shorter than the image combo's run: PublishedNames lists other names for the same lookup class,
// and the two lists are checked together on one editor.
const TComboRun& LookupComboRun() {
  static const TComboRun run{TcxLookupComboBox::StaticClass(),
                             {"BeepOnError", "CaseInsensitive", "IgnoreMaskBlank", "ImmediateUpdateText",
                              "IncrementalSearch", "MaskKind", "EditMask"}};
  return run;
}

// The names each editor class publishes, "Properties." for its properties object.
struct TPublishedNames {
  // Matched exactly against the class under test, so a class needs an entry of its own even where
  // its names are those of its base.
  TClass Class;
  // The order of the names has no meaning, and each is looked up separately.
  std::vector<const char*> Names;
};

// The lists say what must be published, not what may be: a name missing from the class fails the
// test, while a published property missing from the list goes unnoticed here. An entry takes
// effect only if its class is also in the round trip's table of classes. Some entries, such as the
// image combo box's, hold just the names of its properties object.
const std::vector<TPublishedNames>& PublishedNames() {
  static const std::vector<TPublishedNames> names{
      {TcxTextEdit::StaticClass(),
       {"Anchors", "AutoSize", "BeepOnEnter", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "Properties", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Text", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.CharCase", "Properties.ClearKey", "Properties.EchoMode", "Properties.HideSelection", "Properties.ImeMode", "Properties.ImeName", "Properties.IncrementalSearch", "Properties.LookupItems", "Properties.LookupItemsSorted", "Properties.MaxLength", "Properties.OEMConvert", "Properties.PasswordChar", "Properties.ReadOnly", "Properties.UseLeftAlignmentOnEditing", "Properties.ValidateOnEnter", "Properties.OnChange", "Properties.OnEditValueChanged", "Properties.OnNewLookupDisplayText", "Properties.OnValidate", "Style.AssignedValues", "Style.BorderColor", "Style.BorderStyle", "Style.ButtonStyle", "Style.ButtonTransparency", "Style.Color", "Style.Edges", "Style.Font", "Style.Gradient", "Style.GradientDirection", "Style.HotTrack", "Style.LookAndFeel", "Style.PopupBorderStyle", "Style.Shadow", "Style.StyleController", "Style.TextColor", "Style.TextStyle", "Style.TransparentBorder"}},
      {TcxMaskEdit::StaticClass(),
       {"Properties", "Text", "Anchors", "AutoSize", "BeepOnEnter", "Constraints", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Visible", "DragCursor", "DragKind", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDrag", "OnEndDock", "OnStartDock", "Properties.Alignment", "Properties.AlwaysShowBlanksAndLiterals", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.CaseInsensitive", "Properties.CharCase", "Properties.ClearKey", "Properties.EchoMode", "Properties.HideSelection", "Properties.IgnoreMaskBlank", "Properties.ImeMode", "Properties.ImeName", "Properties.IncrementalSearch", "Properties.LookupItems", "Properties.LookupItemsSorted", "Properties.MaskKind", "Properties.EditMask", "Properties.MaxLength", "Properties.OEMConvert", "Properties.PasswordChar", "Properties.ReadOnly", "Properties.UseLeftAlignmentOnEditing", "Properties.ValidateOnEnter", "Properties.OnChange", "Properties.OnEditValueChanged", "Properties.OnNewLookupDisplayText", "Properties.OnValidate"}},
      {TcxComboBox::StaticClass(),
       {"Properties", "ItemIndex", "Text", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "AutoSize", "BeepOnEnter", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Anchors", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.ButtonGlyph", "Properties.CaseInsensitive", "Properties.CharCase", "Properties.ClearKey", "Properties.DropDownAutoWidth", "Properties.DropDownListStyle", "Properties.DropDownRows", "Properties.DropDownSizeable", "Properties.DropDownWidth", "Properties.HideSelection", "Properties.IgnoreMaskBlank", "Properties.ImeMode", "Properties.ImeName", "Properties.ImmediateDropDown", "Properties.ImmediatePost", "Properties.ImmediateUpdateText", "Properties.IncrementalSearch", "Properties.ItemHeight", "Properties.Items", "Properties.MaskKind", "Properties.EditMask", "Properties.MaxLength", "Properties.OEMConvert", "Properties.PopupAlignment", "Properties.PostPopupValueOnTab", "Properties.ReadOnly", "Properties.Revertable", "Properties.Sorted", "Properties.UseLeftAlignmentOnEditing", "Properties.ValidateOnEnter", "Properties.OnChange", "Properties.OnCloseUp", "Properties.OnDrawItem", "Properties.OnEditValueChanged", "Properties.OnInitPopup", "Properties.OnMeasureItem", "Properties.OnNewLookupDisplayText", "Properties.OnPopup", "Properties.OnValidate"}},
      {TcxPopupEdit::StaticClass(),
       {"Properties", "Text", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "AutoSize", "BeepOnEnter", "Anchors", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.ImmediateDropDown", "Properties.ImmediatePopup", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.ButtonGlyph", "Properties.CaseInsensitive", "Properties.CharCase", "Properties.ClearKey", "Properties.EchoMode", "Properties.HideSelection", "Properties.IgnoreMaskBlank", "Properties.ImeMode", "Properties.ImeName", "Properties.IncrementalSearch", "Properties.LookupItems", "Properties.LookupItemsSorted", "Properties.MaxLength", "Properties.MaskKind", "Properties.EditMask", "Properties.OEMConvert", "Properties.PasswordChar", "Properties.PopupAlignment", "Properties.PopupAutoSize", "Properties.PopupClientEdge", "Properties.PopupControl", "Properties.PopupHeight", "Properties.PopupMinHeight", "Properties.PopupMinWidth", "Properties.PopupSizeable", "Properties.PopupSysPanelStyle", "Properties.PopupWidth", "Properties.ReadOnly", "Properties.UseLeftAlignmentOnEditing", "Properties.ValidateOnEnter", "Properties.OnChange", "Properties.OnCloseQuery", "Properties.OnCloseUp", "Properties.OnEditValueChanged", "Properties.OnInitPopup", "Properties.OnPopup", "Properties.OnValidate"}},
      {TcxButton::StaticClass(),
       {"BiDiMode", "ParentBiDiMode", "Align", "CanBeFocused", "GroupIndex", "Down", "AllowAllUp", "SpeedButtonOptions", "Action", "Anchors", "Cancel", "Caption", "Colors", "Constraints", "Default", "DropDownMenu", "Enabled", "Glyph", "Kind", "Layout", "LookAndFeel", "Margin", "ModalResult", "NumGlyphs", "ParentShowHint", "PopupAlignment", "PopupMenu", "ShowHint", "Spacing", "TabOrder", "TabStop", "UseSystemPaint", "Visible", "OnDropDownMenuPopup", "OnEnter", "OnExit", "OnGetDrawParams", "OnMouseEnter", "OnMouseLeave", "Colors.AssignedColors", "Colors.Default", "Colors.DefaultText", "Colors.Normal", "Colors.NormalText", "Colors.Hot", "Colors.HotText", "Colors.Pressed", "Colors.PressedText", "Colors.Disabled", "Colors.DisabledText", "SpeedButtonOptions.GroupIndex", "SpeedButtonOptions.CanBeFocused", "SpeedButtonOptions.AllowAllUp", "SpeedButtonOptions.Down", "SpeedButtonOptions.Flat", "SpeedButtonOptions.Transparent"}},
      {TcxSpinEdit::StaticClass(),
       {"Properties", "Anchors", "AutoSize", "BeepOnEnter", "Constraints", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Visible", "DragCursor", "DragKind", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDrag", "OnEndDock", "OnStartDock", "Value", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.CanEdit", "Properties.ClearKey", "Properties.DisplayFormat", "Properties.EchoMode", "Properties.EditFormat", "Properties.ExceptionOnInvalidInput", "Properties.HideSelection", "Properties.ImeMode", "Properties.ImeName", "Properties.ImmediatePost", "Properties.Increment", "Properties.LargeIncrement", "Properties.MaxValue", "Properties.MinValue", "Properties.PasswordChar", "Properties.ReadOnly", "Properties.SpinButtons", "Properties.UseCtrlIncrement", "Properties.UseDisplayFormatWhenEditing", "Properties.UseLeftAlignmentOnEditing", "Properties.ValidateOnEnter", "Properties.ValueType", "Properties.OnChange", "Properties.OnEditValueChanged", "Properties.OnGetValue", "Properties.OnValidate"}},
      {TcxTimeEdit::StaticClass(),
       {"Properties", "Anchors", "AutoSize", "BeepOnEnter", "Constraints", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Visible", "DragCursor", "DragKind", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDrag", "OnEndDock", "OnStartDock", "EditValue", "Time", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoCorrectHours", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.Circular", "Properties.ClearKey", "Properties.HideSelection", "Properties.ImeMode", "Properties.ImeName", "Properties.ImmediatePost", "Properties.Increment", "Properties.LargeIncrement", "Properties.ReadOnly", "Properties.ShowDate", "Properties.SpinButtons", "Properties.TimeFormat", "Properties.UseCtrlIncrement", "Properties.UseLeftAlignmentOnEditing", "Properties.Use24HourFormat", "Properties.UseTimeFormatWhenUnfocused", "Properties.ValidateOnEnter", "Properties.OnChange", "Properties.OnEditValueChanged", "Properties.OnValidate"}},
      {TcxCurrencyEdit::StaticClass(),
       {"BiDiMode", "Properties", "EditValue", "Value", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "AutoSize", "BeepOnEnter", "Anchors", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.ClearKey", "Properties.DecimalPlaces", "Properties.DisplayFormat", "Properties.EchoMode", "Properties.EditFormat", "Properties.HideSelection", "Properties.ImeMode", "Properties.ImeName", "Properties.MaxLength", "Properties.MaxValue", "Properties.MinValue", "Properties.Nullable", "Properties.NullString", "Properties.PasswordChar", "Properties.ReadOnly", "Properties.UseDisplayFormatWhenEditing", "Properties.UseLeftAlignmentOnEditing", "Properties.UseThousandSeparator", "Properties.ValidateOnEnter"}},
      {TcxHyperLinkEdit::StaticClass(),
       {"BiDiMode", "Properties", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "Text", "AutoSize", "BeepOnEnter", "Anchors", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoComplete", "Properties.AutoSelect", "Properties.ClearKey", "Properties.ImeMode", "Properties.ImeName", "Properties.IncrementalSearch", "Properties.LinkColor", "Properties.LookupItems", "Properties.LookupItemsSorted", "Properties.Prefix", "Properties.ReadOnly", "Properties.StartKey", "Properties.SingleClick", "Properties.UseLeftAlignmentOnEditing", "Properties.UsePrefix", "Properties.ValidateOnEnter", "Properties.OnStartClick"}},
      {TcxMRUEdit::StaticClass(),
       {"Properties", "ItemIndex", "Text", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "AutoSize", "BeepOnEnter", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Anchors", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.ButtonGlyph", "Properties.CaseInsensitive", "Properties.CharCase", "Properties.ClearKey", "Properties.DropDownAutoWidth", "Properties.DropDownListStyle", "Properties.DropDownRows", "Properties.DropDownSizeable", "Properties.DropDownWidth", "Properties.HideSelection", "Properties.IgnoreMaskBlank", "Properties.ImeMode", "Properties.ImeName", "Properties.ImmediateDropDown", "Properties.ImmediatePost", "Properties.ImmediateUpdateText", "Properties.IncrementalSearch", "Properties.ItemHeight", "Properties.MaskKind", "Properties.EditMask", "Properties.MaxLength", "Properties.OEMConvert", "Properties.PopupAlignment", "Properties.PostPopupValueOnTab", "Properties.ReadOnly", "Properties.Revertable", "Properties.UseLeftAlignmentOnEditing", "Properties.ValidateOnEnter", "Properties.OnChange", "Properties.OnCloseUp", "Properties.OnDrawItem", "Properties.OnEditValueChanged", "Properties.OnInitPopup", "Properties.OnMeasureItem", "Properties.OnNewLookupDisplayText", "Properties.OnPopup", "Properties.OnValidate", "Properties.LookupItems", "Properties.ClickKey", "Properties.MaxItemCount", "Properties.ShowEllipsis", "Properties.OnButtonClick", "Properties.OnDeleteLookupItem"}},
      {TcxCalcEdit::StaticClass(),
       {"BiDiMode", "ParentBiDiMode", "Properties", "EditValue", "Value", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "AutoSize", "BeepOnEnter", "Anchors", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.ButtonGlyph", "Properties.ClearKey", "Properties.DisplayFormat", "Properties.ImeMode", "Properties.ImeName", "Properties.ImmediatePost", "Properties.Precision", "Properties.ReadOnly", "Properties.QuickClose", "Properties.ScientificFormat", "Properties.UseLeftAlignmentOnEditing", "Properties.UseThousandSeparator", "Properties.ValidateOnEnter", "Properties.OnChange", "Properties.OnCloseUp", "Properties.OnEditValueChanged", "Properties.OnInitPopup", "Properties.OnPopup", "Properties.OnValidate"}},
      {TcxCheckBox::StaticClass(),
       {"Action", "Align", "Anchors", "AutoSize", "Caption", "Checked", "Constraints", "Enabled", "ParentBackground", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "Properties", "ShowHint", "State", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Transparent", "Visible", "OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "DragCursor", "DragKind", "DragMode", "Properties.Alignment", "Properties.AllowGrayed", "Properties.AssignedValues", "Properties.Caption", "Properties.ClearKey", "Properties.DisplayChecked", "Properties.DisplayUnchecked", "Properties.DisplayGrayed", "Properties.FullFocusRect", "Properties.Glyph", "Properties.GlyphCount", "Properties.ImmediatePost", "Properties.MultiLine", "Properties.NullStyle", "Properties.ReadOnly", "Properties.UseAlignmentWhenInplace", "Properties.ValueChecked", "Properties.ValueGrayed", "Properties.ValueUnchecked", "Properties.OnChange", "Properties.OnEditValueChanged", "Properties.OnValidate"}},
      {TcxGroupBox::StaticClass(),
       {"BiDiMode", "Ctl3D", "ParentBiDiMode", "ParentCtl3D", "Align", "Anchors", "Caption", "Constraints", "DockSite", "Enabled", "ParentBackground", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "Transparent", "Alignment", "DragCursor", "DragKind", "DragMode"}},
      {TcxRadioGroup::StaticClass(),
       {"BiDiMode", "Ctl3D", "ParentBiDiMode", "ParentCtl3D", "Align", "Alignment", "Anchors", "Caption", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ParentBackground", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "Properties", "ItemIndex", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Transparent", "Visible", "OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnStartDock", "OnStartDrag", "Properties.AssignedValues", "Properties.ClearKey", "Properties.Columns", "Properties.DefaultCaption", "Properties.DefaultValue", "Properties.ImmediatePost", "Properties.Items", "Properties.ReadOnly", "Properties.WordWrap", "Properties.OnChange", "Properties.OnEditValueChanged"}},
      {TcxRadioButton::StaticClass(),
       {"LookAndFeel", "PopupMenu", "ParentBackground", "Transparent"}},
      {TcxButtonEdit::StaticClass(),
       {"Properties", "Text", "Anchors", "AutoSize", "BeepOnEnter", "Constraints", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Visible", "DragCursor", "DragKind", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDrag", "OnEndDock", "OnStartDock", "Properties.Buttons", "Properties.ClickKey", "Properties.HideCursor", "Properties.ViewStyle", "Properties.OnButtonClick", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.BeepOnError", "Properties.CaseInsensitive", "Properties.CharCase", "Properties.ClearKey", "Properties.EchoMode", "Properties.HideSelection", "Properties.IgnoreMaskBlank", "Properties.ImeMode", "Properties.ImeName", "Properties.IncrementalSearch", "Properties.LookupItems", "Properties.LookupItemsSorted", "Properties.MaskKind", "Properties.EditMask", "Properties.MaxLength", "Properties.OEMConvert", "Properties.PasswordChar", "Properties.ReadOnly", "Properties.UseLeftAlignmentOnEditing", "Properties.ValidateOnEnter", "Properties.OnChange", "Properties.OnEditValueChanged", "Properties.OnNewLookupDisplayText", "Properties.OnValidate"}},
      {TcxDateEdit::StaticClass(),
       {"BiDiMode", "ParentBiDiMode", "Anchors", "AutoSize", "BeepOnEnter", "Constraints", "DragCursor", "DragKind", "Date", "DragMode", "EditValue", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "Properties", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag", "OnStartDock", "Properties.Alignment", "Properties.ArrowsForYear", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.ButtonGlyph", "Properties.ClearKey", "Properties.DateButtons", "Properties.DateOnError", "Properties.ImeMode", "Properties.ImeName", "Properties.ImmediatePost", "Properties.InputKind", "Properties.Kind", "Properties.MaxDate", "Properties.MinDate", "Properties.PostPopupValueOnTab", "Properties.ReadOnly", "Properties.SaveTime", "Properties.ShowTime", "Properties.UseLeftAlignmentOnEditing", "Properties.ValidateOnEnter", "Properties.WeekNumbers", "Properties.YearsInMonthList", "Properties.OnChange", "Properties.OnCloseUp", "Properties.OnEditValueChanged", "Properties.OnInitPopup", "Properties.OnPopup", "Properties.OnValidate"}},
      {TcxMemo::StaticClass(),
       {"Align", "Anchors", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "Lines", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "Properties", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.Alignment", "Properties.AssignedValues", "Properties.AutoSelect", "Properties.CharCase", "Properties.ClearKey", "Properties.HideSelection", "Properties.ImeMode", "Properties.ImeName", "Properties.MaxLength", "Properties.OEMConvert", "Properties.ReadOnly", "Properties.ScrollBars", "Properties.VisibleLineCount", "Properties.WantReturns", "Properties.WantTabs", "Properties.WordWrap", "Properties.OnChange", "Properties.OnEditValueChanged", "Properties.OnValidate"}},
      {TcxImage::StaticClass(),
       {"Align", "Anchors", "AutoSize", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ParentColor", "ParentShowHint", "Picture", "PopupMenu", "Properties", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Transparent", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnGetGraphicClass", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.AssignedValues", "Properties.Caption", "Properties.Center", "Properties.ClearKey", "Properties.CustomFilter", "Properties.GraphicTransparency", "Properties.ImmediatePost", "Properties.PopupMenuLayout", "Properties.Proportional", "Properties.ReadOnly", "Properties.ShowFocusRect", "Properties.Stretch", "Properties.OnAssignPicture", "Properties.OnChange", "Properties.OnCustomClick", "Properties.OnEditValueChanged", "Properties.OnGetGraphicClass"}},
      {TcxBlobEdit::StaticClass(),
       {"BiDiMode", "ParentBiDiMode", "Properties", "Anchors", "AutoSize", "BeepOnEnter", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ImeMode", "ImeName", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Text", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.AlwaysSaveData", "Properties.AssignedValues", "Properties.BlobEditKind", "Properties.BlobPaintStyle", "Properties.ClearKey", "Properties.ImeMode", "Properties.ImeName", "Properties.ImmediatePopup", "Properties.ImmediatePost", "Properties.MemoAutoReplace", "Properties.MemoCharCase", "Properties.MemoMaxLength", "Properties.MemoOEMConvert", "Properties.MemoScrollBars", "Properties.MemoWantReturns", "Properties.MemoWantTabs", "Properties.MemoWordWrap", "Properties.PictureAutoSize", "Properties.PictureFilter", "Properties.PictureGraphicClassName", "Properties.PictureTransparency", "Properties.PopupHeight", "Properties.PopupWidth", "Properties.ReadOnly", "Properties.ShowExPopupItems", "Properties.ShowPicturePopup", "Properties.OnAssignPicture", "Properties.OnButtonClick", "Properties.OnChange", "Properties.OnCloseQuery", "Properties.OnCloseUp", "Properties.OnEditValueChanged", "Properties.OnGetGraphicClass", "Properties.OnInitPopup", "Properties.OnPopup", "Properties.OnValidate"}},
      {TcxLookupComboBox::StaticClass(),
       {"Properties", "EditValue", "Anchors", "AutoSize", "BeepOnEnter", "Constraints", "Enabled", "PopupMenu", "Visible", "OnEditing", "Properties.CaseSensitiveSearch", "Properties.DropDownAutoSize", "Properties.DropDownHeight", "Properties.DropDownSizeable", "Properties.DropDownWidth", "Properties.GridMode", "Properties.IncrementalFiltering", "Properties.KeyFieldNames", "Properties.ListColumns", "Properties.ListFieldNames", "Properties.ListFieldIndex", "Properties.ListOptions", "Properties.ListSource", "Properties.OnSortingChanged"}},
      {TcxImageComboBox::StaticClass(),
       {"Properties.DefaultDescription", "Properties.DefaultImageIndex", "Properties.ImageAlign", "Properties.Images", "Properties.LargeImages", "Properties.Items", "Properties.MultiLineText", "Properties.ShowDescriptions"}},
      {TcxLabel::StaticClass(),
       {"Align", "Anchors", "AutoSize", "Caption", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "FocusControl", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "Properties", "TabOrder", "Transparent", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.Alignment", "Properties.Angle", "Properties.Depth", "Properties.Glyph", "Properties.LabelEffect", "Properties.LabelStyle", "Properties.LineOptions", "Properties.Orientation", "Properties.PenWidth", "Properties.ShadowedColor", "Properties.ShowAccelChar", "Properties.ShowEndEllipsis", "Properties.Transparent", "Properties.WordWrap"}},
      {TcxProgressBar::StaticClass(),
       {"Align", "Anchors", "AutoSize", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "Position", "Properties", "ShowHint", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "Transparent", "Visible", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag", "Properties.AnimationPath", "Properties.AnimationRestartDelay", "Properties.AnimationSpeed", "Properties.AssignedValues", "Properties.BarBevelOuter", "Properties.BarStyle", "Properties.BeginColor", "Properties.BorderWidth", "Properties.EndColor", "Properties.ForegroundImage", "Properties.Marquee", "Properties.Max", "Properties.Min", "Properties.Orientation", "Properties.OverloadBeginColor", "Properties.OverloadEndColor", "Properties.OverloadValue", "Properties.PeakColor", "Properties.PeakSize", "Properties.PeakValue", "Properties.ShowOverload", "Properties.ShowPeak", "Properties.ShowText", "Properties.ShowTextStyle", "Properties.SolidTextColor", "Properties.Text", "Properties.TextOrientation", "Properties.Transparent", "Properties.TransparentImage"}},
      {TcxListBox::StaticClass(),
       {"BiDiMode", "ParentBiDiMode", "Align", "Anchors", "AutoComplete", "AutoCompleteDelay", "Columns", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled", "ExtendedSelect", "ImeMode", "ImeName", "IntegralHeight", "ItemHeight", "Items", "ListStyle", "MultiSelect", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ReadOnly", "ScrollWidth", "ShowHint", "Sorted", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "TabWidth", "Visible", "OnClick", "OnContextPopup", "OnData", "OnDataFind", "OnDataObject", "OnDblClick", "OnDragDrop", "OnDragOver", "OnDrawItem", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"}},
      {TcxCheckListBox::StaticClass(),
       {"BiDiMode", "ParentBiDiMode", "Align", "AllowDblClickToggle", "AllowGrayed", "Anchors", "AutoComplete", "AutoCompleteDelay", "Columns", "Constraints", "DragCursor", "DragKind", "DragMode", "EditValue", "EditValueFormat", "Enabled", "Glyph", "GlyphCount", "Images", "ImageLayout", "ImeMode", "ImeName", "IntegralHeight", "Items", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ReadOnly", "ScrollWidth", "ShowChecks", "ShowHint", "Sorted", "Style", "StyleDisabled", "StyleFocused", "StyleHot", "TabOrder", "TabStop", "TabWidth", "Visible", "OnCheckStatesToEditValue", "OnClick", "OnClickCheck", "OnCompare", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnDrawItem", "OnEditValueChanged", "OnEditValueToCheckStates", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"}},
  };
  return names;
}

// Whether `name` is published by the editor; a dotted name ("Properties.X", "Style.TextColor")
// goes through the nested objects the editor publishes.
bool IsPublishedName(TObject* editor, std::string_view name) {
  TObject* object = editor;
  // Each turn resolves one part of the name. For "Style.TextColor" the first turn finds Style on
  // the editor and steps into that object, leaving "TextColor"; the second finds no dot, looks the
  // rest up there and returns true.
  for (;;) {
    const std::size_t dot = name.find('.');
    orv::BoundProperty bound;
    // Without a dot the position is npos, and substr then takes the whole remaining name, so the
    // last part needs no case of its own. The null test comes first because a nested property may
    // hold no object; a name leading through it counts as not published.
    if (!object || !orv::FindProperty(orv::Instance::Of(object), AnsiString(name.substr(0, dot)), bound)) return false;
    if (dot == std::string_view::npos) return true;
    // Only the object the property holds at this moment is searched, so the result depends on this
    // editor and not on its class alone.
    object = bound.Info->GetObject(bound.Self);
    // The part just resolved goes together with its dot: for "Style.TextColor" the dot is at 5 and
    // six characters are dropped. The view only moves over the caller's text, which must outlive
    // the call.
    name.remove_prefix(dot + 1);
  }
}

// Fixture for the tests below. Most of them build TRoundTripForm objects of their own, because
// only that class publishes the handlers and is named in the descriptions. The test that sets
// ParentColor in code uses the Form and Show inherited from the base.
class EditorsFormTextRoundTrip : public orv::test::HeadlessFormTest {
 protected:
  EditorsFormTextRoundTrip() : HeadlessFormTest({100, 100, 320, 240}) {}
};

// For each class an editor is made on a form, changed throughout, written, read into a second form
// and written again. The two texts are compared, then the two editors value by value, and last the
// lists of names are checked on the editor that was read. Comparing the live values as well as the
// texts matters because a property left out by the writer would be missing from both texts alike.
TEST_F(EditorsFormTextRoundTrip, EveryPublishedPropertyOfEveryEditorSurvivesWritingAndReading) {
  // The checks by name further down run only for classes in this table. An entry in PublishedNames
  // or a combo run whose class is missing here would never be looked at.
  const TClass classes[] = {
      TcxTextEdit::StaticClass(),     TcxMaskEdit::StaticClass(),    TcxComboBox::StaticClass(),
      TcxPopupEdit::StaticClass(),    TcxButton::StaticClass(),      TcxBlobEdit::StaticClass(),
      TcxButtonEdit::StaticClass(),   TcxCalcEdit::StaticClass(),    TcxCheckBox::StaticClass(),
      TcxCheckListBox::StaticClass(), TcxCurrencyEdit::StaticClass(), TcxDateEdit::StaticClass(),
      TcxGroupBox::StaticClass(),     TcxHyperLinkEdit::StaticClass(), TcxImage::StaticClass(),
      TcxLabel::StaticClass(),        TcxListBox::StaticClass(),     TcxMRUEdit::StaticClass(),
      TcxMemo::StaticClass(),         TcxProgressBar::StaticClass(), TcxRadioGroup::StaticClass(),
      TcxRadioButton::StaticClass(),  TcxSpinEdit::StaticClass(),    TcxTimeEdit::StaticClass(),
      TcxImageComboBox::StaticClass(), TcxLookupComboBox::StaticClass(),
  };
  for (TClass c : classes) {
    SCOPED_TRACE(c->ClassName());
    // The form owns the editor created on it below, so freeing the form at the end of the turn
    // frees the editor too. The editor must not be freed separately.
    orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
    form->SetName("RoundTripForm");
    // The class reference creates the object through its own constructor, so one loop serves all
    // the classes. The cast to TControl is unchecked, and a class added to the table has to be a
    // control.
    auto* editor = static_cast<TControl*>(TComponentClass(c).Create(form.get()));
    // The name travels with the description and is the only way the editor is found on the copy,
    // where FindComponent asks for it.
    editor->SetName("Editor1");
    // Creating the editor gave it an owner, which is not the same as a parent: the owner frees it
    // and finds it by name, while the parent is the control it stands on.
    editor->SetParent(form.get());
    // The editor's properties are of the class its kind publishes (made once the editor is
    // whole, not while a base's constructor runs).
    if (auto* edit = dynamic_cast<TcxCustomEdit*>(editor)) {
      EXPECT_EQ(edit->GetProperties()->ClassName(), TClass(edit->GetPropertiesClass())->ClassName());
    }
    // Items of the lists, so that the written form carries a collection's items too (the two
    // writings are compared whole below).
    if (auto* images = dynamic_cast<TcxImageComboBox*>(editor)) {
      TcxImageComboBoxItem* item = images->GetProperties()->GetItems()->Add();
      item->SetDescription("One");
      item->SetImageIndex(2);
      item->SetTag(5);
      item->SetValue(Variant(Integer(1)));
      // Made a fixed list, so the free-text style differs from what a new one starts with.
      images->GetProperties()->SetDropDownListStyle(lsEditList);
    }
    if (auto* lookup = dynamic_cast<TcxLookupComboBox*>(editor)) {
      // Add returns the collection's general item type, so the column is cast to reach its field
      // name and caption. The columns belong to the properties object, which frees them.
      auto* column = static_cast<TcxLookupDBGridColumn*>(lookup->GetProperties()->GetListColumns()->Add());
      column->SetFieldName("CITY");
      column->SetCaption("Town");
      column->SetWidth(80);
      column->SetFixed(true);
    }
    // Needed only because FindProperty hands its result back through a reference. What counts
    // below is whether the property was found.
    orv::BoundProperty parentFont;
    // The last argument is true when the editor publishes no ParentFont, and the fonts of its
    // nested objects are then left alone. This call must come after the items and columns above
    // and before the writing, so that the text holds everything that was set.
    ChangeEverything(editor, form.get(), 0,
                     !orv::FindProperty(orv::Instance::Of(editor), "ParentFont", parentFont));
    std::string written;
    try {
      written = orv::WriteComponentToText(form.get());
    } catch (const Exception& e) {
      ADD_FAILURE() << "writing: " << e.GetMessage();
      // A class that cannot be written has nothing to read back, so the loop goes on with the next
      // one. The failure is already recorded.
      continue;
    }

    // The copy starts with no name and no editor, so whatever is found on it below came from the
    // text.
    orv::test::Owned<TRoundTripForm> copy(new TRoundTripForm(nullptr));
    try {
      orv::ReadComponentFromText(copy.get(), written);
    } catch (const Exception& e) {
      ADD_FAILURE() << "reading: " << e.GetMessage() << "\n" << written;
      continue;
    }
    // The lookup returns null if the editor was not created or lost its name in the text. The
    // check that follows ends the whole test in that case, since the rest works on this pointer.
    TComponent* read = copy->FindComponent("Editor1");
    ASSERT_NE(read, nullptr) << written;
    // The class must be exactly the one written, not one derived from it. The unchecked cast to
    // TcxCustomEdit further down and the comparison in equal order depend on it.
    ASSERT_EQ(read->ClassType(), c);
    // This compares the form's own lines and the items of collections too, which CollectValues
    // does not descend into.
    EXPECT_EQ(orv::WriteComponentToText(copy.get()), written);

    std::vector<std::pair<std::string, std::string>> expected, actual;
    // Each editor is collected against its own form, because its events are bound to that form's
    // handlers. With the wrong root every bound event would come out as a dash.
    CollectValues(editor, form.get(), "", 0, expected);
    CollectValues(read, copy.get(), "", 0, actual);
    // The loop below uses one index for both lists, so unequal lengths have to stop the test
    // first. Lengths differ when a property is stored on one editor and not on the other, since
    // CollectValues leaves out what is not stored.
    ASSERT_EQ(expected.size(), actual.size());
    // Differences are gathered into one text so that a single failure names every property that
    // changed, with the value set and the value read.
    std::string differences;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (actual[i] != expected[i])
        differences += expected[i].first + ": set " + expected[i].second + ", read " + actual[i].first + " " +
                       actual[i].second + "\n";
    EXPECT_TRUE(differences.empty()) << differences << written;

    // At most one run belongs to the class under test, and for the others neither turn does
    // anything. Taking the addresses is fine because both runs are statics.
    for (const TComboRun* run : {&ImageComboRun(), &LookupComboRun()}) {
      if (run->Class != c) continue;
      // The run names are those of the properties object, so the lookup starts there and not at
      // the editor. Both runs belong to edits, and the class was checked above, which makes the
      // cast valid.
      auto* properties = static_cast<TcxCustomEdit*>(read)->GetProperties();
      for (const char* name : run->Names) {
        orv::BoundProperty bound;
        // Being published is required of every name in the run, including those whose value is not
        // looked for in the text afterwards.
        EXPECT_TRUE(orv::FindProperty(orv::Instance::Of(properties), name, bound)) << name << " is not published";
        // The upper case the round trip sets keeps the mask insensitive to case whatever is set.
        if (IsLeftAsMade(properties, name) || std::string_view(name) == "CaseInsensitive") continue;
        // The walk gave the property a value other than its initial one, so the writer has to
        // mention it. The equals sign in the searched text keeps a name from matching a longer one
        // that starts the same way. Events such as OnDrawItem are covered as well, through the
        // handler bound to them.
        EXPECT_NE(written.find(std::string("Properties.") + name + " = "), std::string::npos)
            << name << " was not carried by the description\n" << written;
      }
    }
    for (const TPublishedNames& published : PublishedNames()) {
      if (published.Class != c) continue;
      for (const char* name : published.Names) {
        // The names are checked on the editor that was read, so a dotted name also requires the
        // nested object to exist after reading.
        EXPECT_TRUE(IsPublishedName(read, name)) << name << " is not published";
      }
    }
    if (auto* images = dynamic_cast<TcxImageComboBox*>(read)) {
      // ChangeEverything leaves DropDownListStyle alone, so the value expected here is the one set
      // by hand before writing. It can reach the copy only through the description.
      EXPECT_EQ(images->GetProperties()->GetDropDownListStyle(), lsEditList) << written;
    }
  }
}

// An editor's style colours are read by their names from a form description and written back
// under those names (a colour without a name as a number).
TEST_F(EditorsFormTextRoundTrip, StyleColoursReadAndWriteByName) {
  orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
  // The editor is given here by text alone, so the values found on it below come from the reader.
  // The last colour is a plain number, for the case of a colour that has no name.
  orv::ReadComponentFromText(form.get(), "object RoundTripForm: TRoundTripForm\n"
                                         "  object Edit1: TcxTextEdit\n"
                                         "    Style.BorderColor = clRed\n"
                                         "    Style.Color = clInfoBk\n"
                                         "    Style.TextColor = clBlue\n"
                                         "    StyleHot.TextColor = 1193046\n"
                                         "  end\n"
                                         "end\n");
  // The cast gives null both when the editor is missing and when it was created as another class,
  // so the check below covers the two cases.
  auto* edit = dynamic_cast<TcxTextEdit*>(form->FindComponent("Edit1"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetStyle()->GetBorderColor(), clRed);
  EXPECT_EQ(edit->GetStyle()->GetColor(), clInfoBk);
  EXPECT_EQ(edit->GetStyle()->GetTextColor(), clBlue);
  // The same number in hexadecimal: 0x12 * 65536 + 0x34 * 256 + 0x56 = 1179648 + 13312 + 86 =
  // 1193046.
  EXPECT_EQ(edit->GetStyleHot()->GetTextColor(), TColor(0x123456));
  const std::string written = orv::WriteComponentToText(form.get());
  // Each searched line ends with its line break, so a value that merely begins with the expected
  // name does not match.
  for (const char* line : {"Style.BorderColor = clRed\n", "Style.Color = clInfoBk\n", "Style.TextColor = clBlue\n",
                           "StyleHot.TextColor = 1193046\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line << written;
}

// The edges of an editor's or a list box's style are read by their names from a form description
// and written back under those names.
TEST_F(EditorsFormTextRoundTrip, StyleEdgesReadAndWriteByName) {
  // The classes are given by name because the name goes into the description, and the reader has
  // to find the class from it.
  for (const char* className : {"TcxTextEdit", "TcxComboBox", "TcxListBox"}) {
    SCOPED_TRACE(className);
    orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
    const std::string text = std::string("object RoundTripForm: TRoundTripForm\n  object Editor1: ") + className +
                             "\n    Style.Edges = [bLeft, bBottom]\n  end\nend\n";
    try {
      orv::ReadComponentFromText(form.get(), text);
    } catch (const Exception& e) {
      ADD_FAILURE() << "reading: " << e.GetMessage();
      // After a failed read there is no editor to look at, so the next class is tried. The same is
      // done below when writing fails.
      continue;
    }
    // TcxContainer is the common base through which the style of an editor and that of a list box
    // can be reached alike.
    auto* container = dynamic_cast<TcxContainer*>(form->FindComponent("Editor1"));
    ASSERT_NE(container, nullptr);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, and
    // the comma inside the set would otherwise split the macro's arguments.
    EXPECT_EQ(container->GetStyle()->GetEdges(), (TcxBorders{bLeft, bBottom}));
    std::string written;
    try {
      written = orv::WriteComponentToText(form.get());
    } catch (const Exception& e) {
      ADD_FAILURE() << "writing: " << e.GetMessage();
      continue;
    }
    // The four spaces in front place the line directly under the editor, which itself stands two
    // spaces deep in the form. The set has to be written in the same order and spacing as it was
    // given.
    EXPECT_NE(written.find("    Style.Edges = [bLeft, bBottom]\n"), std::string::npos) << written;
  }
}

// A ParentColor a form description gives the editor is the one it shows with, whether it is the
// class's own default or not.
TEST_F(EditorsFormTextRoundTrip, ParentColorReadFromADescriptionIsKept) {
  // One editor class and the ParentColor its description gives.
  struct TCase {
    const char* ClassName;
    bool ParentColor;
  };
  // The list boxes are given True and the other controls False, so both outcomes are tested:
  // taking the form's colour and keeping one's own.
  const TCase cases[] = {
      {"TcxListBox", true},     {"TcxCheckListBox", true}, {"TcxLabel", false},      {"TcxCheckBox", false},
      {"TcxGroupBox", false},   {"TcxRadioGroup", false},  {"TcxProgressBar", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ClassName);
    orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
    form->AfterConstruction();
    // The form gets a colour the editors are not expected to have by themselves. Without it an
    // editor's own colour could equal the form's, and the two outcomes could not be told apart.
    const std::string text = std::string("object RoundTripForm: TRoundTripForm\n"
                                         "  Color = clLime\n"
                                         "  object Editor1: ") +
                             c.ClassName + "\n    ParentColor = " + (c.ParentColor ? "True" : "False") +
                             "\n  end\nend\n";
    orv::ReadComponentFromText(form.get(), text);
    auto* editor = dynamic_cast<TControl*>(form->FindComponent("Editor1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParentColor(), c.ParentColor);
    // The colour must equal the form's exactly when ParentColor is true. For TcxLabel, given
    // False, the comparison with clLime has to come out false; for TcxListBox, given True, it has
    // to come out true. This catches a flag that is kept but has no effect on the colour shown.
    EXPECT_EQ(editor->GetColor() == clLime, c.ParentColor);
  }
}

// The same ParentColor given in code before the editor is placed on its form.
TEST_F(EditorsFormTextRoundTrip, ParentColorGivenInCodeBeforeTheEditorIsPlacedIsKept) {
  // Unlike the table for descriptions, this one has TcxTextEdit among the classes given true.
  const struct {
    TClass Class;
    bool ParentColor;
  } cases[] = {
      {TcxListBox::StaticClass(), true},   {TcxTextEdit::StaticClass(), true},     {TcxLabel::StaticClass(), false},
      {TcxCheckBox::StaticClass(), false}, {TcxGroupBox::StaticClass(), false},    {TcxRadioGroup::StaticClass(), false},
      {TcxProgressBar::StaticClass(), false},
  };
  // Set once before the loop, since all cases share the fixture's form. It plays the same part as
  // the Color line in the description of the previous test.
  Form->SetColor(clLime);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Class->ClassName());
    TControl* editor = orv::ClassOf<TControl>(c.Class).Create(Form.get());
    // The order is the point of the test: the flag is set while the editor has an owner but no
    // parent, so there is no parent colour to take yet. Placing the editor must then neither reset
    // the flag nor ignore it.
    editor->SetParentColor(c.ParentColor);
    editor->SetParent(Form.get());
    // The form is shown before the checks, so whatever the editor does to its colour on being
    // shown has already happened.
    Show();
    EXPECT_EQ(editor->GetParentColor(), c.ParentColor);
    EXPECT_EQ(editor->GetColor() == clLime, c.ParentColor);
    // Freed here and not with the form, so that the next case starts with a form that no longer
    // holds this editor.
    editor->Free();
  }
}

}  // namespace

// An editor that publishes its value as EditValue writes none while it holds no value (Null, its
// empty state, is what it reads back without one), and writes and reads a value it holds. The
// calculator and time editors start at 0, a value they write.
TEST_F(EditorsFormTextRoundTrip, AnEmptyEditorWritesNoEditValueAndAHeldValueTravels) {
  // One editor class, a value of the type it edits, and whether a new editor of the class is
  // expected to write no EditValue.
  struct Case {
    TClass Class;
    Variant Value;
    bool StartsEmpty;
  };
  // The values cover the kinds a description has to carry: a text, a fraction, a date as a whole
  // number of days, a time as part of a day (0.5 is noon) and an integer key. The two combo boxes
  // are given a key without having an item or a list for it, and must keep it all the same.
  const Case cases[] = {
      {TcxBlobEdit::StaticClass(), Variant(AnsiString("memo text")), true},
      {TcxCalcEdit::StaticClass(), Variant(2.5), false},
      {TcxCurrencyEdit::StaticClass(), Variant(2.5), true},
      {TcxDateEdit::StaticClass(), Variant(TDateTime(45000)), true},
      {TcxTimeEdit::StaticClass(), Variant(TDateTime(0.5)), false},
      {TcxImageComboBox::StaticClass(), Variant(Integer(3)), true},
      {TcxLookupComboBox::StaticClass(), Variant(Integer(3)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class->ClassName());
    orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
    form->SetName("RoundTripForm");
    auto* editor = static_cast<TcxCustomEdit*>(TComponentClass(c.Class).Create(form.get()));
    editor->SetName("Editor1");
    editor->SetParent(form.get());
    // Written before any value is set, so this text shows what the editor holds from its creation.
    const std::string empty = orv::WriteComponentToText(form.get());
    // Two truths are compared: that the text lacks EditValue, and that the class starts empty. For
    // TcxDateEdit the word must be absent; for TcxCalcEdit, which starts at 0, it must be there.
    EXPECT_EQ(empty.find("EditValue") == std::string::npos, c.StartsEmpty) << empty;
    editor->SetEditValue(c.Value);
    const std::string held = orv::WriteComponentToText(form.get());
    // The equals sign makes this a search for the property itself. Without the line the value
    // could not reach the copy, so the test stops here and shows the text.
    ASSERT_NE(held.find("EditValue = "), std::string::npos) << held;
    orv::test::Owned<TRoundTripForm> copy(new TRoundTripForm(nullptr));
    orv::ReadComponentFromText(copy.get(), held);
    auto* read = dynamic_cast<TcxCustomEdit*>(copy->FindComponent("Editor1"));
    ASSERT_NE(read, nullptr);
    Variant value;
    read->GetEditValue(value);
    // The value is compared as a variant and not through its text, so the check does not depend on
    // how the editor displays it.
    EXPECT_TRUE(AreVariantsEqual(value, c.Value)) << held;
  }
}

namespace {

// The input method settings of every editor that publishes them: read from a description on the
// editor and on its properties, handed to the editor and its inner edit once the properties are
// applied, written back (and left out while they hold their defaults), copied by Assign, and
// published in their place between the names given.
TEST_F(EditorsFormTextRoundTrip, InputMethodSettingsTravelWithTheDescriptionAndReachTheInnerEdit) {
  // One editor class and the two names that must surround the input method settings in its
  // properties. Each class has to derive from TcxCustomTextEdit, and its properties from
  // TcxCustomTextEditProperties, or the checks on the casts below fail.
  const struct {
    const char* ClassName;
    const char* Before;  // the properties' name published just before ImeMode
    const char* After;   // and the one just after ImeName
  } cases[] = {
      {"TcxTextEdit", "HideSelection", "IncrementalSearch"},  {"TcxMaskEdit", "IgnoreMaskBlank", "IncrementalSearch"},
      {"TcxComboBox", "IgnoreMaskBlank", "ImmediateDropDown"}, {"TcxPopupEdit", "IgnoreMaskBlank", "ImmediateDropDown"},
      {"TcxMRUEdit", "IgnoreMaskBlank", "ImmediateDropDown"},  {"TcxButtonEdit", "IgnoreMaskBlank", "IncrementalSearch"},
      {"TcxSpinEdit", "HideSelection", "ImmediatePost"},       {"TcxTimeEdit", "HideSelection", "ImmediatePost"},
      {"TcxCurrencyEdit", "HideSelection", "MaxLength"},       {"TcxHyperLinkEdit", "ClearKey", "IncrementalSearch"},
      {"TcxCalcEdit", "DisplayFormat", "ImmediatePost"},       {"TcxDateEdit", "DateOnError", "ImmediatePost"},
      {"TcxMemo", "HideSelection", "MaxLength"},               {"TcxBlobEdit", "ClearKey", "ImmediatePopup"},
      {"TcxImageComboBox", "Images", "ImmediateDropDown"},     {"TcxLookupComboBox", "IgnoreMaskBlank", "ImmediateDropDown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ClassName);
    orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
    // Editor1 is given the settings twice, on itself and on its properties, and each place is
    // checked separately. Editor2 is of the same class without settings: it shows that defaults
    // are not written, and later receives the settings through Assign.
    const std::string text = std::string("object RoundTripForm: TRoundTripForm\n"
                                         "  object Editor1: ") +
                             c.ClassName +
                             "\n    ImeMode = imHira\n"
                             "    ImeName = 'Kana'\n"
                             "    Properties.ImeMode = imHira\n"
                             "    Properties.ImeName = 'Kana'\n"
                             "  end\n"
                             "  object Editor2: " +
                             c.ClassName + "\n  end\nend\n";
    try {
      orv::ReadComponentFromText(form.get(), text);
    } catch (const Exception& e) {
      ADD_FAILURE() << "reading: " << e.GetMessage();
      continue;
    }
    auto* editor = dynamic_cast<TcxCustomTextEdit*>(form->FindComponent("Editor1"));
    auto* plain = dynamic_cast<TcxCustomTextEdit*>(form->FindComponent("Editor2"));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(plain, nullptr);
    auto* properties = dynamic_cast<TcxCustomTextEditProperties*>(editor->GetProperties());
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->GetImeMode(), imHira);
    EXPECT_EQ(properties->GetImeName(), "Kana");
    EXPECT_EQ(editor->GetImeMode(), imHira);
    EXPECT_EQ(editor->GetImeName(), "Kana");
    // An editor may have no inner edit, in which case there is nothing to hand the settings to and
    // the check is left out.
    if (IcxInnerTextEdit* inner = editor->GetInnerTextEdit()) {
      EXPECT_EQ(inner->GetImeMode(), imHira);
      EXPECT_EQ(inner->GetImeName(), "Kana");
    }

    const std::string written = orv::WriteComponentToText(form.get());
    // The leading spaces tell the two places apart. The line for the editor's own ImeMode cannot
    // match inside the one for Properties.ImeMode, where a dot and not a space stands before the
    // name.
    for (const char* line : {"    ImeMode = imHira\n", "    ImeName = 'Kana'\n", "    Properties.ImeMode = imHira\n",
                             "    Properties.ImeName = 'Kana'\n"})
      EXPECT_NE(written.find(line), std::string::npos) << line << written;
    // Editor2 comes after Editor1 in the text, so a search from this position sees only what was
    // written for the editor without settings.
    const std::size_t second = written.find("object Editor2");
    ASSERT_NE(second, std::string::npos) << written;
    // The search respects case, so the class name TcxTimeEdit in the object's own line does not
    // count: it holds "ime" with a small i. Any ImeMode or ImeName line, on the editor or its
    // properties, would be found.
    EXPECT_EQ(written.find("Ime", second), std::string::npos) << written;

    // Published in their place in the properties' stream order.
    std::vector<std::string> names;
    // The names are taken in the order in which the properties are published, which is the order
    // checked below.
    for (const orv::BoundProperty& bound : orv::GetPublishedProperties(orv::Instance::Of(properties)))
      names.push_back(bound.Info->GetName());
    const auto at = std::find(names.begin(), names.end(), "ImeMode");
    ASSERT_NE(at, names.end());
    // One name must come before ImeMode and two after it, or the accesses below would leave the
    // list. This is why the test stops here if the position is too near either end.
    ASSERT_TRUE(at != names.begin() && at + 2 < names.end());
    EXPECT_EQ(*(at - 1), c.Before);
    EXPECT_EQ(*(at + 1), "ImeName");
    EXPECT_EQ(*(at + 2), c.After);

    // Assign copies both, and the editor whose properties took them hands them on.
    plain->GetProperties()->Assign(properties);
    // The properties are fetched again after Assign, so the check reads what the editor uses now.
    auto* copied = dynamic_cast<TcxCustomTextEditProperties*>(plain->GetProperties());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetImeMode(), imHira);
    EXPECT_EQ(copied->GetImeName(), "Kana");
    // Nothing was called on the editor itself after Assign, so the settings can only have come
    // from the change in its properties.
    EXPECT_EQ(plain->GetImeMode(), imHira);
    EXPECT_EQ(plain->GetImeName(), "Kana");
    if (IcxInnerTextEdit* inner = plain->GetInnerTextEdit()) {
      EXPECT_EQ(inner->GetImeMode(), imHira);
      EXPECT_EQ(inner->GetImeName(), "Kana");
    }
  }
}

}  // namespace

namespace {

// The list boxes keep the input method settings a description gives them, write them back in
// their place in the stream order, and write none while they hold the defaults.
TEST_F(EditorsFormTextRoundTrip, ListBoxesKeepTheInputMethodSettingsOfADescription) {
  // One list box class, with the property that precedes the input method settings in its stream
  // order.
  const struct {
    const char* ClassName;
    const char* Before;  // the name published just before ImeMode
  } cases[] = {{"TcxListBox", "ExtendedSelect"}, {"TcxCheckListBox", "ImageLayout"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ClassName);
    orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
    // As in the test for the editors, the second control has no settings and shows that defaults
    // are left out. The settings stand on the list box itself, since it is not given a properties
    // object in the description.
    const std::string text = std::string("object RoundTripForm: TRoundTripForm\n  object Editor1: ") + c.ClassName +
                             "\n    ImeMode = imSKata\n    ImeName = 'Kana'\n  end\n  object Editor2: " + c.ClassName +
                             "\n  end\nend\n";
    try {
      orv::ReadComponentFromText(form.get(), text);
    } catch (const Exception& e) {
      ADD_FAILURE() << "reading: " << e.GetMessage();
      continue;
    }
    // The settings are read through TWinControl, which both list boxes share, so one loop serves
    // the two classes.
    auto* list = dynamic_cast<TWinControl*>(form->FindComponent("Editor1"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImeMode(), imSKata);
    EXPECT_EQ(list->GetImeName(), "Kana");
    const std::string written = orv::WriteComponentToText(form.get());
    const std::size_t before = written.find(std::string("    ") + c.Before + " = ");
    // Both lines are searched for as one text, which also requires ImeName to follow ImeMode
    // directly.
    const std::size_t mode = written.find("    ImeMode = imSKata\n    ImeName = 'Kana'\n");
    EXPECT_NE(mode, std::string::npos) << written;
    // The neighbour appears in the text only if the list box writes it, and a control at its
    // defaults may not. The order can be checked only when the line is there, so its absence is
    // not a failure.
    if (before != std::string::npos) {
      EXPECT_LT(before, mode) << written;
    }
    // From here on the text belongs to the second list box. The name is known to be present before
    // the search, because npos as a starting point would make the next check pass without looking
    // at anything.
    const std::size_t second = written.find("object Editor2");
    ASSERT_NE(second, std::string::npos) << written;
    EXPECT_EQ(written.find("Ime", second), std::string::npos) << written;
  }
}

// The memo and the check box publish their properties' Alignment as the horizontal alignment
// alone: a description gives it by name, the properties hold it, and it is written back under
// the same name. The memo writes it whenever it was given (left included); the check box leaves
// out its default, left.
TEST_F(EditorsFormTextRoundTrip, MemoAndCheckBoxReadTheirAlignmentAsAHorizontalAlignment) {
  // Given and Written are separate because they do not always agree: the memo writes a left
  // alignment that was given, while the check box given the same value writes nothing.
  const struct {
    const char* ClassName;
    const char* Given;      // the value in the description, or nullptr for none
    TAlignment Expected;    // the horizontal alignment the properties hold once read
    const char* Written;    // the line written back, or nullptr for none
  } cases[] = {
      {"TcxMemo", "taRightJustify", taRightJustify, "    Properties.Alignment = taRightJustify\n"},
      {"TcxMemo", "taCenter", taCenter, "    Properties.Alignment = taCenter\n"},
      {"TcxMemo", "taLeftJustify", taLeftJustify, "    Properties.Alignment = taLeftJustify\n"},
      {"TcxMemo", nullptr, taLeftJustify, nullptr},
      {"TcxCheckBox", "taCenter", taCenter, "    Properties.Alignment = taCenter\n"},
      {"TcxCheckBox", "taLeftJustify", taLeftJustify, nullptr},
  };
  for (const auto& c : cases) {
    // The class alone does not identify a case, so the given value is added. A null pointer is
    // replaced first, because a string cannot be built from one.
    SCOPED_TRACE(std::string(c.ClassName) + " " + (c.Given ? c.Given : "none"));
    orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
    std::string text = std::string("object RoundTripForm: TRoundTripForm\n  object Editor1: ") + c.ClassName + "\n";
    // The line is left out altogether for a null value, so that case reads an editor whose
    // alignment was never mentioned.
    if (c.Given) text += std::string("    Properties.Alignment = ") + c.Given + "\n";
    text += "  end\nend\n";
    try {
      orv::ReadComponentFromText(form.get(), text);
    } catch (const Exception& e) {
      ADD_FAILURE() << "reading: " << e.GetMessage();
      continue;
    }
    auto* editor = dynamic_cast<TcxCustomEdit*>(form->FindComponent("Editor1"));
    ASSERT_NE(editor, nullptr);
    // The alignment is reached through the general properties class, so the memo and the check box
    // share this check. Only the horizontal part is compared.
    EXPECT_EQ(editor->GetProperties()->GetAlignment()->GetHorz(), c.Expected);
    const std::string written = orv::WriteComponentToText(form.get());
    if (c.Written) {
      EXPECT_NE(written.find(c.Written), std::string::npos) << written;
    } else {
      // The word is searched for in the whole text, not just in the editor's lines. That is
      // stricter than looking for the one line: no property with Alignment in its name may be
      // written in this case.
      EXPECT_EQ(written.find("Alignment"), std::string::npos) << written;
    }
    orv::test::Owned<TRoundTripForm> copy(new TRoundTripForm(nullptr));
    // Reading the editor's own output must succeed, and the offending text is shown if it does
    // not. Nothing after this line makes sense without the copy, so a failure ends the test.
    ASSERT_NO_THROW(orv::ReadComponentFromText(copy.get(), written)) << written;
    const std::string rewritten = orv::WriteComponentToText(copy.get());
    // The comparison starts at the editor's object line and leaves the form's own lines before it
    // out. It also requires that the line be present: for a text without it, find returns npos and
    // substr throws.
    EXPECT_EQ(rewritten.substr(rewritten.find("object Editor1")), written.substr(written.find("object Editor1")));
  }
}

}  // namespace
