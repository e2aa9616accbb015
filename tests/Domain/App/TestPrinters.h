/*
 * Gives gtest readable failure text for DeepLink, OpenContent, comment runs and CommentLink. It
 * does this by overloading PrintTo and operator<< inside the types' own namespaces, where
 * argument-dependent lookup finds them. DeepLink's printer visits the variant and writes one tag
 * per alternative. Its meme case relies on the CommentLink operator<< that is defined first.
 */
#pragma once

// Readable failure messages for the domain's variant values.

#include "Domain/App/DeepLink.h"
#include "Domain/App/OpenContent.h"
#include "Domain/Feed/Comments/CommentText.h"

#include <ostream>

namespace Domain {

// A missing comment id prints as "-", and " +comments" is added only when showsComments is set.
inline std::ostream& operator<<(std::ostream& out, const CommentLink& link)
{
    return out << "meme " << link.memeId.toStdString() << " comment "
               << link.commentId.value_or(QStringLiteral("-")).toStdString() << (link.showsComments ? " +comments" : "");
}

inline void PrintTo(const DeepLink& link, std::ostream* out)
{
    // Any alternative not matched by the branches above prints as myProfile.
    std::visit(
        [out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DeepLink::Meme>)
                *out << "meme(" << v.link << ")";
            else if constexpr (std::is_same_v<T, DeepLink::Profile>)
                *out << "profile(" << v.accountId.toStdString() << ")";
            else if constexpr (std::is_same_v<T, DeepLink::ProfileNamed>)
                *out << "profileNamed(" << v.username.toStdString() << ")";
            else if constexpr (std::is_same_v<T, DeepLink::Chat>)
                *out << "chat(" << v.threadId.toStdString() << ")";
            else if constexpr (std::is_same_v<T, DeepLink::Tag>)
                *out << "tag(" << v.id << ", " << v.name.value_or(QStringLiteral("-")).toStdString() << ")";
            else if constexpr (std::is_same_v<T, DeepLink::AchievementsEarned>) {
                *out << "achievementsEarned(";
                // Each id is followed by a space, so ids 3 and 7 print as "achievementsEarned(3 7
                // )".
                for (qint64 id : v.ids)
                    *out << id << " ";
                *out << ")";
            } else if constexpr (std::is_same_v<T, DeepLink::Shared>)
                *out << "shared(" << v.id.toStdString() << ", " << rawValue(v.to).toStdString() << ")";
            else if constexpr (std::is_same_v<T, DeepLink::Featured>)
                *out << "featured";
            else if constexpr (std::is_same_v<T, DeepLink::Create>)
                *out << "create";
            else
                *out << "myProfile";
        },
        link.value);
}

inline void PrintTo(const OpenContent& content, std::ostream* out)
{
    // Anything that is not a Meme is read as a Chat, and std::get throws bad_variant_access if the
    // value holds neither.
    if (const auto* meme = std::get_if<OpenContent::Meme>(&content.value))
        *out << "meme(" << meme->id.toStdString() << ")";
    else
        *out << "chat(" << std::get<OpenContent::Chat>(content.value).threadId.toStdString() << ")";
}

namespace CommentText {
inline void PrintTo(const Run& run, std::ostream* out)
{
    // Names are looked up by the variant's index, so their order must follow the order of the
    // alternatives in Run::value.
    static const char* names[] = {"plain", "mention", "tag", "meme", "link"};
    *out << names[run.value.index()] << "«" << run.text().toStdString() << "»";
}
} // namespace CommentText

} // namespace Domain
