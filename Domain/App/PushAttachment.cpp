/*
 * Picks the media URL that a push attaches and the file extension to save its download under.
 * url() finds the "att" object through attachments(), sorts its keys into a fixed order and lets
 * the first text value decide. fileExtension() prefers the response's MIME type, then the URL's
 * path extension, and falls back to "jpg".
 */
#include "Domain/App/PushAttachment.h"

#include "Domain/App/UrlParts.h"
#include "Support/Text/Trimming.h"

#include <QList>
#include <algorithm>

namespace Domain::PushAttachment {

namespace {

// The top-level "att" wins over "custom" > "att"; a value that is not an object counts as absent
// at either place.
std::optional<QJsonObject> attachments(const PushPayload& payload)
{
    const QJsonValue top = payload.value(u"att");
    if (top.isObject())
        return top.toObject();
    const QJsonValue custom = payload.value(u"custom");
    if (custom.isObject()) {
        const QJsonValue nested = custom.toObject().value(u"att");
        if (nested.isObject())
            return nested.toObject();
    }
    return std::nullopt;
}

} // namespace

std::optional<QUrl> url(const PushPayload& payload)
{
    const auto entries = attachments(payload);
    if (!entries)
        return std::nullopt;

    struct Entry {
        QList<uint> order; // the key's code points after canonical composition
        QString key;
    };
    QList<Entry> keys;
    for (auto it = entries->begin(); it != entries->end(); ++it)
        keys.append({it.key().normalized(QString::NormalizationForm_C).toUcs4(), it.key()});
    // Sorting by the NFC code points makes the order independent of how a key is composed; the raw
    // key breaks ties between keys that normalize alike, such as a precomposed and a decomposed
    // "é".
    std::sort(keys.begin(), keys.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.key < b.key;
    });

    for (const Entry& entry : keys) {
        const QJsonValue value = entries->value(entry.key);
        // A value that is not text is passed over and does not end the search.
        if (!value.isString())
            continue;
        const QUrl candidate(value.toString(), QUrl::StrictMode);
        const QString scheme = Support::Text::lowercased(candidate.scheme());
        if (candidate.isValid() && (scheme == u"http" || scheme == u"https"))
            return candidate;
        return std::nullopt; // the first text entry decides
    }
    return std::nullopt;
}

QString fileExtension(const std::optional<QString>& mimeType, const QUrl& url)
{
    if (mimeType) {
        const QString type = Support::Text::lowercased(*mimeType);
        if (type == u"image/gif")
            return QStringLiteral("gif");
        if (type == u"image/png")
            return QStringLiteral("png");
        if (type == u"image/jpeg" || type == u"image/jpg")
            return QStringLiteral("jpg");
        if (type == u"image/webp")
            return QStringLiteral("webp");
        if (type == u"video/mp4")
            return QStringLiteral("mp4");
    }
    const QString extension = Support::Text::lowercased(UrlParts::pathExtension(url));
    // "webp" is taken only from a MIME type; "jpeg" from a URL comes back as written, lowercased.
    for (const char16_t* known : {u"gif", u"png", u"jpg", u"jpeg", u"mp4"}) {
        if (extension == known)
            return extension;
    }
    return QStringLiteral("jpg");
}

} // namespace Domain::PushAttachment
