// Texts of comments and chat messages from other people: the link scanner and the runs, mentions and tags
// read from them. Checks what the readers promise of their results, besides not crashing.
#include "FuzzTarget.h"

#include "Domain/App/AppWeb.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Text/LinkScanner.h"

#include <cstdlib>

DADUZED_FUZZ_TARGET(text_runs)
{
    const QString text = Fuzz::text(data, size);

    // Links lie inside the text, in order, and never overlap.
    qsizetype end = 0;
    for (const Support::Text::LinkScanner::Match& match : Support::Text::LinkScanner::scan(text)) {
        if (match.location < end || match.length <= 0 || match.location + match.length > text.size())
            std::abort();
        end = match.location + match.length;
    }

    // Joining the runs' texts gives the input back.
    const Domain::AppWeb web(QStringLiteral("share.example.com"), QStringLiteral("web.example.com"),
                             QStringLiteral("old.example.com"));
    QString joined;
    for (const Domain::CommentText::Run& run : Domain::CommentText::runs(text, web))
        joined += run.text();
    if (joined != text)
        std::abort();

    (void)Domain::CommentText::mentionedUsernames(text);
    (void)Domain::CommentText::tags(text);
    (void)Domain::CommentText::mentionRanges(text);
    (void)Domain::CommentText::firstMention(text);
    (void)Domain::CommentText::firstTag(text);
    if (const auto picture = Domain::CommentText::attachment(text))
        (void)Domain::CommentText::removing(*picture, text);
    (void)Domain::CommentText::isEmojiOnly(text);
    (void)Domain::CommentText::mentionBeingTyped(text);
    (void)Domain::CommentText::completingMention(QStringLiteral("someone"), text);
    return 0;
}
