/*
 * Checks the small derived values of the meme template model: library ids, review shares,
 * favourite-aware equality, pixel aspect ratios, and the case-sensitive raw-string vocabulary of
 * sorts, kinds, use kinds, styles and effects.
 */
#include "Domain/Memes/MemeBackground.h"
#include "Domain/Memes/MemeStyle.h"
#include "Domain/Memes/TemplateListing.h"
#include "tests/Domain/Memes/Samples.h"

#include <gtest/gtest.h>

using namespace Domain;
using namespace DomainTesting;

TEST(Template, DerivedValues)
{
    // Only a library template carries a library id; a GIF whose id text is "42" still yields no
    // library template id, and a photo background has none either.
    EXPECT_EQ(gifTemplate("a").libraryId(), std::nullopt);
    EXPECT_EQ(libraryTemplate(42).libraryId(), 42);
    EXPECT_EQ(MemeBackground::fromTemplate(libraryTemplate(42)).libraryTemplateId(), 42);
    EXPECT_EQ(MemeBackground::fromTemplate(gifTemplate("42")).libraryTemplateId(), std::nullopt);
    EXPECT_EQ(MemeBackground::photo("a.jpg").libraryTemplateId(), std::nullopt);

    Template reviewed = libraryTemplate(1);
    // With no reviews there is no share at all; with one accepted out of three the share is 1.0 /
    // 3.0.
    EXPECT_EQ(reviewed.acceptedShare(), std::nullopt);
    reviewed.reviews = {{true}, {false}, {false}};
    EXPECT_DOUBLE_EQ(*reviewed.acceptedShare(), 1.0 / 3.0);

    Template favourite = libraryTemplate(1);
    favourite.isFavorite = true;
    // Equality compares the favourite flag too, so the two templates differ, while id() ignores it
    // and stays the same.
    EXPECT_NE(favourite, libraryTemplate(1));
    EXPECT_EQ(favourite.id(), libraryTemplate(1).id());
    EXPECT_NE(Template::Source::library(7), Template::Source::giphy("7"));
}

TEST(PixelSize, AspectRatio)
{
    // A zero or negative side gives no ratio rather than infinity or a negative value; 300 by 200
    // gives 300 / 200 = 1.5.
    EXPECT_EQ((PixelSize{300, 0}).aspectRatio(), std::nullopt);
    EXPECT_EQ((PixelSize{300, 200}).aspectRatio(), 1.5);
    EXPECT_EQ((PixelSize{-300, 200}).aspectRatio(), std::nullopt);
}

TEST(TemplateVocabulary, RawValuesAreExact)
{
    // Parsing is exact and case-sensitive, so "New" is rejected, and every sort in
    // allTemplateSorts round-trips through its raw value.
    EXPECT_EQ(templateSortFromRawValue(u"new"), TemplateSort::new_);
    EXPECT_EQ(templateSortFromRawValue(u"New"), std::nullopt);
    EXPECT_EQ(templateKindFromRawValue(u"gifs"), TemplateKind::gifs);
    EXPECT_EQ(templateUseKindFromRawValue(u"share"), TemplateUseKind::share);
    EXPECT_EQ(templateUseKindFromRawValue(u"saved"), std::nullopt);
    for (TemplateSort sort : allTemplateSorts)
        EXPECT_EQ(templateSortFromRawValue(rawValue(sort)), sort);
    EXPECT_EQ(TemplatePage::empty(), (TemplatePage{{}, false}));
}

TEST(MemeStyleAndEffect, RawValuesTitlesAndBands)
{
    EXPECT_EQ(rawValue(MemeStyle::topAndBottom), QString("topAndBottom"));
    EXPECT_EQ(memeStyleFromRawValue(u"TopAndBottom"), std::nullopt);
    // Only the single-band styles report a band; freeform and top-and-bottom do not.
    EXPECT_FALSE(hasBand(MemeStyle::freeform));
    EXPECT_FALSE(hasBand(MemeStyle::topAndBottom));
    EXPECT_TRUE(hasBand(MemeStyle::topOnly));
    EXPECT_TRUE(hasBand(MemeStyle::bottomOnly));
    for (MemeEffect effect : allMemeEffects) {
        EXPECT_FALSE(title(effect).isEmpty());
        EXPECT_FALSE(emoji(effect).isEmpty());
        EXPECT_EQ(memeEffectFromRawValue(rawValue(effect)), effect);
    }
    EXPECT_EQ(title(MemeEffect::inverted), QString("Upside dark"));
}
