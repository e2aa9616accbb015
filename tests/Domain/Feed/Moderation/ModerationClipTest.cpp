#include "Domain/Feed/Moderation/ModerationUseCasesImpl.h"

#include "Support/Text/TextMeasures.h"

#include <gtest/gtest.h>

using Domain::ModerationUseCasesImpl;

TEST(ModerationUseCasesImpl, ClipsNotesAt500Utf8Bytes)
{
    const QString fits(500, u'a');
    EXPECT_EQ(ModerationUseCasesImpl::clipped(fits), fits);
    EXPECT_EQ(ModerationUseCasesImpl::clipped(fits + u'b'), fits);

    // 498 bytes, then a four-byte emoji that does not fit: cut before it, not inside it.
    const QString nearly = QString(498, u'a') + QStringLiteral("\U0001F600tail");
    EXPECT_EQ(ModerationUseCasesImpl::clipped(nearly), QString(498, u'a'));

    // A family emoji is one character of 18 bytes: kept whole or not at all.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString text = QString(490, u'a') + family;
    EXPECT_EQ(ModerationUseCasesImpl::clipped(text), QString(490, u'a'));
    EXPECT_LE(Support::Text::utf8Length(ModerationUseCasesImpl::clipped(QString(300, u'\u00E9'))), 500);
}
