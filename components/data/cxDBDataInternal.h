// What the sources of the cxDBData unit share beyond its header: whether a dataset is being
// edited. Not for use outside the unit.
#pragma once

#include "components/data/cxDBData.h"

namespace orv::cxdbdata_internal {

Boolean IsEditState(TDataSet* dataSet);

}  // namespace orv::cxdbdata_internal
