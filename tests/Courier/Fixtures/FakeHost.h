#pragma once

#include "Courier/Extension/ExtensionContext.h"
#include "Courier/Extension/LinkOpener.h"

#include <QList>
#include <QUrl>

namespace CourierTesting {

// The share sheet's side, recording how the request ended.
class FakeExtensionContext : public Courier::ExtensionContext {
public:
    explicit FakeExtensionContext(QList<std::shared_ptr<Courier::InputItem>> items) : items(std::move(items)) {}

    QList<std::shared_ptr<Courier::InputItem>> inputItems() const override { return items; }
    void completeRequest(QList<std::shared_ptr<Courier::ExtensionItem>> returningItems,
                         std::function<void(bool)> completionHandler) override
    {
        completions.append({returningItems.size(), static_cast<bool>(completionHandler)});
    }

    struct Completion {
        qsizetype returnedItems = 0;
        bool hadHandler = false;
        bool operator==(const Completion&) const = default;
    };

    QList<std::shared_ptr<Courier::InputItem>> items;
    QList<Completion> completions;
};

// The application object: records the links and takes them or not.
class FakeApplication : public Courier::LinkOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return takes;
    }

    bool takes = true;
    QList<QUrl> opened;
};

// An input item of another kind than an extension item.
class ForeignInputItem : public Courier::InputItem {};

} // namespace CourierTesting
