/*
 * Checks how a new meme document is built from its starting background. A background without text
 * boxes gets empty top and bottom captions. Template boxes become free captions, with positions,
 * widths and text sizes drawn from the boxes and clamped to finite limits. Ready captions fill
 * layers in order and can be shrunk to fit their boxes. The tests also cover the fitting
 * calculation itself and equality of the ways a creation can start.
 */
#include "Domain/Memes/CreationStart.h"
#include "Domain/Memes/MemeDocumentFactory.h"
#include "tests/Domain/Memes/Samples.h"

#include <gtest/gtest.h>

using namespace Domain;
using namespace DomainTesting;

namespace {
// Builds a template box from a normalised rectangle, leaving text, font and colour empty unless
// given, so that each test states only what it varies.
TemplateTextBox box(double x, double y, double w, double h, double pointSize = 0,
                    std::optional<QString> text = std::nullopt, std::optional<QString> font = std::nullopt,
                    std::optional<QString> color = std::nullopt)
{
    return TemplateTextBox{x, y, w, h, pointSize, std::move(text), std::move(font), std::move(color)};
}
} // namespace

TEST(MemeDocumentFactory, BackgroundsWithoutBoxesGetTopAndBottom)
{
    // Template, photo and video backgrounds without boxes must all give the same two-caption
    // document.
    for (const MemeBackground& background :
         {MemeBackground::fromTemplate(libraryTemplate(1)), MemeBackground::photo("background.jpg"),
          MemeBackground::video("background.mov")}) {
        // The creation date is passed explicitly so that createdAt can be compared.
        const MemeDocument d = MemeDocumentFactory::make(background, Support::Date{5});
        EXPECT_EQ(d.style, MemeStyle::topAndBottom);
        ASSERT_EQ(d.layers.size(), 2);
        EXPECT_EQ(d.layers[0].placement, MemeLayer::Placement::top());
        EXPECT_EQ(d.layers[1].placement, MemeLayer::Placement::bottom());
        for (const MemeLayer& layer : d.layers) {
            EXPECT_EQ(layer.content, MemeLayer::Content::text("", TextStyle::classic()));
            EXPECT_EQ(layer.placeholder, std::nullopt);
        }
        EXPECT_EQ(d.background, background);
        EXPECT_EQ(d.createdAt, Support::Date{5});
        EXPECT_EQ(d.soundtrack, std::nullopt);
        EXPECT_EQ(d.effect, std::nullopt);
    }
    // Two documents made from equal backgrounds still get different ids.
    EXPECT_NE(MemeDocumentFactory::make(MemeBackground::photo("a")).id,
              MemeDocumentFactory::make(MemeBackground::photo("a")).id);
}

TEST(MemeDocumentFactory, TemplateBoxesBecomeFreeCaptions)
{
    // The first box's text is padded and should become a trimmed placeholder. The second holds
    // only whitespace and is narrower than a caption may be. The third asks for a point size far
    // above the largest caption.
    const Template t = libraryTemplate(
        1, {box(0.1, 0.0, 0.8, 0.2, 0, QString("  Top text "), std::nullopt, std::nullopt),
            box(0.2, 0.5, 0.05, 0.1, 40, QString(" \n"), QString("Arial"), QString("#000000")),
            box(0.0, 0.8, 1.0, 0.2, 200, std::nullopt, QString("Impact"), QString("#00FF00"))});
    const MemeDocument d = MemeDocumentFactory::make(MemeBackground::fromTemplate(t));
    EXPECT_EQ(d.style, MemeStyle::freeform);
    ASSERT_EQ(d.layers.size(), 3);

    // Centres are box origin plus half its size: 0.1 + 0.8/2 = 0.5 and 0.0 + 0.2/2 = 0.1. The
    // second box's centre is (0.225, 0.55), and its 0.05 width is raised to 0.08. Its point size
    // 40 gives a size of 0.1.
    const struct {
        LayerTransform transform;
        TextStyle style;
        std::optional<QString> placeholder;
    } expected[] = {
        {{0.5, 0.1, 0.8, 0}, TextStyle::classic(), QString("Top text")},
        {{0.225, 0.55, 0.08, 0},
         TextStyle{MemeFont::arial(), 0.1, RGBAColor::black(), std::nullopt, CaptionAlignment::center, false},
         std::nullopt},
        // A point size of 200 would be half the picture: clamped to the largest caption.
        {{0.5, 0.9, 1.0, 0},
         TextStyle{MemeFont::impact(), 0.3, RGBAColor{0, 1, 0, 1}, RGBAColor::black(), CaptionAlignment::center, true},
         std::nullopt},
    };
    // The template's text never becomes caption text, only a placeholder. Widths are compared
    // exactly, since they come from the box or a fixed limit.
    for (int i = 0; i < 3; ++i) {
        const MemeLayer& layer = d.layers[i];
        EXPECT_EQ(layer.text(), QString(""));
        EXPECT_NEAR(layer.transform()->centerX, expected[i].transform.centerX, 1e-12) << i;
        EXPECT_NEAR(layer.transform()->centerY, expected[i].transform.centerY, 1e-12) << i;
        EXPECT_EQ(layer.transform()->width, expected[i].transform.width) << i;
        EXPECT_EQ(layer.transform()->rotation, 0);
        EXPECT_EQ(layer.textStyle(), expected[i].style) << i;
        EXPECT_EQ(layer.placeholder, expected[i].placeholder) << i;
    }
}

