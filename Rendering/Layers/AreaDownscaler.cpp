#include "Rendering/Layers/AreaDownscaler.h"

#include <algorithm>
#include <cmath>

namespace Rendering {

AreaDownscaler::AreaDownscaler(QSize source, QImage& output)
    : m_output(output), m_columns(spans(source.width(), output.width())), m_rows(spans(source.height(), output.height())),
      m_line(std::size_t(output.width()) * 4, 0.0f), m_current(std::size_t(output.width()) * 4, 0.0f), m_next(std::size_t(output.width()) * 4, 0.0f)
{
}

std::vector<AreaDownscaler::Span> AreaDownscaler::spans(int source, int output)
{
    // Source pixel i covers [i × output, (i + 1) × output) in units of 1 / source output pixels; shrinking keeps
    // that within two output pixels. Counted in whole units, so that every output pixel gets its first source
    // pixel and the weights of one output pixel add up to exactly one.
    std::vector<Span> result(std::size_t(std::max(0, source)));
    for (qint64 i = 0; i < source; ++i) {
        const qint64 start = i * output;
        const qint64 end = start + output;
        const qint64 first = start / source;
        const qint64 inFirst = std::min(end, (first + 1) * source) - start;
        result[std::size_t(i)] = Span{int(first), float(double(inFirst) / source), float(double(output - inFirst) / source)};
    }
    return result;
}

void AreaDownscaler::push(const uchar* row)
{
    if (m_nextSourceRow >= int(m_rows.size()) || complete())
        return;
    // Across first, into one output-wide row, then down into the rows being built: the costly part runs once a
    // source pixel with at most two weights.
    std::fill(m_line.begin(), m_line.end(), 0.0f);
    float* line = m_line.data();
    for (std::size_t x = 0; x < m_columns.size(); ++x) {
        const Span span = m_columns[x];
        const uchar* pixel = row + x * 4;
        float* sums = line + std::size_t(span.first) * 4;
        for (int c = 0; c < 4; ++c)
            sums[c] += float(pixel[c]) * span.weight;
        if (span.rest > 0 && span.first + 1 < m_output.width()) {
            for (int c = 0; c < 4; ++c)
                sums[4 + c] += float(pixel[c]) * span.rest;
        }
    }
    const Span vertical = m_rows[std::size_t(m_nextSourceRow)];
    const std::size_t count = m_line.size();
    float* current = m_current.data();
    for (std::size_t i = 0; i < count; ++i)
        current[i] += line[i] * vertical.weight;
    if (vertical.rest > 0 && vertical.first + 1 < m_output.height()) {
        float* next = m_next.data();
        for (std::size_t i = 0; i < count; ++i)
            next[i] += line[i] * vertical.rest;
    }
    ++m_nextSourceRow;
    // The output row is complete once the next source row starts on a later one (or there is none).
    const bool last = m_nextSourceRow >= int(m_rows.size());
    if (last || m_rows[std::size_t(m_nextSourceRow)].first != vertical.first)
        finishRow();
}

void AreaDownscaler::finishRow()
{
    if (complete())
        return;
    auto* line = reinterpret_cast<quint32*>(m_output.scanLine(m_nextOutputRow));
    const auto level = [](float sum) { return int(std::clamp(std::lround(sum), 0L, 255L)); };
    for (int x = 0; x < m_output.width(); ++x) {
        const float* sums = m_current.data() + std::size_t(x) * 4;
        const int alpha = level(sums[3]);
        // Premultiplied channels never exceed alpha, however the sums round.
        line[x] = qRgba(std::min(alpha, level(sums[0])), std::min(alpha, level(sums[1])), std::min(alpha, level(sums[2])),
                        alpha);
    }
    ++m_nextOutputRow;
    std::swap(m_current, m_next);
    std::fill(m_next.begin(), m_next.end(), 0.0f);
}

} // namespace Rendering
