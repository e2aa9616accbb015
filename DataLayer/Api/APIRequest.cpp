/*
 * Builds requests through named factories, derives the cache key and the form body from them, and
 * hashes every field. Keys are sorted by Unicode code point rather than by UTF-16 unit, so
 * canonicalRequestKey and formURLEncoded both list members in one order that does not depend on
 * QMap's own order.
 */
#include "DataLayer/Api/APIRequest.h"

#include "Support/Text/ScalarIterator.h"

#include <algorithm>
#include <cmath>

namespace DataLayer {

APIRequest::APIRequest(Method method, QString path, Query query, std::optional<Body> body, BodyEncoding bodyEncoding,
                       CachePolicy cachePolicy, std::optional<double> timeout, std::optional<bool> isRead)
    : method(method),
      path(std::move(path)),
      query(std::move(query)),
      body(std::move(body)),
      bodyEncoding(bodyEncoding),
      cachePolicy(cachePolicy),
      timeout(timeout),
      isRead(isRead.value_or(method == Method::get))
{
}

APIRequest APIRequest::get(QString path, Query query, CachePolicy cache, std::optional<double> timeout, bool changes)
{
    // isRead is passed as !changes, so a GET with changes set to true is marked as writing.
    return APIRequest(Method::get, std::move(path), std::move(query), std::nullopt, BodyEncoding::json, cache,
                      timeout, !changes);
}

APIRequest APIRequest::post(QString path, Body body, std::optional<double> timeout)
{
    return APIRequest(Method::post, std::move(path), {}, std::move(body), BodyEncoding::json,
                      CachePolicy::networkOnly, timeout, false);
}

APIRequest APIRequest::postWritten(QString path, QByteArray json, std::optional<double> timeout)
{
    // body stays none, and writtenJSONBody carries the payload instead.
    APIRequest request(Method::post, std::move(path), {}, std::nullopt, BodyEncoding::json, CachePolicy::networkOnly,
                       timeout, false);
    request.writtenJSONBody = std::move(json);
    return request;
}

APIRequest APIRequest::postForm(QString path, Body body, std::optional<double> timeout)
{
    return APIRequest(Method::post, std::move(path), {}, std::move(body), BodyEncoding::form,
                      CachePolicy::networkOnly, timeout, false);
}

QString methodText(APIRequest::Method method)
{
    return method == APIRequest::Method::get ? QStringLiteral("GET") : QStringLiteral("POST");
}

std::optional<APIRequest::Method> methodFromText(QStringView text)
{
    if (text == u"GET")
        return APIRequest::Method::get;
    if (text == u"POST")
        return APIRequest::Method::post;
    return std::nullopt;
}

bool codePointLess(QStringView a, QStringView b)
{
    Support::Text::ScalarIterator left(a);
    Support::Text::ScalarIterator right(b);
    // Compares decoded scalars, so U+1F600 (surrogates from 0xD83D) sorts after U+FFFD, which
    // UTF-16 unit order would reverse.
    while (left.hasNext() && right.hasNext()) {
        const char32_t x = left.next();
        const char32_t y = right.next();
        if (x != y)
            return x < y;
    }
    // Equal prefixes: the shorter text is less, so "a" sorts before "ab", and equal texts give
    // false.
    return !left.hasNext() && right.hasNext();
}

QString APIRequest::canonicalRequestKey() const
{
    QStringList items;
    // Values go in raw, without escaping: {b: 2, a: 1} on GET account/login.php gives "GET
    // account/login.php?a=1&b=2", and an empty query ends in "?".
    for (const auto& [key, value] : sortedByKey(query))
        items.append(key + u'=' + value);
    return methodText(method) + u' ' + path + u'?' + items.join(u'&');
}

namespace {

bool passesUnescaped(char32_t c)
{
    if (c == U'-' || c == U'.' || c == U'_' || c == U'~')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

QByteArray formEscaped(const QString& text)
{
    QByteArray out;
    Support::Text::ScalarIterator it(text);
    while (it.hasNext()) {
        const char32_t c = it.next();
        // A lone surrogate abandons escaping for the whole text, not just that character.
        if (QChar::isSurrogate(c)) // a lone surrogate cannot be escaped: the text goes out as it is
            return text.toUtf8();
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        // Letters pass as their raw UTF-8, so "é" stays as its two bytes while a space becomes
        // "%20".
        if (passesUnescaped(c)) {
            out += utf8;
            continue;
        }
        // Each UTF-8 byte becomes %XX, high nibble first: "/" (0x2F) gives "%2F".
        for (char byte : utf8) {
            static const char hex[] = "0123456789ABCDEF";
            const auto b = static_cast<unsigned char>(byte);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    }
    return out;
}

// The shortest text that reads back as the same double; whole numbers keep a ".0".
QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // QString::number gives "3" for 3.0, so ".0" is appended; 0.5 and 1e+20 already show a point
    // or an exponent and stay as they are.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QByteArray formURLEncoded(const APIRequest::Body& body)
{
    QByteArrayList items;
    for (const auto& [key, value] : sortedByKey(body)) {
        QString text;
        switch (value.kind()) {
        case JSONValue::Kind::string:
            text = value.text();
            break;
        case JSONValue::Kind::int_:
            text = QString::number(value.integer());
            break;
        case JSONValue::Kind::double_:
            text = doubleText(value.real());
            break;
        case JSONValue::Kind::bool_:
            // Booleans go out as 1 and 0, not true and false.
            text = value.boolean() ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case JSONValue::Kind::null:
        case JSONValue::Kind::array:
        case JSONValue::Kind::object:
            // Skips the member entirely, key included.
            continue;
        }
        items.append(formEscaped(key) + '=' + formEscaped(text));
    }
    return items.join('&');
}

size_t qHash(const APIRequest& request, size_t seed)
{
    // Folds every field that the defaulted operator== compares, so equal requests hash equally.
    seed = ::qHash(int(request.method), seed);
    seed = ::qHash(request.path, seed);
    for (auto it = request.query.cbegin(); it != request.query.cend(); ++it)
        seed = ::qHash(it.value(), ::qHash(it.key(), seed));
    // Hashing presence first keeps a missing body apart from an empty one.
    seed = ::qHash(request.body.has_value(), seed);
    if (request.body) {
        for (auto it = request.body->cbegin(); it != request.body->cend(); ++it)
            seed = qHash(it.value(), ::qHash(it.key(), seed));
    }
    seed = ::qHash(request.writtenJSONBody.value_or(QByteArray()), seed);
    seed = ::qHash(int(request.bodyEncoding), seed);
    seed = ::qHash(int(request.cachePolicy), seed);
    // A missing timeout hashes like -1.0.
    seed = ::qHash(request.timeout.value_or(-1.0), seed);
    return ::qHash(request.isRead, seed);
}

} // namespace DataLayer
