// What the sources of the cxTextEdit unit share beyond its header: the scope guards of the
// editor's flags, the text of a value, the regrouping of thousand separators and the unit's
// start. Not for use outside the unit.
#pragma once

#include "components/editors/cxTextEdit.h"

namespace orv::cxtextedit_internal {

using TextEditLinkGuard = orv::TObjectLinkGuard;

inline AnsiString TextEditResText(PResStringRec rec) { return GetLocalizedResourceString(rec); }

// A number's text with the locale's thousand separators put anew into the digits before its
// decimal separator; spaces around the number and an exponent part ("E" onwards) stay as they
// are. False when what stands before the exponent, without separators, is no number.
Boolean RegroupedThousands(const AnsiString& text, AnsiString& result);

// Restores a Boolean on scope exit.
class TTextEditFlagSave {
 public:
  TTextEditFlagSave(Boolean& flag, Boolean value) : FFlag(flag), FOld(flag) { flag = value; }
  ~TTextEditFlagSave() { FFlag = FOld; }
  TTextEditFlagSave(const TTextEditFlagSave&) = delete;
  TTextEditFlagSave& operator=(const TTextEditFlagSave&) = delete;

 private:
  Boolean& FFlag;
  Boolean FOld;
};

// The user-edit flag of an editor, set for a scope and put back after it.
class TTextEditUserChange {
 public:
  TTextEditUserChange(TcxCustomEdit* edit, Boolean value) : FEdit(edit), FOld(edit->GetUserChangeInProgress()) {
    edit->SetUserChangeInProgress(value);
  }
  ~TTextEditUserChange() { FEdit->SetUserChangeInProgress(FOld); }
  TTextEditUserChange(const TTextEditUserChange&) = delete;
  TTextEditUserChange& operator=(const TTextEditUserChange&) = delete;

 private:
  TcxCustomEdit* FEdit;
  Boolean FOld;
};

inline Boolean TextEditVarIsDate(const Variant& v) { return VarType(v) == varDate; }

AnsiString TextEditPlainText(const Variant& value);

// Whether a plain text editor's properties show the value as its own text: a string shown by
// the text properties themselves (no class above them changes the conversions) is its own text
// on every way the conversion may take (a data display format, a value the lookup check accepts
// or refuses), so a cell's text is made without the round trips through display values.
Boolean TextEditShowsStringAsIs(TcxCustomTextEditProperties* properties, const Variant& value);

// Registers the text editor's window messages and starts the units it reads its texts from.
void EnsureTextEditUnitStarted();

}  // namespace orv::cxtextedit_internal
