/*
 * Tests the exact parsing of shared-item kinds and destinations, and the sharing use cases over a
 * fake repository. FakeSharedItems keeps waiting items by id. Its take removes an item and
 * rewrites the item's file URL under /taken/, while unopened only peeks at the first item.
 * Together these show that a peek can repeat but an item can be taken only once.
 */
#include "Domain/App/SharingUseCases.h"

#include "Domain/App/TestPrinters.h"
#include "Support/Kit/RunSync.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace Domain;

namespace {

// Waiting items by id; taking one moves it to "taken".
class FakeSharedItems final : public SharedItemRepository {
public:
    QMap<QString, SharedItem> waiting;

    Support::Task<std::optional<SharedItem>> take(QString id) override
    {
        if (!waiting.contains(id))
            co_return std::nullopt;
        // QMap::take removes the entry, so a second take with the same id finds nothing and
        // returns nullopt.
        SharedItem item = waiting.take(id);
        // Only the file name is kept, so /shared/a.gif becomes /taken/a.gif.
        item.fileURL = QUrl::fromLocalFile(QStringLiteral("/taken/") + item.fileURL.fileName());
        co_return item;
    }
    Support::Task<std::optional<SharedItem>> unopened() override
    {
        if (waiting.isEmpty())
            co_return std::nullopt;
        co_return SharedItem(waiting.first()); // a copy: co_return of an lvalue moves from it
    }
};

// A fixed id shared by both sharing tests.
const QString itemId = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

} // namespace

TEST(SharedItem, ReadsKindsAndDestinationsExactly)
{
    EXPECT_EQ(sharedItemKind(u"photo"), SharedItem::Kind::photo);
    EXPECT_EQ(sharedItemKind(u"gif"), SharedItem::Kind::gif);
    EXPECT_EQ(sharedItemKind(u"video"), SharedItem::Kind::video);
    EXPECT_EQ(sharedDestination(u"meme"), SharedDestination::meme);
    EXPECT_EQ(sharedDestination(u"chat"), SharedDestination::chat);
    // Parsing is exact: wrong case, an empty string, a trailing space or an unknown word each
    // gives nullopt for both the kind and the destination.
    for (const char16_t* text : {u"PHOTO", u"Gif", u"", u"chat ", u"image"}) {
        EXPECT_EQ(sharedItemKind(text), std::nullopt);
        EXPECT_EQ(sharedDestination(text), std::nullopt);
    }
    // Each kind's raw value parses back to the same kind.
    for (const auto kind : {SharedItem::Kind::photo, SharedItem::Kind::gif, SharedItem::Kind::video})
        EXPECT_EQ(sharedItemKind(rawValue(kind)), kind);
    // A gif may be sent in a chat, but a video may not.
    EXPECT_TRUE(canGoInAChat(SharedItem::Kind::gif));
    EXPECT_FALSE(canGoInAChat(SharedItem::Kind::video));
    EXPECT_EQ(allSharedDestinations(), (QList<SharedDestination>{SharedDestination::meme, SharedDestination::chat}));
}

TEST(SharingUseCases, TakesEachItemOnce)
{
    auto items = std::make_shared<FakeSharedItems>();
    items->waiting.insert(itemId, SharedItem{itemId, SharedItem::Kind::gif, SharedDestination::chat,
                                             QUrl::fromLocalFile("/shared/a.gif")});
    SharingUseCasesImpl useCases(items);

    // unopenedLink is called twice and gives the same link both times, because it only peeks and
    // leaves the item waiting.
    EXPECT_EQ(TestKit::runSync(useCases.unopenedLink()), DeepLink::shared(itemId, SharedDestination::chat));
    EXPECT_EQ(TestKit::runSync(useCases.unopenedLink()), DeepLink::shared(itemId, SharedDestination::chat));

    const auto taken = TestKit::runSync(useCases.take(itemId));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->fileURL, QUrl::fromLocalFile("/taken/a.gif"));
    // After one take the item is gone, so a second take and unopenedLink both answer nullopt.
    EXPECT_EQ(TestKit::runSync(useCases.take(itemId)), std::nullopt);
    EXPECT_EQ(TestKit::runSync(useCases.unopenedLink()), std::nullopt);
}

TEST(SharingUseCases, WithoutARepositoryNothingWaits)
{
    // A null repository is accepted, and both calls answer nullopt.
    SharingUseCasesImpl useCases(nullptr);
    EXPECT_EQ(TestKit::runSync(useCases.take(itemId)), std::nullopt);
    EXPECT_EQ(TestKit::runSync(useCases.unopenedLink()), std::nullopt);
}
