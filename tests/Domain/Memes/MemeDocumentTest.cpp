/*
 * Checks the edits and queries of a meme document. Switching style restyles, moves, merges, drops
 * or rebuilds captions. Adding layers chooses their default style and place. Moving a caption
 * scales its text and clamps values that are not finite. Other tests cover filling, removing and
 * reordering layers, and queries about content, attachments, caption text and asset files. Helpers
 * build layers with fresh ids on every call, so the tests can tell kept layers from rebuilt ones.
 */
#include "Domain/Memes/MemeDocument.h"
#include "tests/Domain/Memes/Samples.h"

#include <gtest/gtest.h>

using namespace Domain;
using namespace DomainTesting;

namespace {
// Uses a fresh id, a template background without boxes and a fixed date, with no soundtrack or
// effect.
MemeDocument document(MemeStyle style, QList<MemeLayer> layers = {})
{
    return MemeDocument{QUuid::createUuid(), MemeBackground::fromTemplate(libraryTemplate(1)), style,
                        std::move(layers), Support::Date{10}, std::nullopt, std::nullopt};
}

// Each call makes a new id, so two captions with equal text never compare equal.
MemeLayer caption(QString text, MemeLayer::Placement placement, TextStyle style = TextStyle::classic(),
                  std::optional<QString> placeholder = std::nullopt)
{
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(std::move(text), std::move(style)),
                     std::move(placement), std::move(placeholder)};
}

// The transform is centre (0.4, centerY), width 0.6 and rotation 0.1.
MemeLayer freeCaption(QString text, double centerY = 0.3, TextStyle style = TextStyle::classic(),
                      std::optional<QString> placeholder = std::nullopt)
{
    return caption(std::move(text), MemeLayer::Placement::free({0.4, centerY, 0.6, 0.1}), std::move(style),
                   std::move(placeholder));
}

// The sticker sits free at the centre with width 0.3, or in the fixed top placement when free is
// false.
MemeLayer stickerLayer(StickerSource source = StickerSource::bundled("cat"), bool free = true)
{
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::sticker(std::move(source)),
                     free ? MemeLayer::Placement::free({0.5, 0.5, 0.3, 0}) : MemeLayer::Placement::top(), std::nullopt};
}

// All Giphy stickers share the same URLs, so only the id tells them apart.
StickerSource gif(QString id)
{
    return StickerSource::giphy({id, QUrl("https://g.example.com/p.gif"), QUrl("https://g.example.com/i.gif")});
}

TextStyle customStyle()
{
    return TextStyle{MemeFont::named(QString("Futura")), 0.07, RGBAColor{0.2, 0.4, 0.6, 1}, std::nullopt,
                     CaptionAlignment::trailing, false};
}

// Any layer that is neither text nor sticker is reported as "<image>".
QList<QString> texts(const MemeDocument& d)
{
    QList<QString> result;
    for (const MemeLayer& layer : d.layers)
        result.append(layer.text().value_or("<" + QString(layer.content.asSticker() ? "sticker" : "image") + ">"));
    return result;
}

const MemeLayer::Placement top = MemeLayer::Placement::top();
const MemeLayer::Placement bottom = MemeLayer::Placement::bottom();
const MemeLayer::Placement band = MemeLayer::Placement::band();
} // namespace

