#pragma once

#include <QImage>
#include <QSize>
#include <vector>

namespace Rendering {

// Shrinks a picture fed one row at a time by averaging the area each output pixel covers, writing every output
// row as soon as the rows it covers have arrived, so that only the output and two rows of sums are held.
class AreaDownscaler {
public:
    // `output` is premultiplied ARGB32 of a size no larger than `source` on either side; it must outlive this.
    AreaDownscaler(QSize source, QImage& output);

    // The next source row: premultiplied pixels of four bytes (red, green, blue, alpha), as many as the source is
    // wide.
    void push(const uchar* row);
    // Whether every output row has been written.
    bool complete() const { return m_nextOutputRow >= m_output.height(); }

private:
    // Where one source column or row falls: the first output pixel it covers, the part of it that lies there
    // and the part that lies in the next output pixel, in output pixels.
    struct Span {
        int first = 0;
        float weight = 1;
        float rest = 0;
    };
    static std::vector<Span> spans(int source, int output);
    void finishRow();

    QImage& m_output;
    std::vector<Span> m_columns;
    std::vector<Span> m_rows;
    // The source row just pushed, averaged across to the output width; then the weighted sums of the output row
    // being built and of the one after it. Four channels a pixel each.
    std::vector<float> m_line;
    std::vector<float> m_current;
    std::vector<float> m_next;
    int m_nextSourceRow = 0;
    int m_nextOutputRow = 0;
};

} // namespace Rendering