TEST(MemeDocumentFactory, BoxesThatAreNotFiniteGiveFiniteCaptions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN and infinities appear in position, width and height, and the last box also has a NaN
    // point size.
    const Template t = libraryTemplate(
        1, {box(0.1, 0.0, nan, 0.5), box(nan, inf, 0.5, 0.2), box(0.1, 0.2, inf, -inf), box(-inf, 0.2, -inf, nan, nan)});
    // Captions are supplied so that each layer also goes through caption fitting with these
    // values.
    const MemeDocument d = MemeDocumentFactory::make(MemeBackground::fromTemplate(t), {"a", "b", "c", "d"});
    // Not a number takes where a new caption sits; infinities take the nearest limit.
    const LayerTransform expected[] = {
        {0.5, 0.25, 0.8, 0},
        {0.5, 1, 0.5, 0},
        {1, 0, LayerTransform::widest, 0},
        {0, 0.5, LayerTransform::narrowest, 0},
    };
    ASSERT_EQ(d.layers.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.layers[i].transform(), expected[i]) << i;
        // Even a NaN point size must end inside the allowed text size range.
        const double size = d.layers[i].textStyle()->size;
        EXPECT_TRUE(size >= TextStyle::smallestSize && size <= TextStyle::largestSize) << i << " " << size;
        // A layer that holds no such number can be written into a draft.
        EXPECT_NO_THROW(d.layers[i].toJson()) << i;
    }
}

TEST(MemeDocumentFactory, ReadyCaptionsFillLayersInOrder)
{
    // Template 1 has no boxes, so captions go into the default top and bottom layers.
    const MemeBackground plain = MemeBackground::fromTemplate(libraryTemplate(1));
    // Extra captions are dropped and missing ones become empty, in the order given, while the
    // style stays classic.
    const struct {
        QList<QString> captions;
        QList<QString> expected;
    } cases[] = {
        {{"a", "b"}, {"a", "b"}},
        {{"a", "b", "c"}, {"a", "b"}},
        {{"a"}, {"a", ""}},
        {{}, {"", ""}},
    };
    for (const auto& c : cases) {
        const MemeDocument d = MemeDocumentFactory::make(plain, c.captions);
        QList<QString> texts;
        for (const MemeLayer& layer : d.layers) {
            texts.append(*layer.text());
            EXPECT_EQ(layer.textStyle(), TextStyle::classic());
        }
        EXPECT_EQ(texts, c.expected);
    }

    // Without a pixel size captions go in unfitted; with one they shrink to their boxes.
    const QList<TemplateTextBox> boxes{box(0, 0, 1, 0.05, 40), box(0, 0.9, 1, 0.1, 40)};
    // Without a pixel size, the first caption keeps point size 40 as 0.1 even though it overflows
    // a box 0.05 high.
    const MemeDocument unsized = MemeDocumentFactory::make(
        MemeBackground::fromTemplate(libraryTemplate(2, boxes, std::nullopt)), {"a very long caption indeed", "b"});
    EXPECT_EQ(unsized.layers[0].text(), QString("a very long caption indeed"));
    EXPECT_EQ(unsized.layers[0].textStyle()->size, 0.1);
    // With a 400 × 400 picture, the size shrinks below 0.1 and matches what a direct fittedSize
    // call gives for the first box.
    const MemeDocument sized = MemeDocumentFactory::make(
        MemeBackground::fromTemplate(libraryTemplate(2, boxes, PixelSize{400, 400})), {"a very long caption indeed", "b"});
    EXPECT_LT(sized.layers[0].textStyle()->size, 0.1);
    EXPECT_EQ(sized.layers[0].textStyle()->size,
              MemeDocumentFactory::fittedSize("a very long caption indeed", unsized.layers[0].textStyle().value(),
                                              boxes[0], 1.0));
}