TEST(MemeDocument, ChangeStyleTable)
{
    // The size is changed to 0.09 so this style no longer equals TextStyle::band().
    const TextStyle bandFontStyle = [] {
        TextStyle s = TextStyle::band();
        s.size = 0.09;
        return s;
    }();
    // Each row names a switch, the layers before it, the texts after it and the first caption's
    // style. Expected joins: for top and bottom, "a", "" and "c" give top "a" and bottom "" + " "
    // + "c" = " c". For a band, only non-empty captions join: "a" + " " + " c " = "a  c ".
    const struct {
        const char* name;
        MemeStyle from;
        QList<MemeLayer> layers;
        MemeStyle to;
        QList<QString> expectedTexts;
        std::optional<TextStyle> expectedStyle; // of the first caption
    } cases[] = {
        {"placeholders in the band font to top and bottom", MemeStyle::freeform,
         {freeCaption(" ", 0.2, bandFontStyle, QString("a")), freeCaption("", 0.8, bandFontStyle, QString("b"))},
         MemeStyle::topAndBottom, {" ", ""}, TextStyle::classic()},
        {"placeholders in a custom font to top and bottom", MemeStyle::freeform,
         {freeCaption("", 0.2, customStyle(), QString("a")), freeCaption("", 0.8, customStyle(), QString("b"))},
         MemeStyle::topAndBottom, {"", ""}, customStyle()},
        {"empty captions to freeform", MemeStyle::topAndBottom, {caption("", top), caption(" \n", bottom)},
         MemeStyle::freeform, {}, std::nullopt},
        {"no captions to top only", MemeStyle::freeform, {stickerLayer()}, MemeStyle::topOnly, {"", "<sticker>"},
         TextStyle::band()},
        {"captions over a sticker to top and bottom", MemeStyle::freeform,
         {stickerLayer(), freeCaption("a"), freeCaption("b")}, MemeStyle::topAndBottom, {"a", "b", "<sticker>"},
         TextStyle::classic()},
        {"empty middle caption keeps its separator", MemeStyle::freeform,
         {freeCaption("a"), freeCaption(""), freeCaption("c")}, MemeStyle::topAndBottom, {"a", " c"},
         TextStyle::classic()},
        {"band text joins non-empty captions", MemeStyle::freeform,
         {freeCaption("a"), freeCaption(""), freeCaption(" c ")}, MemeStyle::bottomOnly, {"a  c "},
         TextStyle::band()},
        {"top only to bottom only", MemeStyle::topOnly, {caption("band text", band, customStyle())},
         MemeStyle::bottomOnly, {"band text"}, TextStyle::band()},
    };
    for (const auto& c : cases) {
        MemeDocument d = document(c.from, c.layers);
        // A copy is kept so that the id, the creation date and the old layer ids can be compared
        // after the change.
        const MemeDocument before = d;
        d.changeStyle(c.to);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.style, c.to);
        EXPECT_EQ(d.id, before.id);
        EXPECT_EQ(d.createdAt, before.createdAt);
        EXPECT_EQ(texts(d), c.expectedTexts);
        if (c.expectedStyle)
            EXPECT_EQ(d.layers.first().textStyle(), c.expectedStyle);
        // After any switch, no text layer keeps a placeholder.
        for (const MemeLayer& layer : d.layers) {
            if (!layer.content.asText())
                continue;
            EXPECT_EQ(layer.placeholder, std::nullopt);
            // Top and bottom and the band styles rebuild captions, while switching to freeform
            // keeps ids, as the next test shows.
            if (c.to == MemeStyle::topAndBottom || hasBand(c.to)) // rebuilt captions get fresh ids
                for (const MemeLayer& old : before.layers)
                    EXPECT_NE(layer.id, old.id);
        }
    }
}

TEST(MemeDocument, ChangeStyleDetails)
{
    // Switching to the current style changes nothing, ids included.
    MemeDocument same = document(MemeStyle::topAndBottom, {caption("a", top), caption("", bottom)});
    const MemeDocument unchanged = same;
    same.changeStyle(MemeStyle::topAndBottom);
    EXPECT_EQ(same, unchanged);

    // Kept captions keep ids; fixed ones move to their free spots.
    const MemeLayer bottomCaption = caption("b", bottom);
    // The empty top caption is dropped. The bottom one keeps its id and moves to centre y 0.88
    // with width 0.92.
    MemeDocument onlyBottom = document(MemeStyle::topAndBottom, {caption("", top), bottomCaption});
    onlyBottom.changeStyle(MemeStyle::freeform);
    ASSERT_EQ(onlyBottom.layers.size(), 1);
    EXPECT_EQ(onlyBottom.layers[0].id, bottomCaption.id);
    EXPECT_EQ(onlyBottom.layers[0].transform(), (LayerTransform{0.5, 0.88, 0.92, 0}));

    const MemeLayer freeOne = freeCaption("free", 0.3);
    // The first top goes to 0.12 and the bottom to 0.88. The free caption is untouched, and a
    // second top and the band caption both land at 0.5.
    MemeDocument mixed = document(MemeStyle::topAndBottom,
                                  {caption("t", top), caption("b", bottom), freeOne, caption("x", top), caption("y", band)});
    mixed.changeStyle(MemeStyle::freeform);
    QList<double> centers;
    for (const MemeLayer& layer : mixed.layers)
        centers.append(layer.transform()->centerY);
    EXPECT_EQ(centers, (QList<double>{0.12, 0.88, 0.3, 0.5, 0.5}));
    EXPECT_EQ(mixed.layers[2], freeOne);

    // A single free caption becomes the band, and its custom style is replaced by the band style.
    MemeDocument banded = document(MemeStyle::freeform, {freeCaption("only", 0.5, customStyle())});
    banded.changeStyle(MemeStyle::topOnly);
    EXPECT_EQ(banded.layers[0].placement, band);
    EXPECT_EQ(banded.layers[0].textStyle(), TextStyle::band());
}

