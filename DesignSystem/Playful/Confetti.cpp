/*
 * Computes every confetti piece's position, spin, fade and glyph from only its index and the
 * elapsed time. Per-piece random numbers come from an integer hash, so nothing is stored between
 * frames and each redraw gives the same burst.
 */
#include "DesignSystem/Playful/Confetti.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace DesignSystem::Confetti {

double random(int piece, int k)
{
    // Mixes the piece index and the draw number k into 64 bits, and the alternating shifts and
    // multiplies then scatter the bits. The remainder modulo 100000 gives values in [0, 1) in
    // steps of 0.00001.
    std::uint64_t x = std::uint64_t(std::int64_t(piece)) * 0x9E3779B9ull + std::uint64_t(k) * 0x85EBCA6Bull;
    x ^= x >> 16;
    x *= 0x7FEB352Dull;
    x ^= x >> 15;
    x *= 0x846CA68Bull;
    x ^= x >> 16;
    return double(x % 100000) / 100000.0;
}

bool isDrawing(double elapsed, double duration)
{
    return elapsed < duration + 2;
}

std::optional<Piece> piece(int index, double elapsed, QSizeF canvas, double duration, int pieceCount)
{
    if (pieceCount <= 0 || !isDrawing(elapsed, duration))
        return std::nullopt;
    double r[11];
    for (int k = 1; k <= 10; ++k)
        r[k] = random(index, k);

    // Starts are staggered over the first 70% of the duration; with r[1] = 0.5 and a 2 s duration,
    // the piece starts at 0.7 s.
    const double local = elapsed - r[1] * duration * 0.7;
    if (local <= 0)
        return std::nullopt;
    const double width = canvas.width();
    const double height = canvas.height();
    // The piece falls at a constant speed of 0.3 to 0.85 canvas heights per second, starting 30
    // points above the top.
    const double y = height * (0.3 + 0.55 * r[2]) * local - 30;
    if (y >= height + 30)
        return std::nullopt;
    const double sway = std::sin(r[5] * 2 * std::numbers::pi + (1.2 + 3 * r[4]) * local);
    const double x = width * (1.1 * r[6] - 0.05) + (6 + 28 * r[3]) * sway;

    Piece result;
    result.x = x;
    result.y = y;
    result.rotationDegrees = r[8] * 360 + (2 * r[7] - 1) * 400 * local;
    // Opacity stays full until 0.5 s after the duration, then falls to 0 at duration + 1.5 s,
    // before isDrawing turns false at duration + 2.
    result.opacity = std::min(std::max(duration + 1.5 - elapsed, 0.0), 1.0);
    result.textIndex = int(std::floor(r[9] * pieceCount)) % pieceCount;
    result.fontSize = 14 + 22 * r[10];
    return result;
}

} // namespace DesignSystem::Confetti
