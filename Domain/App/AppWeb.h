#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// The app's own web addresses. The three own hosts (share host, web app host, older share host) are
// deployment settings handed in by the composition root; they are kept in lower case.
class AppWeb {
public:
    AppWeb() = default;
    AppWeb(QString shareHost, QString webAppHost, QString olderShareHost);

    // The share host, without scheme.
    const QString& host() const { return m_shareHost; }
    const QString& webAppHost() const { return m_webAppHost; }
    const QString& olderShareHost() const { return m_olderShareHost; }

    static QString watermark();

    // "https://" + share host + "/view/" + id; none when that is no valid URL.
    std::optional<QUrl> memePage(const QString& memeId) const;
    // "http://" + older share host + "/view/" + id: how a meme travels as chat text.
    QString chatMemeToken(const QString& memeId) const;
    // An http(s) URL whose host is an own host or a subdomain of one, compared in lower case.
    bool isOwnLink(const QUrl& url) const;

    bool operator==(const AppWeb&) const = default;

private:
    QString m_shareHost;
    QString m_webAppHost;
    QString m_olderShareHost;
};

} // namespace Domain
