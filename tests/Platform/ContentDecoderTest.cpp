#include "ContentCodings.h"
#include "Platform/ContentDecoder.h"

#include <gtest/gtest.h>

using Platform::ContentDecoder;
using Coding = ContentDecoder::Coding;

namespace {

struct Outcome {
    bool accepted = false;
    bool complete = false;
    QByteArray decoded;
};

// Feeds `body` in pieces of `step` bytes (all at once for 0).
Outcome decodeInSteps(Coding coding, const QByteArray& body, qsizetype step = 0)
{
    ContentDecoder decoder(coding);
    Outcome outcome;
    outcome.accepted = true;
    const qsizetype size = step > 0 ? step : std::max<qsizetype>(1, body.size());
    for (qsizetype at = 0; at < body.size() && outcome.accepted; at += size) {
        outcome.accepted = decoder.decode(QByteArrayView(body).sliced(at, std::min(size, body.size() - at)),
                                          [&](QByteArrayView piece) {
                                              outcome.decoded.append(piece);
                                              return true;
                                          });
    }
    outcome.complete = decoder.isComplete();
    return outcome;
}

// Bytes that compress poorly and well, in one body.
QByteArray sampleContent()
{
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(char((i * 7919) % 251));
    bytes.append(QByteArray(300000, 'a'));
    return bytes;
}

} // namespace

TEST(ContentDecoder, NamesOfCodings)
{
    EXPECT_EQ(ContentDecoder::codingOf(""), Coding::identity);
    EXPECT_EQ(ContentDecoder::codingOf(" Identity "), Coding::identity);
    EXPECT_EQ(ContentDecoder::codingOf("GZIP"), Coding::gzip);
    EXPECT_EQ(ContentDecoder::codingOf("x-gzip"), Coding::gzip);
    EXPECT_EQ(ContentDecoder::codingOf("deflate"), Coding::deflate);
    for (const char* unknown : {"br", "zstd", "compress", "gzip, deflate", "gzip;q=1"})
        EXPECT_EQ(ContentDecoder::codingOf(unknown), std::nullopt) << unknown;
}

TEST(ContentDecoder, WholeBodiesDecodeHoweverTheyAreSplit)
{
    const QByteArray content = sampleContent();
    const QByteArray zlib = ContentCodings::deflated(content);
    const QByteArray bare = zlib.mid(2, zlib.size() - 6);
    const QByteArray gzip = ContentCodings::gzipped(content);
    const struct {
        const char* name;
        Coding coding;
        QByteArray body;
        QByteArray content;
    } cases[] = {
        {"identity", Coding::identity, content, content},
        {"gzip", Coding::gzip, gzip, content},
        {"two gzip members", Coding::gzip, gzip + ContentCodings::gzipped("tail"), content + "tail"},
        {"deflate as zlib", Coding::deflate, zlib, content},
        {"bare deflate", Coding::deflate, bare, content},
        {"empty", Coding::gzip, {}, {}},
    };
    for (const auto& c : cases) {
        for (const qsizetype step : {qsizetype(0), qsizetype(7), qsizetype(65536)}) {
            const Outcome outcome = decodeInSteps(c.coding, c.body, step);
            EXPECT_TRUE(outcome.accepted) << c.name << " in steps of " << step;
            EXPECT_TRUE(outcome.complete) << c.name << " in steps of " << step;
            EXPECT_EQ(outcome.decoded, c.content) << c.name << " in steps of " << step;
        }
    }
}

TEST(ContentDecoder, DamagedCutOffOrTrailedBodiesAreNotWhole)
{
    const QByteArray content = sampleContent();
    const QByteArray zlib = ContentCodings::deflated(content);
    QByteArray flipped = zlib;
    flipped[zlib.size() / 2] = char(flipped[zlib.size() / 2] ^ 0xFF);
    QByteArray badLength = ContentCodings::gzipped(content);
    badLength[badLength.size() - 1] = char(badLength[badLength.size() - 1] ^ 1);
    const struct {
        const char* name;
        Coding coding;
        QByteArray body;
    } cases[] = {
        {"not gzip", Coding::gzip, "hello"},
        {"json labelled gzip", Coding::gzip, "{}"},
        {"gzip cut off", Coding::gzip, ContentCodings::gzipped(content).chopped(100)},
        {"gzip without its trailer", Coding::gzip, ContentCodings::gzipped(content).chopped(8)},
        {"gzip with a wrong length", Coding::gzip, badLength},
        {"gzip followed by junk", Coding::gzip, ContentCodings::gzipped(content) + "junk"},
        {"deflate damaged", Coding::deflate, flipped},
        {"deflate cut off", Coding::deflate, zlib.left(zlib.size() / 2)},
        {"deflate followed by junk", Coding::deflate, zlib + "junk"},
        {"one byte of deflate", Coding::deflate, zlib.left(1)},
    };
    for (const auto& c : cases) {
        for (const qsizetype step : {qsizetype(0), qsizetype(4096)}) {
            const Outcome outcome = decodeInSteps(c.coding, c.body, step);
            EXPECT_FALSE(outcome.accepted && outcome.complete) << c.name << " in steps of " << step;
        }
    }
}

TEST(ContentDecoder, TheTakerCanStopABombEarly)
{
    // 16 MiB of zeros in a few kilobytes; only what is taken is ever decoded.
    const QByteArray bomb = ContentCodings::gzipped(QByteArray(16 << 20, '\0'));
    ContentDecoder decoder(Coding::gzip);
    qint64 taken = 0;
    EXPECT_FALSE(decoder.decode(bomb, [&](QByteArrayView piece) {
        taken += piece.size();
        return taken < (1 << 20);
    }));
    EXPECT_LE(taken, (1 << 20) + 64 * 1024);
    EXPECT_FALSE(decoder.isComplete());
    EXPECT_FALSE(decoder.decode("more", [](QByteArrayView) { return true; })) << "a stopped decoder stays stopped";
}
