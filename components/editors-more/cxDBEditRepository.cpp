/*
 * Ties the repository item to the lookup combo box's properties class and publishes those
 * properties under the name Properties.
 */
#include "components/editors-more/cxDBEditRepository.h"

#include "platform/forms/Published.h"

TcxCustomEditPropertiesClass TcxEditRepositoryLookupComboBoxItem::GetPropertiesClass() {
  return TcxLookupComboBoxProperties::StaticClass();
}

ORV_PUBLISH(TcxEditRepositoryLookupComboBoxItem) {
  using T = TcxEditRepositoryLookupComboBoxItem;
  p.Property("Properties", &T::GetItemProperties, &T::SetItemProperties);
}
