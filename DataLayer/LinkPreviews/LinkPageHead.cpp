#include "DataLayer/LinkPreviews/LinkPageHead.h"

#include <QStringDecoder>
#include <QStringView>

#include <gumbo.h>
#include <unicode/ucnv.h>

#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

namespace DataLayer {

namespace {

// Gumbo frees its tree recursively, which a deeply nested page could run off the stack. Every block it takes is
// tracked here instead and freed in one sweep; the tree is never handed back to gumbo.
struct GumboBlocks {
    std::unordered_set<void*> live;

    static void* allocate(void* userdata, size_t size)
    {
        void* block = std::malloc(size == 0 ? 1 : size);
        if (!block)
            std::abort(); // gumbo does not check; failing loudly beats writing through null
        static_cast<GumboBlocks*>(userdata)->live.insert(block);
        return block;
    }
    static void release(void* userdata, void* block)
    {
        if (!block)
            return;
        static_cast<GumboBlocks*>(userdata)->live.erase(block);
        std::free(block);
    }
    ~GumboBlocks()
    {
        for (void* block : live)
            std::free(block);
    }
};

// One parse of UTF-8 text; the tree lives as long as this object.
class ParsedPage {
public:
    explicit ParsedPage(const QByteArray& utf8) : m_text(utf8)
    {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &GumboBlocks::allocate;
        options.deallocator = &GumboBlocks::release;
        options.userdata = &m_blocks;
        options.max_errors = 0; // the error list is not read; keeping it would only cost memory
        m_output = gumbo_parse_with_options(&options, m_text.constData(), size_t(m_text.size()));
    }
    ParsedPage(const ParsedPage&) = delete;
    ParsedPage& operator=(const ParsedPage&) = delete;

