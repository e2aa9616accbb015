#pragma once

#include "Courier/Extension/ItemProvider.h"

#include <QList>
#include <memory>
#include <optional>

namespace Courier {

// Anything the share sheet lists among a share's input items. Only extension items carry content.
class InputItem {
public:
    virtual ~InputItem() = default;
};

// One shared item with its providers.
class ExtensionItem : public InputItem {
public:
    ExtensionItem() = default;
    explicit ExtensionItem(std::optional<QList<std::shared_ptr<ItemProvider>>> attachments)
        : attachments(std::move(attachments))
    {
    }

    std::optional<QList<std::shared_ptr<ItemProvider>>> attachments;
};

} // namespace Courier
