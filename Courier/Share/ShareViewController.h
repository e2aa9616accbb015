#pragma once

#include "Courier/Extension/ExtensionContext.h"
#include "Courier/Extension/LinkOpener.h"
#include "Platform/Paths.h"

#include <QObject>
#include <QUrl>
#include <memory>

class QQuickView;

namespace Courier {

class ShareModel;

// The share sheet's composition root: reads the share's items from the extension context, builds the
// shared-item store and the share model, and hosts the share view. It gives the model the two things only
// it can do, opening the app through a URL and ending the share request, holding itself weakly in both.
class ShareViewController : public QObject {
    Q_OBJECT

public:
    // `context` and `application` may be missing, as the sheet's host may lack them.
    ShareViewController(std::shared_ptr<ExtensionContext> context, std::shared_ptr<LinkOpener> application,
                        Platform::Paths paths, QObject* parent = nullptr);
    ~ShareViewController() override;

    // Builds everything once; call it before showing view().
    void viewDidLoad();

    // Hands the URL to the application object; true when it took the request, false when there is none or it
    // refused. The open itself is not waited for.
    bool openApp(const QUrl& url);

    // The sheet's view; the hosted share view covers all of it.
    QQuickView* view() const { return m_view.get(); }
    // The hosted view's model; none before viewDidLoad().
    ShareModel* model() const;

private:
    std::shared_ptr<ExtensionContext> m_context;
    std::shared_ptr<LinkOpener> m_application;
    Platform::Paths m_paths;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace Courier
