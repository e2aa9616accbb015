/*
 * Checks LinkPageHead::read and two helpers. read turns a page's bytes and its optional
 * Content-Type into a title, a picture link resolved against the page address, and a video mark.
 * isHtmlContentType decides whether an answer counts as a page. headEndWatcher reports when the
 * head has ended, even when the text arrives in pieces. Each test is a table of cases checked with
 * EXPECT_EQ and labelled with its name, so a failure points at its row. readHead fixes the page
 * address and defaults the type to text/html, so most cases vary only the markup.
 */
#include "DataLayer/LinkPreviews/LinkPageHead.h"

#include <gtest/gtest.h>

using DataLayer::LinkPageHead;

namespace {

const QUrl page("https://news.example.com/a/story?id=1");

// Passing std::nullopt as contentType stands for an answer with no Content-Type header, which is
// how the charset cases reach the sniffing path.
LinkPageHead readHead(const QByteArray& html, std::optional<QByteArray> contentType = QByteArray("text/html"))
{
    return LinkPageHead::read(html, contentType, page);
}

} // namespace

TEST(LinkPageHead, TitlesPicturesAndVideoMarks)
{
    // The cases fix several rules. og: tags beat twitter: tags, which beat <title>, and meta names
    // match in any case, as TWITTER:IMAGE:SRC shows. A title keeps its whitespace but has entities
    // decoded. A blank content counts as absent. Only web schemes are kept for pictures. Any
    // og:video tag, a twitter:player, or an og:type starting with "video" marks a video. Text in
    // scripts, comments and svg is skipped, and a tag cut short at the end of input is dropped
    // without losing earlier results.
    const struct {
        const char* name;
        QByteArray html;
        // Built in the order title, picture, video mark, so LinkPageHead must be constructible
        // from those three values and comparable with ==.
        LinkPageHead expected;
    } cases[] = {
        {"open graph first",
         R"(<html><head><title>Plain</title><meta name="twitter:title" content="Tweet"><meta property="og:title" content="Graph">
            <meta property="og:image" content="/img/a.jpg"><meta name="twitter:image" content="https://t.example/b.png"></head>)",
         {QString("Graph"), QUrl("https://news.example.com/img/a.jpg"), false}},
        {"twitter next", R"(<meta name="twitter:title" content="Tweet"><title>Plain</title><meta name="TWITTER:IMAGE:SRC" content="//t.example/b.png">)",
         {QString("Tweet"), QUrl("https://t.example/b.png"), false}},
        {"title last, entities decoded", "<title>\n  Fish &amp; Chips &lt;3 </title>", {QString("\n  Fish & Chips <3 "), std::nullopt, false}},
        {"blank values are absent", R"(<meta property="og:title" content="  "><title>Real</title><meta property="og:image" content=" ">)",
         {QString("Real"), std::nullopt, false}},
        {"only web pictures", R"html(<meta property="og:image" content="javascript:alert(1)"><meta name="twitter:image" content="file:///etc/passwd">)html",
         {std::nullopt, std::nullopt, false}},
        {"video by tag", R"(<meta property="og:video:secure_url" content="https://v.example/x.mp4">)", {std::nullopt, std::nullopt, true}},
        {"video by player", R"(<meta name="twitter:player" content="https://v.example/embed">)", {std::nullopt, std::nullopt, true}},
        {"video by type", R"(<meta property="og:type" content="video.other">)", {std::nullopt, std::nullopt, true}},
        {"an article is no video", R"(<meta property="og:type" content="article">)", {std::nullopt, std::nullopt, false}},
        {"scripts and comments are not read",
         "<script>document.title='x'; var s='<title>Script</title>'</script><!-- <title>Comment</title> --><title>Shown</title>",
         {QString("Shown"), std::nullopt, false}},
        {"a title inside svg is not the page's", "<svg><title>Icon</title></svg><title>Page</title>", {QString("Page"), std::nullopt, false}},
        {"cut in the middle of a tag", R"(<title>Kept</title><meta property="og:title" cont)", {QString("Kept"), std::nullopt, false}},
        {"nothing", "", {std::nullopt, std::nullopt, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readHead(c.html), c.expected) << c.name;
}

TEST(LinkPageHead, CharsetFromTheHeaderOrThePage)
{
    // The title every case below must decode to; each input encodes this same text in a different
    // way.
    const QString cafe = QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC");
    const QByteArray latin = "<title>Caf\xE9 \x96 \x80</title>"; // windows-1252, as the web reads ISO-8859-1
    const QByteArray utf8 = "<title>Caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC</title>";
    // Charset choice in order: a byte order mark wins over the header, the header wins over a meta
    // tag, and a meta charset or http-equiv applies when the header names none. With no usable
    // label, bytes that are valid UTF-8 are read as UTF-8 and other bytes as windows-1252. An
    // unknown label falls back the same way.
    const struct {
        const char* name;
        QByteArray html;
        std::optional<QByteArray> contentType;
    } cases[] = {
        {"header ISO-8859-1", latin, QByteArray("text/html; charset=ISO-8859-1")},
        {"quoted header", latin, QByteArray("text/html;charset=\"iso-8859-1\"")},
        {"meta charset", R"(<meta charset="iso-8859-1">)" + latin, QByteArray("text/html")},
        {"meta http-equiv", R"(<meta http-equiv="Content-Type" content="text/html; charset=latin1">)" + latin, QByteArray("text/html")},
        {"header UTF-8", utf8, QByteArray("text/html; charset=utf-8")},
        {"header wins over meta", R"(<meta charset="iso-8859-1">)" + utf8, QByteArray("text/html; charset=UTF-8")},
        {"byte order mark wins", "\xEF\xBB\xBF" + utf8, QByteArray("text/html; charset=iso-8859-1")},
        {"valid UTF-8 without a charset", utf8, std::nullopt},
        {"other bytes without a charset", latin, std::nullopt},
        {"unknown charset", latin, QByteArray("text/html; charset=x-no-such-thing")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readHead(c.html, c.contentType).title, cafe) << c.name;
    // A multi-byte legacy encoding named in the header is decoded too, not only the single-byte
    // fallback.
    EXPECT_EQ(readHead("<title>\x82\xA0</title>", QByteArray("text/html; charset=Shift_JIS")).title, QString::fromUtf8("\xE3\x81\x82"));
}

TEST(LinkPageHead, HostilePagesAreReadWithinBounds)
{
    // The title comes first, followed by 200000 unclosed <div>s, so the title is found early but
    // the whole deep tree must still be built and torn down; a recursive walk would risk
    // exhausting the stack.
    QByteArray nested = "<title>Deep</title>";
    for (int i = 0; i < 200000; ++i)
        nested += "<div>";
    EXPECT_EQ(readHead(nested).title, QString("Deep")) << "a deep tree is walked and freed without recursion";
    QByteArray templates;
    // Fifty thousand nested <template><b> pairs. The title after them sits inside open template
    // content, so it is not taken as the page title, yet the read must still finish.
    for (int i = 0; i < 50000; ++i)
        templates += "<template><b>";
    EXPECT_EQ(readHead(templates + "<title>T</title>").title, std::nullopt);
    // 300000 NUL bytes before the title must not end the read; the title after them is still
    // found.
    EXPECT_EQ(readHead(QByteArray(300000, '\0') + "<title>Nul</title>").title, QString("Nul"));
    // With the header naming utf-8, each of the three invalid bytes becomes one U+FFFD replacement
    // character.
    EXPECT_EQ(readHead("<title>\xFF\xFE\xFD</title>", QByteArray("text/html; charset=utf-8")).title, QString(3, QChar(0xFFFD)));
}

TEST(LinkPageHead, OnlyHtmlAnswersArePages)
{
    // Matching ignores case, whitespace around the type and any parameters after ';', and also
    // accepts the XHTML type.
    for (const char* type : {"text/html", "TEXT/HTML; charset=utf-8", "application/xhtml+xml", " text/html ;q=1"})
        EXPECT_TRUE(DataLayer::isHtmlContentType(QByteArray(type))) << type;
    // "text/htmlx" shows the type must match exactly, not by prefix; an empty type and an absent
    // header are both refused.
    for (const char* type : {"image/png", "application/json", "text/plain", "text/htmlx", ""})
        EXPECT_FALSE(DataLayer::isHtmlContentType(QByteArray(type))) << type;
    EXPECT_FALSE(DataLayer::isHtmlContentType(std::nullopt));
}

TEST(LinkPageHead, TheHeadEndIsSeenAcrossPieces)
{
    const struct {
        QList<QByteArray> pieces;
        int endsAt; // the piece after which reading stops; -1: never
    } cases[] = {
        {{"<html><head><title>x</title>", "</head><body>"}, 1},
        {{"<html><head></HE", "AD>"}, 1},
        {{"<", "/", "h", "e", "a", "d", ">"}, 5},
        {{"<head><title>x</title>", "<body>no end"}, -1},
        {{"</headless"}, 0},
    };
    for (const auto& c : cases) {
        // A fresh watcher for each case, because it keeps state between calls: "</HE" followed by
        // "AD>" must still be recognised.
        const auto watcher = DataLayer::headEndWatcher();
        int endedAt = -1;
        // Feeding stops at the first true, so endedAt is the piece that completed "</head". The
        // watcher fires without the closing '>': the one-character case ends at piece 5 ("d"), and
        // "</headless" ends at piece 0.
        for (int i = 0; i < c.pieces.size() && endedAt < 0; ++i) {
            if (watcher(c.pieces[i]))
                endedAt = i;
        }
        EXPECT_EQ(endedAt, c.endsAt) << c.pieces.join("|").constData();
    }
}
