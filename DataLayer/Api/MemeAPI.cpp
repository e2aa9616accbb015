/*
 * Default savedCopy for clients with no store: always finishes with none.
 */
#include "DataLayer/Api/MemeAPI.h"

namespace DataLayer {

Support::Task<std::optional<QByteArray>> MemeAPI::savedCopy(APIRequest)
{
    co_return std::nullopt;
}

} // namespace DataLayer
