/*
 * Builds the share sheet. viewDidLoad makes one ShareModel from the context's items, the default
 * store and the temporary folder, parents it to the view, and loads the QML view with it. The
 * model reaches back only through QPointer-guarded callbacks, which open links through the
 * LinkOpener and end the request on the context.
 */
#include "Courier/Share/ShareViewController.h"

#include "Courier/Share/ShareModel.h"
#include "Courier/View/ShareViewModule.h"
#include "DataLayer/Creation/SharedItemStore.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>

namespace Courier {

namespace {

// The share's items when every input item is an extension item; otherwise none at all.
QList<std::shared_ptr<ExtensionItem>> extensionItems(const ExtensionContext* context)
{
    if (!context)
        return {};
    QList<std::shared_ptr<ExtensionItem>> items;
    const QList<std::shared_ptr<InputItem>> inputs = context->inputItems();
    for (const auto& input : inputs) {
        // Stops at the first item of another kind, dropping the items already collected.
        auto item = std::dynamic_pointer_cast<ExtensionItem>(input);
        if (!item)
            return {};
        items.append(std::move(item));
    }
    return items;
}

} // namespace

ShareViewController::ShareViewController(std::shared_ptr<ExtensionContext> context,
                                         std::shared_ptr<LinkOpener> application, Platform::Paths paths,
                                         QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_application(std::move(application))
    , m_paths(std::move(paths))
    , m_view(std::make_unique<QQuickView>())
{
}

ShareViewController::~ShareViewController() = default;

void ShareViewController::viewDidLoad()
{
    // The model is the view's direct child, so finding it means viewDidLoad already ran.
    if (model())
        return;
    const QPointer<ShareViewController> self(this);
    auto* model = new ShareModel(
        extensionItems(m_context.get()), DataLayer::SharedItemStore::makeDefault(m_paths),
        [self](const QUrl& url) { return self ? self->openApp(url) : false; },
        [self] {
            if (self && self->m_context)
                self->m_context->completeRequest({}, nullptr);
        },
        m_paths.temporary(), m_view.get());

    installShareView(*m_view->engine());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Set before setSource, because initial properties apply only when the root object is created.
    m_view->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}});
    m_view->setSource(shareViewUrl());
}

bool ShareViewController::openApp(const QUrl& url)
{
    return m_application && m_application->open(url);
}

ShareModel* ShareViewController::model() const
{
    // Finds the model through its parentage on the view rather than a stored pointer; null before
    // viewDidLoad.
    return m_view->findChild<ShareModel*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace Courier
