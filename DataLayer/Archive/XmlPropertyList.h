#pragma once

#include "DataLayer/Archive/PropertyList.h"

namespace DataLayer::XmlPropertyList {

// Reads an XML property list within the budget. Throws PropertyListError.
PropertyListNode read(const QByteArray& bytes, PropertyListBudget& budget);

} // namespace DataLayer::XmlPropertyList
