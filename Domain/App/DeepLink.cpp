/*
 * Turns notification kinds, push payloads and URLs into DeepLink values, maps each link to the tab
 * that shows it, and hashes links consistently with their equality. URLs are tried in a fixed
 * order: comment links, then the app's own web hosts, then the app scheme, where the host plays
 * the section. Pushes are read by kindOfPush, get special rules for a few kinds in push, and
 * otherwise go through forKind, so the notification list and pushes share one mapping.
 */
#include "Domain/App/DeepLink.h"

#include "Domain/App/DecimalInteger.h"
#include "Domain/App/UrlParts.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Ids.h"
#include "Support/Text/Trimming.h"

#include <QHash>
#include <QJsonArray>

namespace Domain {

namespace {

template<typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template<typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The section rule shared by own web links and app-scheme links; only the section is lowercased.
std::optional<DeepLink> section(const QString& name, const std::optional<QString>& argument)
{
    // Featured and create need no argument and ignore one that is given; every other section gives
    // none without an argument.
    if (name == u"featured")
        return DeepLink::featured();
    if (name == u"create")
        return DeepLink::create();
    if (!argument)
        return std::nullopt;
    if (name == u"user")
        return DeepLink::profileNamed(*argument);
    if (name == u"profile")
        return DeepLink::profile(*argument);
    if (name == u"chat")
        return DeepLink::chat(*argument);
    // A tag argument must be a whole decimal number, so "abc" gives none; a URL never supplies the
    // tag's name.
    if (name == u"tag") {
        if (const auto id = decimalInteger(*argument))
            return DeepLink::tag(*id, std::nullopt);
    }
    return std::nullopt;
}

std::optional<QString> argumentAt(const QList<QString>& components, qsizetype index)
{
    if (index < components.size())
        return components.at(index);
    return std::nullopt;
}

} // namespace

AppTab DeepLink::tab() const
{
    // Specific alternatives match their own lambda over the generic one, so only Meme, Profile,
    // ProfileNamed, Tag and Featured fall to the feed.
    return std::visit(Overloaded{
                          [](const Chat&) { return AppTab::inbox; },
                          [](const AchievementsEarned&) { return AppTab::profile; },
                          [](const MyProfile&) { return AppTab::profile; },
                          [](const Shared& shared) {
                              return shared.to == SharedDestination::chat ? AppTab::inbox : AppTab::create;
                          },
                          [](const Create&) { return AppTab::create; },
                          [](const auto&) { return AppTab::feed; },
                      },
                      value);
}

std::optional<DeepLink> DeepLink::forKind(NotificationKind kind, const std::optional<QString>& rawContentId,
                                          const std::optional<QString>& memeId,
                                          const std::optional<QString>& commentId, const QString& text)
{
    // "0" is treated like a missing id, so a row with content id "0" gets no link for the kinds
    // that need one.
    const bool usable = rawContentId && !rawContentId->isEmpty() && *rawContentId != u"0";
    const std::optional<QString> contentId = usable ? rawContentId : std::nullopt;

    using K = NotificationKind;
    switch (kind) {
    case K::comment:
    case K::popular:
    case K::commentOnYours:
    case K::mention:
    case K::featuredMeme:
        if (!contentId)
            return std::nullopt;
        return meme({*contentId, std::nullopt, true});
    case K::vote:
    case K::awarded:
        if (!contentId)
            return std::nullopt;
        return meme({*contentId, std::nullopt, false});
    case K::newMeme: {
        const std::optional<QString> id = memeId ? memeId : contentId;
        if (!id)
            return std::nullopt;
        return meme({*id, std::nullopt, true});
    }
    case K::newFollower:
        if (!contentId)
            return std::nullopt;
        return profile(*contentId);
    case K::hashtag: {
        if (!contentId)
            return std::nullopt;
        const auto id = decimalInteger(*contentId);
        if (!id)
            return std::nullopt;
        // The tag's number must parse as decimal; its name is the first tag found in the
        // notification text, if any.
        return tag(*id, CommentText::firstTag(text));
    }
    case K::newMessage:
    case K::chatMention:
        if (!contentId)
            return std::nullopt;
        return chat(*contentId);
    case K::newTemplate:
        return create();
    case K::commentLike: {
        const std::optional<QString> id = memeId ? memeId : contentId;
        if (!id)
            return std::nullopt;
        // Without a comment id the content id stands for the comment too; with no meme id either,
        // that one id names both.
        return meme({*id, commentId ? commentId : contentId, false});
    }
    case K::achievement: {
        // A decimal content id becomes a single earned achievement; an absent or non-numeric one
        // falls back to the user's own profile.
        if (contentId) {
            if (const auto id = decimalInteger(*contentId))
                return achievementsEarned({*id});
        }
        return myProfile();
    }
    case K::featured:
        return featured();
    case K::commentReply:
        // Unlike comment likes, a reply needs the meme id itself; the content id may only name the
        // comment.
        if (!memeId)
            return std::nullopt;
        return meme({*memeId, commentId ? commentId : contentId, false});
    case K::pranked:
    case K::roleGranted:
        return myProfile();
    case K::unpranked:
        if (const auto name = CommentText::firstMention(text))
            return profileNamed(*name);
        return myProfile();
    }
    return std::nullopt;
}

std::optional<DeepLink> DeepLink::url(const QUrl& url, const AppWeb& web)
{
    // Comment links are tried first, so a URL they accept never reaches the section rules.
    if (const auto link = CommentLink::fromUrl(url, web))
        return meme(*link);
    if (!url.isValid())
        return std::nullopt;

    const QList<QString> components = UrlParts::pathComponents(url);
    if (web.isOwnLink(url)) {
        if (components.isEmpty())
            return std::nullopt;
        // Only the section is lowercased; the argument keeps its case, and profile and chat are
        // not accepted in this form.
        const QString name = Support::Text::lowercased(components.first());
        if (name != u"user" && name != u"tag" && name != u"featured" && name != u"create")
            return std::nullopt;
        return section(name, argumentAt(components, 1));
    }

    if (Support::Text::lowercased(url.scheme()) != u"daduzed")
        return std::nullopt;
    const QString host = Support::Text::lowercased(url.host());
    if (host.isEmpty())
        return std::nullopt;
    // A share host without a path component falls through to section, which knows no "share" and
    // gives none.
    if (host == u"share" && !components.isEmpty()) {
        // The id names a file of the shared-item store: only the store's own ids are let through.
        // The store writes ids in upper case and matches them exactly, so a link's id is given in that form.
        const auto id = Support::Ids::parse(components.first());
        if (!id)
            return std::nullopt;
        // Only a "to" value exactly equal to "chat" targets a chat; any other or missing value
        // targets a meme.
        const bool toChat = UrlParts::firstQueryValue(url, u"to") == QStringLiteral("chat");
        return shared(Support::Ids::text(*id), toChat ? SharedDestination::chat : SharedDestination::meme);
    }
    // Here the host is the section and the first path component its argument, so host "profile"
    // with path "/42" opens profile 42.
    return section(host, argumentAt(components, 0));
}

std::optional<NotificationKind> DeepLink::kindOfPush(const PushPayload& payload)
{
    // The type is read as text and must be a whole decimal: "12" gives achievement, while "16" or
    // "abc" gives none.
    const auto type = PushPayloadReading::textValue(PushPayloadReading::dataDictionary(payload).value(u"type"));
    if (!type)
        return std::nullopt;
    const auto number = decimalInteger(*type);
    if (!number)
        return std::nullopt;
    return notificationKind(*number);
}

std::optional<DeepLink> DeepLink::push(const PushPayload& payload)
{
    using namespace PushPayloadReading;
    const auto kind = kindOfPush(payload);
    if (!kind)
        return std::nullopt;
    const QJsonObject data = dataDictionary(payload);
    const QJsonValue contentIds = data.value(u"content_ids");

    std::optional<QString> contentId = textValue(data.value(u"content_id"));
    if (!contentId && contentIds.isArray() && !contentIds.toArray().isEmpty())
        contentId = textValue(contentIds.toArray().first());
    const QString text = pushText(payload);

    switch (*kind) {
    // In a push a new meme opens a profile by the content id, unlike forKind, which opens the
    // meme.
    case NotificationKind::newMeme:
        if (!contentId)
            return std::nullopt;
        return profile(*contentId);
    case NotificationKind::commentReply: {
        // meme_id is preferred over the content id; parent_comment_id, when present, names the
        // comment.
        const QString memeId = textValue(data.value(u"meme_id")).value_or(contentId.value_or(QString()));
        if (memeId.isEmpty())
            return std::nullopt;
        return meme({memeId, textValue(data.value(u"parent_comment_id")), true});
    }
    case NotificationKind::achievement: {
        QList<QString> texts;
        // An array content_ids replaces content_id; entries without text or not decimal are
        // dropped, and none left opens the own profile.
        if (contentIds.isArray()) {
            for (const QJsonValue& element : contentIds.toArray()) {
                if (const auto id = textValue(element))
                    texts.append(*id);
            }
        } else if (contentId) {
            texts.append(*contentId);
        }
        QList<qint64> ids;
        for (const QString& id : texts) {
            if (const auto number = decimalInteger(id))
                ids.append(*number);
        }
        if (ids.isEmpty())
            return myProfile();
        return achievementsEarned(ids);
    }
    default:
        return forKind(*kind, contentId, textValue(data.value(u"meme_id")), std::nullopt, text);
    }
}

size_t qHash(const DeepLink& link, size_t seed)
{
    // Mixing in the alternative's index keeps kinds with equal payloads apart; Featured, Create
    // and MyProfile hash by index alone.
    seed = qHashMulti(seed, link.value.index());
    return std::visit(Overloaded{
                          [seed](const DeepLink::Meme& v) { return qHash(v.link, seed); },
                          [seed](const DeepLink::Profile& v) { return qHash(v.accountId, seed); },
                          [seed](const DeepLink::ProfileNamed& v) { return qHash(v.username, seed); },
                          [seed](const DeepLink::Chat& v) { return qHash(v.threadId, seed); },
                          [seed](const DeepLink::Tag& v) {
                              return qHashMulti(seed, v.id, v.name.has_value(), v.name.value_or(QString()));
                          },
                          [seed](const DeepLink::AchievementsEarned& v) { return qHashRange(v.ids.begin(), v.ids.end(), seed); },
                          [seed](const DeepLink::Shared& v) { return qHashMulti(seed, v.id, int(v.to)); },
                          [seed](const auto&) { return seed; },
                      },
                      link.value);
}

} // namespace Domain
