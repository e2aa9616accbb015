#include "DataLayer/Chat/ChatSettingsStores.h"

#include "Support/Kit/TemporaryFolder.h"

#include <gtest/gtest.h>

using DataLayer::UserDefaultsChatDrafts;
using DataLayer::UserDefaultsUnreadMarks;

namespace {

class ChatSettingsStoresTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    Platform::SettingsSuites suites{Platform::Paths::inside(folder.path())};
    std::shared_ptr<Platform::Settings> standard = suites.standard();
};

} // namespace

TEST_F(ChatSettingsStoresTest, DraftsPerAccountAndThread)
{
    UserDefaultsChatDrafts drafts(suites);
    drafts.saveDraft("hi", "a", "t1");
    drafts.saveDraft("  ", "a", "t2");
    drafts.saveDraft("other", "b", "t1");
    EXPECT_EQ(drafts.draft("a", "t1"), "hi");
    EXPECT_EQ(drafts.draft("a", "t2"), "  ");
    EXPECT_EQ(drafts.draft("b", "t1"), "other");
    EXPECT_EQ(drafts.draft("b", "t2"), "");
    drafts.saveDraft("", "a", "t1");
    EXPECT_EQ(drafts.draft("a", "t1"), "");
    EXPECT_EQ(standard->dictionary(UserDefaultsChatDrafts::key),
              (QVariantMap{{"a/t2", "  "}, {"b/t1", "other"}}));
}

TEST_F(ChatSettingsStoresTest, ABadDraftCostsOnlyItself)
{
    standard->setDictionary(UserDefaultsChatDrafts::key,
                            QVariantMap{{"a/t1", "kept"}, {"a/t2", qint64(5)}, {"a/t3", QVariantList{"x"}}, {"b/t1", "also kept"}});
    UserDefaultsChatDrafts drafts(suites);
    EXPECT_EQ(drafts.drafts(), (QMap<QString, QString>{{"a/t1", "kept"}, {"b/t1", "also kept"}}));
    drafts.saveDraft("new", "a", "t4");
    EXPECT_EQ(standard->dictionary(UserDefaultsChatDrafts::key),
              (QVariantMap{{"a/t1", "kept"}, {"b/t1", "also kept"}, {"a/t4", "new"}}));

    // A value that is no dictionary at all reads as none and is replaced.
    standard->setText(UserDefaultsChatDrafts::key, "garbage");
    EXPECT_TRUE(drafts.drafts().isEmpty());
    drafts.saveDraft("fresh", "a", "t1");
    EXPECT_EQ(drafts.drafts(), (QMap<QString, QString>{{"a/t1", "fresh"}}));
}

TEST_F(ChatSettingsStoresTest, UnreadMarksAreSortedByText)
{
    UserDefaultsUnreadMarks marks(suites);
    for (const char* id : {"9", "10", "2", "9"})
        marks.setMarked(true, id);
    EXPECT_EQ(standard->array(UserDefaultsUnreadMarks::key), (QVariantList{"10", "2", "9"}));
    marks.setMarked(false, "7");
    EXPECT_EQ(standard->array(UserDefaultsUnreadMarks::key), (QVariantList{"10", "2", "9"}));
    marks.setMarked(false, "2");
    EXPECT_EQ(marks.marks(), (QSet<QString>{"10", "9"}));

    standard->setArray(UserDefaultsUnreadMarks::key, QVariantList{"1", true});
    EXPECT_TRUE(marks.marks().isEmpty());
    marks.setMarked(true, "3");
    EXPECT_EQ(standard->array(UserDefaultsUnreadMarks::key), (QVariantList{"3"}));
}

TEST_F(ChatSettingsStoresTest, ASuiteThatCannotOpenFallsBackToTheStandardSettings)
{
    UserDefaultsChatDrafts drafts(suites, QString("../elsewhere"));
    UserDefaultsUnreadMarks marks(suites, QString("../elsewhere"));
    drafts.saveDraft("hi", "a", "t");
    marks.setMarked(true, "t");
    EXPECT_EQ(UserDefaultsChatDrafts(suites).draft("a", "t"), "hi");
    EXPECT_EQ(UserDefaultsUnreadMarks(suites).marks(), QSet<QString>{"t"});

    UserDefaultsChatDrafts named(suites, QString("chat"));
    named.saveDraft("named", "a", "t");
    EXPECT_EQ(named.draft("a", "t"), "named");
    EXPECT_EQ(drafts.draft("a", "t"), "hi");
}
