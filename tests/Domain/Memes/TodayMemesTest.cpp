/*
 * Tests TodayMemes, which joins template topics with the editor and publishing to turn a ready
 * meme into chat picture bytes. The fixture wires a real EditorUseCasesImpl and
 * PublishUseCasesImpl to the fakes from PublishingFakes over a temporary folder. The checks
 * therefore cover the media load, the single render, the draft discard, and an empty output folder
 * afterwards.
 */
#include "Domain/Memes/EditorUseCasesImpl.h"
#include "Domain/Memes/TodayMemes.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/PublishingFakes.h"
#include "tests/Domain/Memes/Samples.h"

#include <gtest/gtest.h>

using namespace Domain;
using namespace PublishingTesting;
using TestKit::runSync;

namespace {

// Template use cases that answer topics from the packs field only; every other call answers empty.
class PackTemplates final : public TemplateUseCases {
public:
    QList<TopicPack> packs;
    Support::Task<QList<TopicPack>> topics(Cancel) override { co_return QList<TopicPack>(packs); }

    Support::Task<TemplatePage> browse(TemplateKind, int, Cancel) override { co_return {}; }
    Support::Task<std::optional<TemplatePage>> savedFirstPage(TemplateKind) override { co_return std::nullopt; }
    Support::Task<TemplatePage> browse(TemplateKind, TemplateSort, int, Cancel) override { co_return {}; }
    Support::Task<std::optional<TemplatePage>> savedFirstPage(TemplateKind, TemplateSort) override
    {
        co_return std::nullopt;
    }
    Support::Task<TemplatePage> search(TemplateKind, QString, int, Cancel) override { co_return {}; }
    Support::Task<QList<Template>> promoted(Cancel) override { co_return {}; }
    Support::Task<QList<Template>> favorites(Cancel) override { co_return {}; }
    Support::Task<void> setFavorite(bool, Template, Cancel) override { co_return; }
};

class TodayMemesTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    std::shared_ptr<FakeDrafts> drafts = std::make_shared<FakeDrafts>(folder.filePath(QStringLiteral("Drafts")));
    std::shared_ptr<FakeMedia> media = std::make_shared<FakeMedia>();
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    std::shared_ptr<PackTemplates> templates = std::make_shared<PackTemplates>();
    std::shared_ptr<EditorUseCasesImpl> editor =
        std::make_shared<EditorUseCasesImpl>(media, drafts, nullptr, nullptr, nullptr);
    std::shared_ptr<PublishUseCasesImpl> publish = std::make_shared<PublishUseCasesImpl>(publishServices(
        renderer, drafts, std::make_shared<FakePoster>(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("Output")))));
    TodayMemes today{templates, editor, publish};

    // A ready meme on library template 5 with a top and a bottom text box, each 0.2 high, and one
    // line of text for each box.
    TopicPack::ReadyMeme meme{QStringLiteral("r1"),
                              DomainTesting::libraryTemplate(5, {TemplateTextBox{0, 0, 1, 0.2, 40, {}, {}, {}},
                                                                 TemplateTextBox{0, 0.8, 1, 0.2, 40, {}, {}, {}}}),
                              {QStringLiteral("when the"), QStringLiteral("build is green")}};
};

} // namespace

TEST_F(TodayMemesTest, TopicsComeFromTheTemplateUseCases)
{
    templates->packs = {TopicPack{QStringLiteral("p"), QStringLiteral("Monday"), QStringLiteral("☕"), {meme}}};
    EXPECT_EQ(runSync(today.topics()), templates->packs);
}

TEST_F(TodayMemesTest, AReadyMemeBecomesAChatPictureAndLeavesNothing)
{
    // One call drives a full pass: one media load of the template's background, one render without
    // watermark, and the rendered draft discarded as posted.
    const QByteArray bytes = runSync(today.picture(meme));
    ASSERT_EQ(renderer->calls.size(), 1);
    EXPECT_TRUE(bytes.startsWith("picture of "));
    EXPECT_FALSE(renderer->calls[0].watermark);
    ASSERT_EQ(media->calls.size(), 1);
    EXPECT_EQ(media->calls[0].first, MemeBackground::fromTemplate(meme.template_));
    EXPECT_TRUE(drafts->calls.contains("discardPosted " + Support::Ids::text(renderer->calls[0].document)));
    // The output folder stays empty, so the picture is handed back as bytes and no rendered file
    // is kept.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("Output"))).isEmpty());
}

TEST_F(TodayMemesTest, AnEditorFailureEndsItBeforeRendering)
{
    // A failing media load stops picture() before the renderer is ever called, and the fake's
    // failure reaches the caller.
    media->fails = true;
    EXPECT_THROW(runSync(today.picture(meme)), FakeFailure);
    EXPECT_TRUE(renderer->calls.isEmpty());
}
