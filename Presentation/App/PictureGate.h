#pragma once

#include "Domain/Accounts/PeopleUseCases.h"
#include "Domain/App/AppWeb.h"
#include "Domain/Feed/KnownSites.h"
#include "Domain/Feed/PictureTrust.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QSet>
#include <QUrl>
#include <memory>
#include <optional>

namespace Presentation {

// Answers whether a picture stays blurred until tapped and whether a link asks before it opens, by the
// picture-trust rules, with the accounts the user trusts and the pictures already revealed in this run.
// Whether the protection is on is the caller's to read (under `settingKey`) and pass in. Main thread only.
class PictureGate : public QObject {
    Q_OBJECT

public:
    // The user's on/off switch for this protection, in the app's settings.
    static constexpr const char* settingKey = "blurStrangersPictures";

    // Without `people` nobody is trusted. `sites` and `web` are the deployment's known sites and own hosts.
    PictureGate(std::shared_ptr<Domain::PeopleUseCases> people, Domain::KnownSites sites, Domain::AppWeb web,
                QObject* parent = nullptr);
    ~PictureGate() override;

    const QSet<QString>& trusted() const { return m_trusted; }

    // Loads the trusted account ids: the signed-in account and those it follows.
    Support::Task<void> refresh();
    Q_INVOKABLE void startRefresh();

    // A picture revealed once (by its `url`) stays revealed whatever the other arguments.
    bool waits(const Domain::PictureTrust::Source& source, const QUrl& url, const std::optional<QString>& sender,
               bool enabled) const;
    // A picture attached to a comment, sorted by where it is hosted.
    bool commentPictureWaits(const QUrl& url, const std::optional<QString>& sender, bool enabled) const;
    bool asksBeforeOpening(const QUrl& link, const std::optional<QString>& sender, bool enabled) const;
    // Remembers for this run that the user revealed the picture.
    Q_INVOKABLE void reveal(const QUrl& url);

Q_SIGNALS:
    void trustedChanged();
    // A picture was revealed (also one already revealed).
    void revealedChanged();

private:
    std::shared_ptr<Domain::PeopleUseCases> m_people;
    Domain::KnownSites m_sites;
    Domain::AppWeb m_web;
    QSet<QString> m_trusted;
    QSet<QUrl> m_revealed;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
