/*
 * read() makes one fresh budget per call and passes it to the binary or the XML reader. The counts
 * therefore never carry over between readings. Once a limit is passed, the budget throws through
 * fail().
 */
#include "DataLayer/Archive/PropertyList.h"

#include "DataLayer/Archive/BinaryPropertyList.h"
#include "DataLayer/Archive/XmlPropertyList.h"

namespace DataLayer {

void PropertyListBudget::value(int depth)
{
    // With the default of 256, a value at depth 257 fails. The count is raised before it is
    // compared, so the 250,001st value throws.
    if (depth > m_limits.maximumDepth)
        PropertyList::fail(QStringLiteral("nested too deeply"));
    if (++m_values > m_limits.maximumValues)
        PropertyList::fail(QStringLiteral("too many values"));
}

void PropertyListBudget::bytes(qint64 count)
{
    // Bytes add up over the whole reading, not per value: two 40 MiB strings together pass the 64
    // MiB default.
    m_bytes += count;
    if (m_bytes > m_limits.maximumBytes)
        PropertyList::fail(QStringLiteral("too much text and data"));
}

void PropertyList::fail(const QString& why)
{
    throw PropertyListError(QStringLiteral("Unreadable property list: ") + why);
}

PropertyListNode PropertyList::read(const QByteArray& bytes, const PropertyListLimits& limits)
{
    PropertyListBudget budget(limits);
    // Anything not recognised as binary is tried as XML, whose reader then refuses what is no XML.
    if (BinaryPropertyList::isBinary(bytes))
        return BinaryPropertyList::read(bytes, budget);
    return XmlPropertyList::read(bytes, budget);
}

} // namespace DataLayer
