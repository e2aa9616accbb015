#pragma once

#include "DataLayer/Api/JSONValue.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace DataLayer {

// One request to the app's server, relative to the client's base URL.
struct APIRequest {
    enum class Method { get, post };
    enum class BodyEncoding { json, form };
    enum class CachePolicy { networkOnly, fallBackToCache };
    using Query = QMap<QString, QString>;
    using Body = QMap<QString, JSONValue>;

    Method method = Method::get;
    // "<folder>/<name>.php", such as "account/login.php".
    QString path;
    Query query;
    // None: no body.
    std::optional<Body> body;
    BodyEncoding bodyEncoding = BodyEncoding::json;
    CachePolicy cachePolicy = CachePolicy::networkOnly;
    // Seconds; none means the client's default of 60.
    std::optional<double> timeout;
    // The request only reads; the retrying client retries more kinds of failure for it.
    bool isRead = true;
    // A JSON object body already written out, sent in place of `body`: for uploads too large to hold twice.
    std::optional<QByteArray> writtenJSONBody;

    APIRequest() = default;
    // Without `isRead`, a GET reads and a POST does not.
    APIRequest(Method method, QString path, Query query, std::optional<Body> body, BodyEncoding bodyEncoding,
               CachePolicy cachePolicy, std::optional<double> timeout, std::optional<bool> isRead = std::nullopt);

    // A GET that changes state on the server passes `changes` and is then retried like a POST.
    static APIRequest get(QString path, Query query = {}, CachePolicy cache = CachePolicy::networkOnly,
                          std::optional<double> timeout = std::nullopt, bool changes = false);
    // The body is present even when the map is empty.
    static APIRequest post(QString path, Body body, std::optional<double> timeout = std::nullopt);
    // A POST whose JSON object body the caller wrote (see JSONObjectWriter).
    static APIRequest postWritten(QString path, QByteArray json, std::optional<double> timeout = std::nullopt);
    static APIRequest postForm(QString path, Body body, std::optional<double> timeout = std::nullopt);

    // "GET path?a=1&b=2": the method, the path and the raw query items sorted by key. Only these enter it.
    QString canonicalRequestKey() const;

    bool operator==(const APIRequest&) const = default;
};

QString methodText(APIRequest::Method method);
std::optional<APIRequest::Method> methodFromText(QStringView text);

// Code point order of texts (QString's own order is by UTF-16 code unit).
bool codePointLess(QStringView a, QStringView b);
// The pairs of a map, ordered by key in code point order.
template<typename Value>
QList<std::pair<QString, Value>> sortedByKey(const QMap<QString, Value>& map)
{
    QList<std::pair<QString, Value>> pairs;
    pairs.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        pairs.append({it.key(), it.value()});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
    return pairs;
}

// The form encoding of a body: scalar members sorted by key, "key=value" joined with "&"; null, array and
// object members are left out. Letters, marks and digits of any script and "-._~" pass; everything else is
// percent-escaped as UTF-8 with uppercase hex.
QByteArray formURLEncoded(const APIRequest::Body& body);

size_t qHash(const APIRequest& request, size_t seed = 0);

} // namespace DataLayer
