/*
 * Checks that two rendering errors compare equal only when both their kind and their carried URL
 * or text match. It also checks that kind() and url() read back what the factory functions were
 * given.
 */
#include "Rendering/RenderingError.h"

#include <gtest/gtest.h>

using Rendering::RenderingError;

TEST(RenderingError, EqualOnlyWithTheSameKindAndPayload)
{
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a.gif"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b.gif"));
    EXPECT_EQ(RenderingError::cannotRead(a), RenderingError::cannotRead(a));
    EXPECT_NE(RenderingError::cannotRead(a), RenderingError::cannotRead(b));
    EXPECT_EQ(RenderingError::cannotEncode(QStringLiteral("gif")), RenderingError::cannotEncode(QStringLiteral("gif")));
    EXPECT_NE(RenderingError::cannotEncode(QStringLiteral("gif")), RenderingError::cannotEncode(QStringLiteral("jpeg")));
    EXPECT_EQ(RenderingError::cannotDraw(), RenderingError::cannotDraw());
    // Two errors that carry no payload still differ when their kinds differ.
    EXPECT_NE(RenderingError::cannotDraw(), RenderingError::noVideoTrack());
    EXPECT_EQ(RenderingError::cannotEncode(QStringLiteral("mp4")).kind(), RenderingError::Kind::cannotEncode);
    EXPECT_EQ(RenderingError::cannotRead(a).url(), a);
}
