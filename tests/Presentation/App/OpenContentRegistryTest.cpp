/*
 * Tests the registry that counts how many screens show a piece of content, calls back on each
 * opening, and decides whether a push message concerns open content. pushArrived reads the
 * message's type and content id. When they match open content, it raises that content's ping
 * count, emits pingsChanged and calls back again. Screens can register with an owner object, so an
 * owner destroyed without closing has its opening closed.
 */
#include "Presentation/App/OpenContentRegistry.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using Domain::OpenContent;
using Presentation::OpenContentRegistry;

namespace {

// Parses JSON text into the object form the push payload takes.
Domain::PushPayload pushPayload(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

class OpenContentRegistryTest : public ::testing::Test {
protected:
    QList<OpenContent> seen;
    // Records every content the registry passes to its callback.
    OpenContentRegistry registry{[this](const OpenContent& content) { seen.append(content); }};
    const OpenContent chat = OpenContent::chat(QStringLiteral("t"));
    const OpenContent meme = OpenContent::meme(QStringLiteral("5"));
};

} // namespace

TEST_F(OpenContentRegistryTest, CountsTheScreensShowingAContent)
{
    registry.closed(chat);
    EXPECT_FALSE(registry.isOpen(chat)) << "closing what was never open changes nothing";
    // Two openings need two closings before the chat is no longer open.
    registry.opened(chat);
    registry.opened(chat);
    EXPECT_EQ(seen, (QList<OpenContent>{chat, chat})) << "every opening is told";
    registry.closed(chat);
    EXPECT_TRUE(registry.isOpen(chat));
    registry.closed(chat);
    EXPECT_FALSE(registry.isOpen(chat));
}

TEST_F(OpenContentRegistryTest, APushAboutAnOpenContentPingsIt)
{
    QSignalSpy pings(&registry, &OpenContentRegistry::pingsChanged);
    // Once chat t is open, this payload pings it.
    const auto message = pushPayload(R"({"type": 8, "content_id": "t"})");
    EXPECT_FALSE(registry.pushArrived(message)) << "the chat is not open";
    EXPECT_EQ(registry.pings(chat), 0);

    registry.opened(chat);
    registry.opened(meme);
    seen.clear();
    EXPECT_TRUE(registry.pushArrived(message));
    EXPECT_EQ(registry.pings(chat), 1);
    EXPECT_EQ(pings.count(), 1);
    EXPECT_EQ(seen, QList<OpenContent>{chat});

    EXPECT_FALSE(registry.pushArrived(pushPayload(R"({"type": 1, "content_id": "5"})"))) << "a vote refreshes nothing";
    EXPECT_TRUE(registry.pushArrived(pushPayload(R"({"type": 6, "content_id": "5"})"))) << "a comment on the meme";
    EXPECT_FALSE(registry.pushArrived(pushPayload(R"({"type": 6, "content_id": "6"})"))) << "another meme";
    EXPECT_EQ(registry.pings(meme), 1);

    registry.closed(chat);
    EXPECT_EQ(registry.pings(chat), 1) << "counts are not reset on closing";
    EXPECT_FALSE(registry.pushArrived(message));
    EXPECT_EQ(pings.count(), 2);
}

TEST_F(OpenContentRegistryTest, AScreenThatGoesAwayWithoutClosingClosesItsContent)
{
    auto screen = std::make_unique<QObject>();
    auto other = std::make_unique<QObject>();
    int screenPings = 0;
    QObject::connect(&registry, &OpenContentRegistry::pingsChanged, screen.get(), [&] { ++screenPings; });
    // Each opening is tied to its screen; other closes its own before it goes, so only screen's
    // opening is left.
    registry.opened(chat, screen.get());
    registry.opened(chat, other.get());
    registry.closed(chat, other.get());
    other.reset();
    EXPECT_TRUE(registry.isOpen(chat)) << "a screen that closed itself is not closed twice";

    // Destroying screen closes its opening, and the connection made with it as context ends with
    // it.
    screen.reset();
    EXPECT_FALSE(registry.isOpen(chat));
    registry.opened(chat);
    EXPECT_TRUE(registry.pushArrived(pushPayload(R"({"type": 8, "content_id": "t"})")));
    EXPECT_EQ(screenPings, 0) << "a screen that is gone hears nothing";
}
