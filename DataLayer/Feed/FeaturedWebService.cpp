/*
 * Builds the featured endpoints' requests. Reads are GET requests with the account as an
 * account_id query item; writes are POST requests whose JSON body carries the account id. Nothing
 * here sends a request or reads an answer.
 */
#include "DataLayer/Feed/FeaturedWebService.h"

namespace DataLayer::FeaturedWebService {

namespace {

APIRequest featuredGet(const char* path, APIRequest::Query query)
{
    return APIRequest::get(QString::fromLatin1(path), std::move(query));
}

APIRequest::Query featuredAccount(const QString& accountId)
{
    return {{QStringLiteral("account_id"), accountId}};
}

} // namespace

APIRequest digest(const std::optional<QString>& after, const QString& accountId)
{
    APIRequest::Query query = featuredAccount(accountId);
    // digest_id is always sent; with no after it goes as an empty string rather than being left
    // out.
    query.insert(QStringLiteral("digest_id"), after.value_or(QString()));
    return featuredGet("featured/get.php", query);
}

APIRequest unseenCount(const QString& accountId)
{
    return featuredGet("featured/unseen_count.php", featuredAccount(accountId));
}

APIRequest nextSlotTime()
{
    return featuredGet("featured/next_slot_time.php", {});
}

APIRequest notificationStatus(const QString& accountId)
{
    return featuredGet("featured/notification/get.php", featuredAccount(accountId));
}

APIRequest setNotifications(bool enabled, const QString& accountId)
{
    // The setting is chosen by path, add or delete, and the body holds only the account id.
    return APIRequest::post(enabled ? QStringLiteral("featured/notification/add.php")
                                    : QStringLiteral("featured/notification/delete.php"),
                            {{QStringLiteral("account_id"), JSONValue(accountId)}});
}

APIRequest slotCapacity(const QString& accountId)
{
    return featuredGet("featured/slot_capacity.php", featuredAccount(accountId));
}

APIRequest sendViews(const QList<QString>& memeIds, const QString& accountId)
{
    JSONValue::Array ids;
    for (const QString& id : memeIds)
        ids.append(JSONValue(id));
    // Example: ids "a" and "b" for account "7" give a body with account_id "7" and meme_ids as a
    // JSON array of "a" and "b".
    return APIRequest::post(QStringLiteral("featured/view.php"),
                            {{QStringLiteral("account_id"), JSONValue(accountId)},
                             {QStringLiteral("meme_ids"), JSONValue::array(ids)}});
}

} // namespace DataLayer::FeaturedWebService