TEST(MemeDocument, AddingLayers)
{
    MemeDocument d = document(MemeStyle::freeform);
    const QUuid first = d.addText("a");
    EXPECT_EQ(d.layers.last().textStyle(), TextStyle::classic());
    EXPECT_EQ(d.layers.last().transform(), (LayerTransform{0.5, 0.5, 0.8, 0}));
    // This custom style becomes the default for the next text added without a style, as "c" shows.
    d.addText("b", customStyle());
    d.addSticker(StickerSource::bundled("cat"));
    const QUuid third = d.addText("c");
    EXPECT_EQ(d.layers.last().textStyle(), customStyle());
    // The sticker added third has width 0.3.
    EXPECT_EQ(d.layers[2].transform()->width, 0.3);
    // An image keeps the width given.
    d.addImage("layer-x.png", 3.0);
    EXPECT_EQ(d.layers.last().transform()->width, 3.0);
    EXPECT_NE(first, third);
    EXPECT_EQ(d.layers.last().placeholder, std::nullopt);
    EXPECT_EQ(texts(d), (QList<QString>{"a", "b", "<sticker>", "c", "<image>"}));
}

TEST(MemeDocument, SetTransformScalesTheCaptionSize)
{
    // Text size follows width: 0.1 × 1.0/0.5 = 0.2. A width of 2.0 would give 0.4 and stops at
    // 0.3. A width of 0.01 would give 0.002 and rises to 0.0125.
    const struct {
        double newWidth;
        double expectedSize;
    } cases[] = {{1.0, 0.2}, {2.0, 0.3}, {0.01, 0.0125}, {0.5, 0.1}};
    for (const auto& c : cases) {
        TextStyle style = TextStyle::classic();
        style.size = 0.1;
        MemeLayer layer = caption("a", MemeLayer::Placement::free({0.5, 0.5, 0.5, 0}), style);
        MemeDocument d = document(MemeStyle::freeform, {layer});
        const LayerTransform moved{0.2, 0.3, c.newWidth, 1};
        d.setTransform(moved, layer.id);
        EXPECT_EQ(d.layers[0].transform(), moved);
        EXPECT_NEAR(d.layers[0].textStyle()->size, c.expectedSize, 1e-12) << c.newWidth;
        EXPECT_EQ(d.layers[0].text(), QString("a"));
    }
    // A caption in a fixed placement ignores new transforms, and an unknown id changes nothing.
    MemeDocument fixed = document(MemeStyle::topAndBottom, {caption("a", top)});
    const MemeDocument before = fixed;
    fixed.setTransform({0.5, 0.5, 1, 0}, fixed.layers[0].id);
    fixed.setTransform({0.5, 0.5, 1, 0}, QUuid::createUuid());
    EXPECT_EQ(fixed, before);

    // Stickers move and scale without any style.
    MemeDocument withSticker = document(MemeStyle::freeform, {stickerLayer()});
    withSticker.setTransform({0.1, 0.1, 2, 0}, withSticker.layers[0].id);
    EXPECT_EQ(withSticker.layers[0].transform()->width, 2);
}

TEST(MemeDocument, SetTransformNeverStoresNumbersThatAreNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN keeps the layer's own value, and infinities take the nearest limit. An infinite rotation
    // keeps 0.25.
    const struct {
        LayerTransform given;
        LayerTransform stored;
    } cases[] = {
        // Not a number keeps the layer's own value; infinities take the nearest limit.
        {{nan, nan, nan, nan}, {0.4, 0.6, 0.5, 0.25}},
        {{inf, -inf, inf, inf}, {1, 0, LayerTransform::widest, 0.25}},
        {{-inf, inf, -inf, -inf}, {0, 1, LayerTransform::narrowest, 0.25}},
        {{0.2, nan, 0.25, 1}, {0.2, 0.6, 0.25, 1}},
    };
    for (const auto& c : cases) {
        TextStyle style = TextStyle::classic();
        style.size = 0.1;
        MemeLayer layer = caption("a", MemeLayer::Placement::free({0.4, 0.6, 0.5, 0.25}), style);
        MemeDocument d = document(MemeStyle::freeform, {layer});
        d.setTransform(c.given, layer.id);
        EXPECT_EQ(d.layers[0].transform(), c.stored);
        // The size scales by the stored width over the old 0.5 and is then clamped.
        EXPECT_NEAR(d.layers[0].textStyle()->size, TextStyle::clampedSize(0.1 * c.stored.width / 0.5), 1e-12);
        EXPECT_NO_THROW(d.toJson());
    }
}

