/*
 * Loads snippets of the components holding the 😂 emoji. For each colour scheme it sets the window
 * background to the palette's background and checks that the emoji draw in colour. For each
 * visible text item that holds the emoji, it asks TestKit's glyph check for the coloured pixels it
 * found. A second test starts a confetti burst and a row of loading tiles and counts coloured
 * pixels in the area of each.
 */
#include "DesignSystem/Colors/Palette.h"
#include "DesignSystem/Quick/ConfettiCanvas.h"
#include "DesignSystem/Quick/QuickFixture.h"
#include "Support/Kit/EmojiPixels.h"

#include <QDateTime>
#include <QTest>

// Emoji in every component come from the colour emoji font, in the light and the dark look: with the text's
// own colour made transparent they still draw, and in colour.
namespace {

using DesignSystem::DisplaySettings;

class EmojiTest : public QuickFixture {
protected:
    QImage grab()
    {
        // Gives the scene time to render the latest change before the window is captured.
        QTest::qWait(20);
        return window().grabWindow();
    }

    void useScheme(DisplaySettings::ColorScheme scheme)
    {
        settings.setColorScheme(scheme);
        // Matching the window colour to the palette keeps the background the same as the
        // component's own in each scheme.
        window().setColor(DesignSystem::Palette::background().resolve(scheme == DisplaySettings::Dark));
    }

    // The text items (labels, fields) whose text holds an emoji.
    QList<QQuickItem*> emojiTexts() const
    {
        QList<QQuickItem*> found;
        for (QQuickItem* item : root()->findChildren<QQuickItem*>()) {
            // Labels and inputs both count; hidden items are skipped.
            const bool isText = item->inherits("QQuickText") || item->inherits("QQuickTextInput");
            if (isText && item->isVisible() && item->property("text").toString().contains(QStringLiteral("\U0001F602")))
                found.append(item);
        }
        return found;
    }
};

constexpr DisplaySettings::ColorScheme schemes[] = {DisplaySettings::Light, DisplaySettings::Dark};

TEST_F(EmojiTest, TextsOfEveryComponentDrawEmojiInColour)
{
    const struct {
        const char* name;
        const char* qml;
    } cases[] = {
        {"fun button", R"(DSFunButton { text: "😂 Send it" })"},
        {"message view", R"(DSMessageView { symbol: "photo"; title: "😂 Title"; message: "😂 message"
                                             actionTitle: "😂 Again"; action: () => {} })"},
        {"banner", R"(DSBanner { message: "😂 offline"; actionTitle: "😂 Retry"; action: () => {} })"},
        {"search field", R"(DSSearchField { prompt: "Search"; text: "😂" })"},
        {"text styles", R"(Column {
            Text { text: "😂 body"; font: DSTypography.body }
            Text { text: "😂 caption"; font: DSTypography.caption }
            Text { text: "😂 headline"; font: DSTypography.headline }
            Text { text: "😂 title"; font: DSTypography.title }
            Text { text: "😂 default font" } })"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(show(QByteArray("import QtQuick\nimport DesignSystem\n") + c.qml, QSize(360, 320)));
        const QList<QQuickItem*> texts = emojiTexts();
        ASSERT_FALSE(texts.isEmpty());
        for (const auto scheme : schemes) {
            useScheme(scheme);
            for (QQuickItem* text : texts) {
                SCOPED_TRACE(text->property("text").toString().toStdString());
                // The check gets a callback that grabs the window, so it can capture the window
                // itself as often as it needs.
                const TestKit::ColourGlyphs glyphs = TestKit::colourGlyphs(*text, [this] { return grab(); });
                // Each emoji text needs more than 20 coloured pixels, and the number changed is
                // printed on failure.
                EXPECT_GT(glyphs.coloured, 20) << "changed " << glyphs.changed;
            }
        }
        destroyRoot();
    }
}

TEST_F(EmojiTest, ConfettiAndLoadingTilesDrawColourEmojiInBothLooks)
{
    ASSERT_TRUE(show(R"(
import QtQuick
import DesignSystem
Item {
    DSConfetti { objectName: "confetti"; width: 360; height: 240; pieces: ["😂", "🐸", "🔥"]; count: 40; duration: 2 }
    Row { y: 240; spacing: 6; Repeater { model: 3; DSLoadingTile { index: modelData; width: 110; height: 110 } } }
})",
                     QSize(360, 360)));
    auto* confetti = root()->findChild<DesignSystem::ConfettiCanvas*>();
    ASSERT_TRUE(confetti);
    // A burst well under way.
    child("confetti")->setProperty("startTime", double(QDateTime::currentMSecsSinceEpoch() - 1200));
    for (const auto scheme : schemes) {
        useScheme(scheme);
        confetti->setElapsed(1.2);
        const QImage image = grab();
        // The top 240 rows hold the confetti and the 120 rows below hold the tiles, so each part
        // is counted on its own.
        EXPECT_GT(TestKit::colouredPixels(image.copy(0, 0, 360, 240)), 500);
        // The tiles' emoji are faint (28 %) on a grey tile, but still not grey.
        EXPECT_GT(TestKit::colouredPixels(image.copy(0, 240, 360, 120), 12), 100);
    }
}

} // namespace