TEST(MemeDocumentFactory, FittedSize)
{
    // Capitals are off, so only rows that ask for them measure the wider capital letters.
    TextStyle style = TextStyle::classic();
    style.allCaps = false;
    const auto sized = [&](double size, bool caps = false) {
        TextStyle s = style;
        s.size = size;
        s.allCaps = caps;
        return s;
    };
    const TemplateTextBox square = box(0, 0, 1, 0.1);
    // One empty row, shrinking three times by 0.92.
    EXPECT_NEAR(MemeDocumentFactory::fittedSize("", sized(0.1), square, 1), 0.0778688, 1e-12);
    EXPECT_EQ(MemeDocumentFactory::fittedSize("fits", sized(0.04), box(0, 0, 1, 1), 1), 0.04);
    // Starting at 0.04 or 0.01, overflowing text ends at 0.0125. From 0.2 the same text stops at
    // 0.05, a quarter of its start.
    EXPECT_EQ(MemeDocumentFactory::fittedSize(QString(400, u'x'), sized(0.04), box(0, 0, 0.1, 0.01), 1), 0.0125);
    EXPECT_EQ(MemeDocumentFactory::fittedSize(QString(400, u'x'), sized(0.2), box(0, 0, 0.1, 0.01), 1), 0.05);
    EXPECT_EQ(MemeDocumentFactory::fittedSize("x", sized(0.01), square, 1), 0.0125);
    // Line feeds make rows; "\r\n" is one character and does not.
    const TemplateTextBox tall = box(0, 0, 1, 0.24);
    // In a box 0.24 high, two rows fit at 0.1 but three do not.
    EXPECT_EQ(MemeDocumentFactory::fittedSize("a\r\nb", sized(0.1), tall, 1), 0.1);
    EXPECT_LT(MemeDocumentFactory::fittedSize("a\n\nb", sized(0.1), tall, 1), 0.1);
    // Capitals are wider: 20 characters fit one row at 0.5 but not at 0.55.
    const TemplateTextBox row = box(0, 0, 1, 0.12);
    EXPECT_EQ(MemeDocumentFactory::fittedSize(QString(20, u'x'), sized(0.1), row, 1), 0.1);
    EXPECT_LT(MemeDocumentFactory::fittedSize(QString(20, u'x'), sized(0.1, true), row, 1), 0.1);
    // An emoji family counts as one character.
    EXPECT_EQ(MemeDocumentFactory::fittedSize(QString(20, u'x') + "👨‍👩‍👧‍👦", sized(0.1), row, 1), MemeDocumentFactory::fittedSize(QString(21, u'x'), sized(0.1), row, 1));
    // A size that is not finite gives the lower limit.
    for (const double size : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(MemeDocumentFactory::fittedSize("abc", sized(size), square, 1), TextStyle::smallestSize) << size;
    // A box too wide to count in still ends.
    EXPECT_EQ(MemeDocumentFactory::fittedSize("abc", sized(0.1), box(0, 0, std::numeric_limits<double>::infinity(), 0.12), 1), 0.1);
}

// Equality compares both which kind of start it is and what it carries. Caption order matters, and
// the same string as photo data and as video path does not compare equal.
TEST(CreationStart, EqualityByCaseAndPayload)
{
    const Template t = libraryTemplate(1);
    EXPECT_NE(CreationStart::fromTemplate(t), CreationStart::readyMeme(t, {}));
    EXPECT_NE(CreationStart::readyMeme(t, {"a", "b"}), CreationStart::readyMeme(t, {"b", "a"}));
    EXPECT_EQ(CreationStart::readyMeme(t, {"a", "b"}), CreationStart::readyMeme(t, {"a", "b"}));
    EXPECT_EQ(CreationStart::photo("GIF89a"), CreationStart::photo("GIF89a"));
    EXPECT_NE(CreationStart::photo("GIF89a"), CreationStart::video(QUrl::fromLocalFile("/GIF89a")));
}
