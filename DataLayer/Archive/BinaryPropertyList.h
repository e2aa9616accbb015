#pragma once

#include "DataLayer/Archive/PropertyList.h"

namespace DataLayer::BinaryPropertyList {

// Whether the bytes start like a binary property list.
bool isBinary(const QByteArray& bytes);
// Reads a binary property list ("bplist00") within the budget. Throws PropertyListError.
PropertyListNode read(const QByteArray& bytes, PropertyListBudget& budget);

} // namespace DataLayer::BinaryPropertyList
