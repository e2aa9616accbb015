/*
 * Default conformance check for providers: true when any registered type conforms to the asked
 * type under UniformType's rules.
 */
#include "Courier/Extension/ItemProvider.h"

#include "Courier/Extension/UniformType.h"

namespace Courier {

bool ItemProvider::hasItemConformingTo(const QString& typeIdentifier) const
{
    const QStringList types = registeredTypeIdentifiers();
    for (const QString& type : types) {
        if (UniformType::conforms(type, typeIdentifier))
            return true;
    }
    return false;
}

} // namespace Courier