TEST(MemeDocument, SetTextRemoveAndOrder)
{
    const MemeLayer slot = freeCaption("", 0.2, TextStyle::classic(), QString("Top text"));
    const MemeLayer sticker = stickerLayer();
    MemeDocument d = document(MemeStyle::freeform, {slot, sticker});
    // An empty caption slot with a placeholder survives removal, but once filled the same call
    // deletes it.
    d.remove(slot.id);
    EXPECT_EQ(d.layers.size(), 2);
    d.setText("filled", customStyle(), slot.id);
    EXPECT_EQ(d.layers[0].placeholder, QString("Top text"));
    EXPECT_EQ(d.layers[0].textStyle(), customStyle());
    // Setting text on a sticker leaves it unchanged.
    d.setText("ignored", customStyle(), sticker.id);
    EXPECT_EQ(d.layers[1], sticker);
    d.remove(slot.id);
    EXPECT_EQ(d.layers, (QList<MemeLayer>{sticker}));

    const MemeLayer a = stickerLayer(), b = stickerLayer(), c = stickerLayer();
    MemeDocument ordered = document(MemeStyle::freeform, {a, b, c});
    // The last layer cannot move forward and the first cannot move back; an unknown id is ignored.
    ordered.bringForward(c.id);
    ordered.sendBackward(a.id);
    ordered.bringForward(QUuid::createUuid());
    EXPECT_EQ(ordered.layers, (QList<MemeLayer>{a, b, c}));
    ordered.bringForward(a.id);
    EXPECT_EQ(ordered.layers, (QList<MemeLayer>{b, a, c}));
    ordered.sendBackward(c.id);
    EXPECT_EQ(ordered.layers, (QList<MemeLayer>{b, c, a}));
}

TEST(MemeDocument, Queries)
{
    // Whitespace-only captions count as no content. An effect alone adds none, while a soundtrack
    // does and ends the blank template.
    MemeDocument blank = document(MemeStyle::topAndBottom, {caption("  ", top), caption("\n", bottom)});
    EXPECT_FALSE(blank.hasContent());
    EXPECT_TRUE(blank.isBlankTemplate());
    blank.effect = MemeEffect::noir;
    EXPECT_FALSE(blank.hasContent());
    blank.soundtrack = MemeSoundtrack(MemeSoundtrack::Source::library("boom"), 1, 0, 1);
    EXPECT_TRUE(blank.hasContent());
    EXPECT_FALSE(blank.isBlankTemplate());

    // This top-and-bottom document with two filled captions reports no counts at all.
    const MemeDocument filled = document(MemeStyle::topAndBottom, {caption("a", top), caption("b", bottom)});
    EXPECT_EQ(filled.attachmentCounts(), std::nullopt);
    EXPECT_FALSE(filled.hasMovingLayers());

    MemeDocument mixed = document(MemeStyle::freeform,
                                  {freeCaption("x"), freeCaption(" "), stickerLayer(gif("1")), stickerLayer(gif("2")),
                                   stickerLayer(), stickerLayer(gif("3"), false)});
    // The whitespace caption is not counted. Giphy stickers count as gif even in a fixed
    // placement, and the bundled one counts as sticker.
    EXPECT_EQ(mixed.attachmentCounts(), (QMap<QString, int>{{"text", 1}, {"gif", 2}, {"sticker", 1}}));
    EXPECT_TRUE(mixed.hasMovingLayers());
    mixed.addImage("i.png", 0.5);
    EXPECT_EQ(mixed.attachmentCounts()->value("image"), 1);

    // Non-empty captions join with one space.
    const MemeDocument captions = document(MemeStyle::freeform, {freeCaption("Hello"), freeCaption(""), freeCaption("world")});
    EXPECT_EQ(captions.captionText(), QString("Hello world"));

    MemeDocument assets = document(MemeStyle::freeform);
    assets.background = MemeBackground::video("background.mov");
    assets.addImage("layer-1.png", 0.5);
    assets.addText("t");
    assets.addImage("layer-2.png", 0.5);
    assets.soundtrack = MemeSoundtrack(MemeSoundtrack::Source::file("sound.m4a", "S"), 3, 0, 1);
    // Layer images come first in layer order, then the background, then the soundtrack file. Text
    // layers add nothing.
    EXPECT_EQ(assets.assetFileNames(), (QList<QString>{"layer-1.png", "layer-2.png", "background.mov", "sound.m4a"}));
    EXPECT_EQ(document(MemeStyle::freeform).assetFileNames(), QList<QString>());
}
