#pragma once

namespace Presentation {

// An item's identity in a list: its `id` field, or its `id()` accessor.
template<typename Item>
auto identityOf(const Item& item)
{
    if constexpr (requires { item.id(); })
        return item.id();
    else
        return item.id;
}

} // namespace Presentation
