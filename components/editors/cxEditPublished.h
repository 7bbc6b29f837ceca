// Published-property groups shared by the editor controls, beside the platform's control groups
// (platform/controls/ControlProperties.h). Included only by the units that publish editors.
#pragma once

#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"

namespace orv {

// The four style objects of an editor control: normal, disabled, focused and hot. Written in
// this order in form descriptions.
template <class T>
void PublishEditStyles(Published<T>& p) {
  p.Property("Style", [](T* x) { return x->GetEditStyle(); });
  p.Property("StyleDisabled", [](T* x) { return x->GetEditStyleDisabled(); });
  p.Property("StyleFocused", [](T* x) { return x->GetEditStyleFocused(); });
  p.Property("StyleHot", [](T* x) { return x->GetEditStyleHot(); });
}

// The common set of a text-family editor control: the control properties, ImeMode and ImeName,
// AutoSize, BeepOnEnter, the styles, TabOrder and TabStop and the events with OnEditing. The class
// publishes its Properties and its value (Text, Value or EditValue) itself, after this set.
template <class T>
void PublishTextEditorSet(Published<T>& p) {
  PublishLayout(p);
  p.Property("AutoSize", [](T* x) { return x->GetAutoSize(); }, [](T* x, bool v) { x->SetAutoSize(v); })
      .Default(true);
  p.Property("BeepOnEnter", &T::GetBeepOnEnter, &T::SetBeepOnEnter).Default(true);
  PublishDrag(p);
  PublishState(p);
  PublishIme(p);
  PublishColor(p, clWindow, false);
  PublishFont(p);
  PublishEditStyles(p);
  PublishTabs(p, true);
  PublishClickEvents(p);
  PublishMouseEvents(p);
  p.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  p.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
  PublishDockEvents(p);
  PublishKeyEvents(p);
  p.Property("OnEditing", &T::GetOnEditing, &T::SetOnEditing);
}

}  // namespace orv
