/*
 * Tests the pure maths behind the confetti burst and the loading tile. Confetti derives every
 * random value from a hash of the piece index and a slot number k. A piece's position, font,
 * rotation and opacity therefore depend only on its index and the elapsed time, so repeated calls
 * agree. LoadingTile picks an emoji from the index, and turns time and index into a cycle phase, a
 * wobble and the offset of a moving highlight band.
 */
#include "DesignSystem/Playful/Confetti.h"
#include "DesignSystem/Playful/LoadingTile.h"

#include <climits>
#include <gtest/gtest.h>

using namespace DesignSystem;

TEST(Confetti, RandomNumbersAreFixedPerPieceAndInTheUnitRange)
{
    // Worked by hand from the mixing steps for piece 0, k = 1.
    std::uint64_t x = 0x85EBCA6Bull;
    // The same xor-shift and multiply steps that random applies to its seed.
    x ^= x >> 16;
    x *= 0x7FEB352Dull;
    x ^= x >> 15;
    x *= 0x846CA68Bull;
    x ^= x >> 16;
    // The hash is reduced modulo 100000 and divided, giving values in [0, 1) with five decimal
    // places.
    EXPECT_EQ(Confetti::random(0, 1), double(x % 100000) / 100000.0);

    // Negative indices are covered too, and every call with the same piece and k must return the
    // same value.
    for (int piece : {0, 1, 7, 1000, -3}) {
        for (int k = 1; k <= 10; ++k) {
            const double r = Confetti::random(piece, k);
            EXPECT_GE(r, 0.0);
            EXPECT_LT(r, 1.0);
            EXPECT_EQ(r, Confetti::random(piece, k));
        }
    }
    EXPECT_NE(Confetti::random(1, 1), Confetti::random(2, 1));
}

TEST(Confetti, AllPiecesFadeOutTogetherAfterTheBurst)
{
    struct Case {
        double elapsed;
        std::optional<double> opacity; // none: nothing drawn
    };
    const QSizeF canvas(320, 480);
    // For a duration of 2, the cases expect opacity 1 at 2.5, 0.5 at 3.0 and 0 at 3.5 and 3.99.
    // From 4.0 on, nothing is drawn at all.
    for (const Case& c : {Case{2.5, 1.0}, Case{3.0, 0.5}, Case{3.5, 0.0}, Case{3.99, 0.0}, Case{4.0, std::nullopt}}) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(Confetti::isDrawing(c.elapsed, 2), c.opacity.has_value());
        int drawn = 0;
        for (int index = 0; index < 200; ++index) {
            // The last argument is the number of texts, and textIndex stays below it.
            const auto piece = Confetti::piece(index, c.elapsed, canvas, 2, 3);
            if (!piece)
                continue;
            ++drawn;
            ASSERT_TRUE(c.opacity.has_value());
            EXPECT_DOUBLE_EQ(piece->opacity, *c.opacity);
        }
        // Slow, late pieces are still on the canvas while the burst lasts.
        EXPECT_EQ(drawn > 0, c.opacity.has_value());
    }
}

TEST(Confetti, PiecesFollowTheirOwnFixedPath)
{
    const QSizeF canvas(320, 480);
    const double duration = 2;
    for (int index = 0; index < 30; ++index) {
        const double r1 = Confetti::random(index, 1);
        // A piece starts at r1 × 0.7 × duration. It gives nothing at exactly that moment and
        // appears 0.01 s later.
        const double start = r1 * duration * 0.7;
        EXPECT_FALSE(Confetti::piece(index, start, canvas, duration, 4)) << index;
        const auto piece = Confetti::piece(index, start + 0.01, canvas, duration, 4);
        ASSERT_TRUE(piece) << index;
        // Just started: about 30 points above the top, within the widened column band.
        EXPECT_LT(piece->y, -25);
        // x lies between −5 % and 105 % of the canvas width, widened by 34 points on each side.
        EXPECT_GE(piece->x, 320 * -0.05 - 34);
        EXPECT_LE(piece->x, 320 * 1.05 + 34);
        EXPECT_GE(piece->fontSize, 14);
        EXPECT_LT(piece->fontSize, 36);
        EXPECT_GE(piece->textIndex, 0);
        EXPECT_LT(piece->textIndex, 4);
        // Calling again with the same arguments gives the same position, rotation and text.
        const auto again = Confetti::piece(index, start + 0.01, canvas, duration, 4);
        EXPECT_EQ(again->x, piece->x);
        EXPECT_EQ(again->rotationDegrees, piece->rotationDegrees);
        EXPECT_EQ(again->textIndex, piece->textIndex);
    }
    // A piece that has fallen 30 points past the bottom is no longer drawn: in a long burst, all of them by its end.
    for (int index = 0; index < 30; ++index)
        EXPECT_FALSE(Confetti::piece(index, 11.9, canvas, 10, 4)) << index;
    // Nothing to draw draws nothing.
    EXPECT_FALSE(Confetti::piece(5, 1.5, canvas, 2, 0));
}

