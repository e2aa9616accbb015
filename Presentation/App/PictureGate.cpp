/*
 * Answers the blur and link questions by handing the trusted account ids and known sites to the
 * `Domain::PictureTrust` rules, after first checking the URLs revealed in this run. `refresh`
 * fills the trusted set asynchronously, so any answer given before it finishes uses an empty set.
 */
#include "Presentation/App/PictureGate.h"

#include "Support/Async/Spawn.h"
#include "Support/Observation.h"

namespace Presentation {

PictureGate::PictureGate(std::shared_ptr<Domain::PeopleUseCases> people, Domain::KnownSites sites, Domain::AppWeb web,
                         QObject* parent)
    : QObject(parent), m_people(std::move(people)), m_sites(std::move(sites)), m_web(std::move(web))
{
}

PictureGate::~PictureGate()
{
    *m_alive = false;
}

Support::Task<void> PictureGate::refresh()
{
    if (!m_people)
        co_return;
    // Both are copied into the coroutine because the destructor clears the shared flag; a result
    // that arrives after that is dropped.
    const auto alive = m_alive;
    const auto people = m_people;
    QSet<QString> trusted = co_await people->trustedAccountIds();
    if (*alive)
        Support::Observation::assign(this, m_trusted, std::move(trusted), &PictureGate::trustedChanged);
}

void PictureGate::startRefresh()
{
    Support::spawn(refresh());
}

bool PictureGate::waits(const Domain::PictureTrust::Source& source, const QUrl& url,
                        const std::optional<QString>& sender, bool enabled) const
{
    // A revealed URL wins before the rules are asked; `asksBeforeOpening` does not consult this
    // set.
    if (m_revealed.contains(url))
        return false;
    return Domain::PictureTrust::waits(source, sender, m_trusted, enabled, m_sites);
}

bool PictureGate::commentPictureWaits(const QUrl& url, const std::optional<QString>& sender, bool enabled) const
{
    return waits(Domain::PictureTrust::source(url, true, m_sites), url, sender, enabled);
}

bool PictureGate::asksBeforeOpening(const QUrl& link, const std::optional<QString>& sender, bool enabled) const
{
    return Domain::PictureTrust::asksBeforeOpening(link, sender, m_trusted, enabled, m_web);
}

void PictureGate::reveal(const QUrl& url)
{
    Support::Observation::mutate(this, m_revealed, [&](QSet<QUrl>& revealed) { revealed.insert(url); },
                                 &PictureGate::revealedChanged);
}

} // namespace Presentation
