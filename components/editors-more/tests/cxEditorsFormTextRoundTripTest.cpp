// Every editor class of the library, read from and written to a form description: each
// published property is set to a value other than its current one, the form is written, read
// into a new form and written again, and both editors must agree on every published value.
// A property that a class does not publish, publishes under a wrong default or drops when
// writing shows here by name.
#include <gtest/gtest.h>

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
  ORV_CLASS(TRoundTripForm, TForm)
 public:
  explicit TRoundTripForm(TComponent* owner) : TForm(owner) {}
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

ORV_PUBLISH(TRoundTripForm) {
  using T = TRoundTripForm;
  p.Method("Notify", &T::Notify);
  p.Method("Key", &T::Key);
  p.Method("KeyPress", &T::KeyPressed);
  p.Method("Mouse", &T::Mouse);
  p.Method("MouseMove", &T::MouseMoved);
  p.Method("ContextPopup", &T::ContextPopup);
  p.Method("DragOver", &T::DraggedOver);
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

const char* const kRoundTripHandlers[] = {"Notify",      "Key",      "KeyPress",  "Mouse",   "MouseMove",
                                          "ContextPopup", "DragOver", "DragDrop",  "StartDrag", "EndDrag",
                                          "StartDock",   "Editing",  "Validate",  "DrawItem", "MeasureItem",
                                          "NewLookupDisplayText"};

// The written form of a scalar; a value the writer cannot name (a set element without a name)
// is compared by its message.
std::string DescribeScalar(const orv::PropInfo* info, void* self) {
  try {
    return info->GetValue(self).Describe();
  } catch (const Exception& e) {
    return "unwritable: " + e.GetMessage();
  }
}

// A value of the same kind other than `v`, tried on the property until one takes.
void ChangeScalar(const orv::PropInfo* info, void* self) {
  orv::FormValue before;
  try {
    before = info->GetValue(self);
  } catch (const Exception&) {
    return;  // nothing to set it from
  }
  std::vector<orv::FormValue> candidates;
  switch (before.Kind) {
    case orv::FormValueKind::Ident:
      if (before.IsIdent("True")) candidates.push_back(orv::FormValue::Bool(false));
      else if (before.IsIdent("False")) candidates.push_back(orv::FormValue::Bool(true));
      else
        // An enumeration by ordinal, a named integer (a colour) by number, Null by a number.
        for (Int64 n : {1, 2, 0, 3}) candidates.push_back(orv::FormValue::Int(n));
      break;
    case orv::FormValueKind::Integer: candidates.push_back(orv::FormValue::Int(before.IntValue + 3)); break;
    case orv::FormValueKind::Float: candidates.push_back(orv::FormValue::Float(before.FloatValue + 1.5)); break;
    case orv::FormValueKind::String: candidates.push_back(orv::FormValue::Str(before.Text + "Ab")); break;
    case orv::FormValueKind::Set:
      if (!before.Names.empty()) candidates.push_back(orv::FormValue::SetOf({before.Names.front()}));
      break;
    default: break;
  }
  for (const orv::FormValue& v : candidates) {
    try {
      info->SetValue(self, v);
    } catch (const Exception&) {
      continue;  // the setter refuses this value
    }
    if (DescribeScalar(info, self) == before.Describe()) continue;
    // A value the class does not store (one derived from others, or left out on purpose) goes
    // back: only what a description carries must survive it.
    if (!info->IsStored(self)) info->SetValue(self, before);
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
  // items (the editors here have none); an integral height snaps the height once read; a time
  // editor showing the date reads a date with a time as the date alone (left to its own fix).
  for (const char* left : {"Align", "DropDownListStyle", "IntegralHeight", "ShowDate"})
    if (name == left) return true;
  return false;
}

// Sets every published scalar of `object` and of the objects nested in it, and binds every
// event to the form's handler of its signature.
// `parentFont`: the editor takes its parent's font when read (it publishes no ParentFont), so
// the fonts of its styles are left as made.
void ChangeEverything(TObject* object, TObject* root, int depth, bool parentFont) {
  for (const orv::BoundProperty& bound : orv::GetPublishedProperties(orv::Instance::Of(object))) {
    const orv::PropInfo* info = bound.Info;
    if (parentFont && depth > 0 && info->GetName() == "Font") continue;
    switch (info->GetKind()) {
      case orv::PropKind::Scalar:
        if (!IsLeftAsMade(object, info->GetName())) ChangeScalar(info, bound.Self);
        break;
      case orv::PropKind::Object:
        // Size constraints would squeeze the copy but not the original, which keeps its size.
        if (TPersistent* nested = info->GetObject(bound.Self); nested && depth < 3 && info->GetName() != "Constraints")
          ChangeEverything(nested, root, depth + 1, parentFont);
        break;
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
  for (const orv::BoundProperty& bound : orv::GetPublishedProperties(orv::Instance::Of(object))) {
    const orv::PropInfo* info = bound.Info;
    const std::string name = prefix + info->GetName();
    // What the class does not store (values derived from others, or left out on purpose) need
    // not survive.
    if (!info->IsStored(bound.Self)) continue;
    switch (info->GetKind()) {
      case orv::PropKind::Scalar: out.emplace_back(name, DescribeScalar(info, bound.Self)); break;
      case orv::PropKind::Object:
        if (TPersistent* nested = info->GetObject(bound.Self); nested && depth < 3)
          CollectValues(nested, root, name + ".", depth + 1, out);
        break;
      case orv::PropKind::Event: {
        std::string bound_to = "-";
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
  TClass Class;
  std::vector<const char*> Names;
};

const TComboRun& ImageComboRun() {
  static const TComboRun run{
      TcxImageComboBox::StaticClass(),
      {"AutoSelect", "BeepOnError", "CaseInsensitive", "CharCase", "DropDownListStyle", "HideSelection",
       "IgnoreMaskBlank", "ItemHeight", "MaskKind", "EditMask", "MaxLength", "OEMConvert", "UseLeftAlignmentOnEditing",
       "OnDrawItem", "OnMeasureItem", "OnNewLookupDisplayText"}};
  return run;
}

const TComboRun& LookupComboRun() {
  static const TComboRun run{TcxLookupComboBox::StaticClass(),
                             {"BeepOnError", "CaseInsensitive", "IgnoreMaskBlank", "ImmediateUpdateText",
                              "IncrementalSearch", "MaskKind", "EditMask"}};
  return run;
}

class EditorsFormTextRoundTrip : public orv::test::HeadlessFormTest {
 protected:
  EditorsFormTextRoundTrip() : HeadlessFormTest({100, 100, 320, 240}) {}
};

TEST_F(EditorsFormTextRoundTrip, EveryPublishedPropertyOfEveryEditorSurvivesWritingAndReading) {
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
    orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
    form->SetName("RoundTripForm");
    auto* editor = static_cast<TControl*>(TComponentClass(c).Create(form.get()));
    editor->SetName("Editor1");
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
      auto* column = static_cast<TcxLookupDBGridColumn*>(lookup->GetProperties()->GetListColumns()->Add());
      column->SetFieldName("CITY");
      column->SetCaption("Town");
      column->SetWidth(80);
      column->SetFixed(true);
    }
    orv::BoundProperty parentFont;
    ChangeEverything(editor, form.get(), 0,
                     !orv::FindProperty(orv::Instance::Of(editor), "ParentFont", parentFont));
    std::string written;
    try {
      written = orv::WriteComponentToText(form.get());
    } catch (const Exception& e) {
      ADD_FAILURE() << "writing: " << e.GetMessage();
      continue;
    }

    orv::test::Owned<TRoundTripForm> copy(new TRoundTripForm(nullptr));
    try {
      orv::ReadComponentFromText(copy.get(), written);
    } catch (const Exception& e) {
      ADD_FAILURE() << "reading: " << e.GetMessage() << "\n" << written;
      continue;
    }
    TComponent* read = copy->FindComponent("Editor1");
    ASSERT_NE(read, nullptr) << written;
    ASSERT_EQ(read->ClassType(), c);
    EXPECT_EQ(orv::WriteComponentToText(copy.get()), written);

    std::vector<std::pair<std::string, std::string>> expected, actual;
    CollectValues(editor, form.get(), "", 0, expected);
    CollectValues(read, copy.get(), "", 0, actual);
    ASSERT_EQ(expected.size(), actual.size());
    std::string differences;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (actual[i] != expected[i])
        differences += expected[i].first + ": set " + expected[i].second + ", read " + actual[i].first + " " +
                       actual[i].second + "\n";
    EXPECT_TRUE(differences.empty()) << differences << written;

    for (const TComboRun* run : {&ImageComboRun(), &LookupComboRun()}) {
      if (run->Class != c) continue;
      auto* properties = static_cast<TcxCustomEdit*>(read)->GetProperties();
      for (const char* name : run->Names) {
        orv::BoundProperty bound;
        EXPECT_TRUE(orv::FindProperty(orv::Instance::Of(properties), name, bound)) << name << " is not published";
        // The upper case the round trip sets keeps the mask insensitive to case whatever is set.
        if (IsLeftAsMade(properties, name) || std::string_view(name) == "CaseInsensitive") continue;
        EXPECT_NE(written.find(std::string("Properties.") + name + " = "), std::string::npos)
            << name << " was not carried by the description\n" << written;
      }
    }
    if (auto* images = dynamic_cast<TcxImageComboBox*>(read)) {
      EXPECT_EQ(images->GetProperties()->GetDropDownListStyle(), lsEditList) << written;
    }
  }
}

// An editor's style colours are read by their names from a form description and written back
// under those names (a colour without a name as a number).
TEST_F(EditorsFormTextRoundTrip, StyleColoursReadAndWriteByName) {
  orv::test::Owned<TRoundTripForm> form(new TRoundTripForm(nullptr));
  orv::ReadComponentFromText(form.get(), "object RoundTripForm: TRoundTripForm\n"
                                         "  object Edit1: TcxTextEdit\n"
                                         "    Style.BorderColor = clRed\n"
                                         "    Style.Color = clInfoBk\n"
                                         "    Style.TextColor = clBlue\n"
                                         "    StyleHot.TextColor = 1193046\n"
                                         "  end\n"
                                         "end\n");
  auto* edit = dynamic_cast<TcxTextEdit*>(form->FindComponent("Edit1"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetStyle()->GetBorderColor(), clRed);
  EXPECT_EQ(edit->GetStyle()->GetColor(), clInfoBk);
  EXPECT_EQ(edit->GetStyle()->GetTextColor(), clBlue);
  EXPECT_EQ(edit->GetStyleHot()->GetTextColor(), TColor(0x123456));
  const std::string written = orv::WriteComponentToText(form.get());
  for (const char* line : {"Style.BorderColor = clRed\n", "Style.Color = clInfoBk\n", "Style.TextColor = clBlue\n",
                           "StyleHot.TextColor = 1193046\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line << written;
}

}  // namespace
