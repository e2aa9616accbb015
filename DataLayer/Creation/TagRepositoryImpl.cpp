/*
 * Fetches the popular hashtags and the hashtags matching a typed prefix through the shared
 * MemeAPI, and maps both bare-list answers with mapTagRows.
 */
#include "DataLayer/Creation/TagRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Creation/TagDTO.h"

namespace DataLayer {

TagRepositoryImpl::TagRepositoryImpl(std::shared_ptr<MemeAPI> api) : m_api(std::move(api)) {}

Support::Task<QList<Domain::MemeTag>> TagRepositoryImpl::popularTags()
{
    // The local copy of the shared pointer keeps the API object alive across the suspension, even
    // if the repository is destroyed first.
    const auto api = m_api;
    APIRequest request = APIRequest::get(QStringLiteral("tags/get_popular.php"), {}, APIRequest::CachePolicy::fallBackToCache);
    const QByteArray answer = co_await api->send(std::move(request));
    co_return mapTagRows(decodeJSON<QList<Lossy<TagDTO>>>(answer));
}

Support::Task<QList<Domain::MemeTag>> TagRepositoryImpl::tags(QString startingWith)
{
    const auto api = m_api;
    // No cache policy is passed here, so this request takes APIRequest::get's default, unlike
    // popularTags.
    APIRequest request = APIRequest::get(QStringLiteral("tags/search.php"), {{QStringLiteral("search_text"), startingWith}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return mapTagRows(decodeJSON<QList<Lossy<TagDTO>>>(answer));
}

} // namespace DataLayer
