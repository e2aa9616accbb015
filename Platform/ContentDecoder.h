#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {

// Decodes an HTTP body from its content coding (identity, gzip or deflate) piece by piece as it arrives. Unlike
// a decoder that gives up quietly, it tells a body that is not whole and well-formed in its coding (damaged,
// cut off, or followed by stray bytes) from one that is.
class ContentDecoder {
public:
    enum class Coding { identity, gzip, deflate };

    // The coding a Content-Encoding header names: empty and "identity" are identity, "gzip" and "x-gzip"
    // gzip, "deflate" deflate (compared without case); none for anything else, several codings included.
    static std::optional<Coding> codingOf(QByteArrayView contentEncoding);

    explicit ContentDecoder(Coding coding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Hands the decoded bytes of `input` to `take`, in pieces of at most 64 KiB; `take` returns false to stop
    // early. False when the bytes are not well-formed in the coding or `take` stopped.
    bool decode(QByteArrayView input, const std::function<bool(QByteArrayView)>& take);

    // Whether the body fed so far ends exactly where its coding ends. An empty body (no bytes at all) does.
    bool isComplete() const;

private:
    struct Stream;
    Coding m_coding;
    std::unique_ptr<Stream> m_stream;
    bool m_fedAny = false;
    bool m_failed = false;
};

} // namespace Platform