TEST(LoadingTile, PicksTheEmojiByTheIndexModuloNine)
{
    // The index is taken modulo 9 and negatives map like their positive counterpart. INT_MIN,
    // whose negation does not fit an int, must still give an emoji.
    EXPECT_EQ(LoadingTile::emoji(4), QStringLiteral("\U0001F5FF"));
    EXPECT_EQ(LoadingTile::emoji(-4), LoadingTile::emoji(4));
    EXPECT_EQ(LoadingTile::emoji(9), LoadingTile::emoji(0));
    EXPECT_EQ(LoadingTile::emoji(0), QStringLiteral("\U0001F438"));
    EXPECT_EQ(LoadingTile::emoji(8), QStringLiteral("\U0001F410"));
    EXPECT_FALSE(LoadingTile::emoji(INT_MIN).isEmpty());
}

TEST(LoadingTile, RunsA16SecondCycleWithNeighboursOffset)
{
    // The large times check that the phase keeps its precision far from zero.
    for (double t : {0.0, 0.4, 1.59, 1000.3, 725000000.123}) {
        for (int index : {-5, 0, 1, 7}) {
            const double p = LoadingTile::phase(t, index);
            EXPECT_GE(p, 0.0);
            EXPECT_LT(p, 1.0);
            // The phase repeats every 1.6 seconds.
            EXPECT_NEAR(LoadingTile::phase(t + 1.6, index), p, 1e-6);
            EXPECT_GE(LoadingTile::wobble(t, index), -1.0);
            EXPECT_LE(LoadingTile::wobble(t, index), 1.0);
        }
    }
    // 0.8 / 1.6 gives 0.5 for index 0. Each step of the index takes 0.12 off the phase, so index 1
    // gives 0.38 at t 0.8, and wraps to 0.88 at t 0.
    EXPECT_NEAR(LoadingTile::phase(0.8, 0), 0.5, 1e-12);
    EXPECT_NEAR(LoadingTile::phase(0.8, 1), 0.38, 1e-12);
    EXPECT_NEAR(LoadingTile::phase(0, 1), 0.88, 1e-12);
    EXPECT_NEAR(LoadingTile::referenceSeconds(978307200000), 0, 1e-9);
}

TEST(LoadingTile, BandCrossesInTwoThirdsOfTheCycleThenWaits)
{
    const QSizeF tile(100, 80);
    // The band is 60 % of the tile's width and twice its height: 100×80 gives 60×160.
    EXPECT_EQ(LoadingTile::bandSize(tile), QSizeF(60, 160));
    // The band starts at x −80, one band-height left of the tile, and at y −40. It moves 240
    // points to x 160 over the first two thirds of the cycle, is halfway at one third, and stays
    // at 160 for the rest.
    EXPECT_EQ(LoadingTile::bandOffset(0, tile), QPointF(-80, -40));
    EXPECT_EQ(LoadingTile::bandOffset(1.0 / 3.0, tile), QPointF(-80 + 0.5 * 240, -40));
    EXPECT_EQ(LoadingTile::bandOffset(2.0 / 3.0, tile), QPointF(160, -40));
    EXPECT_EQ(LoadingTile::bandOffset(0.9, tile), QPointF(160, -40));
    EXPECT_EQ(LoadingTile::highlightOpacity(true), 0.07);
    EXPECT_EQ(LoadingTile::highlightOpacity(false), 0.55);
}
