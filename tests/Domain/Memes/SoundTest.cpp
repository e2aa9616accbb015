/*
 * Tests the built-in sound list and the soundtrack value. It covers how the soundtrack constructor
 * clamps duration, start and volume, and how a title is derived. It also checks that reading from
 * JSON keeps stored values unclamped while still rejecting malformed sources.
 */
#include "Domain/Memes/MemeSound.h"
#include "Domain/Memes/MemeSoundtrack.h"
#include "tests/Domain/Memes/JsonTesting.h"

using namespace Domain;
using namespace DomainTesting;

TEST(MemeSound, LibraryLookup)
{
    ASSERT_EQ(MemeSound::library().size(), 15);
    // Lookup is by exact id, so "Boom" with a capital finds nothing.
    EXPECT_EQ(MemeSound::named(u"boom"), MemeSound::library().first());
    EXPECT_EQ(MemeSound::named(u"Boom"), std::nullopt);
    EXPECT_EQ(MemeSound::named(u""), std::nullopt);
    EXPECT_EQ(MemeSound::named(u"ohno")->fileName(), QString("meme-sound-ohno.m4a"));
    EXPECT_EQ(MemeSound::named(u"ding")->emoji, QString::fromUtf8("\xF0\x9F\x9B\x8E\xEF\xB8\x8F"));
    EXPECT_EQ(MemeSound::library().last().title, QString("Ding"));
}

TEST(MemeSoundtrack, ConstructorClamps)
{
    const auto boom = MemeSoundtrack::Source::library("boom");
    // Each row gives the inputs and the values expected to be held. In the second row, start 19.8
    // is pulled back to 19.5, half a second before the end, so 0.5 seconds play. In the third row,
    // 35 seconds remain but the play length is capped at 15.
    const struct {
        double duration, start, volume;
        double heldDuration, heldStart, heldVolume, playLength;
    } cases[] = {
        {0.3, 1, 2, 0.3, 0, 1, 0.3},
        {20, 19.8, 0.5, 20, 19.5, 0.5, 0.5},
        {40, 5, 1, 40, 5, 1, 15},
        {-1, 3, -0.5, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const MemeSoundtrack track(boom, c.duration, c.start, c.volume);
        EXPECT_DOUBLE_EQ(track.duration, c.heldDuration);
        EXPECT_DOUBLE_EQ(track.start, c.heldStart);
        EXPECT_DOUBLE_EQ(track.volume, c.heldVolume);
        EXPECT_DOUBLE_EQ(track.playLength(), c.playLength);
    }
}

TEST(MemeSoundtrack, TitlesAndUnclampedReading)
{
    EXPECT_EQ(MemeSoundtrack(MemeSoundtrack::Source::library("boom"), 1, 0, 1).title(), QString("Vine boom"));
    EXPECT_EQ(MemeSoundtrack(MemeSoundtrack::Source::library("kazoo"), 1, 0, 1).title(), QString("kazoo"));
    EXPECT_EQ(MemeSoundtrack(MemeSoundtrack::Source::file("s.m4a", "My song"), 1, 0, 1).title(), QString("My song"));

    const MemeSoundtrack read = MemeSoundtrack::fromJson(
        json(R"({"source":{"library":{"_0":"boom"}},"duration":10,"start":30,"volume":3})"));
    // fromJson keeps a start past the end and a volume above 1 as stored; playLength then comes
    // out as 0 rather than negative.
    EXPECT_EQ(read.start, 30);
    EXPECT_EQ(read.volume, 3);
    EXPECT_EQ(read.playLength(), 0);
    // A source naming two cases fails with invalidKeyCount, while a file source without its title
    // fails with some other message.
    EXPECT_EQ(readFailure<MemeSoundtrack>(R"({"source":{"library":{"_0":"a"},"file":{"_0":"b","title":"c"}},"duration":1,"start":0,"volume":1})"),
              invalidKeyCount);
    EXPECT_FALSE(readFailure<MemeSoundtrack>(R"({"source":{"file":{"_0":"b"}},"duration":1,"start":0,"volume":1})").isEmpty());
}
