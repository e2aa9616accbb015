/*
 * Checks MemeLayer in four areas: when a layer counts as an untyped placeholder, how allowedScale
 * clamps a proposed scale, which derived values text and image layers expose, and how Placement
 * and Content reject JSON naming zero or several cases. Two helpers build free-placed layers
 * centred at (0.5, 0.5) with height 0, so each case varies only the width, caption text, text size
 * or placeholder.
 */
#include "Domain/Memes/MemeLayer.h"
#include "tests/Domain/Memes/JsonTesting.h"

#include <limits>

using namespace Domain;
using namespace DomainTesting;

namespace {
// Builds a text layer from the classic style with its size overridden. The placeholder is passed
// through as given, so std::nullopt means no hint, while an empty QString still counts as one.
MemeLayer caption(QString text, std::optional<QString> placeholder, double width = 0.5, double size = 0.1)
{
    TextStyle style = TextStyle::classic();
    style.size = size;
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(std::move(text), style),
                     MemeLayer::Placement::free({0.5, 0.5, width, 0}), std::move(placeholder)};
}

// A bundled sticker whose only varying inputs are its width and its optional placeholder hint.
MemeLayer sticker(double width, std::optional<QString> placeholder = std::nullopt)
{
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::sticker(StickerSource::bundled("cat")),
                     MemeLayer::Placement::free({0.5, 0.5, width, 0}), std::move(placeholder)};
}
} // namespace

// A caption qualifies only when its text is blank (spaces or a newline) and a placeholder is
// present, even an empty one. A sticker qualifies by having a placeholder alone.
TEST(MemeLayer, UntypedPlaceholders)
{
    EXPECT_TRUE(caption("   ", QString("Top text")).isUntypedPlaceholder());
    EXPECT_TRUE(caption(" \n", QString("")).isUntypedPlaceholder());
    EXPECT_FALSE(caption(" a ", QString("Top text")).isUntypedPlaceholder());
    EXPECT_FALSE(caption("", std::nullopt).isUntypedPlaceholder());
    EXPECT_TRUE(sticker(0.3, QString("hint")).isUntypedPlaceholder());
    EXPECT_FALSE(sticker(0.3).isUntypedPlaceholder());
}

TEST(MemeLayer, AllowedScaleKeepsWidthAndCaptionSizeInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MemeLayer top = caption("a", std::nullopt);
    top.placement = MemeLayer::Placement::top();

    // Invalid proposals (zero, negative, infinite, NaN) and a fixed placement all answer 1.
    // Otherwise the expected values show clamping: 4 is cut to 3, 0.1 is raised to 0.16, and 1.2
    // passes unchanged. A caption of width 0.05 and size 0.29, whose limits cannot both hold,
    // answers 1 whether the proposal is above or below 1.
    const struct {
        const char* name;
        MemeLayer layer;
        double proposed;
        double expected;
    } cases[] = {
        {"zero", sticker(0.5), 0, 1},
        {"negative", sticker(0.5), -2, 1},
        {"infinite", sticker(0.5), inf, 1},
        {"not a number", sticker(0.5), nan, 1},
        {"fixed placement", top, 2, 1},
        {"sticker widest", sticker(0.5), 4, 3},
        {"sticker narrowest", sticker(0.5), 0.1, 0.16},
        {"sticker free", sticker(0.5), 1.2, 1.2},
        {"caption largest size and widest", caption("a", std::nullopt, 0.5, 0.1), 4, 3},
        {"caption narrowest before smallest size", caption("a", std::nullopt, 0.5, 0.1), 0.1, 0.16},
        {"caption limits conflict", caption("a", std::nullopt, 0.05, 0.29), 1.01, 1},
        {"caption limits conflict, large", caption("a", std::nullopt, 0.05, 0.29), 0.5, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.layer.allowedScale(c.proposed), c.expected, 1e-12) << c.name;
}

TEST(MemeLayer, DerivedValues)
{
    const MemeLayer text = caption("hi", std::nullopt);
    EXPECT_EQ(text.text(), QString("hi"));
    EXPECT_EQ(text.transform()->width, 0.5);
    EXPECT_EQ(text.textStyle()->size, 0.1);
    // An image on a band placement has no text, no style and no free transform, so each accessor
    // answers std::nullopt.
    const MemeLayer picture{QUuid::createUuid(), MemeLayer::Content::image("a.png"), MemeLayer::Placement::band(), {}};
    EXPECT_EQ(picture.text(), std::nullopt);
    EXPECT_EQ(picture.textStyle(), std::nullopt);
    EXPECT_EQ(picture.transform(), std::nullopt);
}

TEST(MemeLayer, PlacementAndContentCases)
{
    EXPECT_EQ(MemeLayer::Placement::fromJson(json(R"({"top":{}})")), MemeLayer::Placement::top());
    // A single known key selects the case; its body and an unknown sibling key are ignored, so
    // this still reads as top.
    EXPECT_EQ(MemeLayer::Placement::fromJson(json(R"({"top":{"x":1},"unknown":3})")), MemeLayer::Placement::top());
    EXPECT_EQ(MemeLayer::Placement::fromJson(json(R"({"band":{}})")), MemeLayer::Placement::band());
    // No case key, or two case keys, fail with the invalidKeyCount message. A free placement with
    // an empty body fails with another message, and the test only requires that message to be
    // non-empty.
    EXPECT_EQ(readFailure<MemeLayer::Placement>(R"({})"), invalidKeyCount);
    EXPECT_EQ(readFailure<MemeLayer::Placement>(R"({"top":{},"band":{}})"), invalidKeyCount);
    EXPECT_FALSE(readFailure<MemeLayer::Placement>(R"({"free":{}})").isEmpty());
    // Content with one case key still fails when the reader rejects its body; only a non-empty
    // failure message is checked.
    EXPECT_FALSE(readFailure<MemeLayer::Content>(R"({"text":{"_0":"a"}})").isEmpty());
    EXPECT_FALSE(readFailure<MemeLayer::Content>(R"({"image":{"_0":"a.png"}})").isEmpty());
    EXPECT_EQ(readFailure<MemeLayer::Content>(R"({"text":{},"image":{}})"), invalidKeyCount);
}
