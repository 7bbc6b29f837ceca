// The dataset properties and events that a dataset class publishes for form descriptions. The
// dataset itself publishes none: each kind of dataset publishes them in its own published block,
// in its own order, and only a kind that applies a filter text publishes Filter and FilterOptions
// (a dataset that filters through OnFilterRecord alone would read a filter text and never apply
// it, and publishes its names one by one beside PublishDataSetEvents).
#pragma once

#include "platform/dataset/DataSet.h"
#include "platform/forms/Published.h"

namespace orv {

// The access through which descriptions read and write a dataset's FieldDefs.
const CollectionAccess& FieldDefsAccess();

// The dataset's before-, after- and on- events, in the order descriptions store them.
template <class T>
void PublishDataSetEvents(Published<T>& p) {
  static_assert(std::is_base_of_v<TDataSet, T>);
  p.Property("BeforeOpen", &TDataSet::GetBeforeOpen, &TDataSet::SetBeforeOpen);
  p.Property("AfterOpen", &TDataSet::GetAfterOpen, &TDataSet::SetAfterOpen);
  p.Property("BeforeClose", &TDataSet::GetBeforeClose, &TDataSet::SetBeforeClose);
  p.Property("AfterClose", &TDataSet::GetAfterClose, &TDataSet::SetAfterClose);
  p.Property("BeforeInsert", &TDataSet::GetBeforeInsert, &TDataSet::SetBeforeInsert);
  p.Property("AfterInsert", &TDataSet::GetAfterInsert, &TDataSet::SetAfterInsert);
  p.Property("BeforeEdit", &TDataSet::GetBeforeEdit, &TDataSet::SetBeforeEdit);
  p.Property("AfterEdit", &TDataSet::GetAfterEdit, &TDataSet::SetAfterEdit);
  p.Property("BeforePost", &TDataSet::GetBeforePost, &TDataSet::SetBeforePost);
  p.Property("AfterPost", &TDataSet::GetAfterPost, &TDataSet::SetAfterPost);
  p.Property("BeforeCancel", &TDataSet::GetBeforeCancel, &TDataSet::SetBeforeCancel);
  p.Property("AfterCancel", &TDataSet::GetAfterCancel, &TDataSet::SetAfterCancel);
  p.Property("BeforeDelete", &TDataSet::GetBeforeDelete, &TDataSet::SetBeforeDelete);
  p.Property("AfterDelete", &TDataSet::GetAfterDelete, &TDataSet::SetAfterDelete);
  p.Property("BeforeScroll", &TDataSet::GetBeforeScroll, &TDataSet::SetBeforeScroll);
  p.Property("AfterScroll", &TDataSet::GetAfterScroll, &TDataSet::SetAfterScroll);
  p.Property("BeforeRefresh", &TDataSet::GetBeforeRefresh, &TDataSet::SetBeforeRefresh);
  p.Property("AfterRefresh", &TDataSet::GetAfterRefresh, &TDataSet::SetAfterRefresh);
  p.Property("OnCalcFields", &TDataSet::GetOnCalcFields, &TDataSet::SetOnCalcFields);
  p.Property("OnDeleteError", &TDataSet::GetOnDeleteError, &TDataSet::SetOnDeleteError);
  p.Property("OnEditError", &TDataSet::GetOnEditError, &TDataSet::SetOnEditError);
  p.Property("OnFilterRecord", &TDataSet::GetOnFilterRecord, &TDataSet::SetOnFilterRecord);
  p.Property("OnNewRecord", &TDataSet::GetOnNewRecord, &TDataSet::SetOnNewRecord);
  p.Property("OnPostError", &TDataSet::GetOnPostError, &TDataSet::SetOnPostError);
}

// Active, AutoCalcFields, FieldDefs, Filter, Filtered, FilterOptions and the dataset's events, in
// the order descriptions store them: the names of a dataset that applies a filter text.
template <class T>
void PublishDataSet(Published<T>& p) {
  static_assert(std::is_base_of_v<TDataSet, T>);
  p.Property("Active", &TDataSet::GetActive, &TDataSet::SetActive).Default(false);
  p.Property("AutoCalcFields", &TDataSet::GetAutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
  p.Collection("FieldDefs", &TDataSet::GetFieldDefs, FieldDefsAccess());
  p.Property("Filter", &TDataSet::GetFilter, &TDataSet::SetFilter);
  p.Property("Filtered", &TDataSet::GetFiltered, &TDataSet::SetFiltered).Default(false);
  p.Property("FilterOptions", &TDataSet::GetFilterOptions, &TDataSet::SetFilterOptions).Default(TFilterOptions{});
  PublishDataSetEvents(p);
}

}  // namespace orv
