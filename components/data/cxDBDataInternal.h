// What the sources of the cxDBData unit share beyond its header: whether a dataset is being
// edited, and the give-back of a filter whose view is gone. Not for use outside the unit.
#pragma once

#include "components/data/cxDBData.h"

namespace orv::cxdbdata_internal {

Boolean IsEditState(TDataSet* dataSet);

// The filter text a view gone gave a dataset goes, when the dataset still holds it; a dataset
// whose record is being edited gives it back when the edit ends.
void GiveBackFilterOfViewGone(TDataSet* given, const AnsiString& text);

}  // namespace orv::cxdbdata_internal
