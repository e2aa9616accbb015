#pragma once

#include "Domain/App/AppConfig.h"
#include "Domain/App/DeepLink.h"

#include <QObject>
#include <optional>

namespace Presentation {

// Keeps the most recent deep link until the main tab it belongs to takes it. Every opened link (from a URL,
// a push or a notification row) goes through `open`; each tab's screen asks with its own tab when `version`
// moves. Confined to the main thread.
class DeepLinkRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)

public:
    explicit DeepLinkRouter(QObject* parent = nullptr);

    // The link no tab has taken yet; a newer link replaces it.
    const std::optional<Domain::DeepLink>& pending() const { return m_pending; }
    // The link opened last, taken or not.
    const std::optional<Domain::DeepLink>& latest() const { return m_latest; }
    // Counts the opened links, so that opening a link equal to the current one is still seen.
    qint64 version() const { return m_version; }
    bool hasPending() const { return m_pending.has_value(); }

    void open(const Domain::DeepLink& link);
    // The pending link when it belongs to `tab` (it is then no longer pending), else nothing.
    std::optional<Domain::DeepLink> take(Domain::AppTab tab);

Q_SIGNALS:
    void pendingChanged();
    void latestChanged();
    void versionChanged();

private:
    std::optional<Domain::DeepLink> m_pending;
    std::optional<Domain::DeepLink> m_latest;
    qint64 m_version = 0;
};

} // namespace Presentation