    // Every HTML element in document order, walked without recursion.
    template<typename Visit>
    void forEachElement(Visit visit) const
    {
        if (!m_output || !m_output->document)
            return;
        std::vector<const GumboNode*> pending{m_output->document};
        while (!pending.empty()) {
            const GumboNode* node = pending.back();
            pending.pop_back();
            const GumboVector* children = nullptr;
            if (node->type == GUMBO_NODE_DOCUMENT) {
                children = &node->v.document.children;
            } else if (node->type == GUMBO_NODE_ELEMENT) {
                if (node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML)
                    visit(node->v.element);
                children = &node->v.element.children;
            }
            // A <template>'s content is inert: not part of the page.
            if (!children)
                continue;
            for (unsigned int i = children->length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
        }
    }

private:
    QByteArray m_text; // gumbo points into it
    GumboBlocks m_blocks;
    GumboOutput* m_output = nullptr;
};

std::optional<QString> attributeOf(const GumboElement& element, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    if (!attribute || !attribute->value)
        return std::nullopt;
    return QString::fromUtf8(attribute->value);
}

// The text of an element's text children (a <title> holds only text).
QString textOf(const GumboElement& element)
{
    QString text;
    for (unsigned int i = 0; i < element.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
            text += QString::fromUtf8(child->v.text.text);
    }
    return text;
}

// The "charset" parameter of a Content-Type value.
std::optional<QByteArray> charsetParameter(QByteArrayView value)
{
    const QByteArray lower = value.toByteArray().toLower();
    const qsizetype at = lower.indexOf("charset");
    if (at < 0)
        return std::nullopt;
    qsizetype i = at + 7;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t'))
        ++i;
    if (i >= lower.size() || lower[i] != '=')
        return std::nullopt;
    ++i;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t'))
        ++i;
    QByteArray label;
    const bool quoted = i < lower.size() && (lower[i] == '"' || lower[i] == '\'');
    const char quote = quoted ? lower[i++] : 0;
    while (i < lower.size()) {
        const char c = lower[i++];
        if (quoted ? c == quote : (c == ';' || c == ' ' || c == '\t' || c == ','))
            break;
        label += c;
    }
    label = label.trimmed();
    if (label.isEmpty())
        return std::nullopt;
    return label;
}

// Browsers look for a page's own charset declaration in its first 1024 bytes.
constexpr qsizetype charsetPrescanBytes = 1024;

// The charset a page's own <meta> names. Charsets that cannot be declared from inside the page (the UTF-16
// family) mean UTF-8, as browsers read them.
std::optional<QByteArray> metaCharset(const QByteArray& bytes)
{
    std::optional<QByteArray> found;
    const ParsedPage page(bytes.left(charsetPrescanBytes));
    page.forEachElement([&](const GumboElement& element) {
        if (found || element.tag != GUMBO_TAG_META)
            return;
        if (const auto charset = attributeOf(element, "charset")) {
            const QByteArray label = charset->trimmed().toLower().toLatin1();
            if (!label.isEmpty())
                found = label;
            return;
        }
        const auto equiv = attributeOf(element, "http-equiv");
        const auto content = attributeOf(element, "content");
        if (equiv && content && equiv->trimmed().compare(u"content-type", Qt::CaseInsensitive) == 0)
            found = charsetParameter(content->toLatin1());
    });
    if (found && found->startsWith("utf-16"))
        found = QByteArray("utf-8");
    return found;
}

// Labels the web reads as windows-1252, whose extra characters pages rely on.
QByteArray converterName(const QByteArray& label)
{
    static const QByteArray westernLabels[] = {"iso-8859-1", "iso8859-1", "latin1", "l1", "us-ascii", "ascii",
                                               "iso_8859-1", "iso-ir-100", "cp819", "ibm819", "x-cp1252", "cp1252"};
    for (const QByteArray& western : westernLabels) {
        if (label == western)
            return "windows-1252";
    }
    return label;
}

// The bytes decoded with an ICU converter; none when ICU does not know the charset.
std::optional<QString> decodedWith(const QByteArray& label, const QByteArray& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(converterName(label).constData(), &status),
                                                                 &ucnv_close);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), nullptr, 0, bytes.constData(), int32_t(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), length, bytes.constData(), int32_t(bytes.size()),
                  &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return std::nullopt;
    return text;
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder.decode(bytes); // decoding happens only when the result is taken
    return !decoder.hasError();
}

// The parser's tree building slows down sharply with deep nesting (it walks the stack of open elements for most
// tags), so only the text up to this many tags is parsed: far more than any page's head holds.
constexpr int pageTagLimit = 4000;
// The text up to its `pageTagLimit`th tag ("<" followed by a letter, "/" or "!").
QByteArray withinTagLimit(const QByteArray& text)
{
    int tags = 0;
    for (qsizetype at = text.indexOf('<'); at >= 0 && at + 1 < text.size(); at = text.indexOf('<', at + 1)) {
        const char next = text.at(at + 1);
        const bool opensTag = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!';
        if (opensTag && ++tags > pageTagLimit)
            return text.left(at);
    }
    return text;
}

std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QUrl> pictureAddress(const std::optional<QString>& text, const QUrl& pageURL)
{
    if (!nonBlank(text))
        return std::nullopt;
    const QUrl url = pageURL.resolved(QUrl(text->trimmed()));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

QString decodedPageText(const QByteArray& bytes, const std::optional<QByteArray>& contentType)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE"))
        return decodedWith(bytes.startsWith("\xFE\xFF") ? "utf-16be" : "utf-16le", bytes.mid(2)).value_or(QString());
    std::optional<QByteArray> label = contentType ? charsetParameter(*contentType) : std::nullopt;
    if (!label)
        label = metaCharset(bytes);
    if (label) {
        if (*label == "utf-8" || *label == "utf8")
            return QString::fromUtf8(bytes);
        if (std::optional<QString> text = decodedWith(*label, bytes))
            return *text;
    }
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodedWith("windows-1252", bytes).value_or(QString::fromLatin1(bytes));
}

LinkPageHead LinkPageHead::read(const QByteArray& bytes, const std::optional<QByteArray>& contentType, const QUrl& pageURL)
{
    const ParsedPage page(withinTagLimit(decodedPageText(bytes, contentType).toUtf8()));
    std::optional<QString> ogTitle, twitterTitle, titleText, ogImage, twitterImage;
    bool isVideo = false;
    page.forEachElement([&](const GumboElement& element) {
        if (element.tag == GUMBO_TAG_TITLE) {
            if (!titleText)
                titleText = nonBlank(textOf(element));
            return;
        }
        if (element.tag != GUMBO_TAG_META)
            return;
        const QString name = attributeOf(element, "property").value_or(attributeOf(element, "name").value_or(QString()));
        const std::optional<QString> key = nonBlank(name) ? std::optional<QString>(name.trimmed().toLower()) : std::nullopt;
        if (!key)
            return;
        const std::optional<QString> content = nonBlank(attributeOf(element, "content"));
        if (!content)
            return;
        if (*key == u"og:title" && !ogTitle)
            ogTitle = content;
        else if (*key == u"twitter:title" && !twitterTitle)
            twitterTitle = content;
        else if ((*key == u"og:image" || *key == u"og:image:url" || *key == u"og:image:secure_url") && !ogImage)
            ogImage = content;
        else if ((*key == u"twitter:image" || *key == u"twitter:image:src") && !twitterImage)
            twitterImage = content;
        else if (*key == u"og:video" || *key == u"og:video:url" || *key == u"og:video:secure_url" || *key == u"twitter:player")
            isVideo = true;
        else if (*key == u"og:type" && content->trimmed().startsWith(u"video", Qt::CaseInsensitive))
            isVideo = true;
    });
    LinkPageHead head;
    head.title = ogTitle ? ogTitle : twitterTitle ? twitterTitle : titleText;
    head.imageURL = pictureAddress(ogImage, pageURL);
    if (!head.imageURL)
        head.imageURL = pictureAddress(twitterImage, pageURL);
    head.isVideo = isVideo;
    return head;
}

bool isHtmlContentType(const std::optional<QByteArray>& contentType)
{
    if (!contentType)
        return false;
    const QByteArray type = contentType->split(';').first().trimmed().toLower();
    return type == "text/html" || type == "application/xhtml+xml";
}

std::function<bool(QByteArrayView)> headEndWatcher()
{
    auto tail = std::make_shared<QByteArray>();
    return [tail](QByteArrayView piece) {
        // The last bytes of the previous pieces come first, so that a mark split across pieces is still seen.
        const QByteArray window = (*tail + piece.toByteArray()).toLower();
        *tail = window.right(5);
        return window.contains("</head");
    };
}

} // namespace DataLayer
