/*
 * Picks the tags to show as chips under a meme, leaving out those the caption already shows and
 * any repeats.
 */
#include "Domain/Feed/FeedMeme.h"

#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Text/Trimming.h"

#include <QSet>

namespace Domain {

QList<MemeTag> FeedMeme::chipTags() const
{
    // Starts from the caption's hashtags as CommentText::tags gives them, so a tag already in the
    // caption gets no chip.
    QSet<QString> shown;
    if (caption) {
        for (const QString& tag : CommentText::tags(*caption))
            shown.insert(tag);
    }
    QList<MemeTag> chips;
    for (const MemeTag& tag : tags) {
        QStringView text = tag.text;
        if (text.startsWith(u'#'))
            text = text.mid(1);
        // Only one leading "#" is stripped before lower-casing. Tags "#Cats" and "cats" both give
        // the key "cats", so the second is skipped; "##x" gives "#x".
        const QString key = Support::Text::lowercased(text);
        if (shown.contains(key))
            continue;
        // Records the key so later tags with the same key are skipped and the first one's order is
        // kept.
        shown.insert(key);
        chips.append(tag);
    }
    return chips;
}

} // namespace Domain
