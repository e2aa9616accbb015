/*
 * Checks CommentTree, a list of top-level comments plus reply lists keyed by parent id. A table of
 * cases each applies one operation to a starting tree, then compares the top ids, the reply ids
 * under each key, and the reply count on comment a. Further checks cover contains, in-place
 * replace and equality that depends on reply order. A second test covers people(), the
 * deduplicated list of accounts offered for mentions.
 */
#include "Presentation/Feed/Comments/CommentTree.h"

#include "tests/Presentation/Feed/FakeCommentServices.h"

#include <gtest/gtest.h>

using namespace CommentFakes;
using Domain::MemeComment;
using Presentation::CommentTree;

namespace {

// Returns a copy of base whose replies.count is set to count.
MemeComment withReplies(MemeComment base, qint64 count)
{
    base.replies.count = count;
    return base;
}

// An account with only an id and an optional username; a missing username lets the test check who
// is left out.
Domain::Account named(QString id, std::optional<QString> username)
{
    Domain::Account account;
    account.id = std::move(id);
    account.username = std::move(username);
    return account;
}

} // namespace

TEST(CommentTree, OperationsKeepOrderAndPutRepliesUnderTheirParent)
{
    // a starts with a reply count of 1, so appending a reply shows 2 and removing one shows 0.
    const MemeComment a = withReplies(comment("a"), 1);
    const MemeComment b = comment("b");
    const MemeComment ra = comment("ra", QStringLiteral("a"));
    // rx's parent x is never in top, for the cases where a reply's parent is not shown.
    const MemeComment rx = comment("rx", QStringLiteral("x"));
    MemeComment aEdited = a;
    aEdited.text = QStringLiteral("edited");
    MemeComment raEdited = ra;
    raEdited.text = QStringLiteral("edited");

    // countOfA is only checked while a is still in top, so -1 marks cases where a is absent and no
    // count is checked.
    const struct {
        const char* name;
        CommentTree before;
        std::function<void(CommentTree&)> operation;
        QStringList top;
        QMap<QString, QStringList> replies;
        qint64 countOfA;
    } cases[] = {
        {"setTop keeps top-level comments only", CommentTree{{}, {{"a", {ra}}}},
         [&](CommentTree& t) { t.setTop({a, ra, b}); }, {"a", "b"}, {{"a", {"ra"}}}, 1},
        {"prepend puts new ones first, skips shown ones and replies", CommentTree{{b}, {}},
         [&](CommentTree& t) { t.prepend({a, ra, b}); }, {"a", "b"}, {}, 1},
        {"append a top-level comment", CommentTree{{a}, {}}, [&](CommentTree& t) { t.append(b); }, {"a", "b"}, {}, 1},
        {"append a reply raises its parent's count", CommentTree{{a}, {}}, [&](CommentTree& t) { t.append(ra); },
         {"a"}, {{"a", {"ra"}}}, 2},
        {"append a reply whose parent is not shown", CommentTree{{a}, {}}, [&](CommentTree& t) { t.append(rx); },
         {"a"}, {{"x", {"rx"}}}, 1},
        {"remove a reply lowers the count once", CommentTree{{a}, {{"a", {ra}}}},
         [&](CommentTree& t) {
             // Removing the same reply twice lowers a's count once, from 1 to 0.
             t.remove(ra);
             t.remove(ra);
         },
         {"a"}, {{"a", {}}}, 0},
        {"the count never drops below 0", CommentTree{{withReplies(a, 0)}, {{"a", {ra}}}},
         [&](CommentTree& t) { t.remove(ra); }, {"a"}, {{"a", {}}}, 0},
        {"removing a top-level comment keeps its replies", CommentTree{{a, b}, {{"a", {ra}}}},
         [&](CommentTree& t) { t.remove(a); }, {"b"}, {{"a", {"ra"}}}, -1},
        {"replace a reply in place", CommentTree{{a}, {{"a", {comment("r0", QStringLiteral("a")), ra}}}},
         [&](CommentTree& t) { t.replace(raEdited); }, {"a"}, {{"a", {"r0", "ra"}}}, 1},
        {"replace what is not shown changes nothing", CommentTree{{b}, {}},
         [&](CommentTree& t) { t.replace(raEdited); }, {"b"}, {}, -1},
    };
    for (const auto& each : cases) {
        // Each case works on its own copy of before, so no case sees another's changes.
        CommentTree tree = each.before;
        each.operation(tree);
        EXPECT_EQ(commentIds(tree.top), each.top) << each.name;
        QMap<QString, QStringList> replies;
        for (auto list = tree.replies.cbegin(); list != tree.replies.cend(); ++list)
            replies.insert(list.key(), commentIds(*list));
        EXPECT_EQ(replies, each.replies) << each.name;
        for (const MemeComment& shown : tree.top) {
            if (shown.id == "a")
                EXPECT_EQ(shown.replies.count, each.countOfA) << each.name;
        }
    }

    CommentTree tree{{a}, {{"a", {ra}}}};
    // contains looks at top-level comments only, so a reply's id is not found.
    EXPECT_FALSE(tree.contains("ra")) << "replies are not searched";
    tree.replace(raEdited);
    EXPECT_EQ(tree.replies["a"].first().text, QStringLiteral("edited"));
    tree.replace(aEdited);
    EXPECT_EQ(tree.top.first().text, QStringLiteral("edited"));

    // Two trees with the same replies in a different order compare unequal.
    const CommentTree ordered{{a}, {{"a", {ra, rx}}}};
    const CommentTree reordered{{a}, {{"a", {rx, ra}}}};
    EXPECT_NE(ordered, reordered);
}

TEST(CommentTree, PeopleAreListedOnceCreatorFirstNeverTheViewer)
{
    // ann mentions bob and a ghost account that has no username.
    MemeComment first = comment("1", std::nullopt, QStringLiteral("ann-id"));
    first.author = named("ann", QStringLiteral("ann"));
    first.mentions = {named("bob", QStringLiteral("bob")), named("ghost", std::nullopt)};
    MemeComment second = comment("2");
    second.author = named("me", QStringLiteral("me"));
    MemeComment reply9 = comment("r9", QStringLiteral("9"));
    reply9.author = named("zed", QStringLiteral("zed"));
    MemeComment reply10 = comment("r10", QStringLiteral("10"));
    reply10.author = named("cy", QStringLiteral("cy"));
    reply10.mentions = {named("ann", QStringLiteral("ann"))};
    // Reply lists sit under keys "9" and "10", and the map orders keys as text.
    const CommentTree tree{{first, second}, {{"9", {reply9}}, {"10", {reply10}}}};

    QStringList ids;
    // With creator bob and viewer "me", the expected order is bob first, then ann from the top
    // comments. Next comes cy from key "10", whose mention of ann is dropped as a repeat, and then
    // zed from key "9". ghost (no username) and "me" do not appear.
    for (const Domain::Account& person : tree.people(named("bob", QStringLiteral("bob")), QStringLiteral("me")))
        ids.append(person.id);
    EXPECT_EQ(ids, (QStringList{"bob", "ann", "cy", "zed"})) << "reply lists by key as text: \"10\" before \"9\"";

    ids.clear();
    // When the creator is the viewer, the viewer is left out and ann comes first.
    for (const Domain::Account& person : tree.people(named("me", QStringLiteral("me")), QStringLiteral("me")))
        ids.append(person.id);
    EXPECT_EQ(ids.first(), QStringLiteral("ann")) << "the viewer is never listed, even as the creator";
    // An empty tree with no creator and no viewer gives nobody.
    EXPECT_TRUE(CommentTree().people(std::nullopt, std::nullopt).isEmpty());
}
