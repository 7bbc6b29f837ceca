// The published properties of the text-family editors' properties classes. Each property is
// defined once, at the class that holds it (the text, mask, drop-down, combo and popup
// properties), and each published class names the run it publishes, in stream order:
//
//   ORV_PUBLISH(TcxMaskEditProperties) {
//     orv::PublishEditPropertiesRun(p, {"Alignment", "AlwaysShowBlanksAndLiterals", ...});
//   }
//
// A class whose value differs from the shared definition (another default, another accessor)
// publishes that name again after the run: the later entry takes the earlier one's place.
// Included only by the units that publish text-family editors.
#pragma once

#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxEditPublished.h"
#include "platform/runtime/Exceptions.h"

namespace orv {

namespace detail {

// One name of the text editor properties; false when the name is not one of theirs.
template <class T>
bool PublishTextEditProperty(Published<T>& p, std::string_view n) {
  // Names are matched exactly, case included, and the first match publishes the property. All
  // branches are compiled for each T, whichever names its run lists, so every accessor named in
  // this chain must exist in T and be accessible here. Adding a branch therefore puts a demand on
  // every text-family class that publishes a run.
  if (n == "Alignment") {
    // Only a getter is passed, so this entry gives no way to assign Alignment. Whether it is
    // stored is asked of the instance through IsAlignmentStored, since no constant default is
    // declared.
    p.Property("Alignment", &T::GetAlignment).Stored([](T* x) { return x->IsAlignmentStored(); });
  } else if (n == "AssignedValues") {
    // Registered with a getter alone and with no default or stored condition, unlike the entries
    // around it.
    p.Property("AssignedValues", [](T* x) { return x->GetAssignedValues(); });
  } else if (n == "AutoSelect") {
    p.Property("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(true);
  } else if (n == "BeepOnError") {
    p.Property("BeepOnError", &T::GetBeepOnError, &T::SetBeepOnError).Default(false);
  } else if (n == "CharCase") {
    p.Property("CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
  } else if (n == "ClearKey") {
    p.Property("ClearKey", &T::GetClearKey, &T::SetClearKey).Default(TShortCut(0));
  } else if (n == "DisplayFormat") {
    // The stored test runs against the object at hand instead of comparing with a constant, so the
    // properties class itself decides whether its format counts as set. EditFormat, MaxLength,
    // ReadOnly and UseLeftAlignmentOnEditing below follow the same pattern.
    p.Property("DisplayFormat", &T::GetDisplayFormat, &T::SetDisplayFormat)
        .Stored([](T* x) { return x->IsDisplayFormatStored(); });
  } else if (n == "EchoMode") {
    p.Property("EchoMode", &T::GetEchoMode, &T::SetEchoMode).Default(eemNormal);
  } else if (n == "EditFormat") {
    p.Property("EditFormat", &T::GetEditFormat, &T::SetEditFormat)
        .Stored([](T* x) { return x->IsEditFormatStored(); });
  } else if (n == "HideSelection") {
    p.Property("HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(true);
  } else if (n == "ImeMode") {
    p.Property("ImeMode", &T::GetImeMode, &T::SetImeMode).Default(imDontCare);
  } else if (n == "ImeName") {
    // The lambdas call through the object, so the conversions to and from AnsiString happen at the
    // call. An empty name counts as not stored, which takes the place of a declared default.
    p.Property("ImeName", [](T* x) { return x->GetImeName(); }, [](T* x, AnsiString v) { x->SetImeName(v); })
        .Stored([](T* x) { return !x->GetImeName().empty(); });
  } else if (n == "ImmediatePost") {
    p.Property("ImmediatePost", &T::GetImmediatePost, &T::SetImmediatePost).Default(false);
  } else if (n == "ImmediateUpdateText") {
    p.Property("ImmediateUpdateText", &T::GetImmediateUpdateText, &T::SetImmediateUpdateText).Default(false);
  } else if (n == "IncrementalSearch") {
    p.Property("IncrementalSearch", &T::GetIncrementalSearch, &T::SetIncrementalSearch).Default(true);
  } else if (n == "LookupItems") {
    p.Property("LookupItems", &T::GetLookupItems, &T::SetLookupItems);
  } else if (n == "LookupItemsSorted") {
    p.Property("LookupItemsSorted", &T::GetLookupItemsSorted, &T::SetLookupItemsSorted).Default(false);
  } else if (n == "MaxLength") {
    p.Property("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Stored([](T* x) { return x->IsMaxLengthStored(); });
  } else if (n == "OEMConvert") {
    p.Property("OEMConvert", &T::GetOEMConvert, &T::SetOEMConvert).Default(false);
  } else if (n == "PasswordChar") {
    // A character, written quoted ('*') as descriptions hold characters; #0 is not written. A
    // character code (the form this library wrote before) is read as that character.
    p.Property(
        "PasswordChar",
        [](T* x) { return x->GetPasswordChar() ? Variant(AnsiString(1, x->GetPasswordChar())) : Variant(); },
        [](T* x, const Variant& v) {
          // The type of the incoming value picks the form: a string is taken as the character
          // itself, anything else as a character code. '*' and 42 both end as the same character,
          // and the getter hands either back as the string '*', so a value read as a code is
          // returned in the quoted form.
          if (VarIsStr(v)) {
            const AnsiString text = VarToStr(v);
            // The length is checked before the setter is called, so a longer string such as '**'
            // raises the error and leaves the current password character as it was.
            if (text.size() > 1) throw EConvertError("Invalid property value '" + text + "'");
            // An empty string maps to #0, the value for which the getter returns an empty Variant.
            // Testing for empty first also keeps text[0] from being used when there is no
            // character.
            x->SetPasswordChar(text.empty() ? char(0) : text[0]);
          } else {
            // The code is held in 64 bits so that the range test sees the whole number before it
            // is narrowed to char.
            const Int64 code = v.AsInt64();
            // Without this test a code of 256 would narrow to 0 and silently clear the character,
            // and 298 would turn into 42, which is '*'. Both ends of the range, 0 and 255, are
            // accepted.
            if (code < 0 || code > 255) throw EConvertError("Invalid property value '" + VarToStr(v) + "'");
            // Where char is signed, codes from 128 up become negative, for example 200 becomes
            // -56. The byte is the same, and the getter tests only for nonzero, so such characters
            // still come back.
            x->SetPasswordChar(char(code));
          }
        });
  } else if (n == "ReadOnly") {
    p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored([](T* x) { return x->IsReadOnlyStored(); });
  } else if (n == "UseDisplayFormatWhenEditing") {
    p.Property("UseDisplayFormatWhenEditing", &T::GetUseDisplayFormatWhenEditing,
               &T::SetUseDisplayFormatWhenEditing)
        .Default(false);
  } else if (n == "UseLeftAlignmentOnEditing") {
    p.Property("UseLeftAlignmentOnEditing", &T::GetUseLeftAlignmentOnEditing, &T::SetUseLeftAlignmentOnEditing)
        .Stored([](T* x) { return x->IsUseLeftAlignmentOnEditingStored(); });
  } else if (n == "ValidateOnEnter") {
    // The masked editors validate on Enter unless told otherwise; the plain text editor does not.
    p.Property("ValidateOnEnter", &T::GetValidateOnEnter, &T::SetValidateOnEnter)
        .Default(std::is_base_of_v<TcxCustomMaskEditProperties, T>);
  } else if (n == "OnChange") {
    // The event entries carry neither a default nor a stored condition, here and in the drop-down
    // and combo functions below.
    p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  } else if (n == "OnEditValueChanged") {
    p.Property("OnEditValueChanged", &T::GetOnEditValueChanged, &T::SetOnEditValueChanged);
  } else if (n == "OnNewLookupDisplayText") {
    p.Property("OnNewLookupDisplayText", &T::GetOnNewLookupDisplayText, &T::SetOnNewLookupDisplayText);
  } else if (n == "OnValidate") {
    p.Property("OnValidate", &T::GetOnValidate, &T::SetOnValidate);
  } else {
    // Nothing has been published at this point. The false result tells PublishEditPropertiesRun to
    // offer the name to the next function that fits T.
    return false;
  }
  return true;
}

// One name of the mask settings.
template <class T>
bool PublishMaskEditProperty(Published<T>& p, std::string_view n) {
  // This function is instantiated only for descendants of TcxCustomMaskEditProperties, so its
  // accessors need not exist in a plain text properties class.
  if (n == "AlwaysShowBlanksAndLiterals") {
    p.Property("AlwaysShowBlanksAndLiterals", &T::GetAlwaysShowBlanksAndLiterals,
               &T::SetAlwaysShowBlanksAndLiterals)
        .Default(false);
  } else if (n == "CaseInsensitive") {
    // The default here is true, unlike the other Boolean mask settings, so false is the value that
    // differs from the declaration.
    p.Property("CaseInsensitive", &T::GetCaseInsensitive, &T::SetCaseInsensitive).Default(true);
  } else if (n == "IgnoreMaskBlank") {
    p.Property("IgnoreMaskBlank", &T::GetIgnoreMaskBlank, &T::SetIgnoreMaskBlank).Default(false);
  } else if (n == "MaskKind") {
    p.Property("MaskKind", &T::GetMaskKind, &T::SetMaskKind).Default(emkStandard);
  } else if (n == "EditMask") {
    // No default is declared for the mask text, so this entry states no value at which it may be
    // left out.
    p.Property("EditMask", &T::GetEditMask, &T::SetEditMask);
  } else {
    return false;
  }
  return true;
}

// One name of the drop-down properties: the button, the popup and its events.
template <class T>
bool PublishDropDownEditProperty(Published<T>& p, std::string_view n) {
  if (n == "ButtonGlyph") {
    // The stored test dereferences the glyph, so GetButtonGlyph must return an existing object
    // whenever the test runs, even when no picture is set. An empty glyph counts as not stored.
    p.Property("ButtonGlyph", &T::GetButtonGlyph, &T::SetButtonGlyph)
        .Stored([](T* x) { return !x->GetButtonGlyph()->GetEmpty(); });
  } else if (n == "ImmediateDropDown") {
    p.Property("ImmediateDropDown", &T::GetImmediateDropDown, &T::SetImmediateDropDown).Default(true);
  } else if (n == "ImmediatePopup") {
    p.Property("ImmediatePopup", &T::GetImmediatePopup, &T::SetImmediatePopup).Default(true);
  } else if (n == "PopupAlignment") {
    p.Property("PopupAlignment", &T::GetPopupAlignment, &T::SetPopupAlignment).Default(taLeftJustify);
  } else if (n == "PopupAutoSize") {
    p.Property("PopupAutoSize", &T::GetPopupAutoSize, &T::SetPopupAutoSize).Default(true);
  } else if (n == "PopupClientEdge") {
    p.Property("PopupClientEdge", &T::GetPopupClientEdge, &T::SetPopupClientEdge).Default(false);
  } else if (n == "PopupHeight") {
    // The declared default must equal the value a newly constructed T holds. If a class started at
    // 300, a height of 200 would match the declaration, be left out on writing, and come back as
    // 300. A class with another starting value has to publish the name again after its run with
    // its own default.
    p.Property("PopupHeight", &T::GetPopupHeight, &T::SetPopupHeight).Default(200);
  } else if (n == "PopupMinHeight") {
    // The minimum sizes are published independently of PopupHeight and PopupWidth. Nothing here
    // compares or clamps them, so any such rule has to live in the setters.
    p.Property("PopupMinHeight", &T::GetPopupMinHeight, &T::SetPopupMinHeight).Default(100);
  } else if (n == "PopupMinWidth") {
    p.Property("PopupMinWidth", &T::GetPopupMinWidth, &T::SetPopupMinWidth).Default(100);
  } else if (n == "PopupSizeable") {
    p.Property("PopupSizeable", &T::GetPopupSizeable, &T::SetPopupSizeable).Default(true);
  } else if (n == "PopupSysPanelStyle") {
    p.Property("PopupSysPanelStyle", &T::GetPopupSysPanelStyle, &T::SetPopupSysPanelStyle).Default(false);
  } else if (n == "PopupWidth") {
    p.Property("PopupWidth", &T::GetPopupWidth, &T::SetPopupWidth).Default(250);
  } else if (n == "PostPopupValueOnTab") {
    p.Property("PostPopupValueOnTab", &T::GetPostPopupValueOnTab, &T::SetPostPopupValueOnTab).Default(false);
  } else if (n == "OnCloseQuery") {
    p.Property("OnCloseQuery", &T::GetOnCloseQuery, &T::SetOnCloseQuery);
  } else if (n == "OnCloseUp") {
    p.Property("OnCloseUp", &T::GetOnCloseUp, &T::SetOnCloseUp);
  } else if (n == "OnInitPopup") {
    p.Property("OnInitPopup", &T::GetOnInitPopup, &T::SetOnInitPopup);
  } else if (n == "OnPopup") {
    p.Property("OnPopup", &T::GetOnPopup, &T::SetOnPopup);
  } else {
    return false;
  }
  return true;
}

// One name of the combo box properties: its list.
template <class T>
bool PublishComboBoxProperty(Published<T>& p, std::string_view n) {
  if (n == "DropDownAutoWidth") {
    p.Property("DropDownAutoWidth", &T::GetDropDownAutoWidth, &T::SetDropDownAutoWidth).Default(true);
  } else if (n == "DropDownListStyle") {
    p.Property("DropDownListStyle", &T::GetDropDownListStyle, &T::SetDropDownListStyle).Default(lsEditList);
  } else if (n == "DropDownRows") {
    // The number of rows is declared separately from PopupHeight, and a class that starts with
    // another count needs its own entry after the run.
    p.Property("DropDownRows", &T::GetDropDownRows, &T::SetDropDownRows).Default(8);
  } else if (n == "DropDownSizeable") {
    p.Property("DropDownSizeable", &T::GetDropDownSizeable, &T::SetDropDownSizeable).Default(false);
  } else if (n == "DropDownWidth") {
    p.Property("DropDownWidth", &T::GetDropDownWidth, &T::SetDropDownWidth).Default(0);
  } else if (n == "ItemHeight") {
    // Calling through the object lets overload resolution and conversion to Integer happen at the
    // call, which a plain member pointer would not allow.
    p.Property("ItemHeight", [](T* x) { return x->GetItemHeight(); }, [](T* x, Integer v) { x->SetItemHeight(v); })
        .Default(0);
  } else if (n == "Items") {
    // Items is published without a default or stored condition, so this entry itself does not
    // treat an empty list differently from a filled one.
    p.Property("Items", &T::GetItems, &T::SetItems);
  } else if (n == "Revertable") {
    p.Property("Revertable", &T::GetRevertable, &T::SetRevertable).Default(false);
  } else if (n == "Sorted") {
    p.Property("Sorted", &T::GetSorted, &T::SetSorted).Default(false);
  } else if (n == "OnDrawItem") {
    p.Property("OnDrawItem", &T::GetOnDrawItem, &T::SetOnDrawItem);
  } else if (n == "OnMeasureItem") {
    p.Property("OnMeasureItem", &T::GetOnMeasureItem, &T::SetOnMeasureItem);
  } else {
    return false;
  }
  return true;
}

// One name of the popup editor properties: the control it shows.
template <class T>
bool PublishPopupEditProperty(Published<T>& p, std::string_view n) {
  // With a single name the function keeps the same true or false contract as the others, so the
  // caller can chain it in the same way.
  if (n == "PopupControl") {
    p.Property("PopupControl", &T::GetPopupControl, &T::SetPopupControl);
  } else {
    return false;
  }
  return true;
}

// Reached for a misspelled name and also for a real one that T has no right to, such as "EditMask"
// in a run for a class outside the mask family. The names are plain strings, so the mistake shows
// when the run executes, not when it compiles. Entries published earlier in the run are not undone
// here.
[[noreturn]] inline void UnknownEditProperty(std::string_view n) {
  throw Exception("No editor property is named " + AnsiString(n));
}

}  // namespace detail

// Publishes the named properties of a text-family properties class, in the given order, from
// their one definition at the class that holds them.
template <class T>
void PublishEditPropertiesRun(Published<T>& p, std::initializer_list<std::string_view> names) {
  // The text function is called below without a condition, so a T outside this family would
  // otherwise fail deep inside its branches with a far less readable error.
  static_assert(std::is_base_of_v<TcxCustomTextEditProperties, T>);
  // Each name is fully handled before the next, which is what makes the list order the publishing
  // order. An empty list publishes nothing, and a name listed twice is published twice.
  for (std::string_view n : names) {
    // No name appears in more than one of the functions, so the order in which they are tried
    // affects only the number of comparisons, not the result. A name added to two of them would be
    // taken by the earlier one.
    if (detail::PublishTextEditProperty(p, n)) continue;
    // The test has to be made at compile time. With an ordinary if, the mask function would still
    // be instantiated for a plain text class and fail on accessors such as T::GetEditMask.
    if constexpr (std::is_base_of_v<TcxCustomMaskEditProperties, T>)
      if (detail::PublishMaskEditProperty(p, n)) continue;
    // These are separate tests rather than an else chain, because a class may descend from several
    // of these bases and must be offered the names of each. For "Items" on a class that passes all
    // three tests up to the combo one, the text, mask and drop-down functions return false and the
    // combo function publishes it.
    if constexpr (std::is_base_of_v<TcxCustomDropDownEditProperties, T>)
      if (detail::PublishDropDownEditProperty(p, n)) continue;
    if constexpr (std::is_base_of_v<TcxCustomComboBoxProperties, T>)
      if (detail::PublishComboBoxProperty(p, n)) continue;
    // A further family of properties needs its own function and a guarded call like this one,
    // placed before the final throw.
    if constexpr (std::is_base_of_v<TcxCustomPopupEditProperties, T>)
      if (detail::PublishPopupEditProperty(p, n)) continue;
    // Every successful match has already moved on with continue, so arriving here means that no
    // function open to T knew the name.
    detail::UnknownEditProperty(n);
  }
}

}  // namespace orv
