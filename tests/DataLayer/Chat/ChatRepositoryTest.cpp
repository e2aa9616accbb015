/*
 * Drives ChatRepositoryImpl against a loopback API, a temporary cache folder and settings suites.
 * Most cases sign an account in, script an answer per method and path, and run the repository's
 * asynchronous calls to completion with runSync. They then check the requests that went out, the
 * values that came back, and what ended up in the per-account cache files or the settings. The
 * fixture builds one repository over the shared loop and credentials, so the order in which a test
 * signs in and scripts answers decides what each call sees. The unit cases at the end check the
 * seconds conversion and the timeout, read and cache flags put on each request.
 */
#include "DataLayer/Chat/ChatRepositoryImpl.h"

#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Platform/Files.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <functional>
#include <limits>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::ChatRepositoryImpl;
using Domain::ChatMessage;
using Domain::ChatThread;
using TestKit::apiErrorOf;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

// A success envelope with no data, for calls whose answer carries nothing to read.
const QByteArray chatOK = R"({"status": {"code": 200, "result": "Success"}})";
// Row "0" is dropped and viewer 42 is pinned on thread 1, so an inbox read gives "1*,2" with the
// cursor "c1".
const QByteArray inbox = R"({"status": {"code": 200, "metadata": {"next_before": "c1"}},
    "data": [{"id": 1, "name": "One", "participants": [{"account": {"id": "42"}, "isPinned": 1}]}, {"id": "0"}, {"id": 2}]})";
// One public thread and no cursor metadata, so pages built from it end with "-".
const QByteArray publicRooms = R"({"status": {"code": 200}, "data": [{"id": 11, "isPublic": 1, "minimumScore": 5}]})";

// Builds a page of messages with ids 1 to count, all by account 3, with a comma before every item
// but the first; count 0 would give an empty list.
QByteArray messagePage(int count)
{
    QByteArray items;
    for (int i = 1; i <= count; ++i)
        items += (i > 1 ? "," : "") + QByteArray(R"({"id": )") + QByteArray::number(i) + R"(, "accountId": "3", "text": "m"})";
    return R"({"status": {"code": 200}, "data": {"participants": [{"account": {"id": "3"}}], "messages": [)" + items + "]}}";
}

// A pinned thread gets a trailing "*", so one string shows both the order and the pin flags.
QString threadIds(const QList<ChatThread>& threads)
{
    QStringList ids;
    for (const ChatThread& thread : threads)
        ids.append(thread.id + (thread.isPinned ? "*" : ""));
    return ids.join(u',');
}

// Pairs each id with its thread as "id@thread", so the thread a message was assigned is checked
// along with it.
QString messageIds(const QList<ChatMessage>& messages)
{
    QStringList ids;
    for (const ChatMessage& message : messages)
        ids.append(message.id + "@" + message.threadId);
    return ids.join(u',');
}

// Result text for calls that return nothing, so they fit the same string comparison as the rest.
QString done()
{
    return QStringLiteral("done");
}

// The members are built in declaration order, and the repository is declared last because it takes
// the loop's api and credentials, the cache folder and the suites; moving it up would hand it
// members that are not built yet.
class ChatRepositoryTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    // The settings live under the temporary folder, so drafts, unread marks and join markers start
    // empty in every test.
    Platform::SettingsSuites suites{Platform::Paths::inside(folder.filePath("home"))};
    LoopbackAPI loop;
    QString cacheFolder = folder.filePath("cache/chat");
    // Nothing under cache/chat exists until a cached read writes a file, which the test on refused
    // names relies on.
    ChatRepositoryImpl repository{loop.api, loop.credentials, cacheFolder, suites};
};

} // namespace

TEST_F(ChatRepositoryTest, OperationsOnTheWire)
{
    using Case = TestKit::WireCase<ChatRepositoryImpl>;
    // The answer has no threadId, so the sent message takes the thread it was sent to and reads as
    // "8@t".
    const QByteArray messageAnswer = R"({"status": {"code": 200}, "data": {"id": 8, "text": "sent"}})";
    // Each case gives a name, a flag, the method and path, the scripted answer, the call to make
    // and its expected result, the expected query items, and the expected JSON body (nullptr on
    // the GET cases).
    const QList<Case> cases = {
        {"inbox first page", true, "GET", "messaging/threads/get.php", inbox,
         [](auto& r) { const auto page = runSync(r.threads(std::nullopt)); return threadIds(page.threads) + " " + page.nextBefore.value_or("-"); },
         {{"account_id", "42"}}, nullptr, "1*,2 c1"},
        {"inbox older page", true, "GET", "messaging/threads/get.php", publicRooms,
         [](auto& r) { const auto page = runSync(r.threads(QString("c1"))); return threadIds(page.threads) + " " + page.nextBefore.value_or("-"); },
         {{"account_id", "42"}, {"before", "c1"}}, nullptr, "11 -"},
        {"one thread", true, "GET", "messaging/threads/get_by_id.php", R"({"status": {"code": 200}, "data": {"id": 5}})",
         [](auto& r) { return runSync(r.thread("5"))->id; }, {{"account_id", "42"}, {"thread_id", "5"}}, nullptr, "5"},
        {"public rooms", true, "GET", "messaging/threads/get_public.php", publicRooms,
         [](auto& r) { return threadIds(runSync(r.publicThreads())); }, {{"account_id", "42"}, {"summary", "1"}}, nullptr, "11"},
        {"invites", true, "GET", "messaging/threads/invites.php", inbox,
         [](auto& r) { return threadIds(runSync(r.invites())); }, {{"account_id", "42"}}, nullptr, "1*,2"},
        {"start with nobody", true, "POST", "messaging/threads/add.php", R"({"status": {"code": 200}, "data": {"id": 6}})",
         [](auto& r) { return runSync(r.startChat({})).id; }, {}, R"({"account_id": "42", "participants": []})", "6"},
        {"start with one", true, "POST", "messaging/threads/add.php", R"({"status": {"code": 200}, "data": {"id": 6}})",
         [](auto& r) { return runSync(r.startChat({"5"})).id; }, {}, R"({"account_id": "42", "participant_account_id": "5"})", "6"},
        {"start with three", true, "POST", "messaging/threads/add.php", R"({"status": {"code": 200}, "data": {"id": 6}})",
         [](auto& r) { return runSync(r.startChat({"7", "5", "6"})).id; }, {},
         R"({"account_id": "42", "participants": ["7", "5", "6"]})", "6"},
        {"archive", true, "POST", "messaging/threads/archive.php", chatOK,
         [](auto& r) { runSync(r.archive("t")); return done(); }, {}, R"({"thread_id": "t", "account_id": "42"})", "done"},
        {"mute", true, "GET", "messaging/threads/mute.php", chatOK, [](auto& r) { runSync(r.setMuted(true, "t")); return done(); },
         {{"account_id", "42"}, {"thread_id", "t"}, {"should_mute", "1"}}, nullptr, "done"},
        {"unmute", true, "GET", "messaging/threads/mute.php", chatOK, [](auto& r) { runSync(r.setMuted(false, "t")); return done(); },
         {{"account_id", "42"}, {"thread_id", "t"}, {"should_mute", "0"}}, nullptr, "done"},
        {"pin thread", true, "POST", "messaging/threads/pin.php", chatOK, [](auto& r) { runSync(r.setPinned(true, "t")); return done(); },
         {}, R"({"thread_id": "t", "account_id": "42", "should_pin": true})", "done"},
        {"decline invite", true, "POST", "messaging/threads/toggle_invite.php", chatOK,
         [](auto& r) { runSync(r.answerInvite("t", false)); return done(); }, {},
         R"({"thread_id": "t", "account_id": "42", "accept": false})", "done"},
        {"join", true, "POST", "messaging/threads/join.php", chatOK, [](auto& r) { runSync(r.join("t", true)); return done(); },
         {}, R"({"thread_id": "t", "account_id": "42"})", "done"},
        {"messaging list", true, "GET", "follower/get_messaging_list.php",
         R"([{"account": {"id": 5}}, {"account": {"id": "0"}}, {}, 3, {"account": {"id": "6"}}])",
         [](auto& r) {
             // The rows with id "0", with no account and the bare 3 are dropped, leaving "5,6";
             // the search text goes out as a query item unchanged, ampersand included.
             QStringList ids;
             for (const auto& account : runSync(r.messagingList("Bo & Al")))
                 ids.append(account.id);
             return ids.join(u',');
         },
         {{"account_id", "42"}, {"search_text", "Bo & Al"}, {"page_size", "50"}}, nullptr, "5,6"},
        {"newest messages", true, "GET", "messaging/messages/get.php", messagePage(2),
         [](auto& r) { return messageIds(runSync(r.messages("t", std::nullopt)).messages); },
         {{"thread_id", "t"}, {"account_id", "42"}}, nullptr, "1@t,2@t"},
        {"older messages", true, "GET", "messaging/messages/get.php", messagePage(1),
         [](auto& r) { return messageIds(runSync(r.messages("t", QString("4"))).messages); },
         {{"thread_id", "t"}, {"account_id", "42"}, {"tail_message_id", "4"}}, nullptr, "1@t"},
        {"newer messages", true, "GET", "messaging/messages/get.php", messagePage(1),
         [](auto& r) { return messageIds(runSync(r.messagesNewerThan("t", "4"))); },
         {{"thread_id", "t"}, {"account_id", "42"}, {"head_message_id", "4"}}, nullptr, "1@t"},
        {"send a reply", true, "POST", "messaging/messages/add.php", messageAnswer,
         [](auto& r) { return messageIds({runSync(r.send(" hi @bo ", {{4, 3}, {0, 1}}, "t", QString("3")))}); }, {},
         R"({"thread_id": "t", "account_id": "42", "message_text": " hi @bo ", "mentioned_ranges": [[4, 3], [0, 1]],
             "reply_to_message_id": "3"})", "8@t"},
        {"send plain", true, "POST", "messaging/messages/add.php", messageAnswer,
         [](auto& r) { return messageIds({runSync(r.send("x", {}, "t", std::nullopt))}); }, {},
         R"({"thread_id": "t", "account_id": "42", "message_text": "x", "mentioned_ranges": []})", "8@t"},
        {"react", false, "POST", "messaging/messages/react.php",
         R"({"status": {"code": 200}, "data": {"message_id": "m", "reactions": [{"emoji": "😂", "count": 1}, {"emoji": "x", "count": 0}]}})",
         [](auto& r) { return runSync(r.react(QString("😂"), "m")).first().emoji; }, {},
         R"({"message_id": "m", "emoji": "😂"})", "😂"},
        {"take a reaction back", false, "POST", "messaging/messages/react.php",
         R"({"status": {"code": 200}, "data": {"message_id": "m"}})",
         [](auto& r) { return QString::number(runSync(r.react(std::nullopt, "m")).size()); }, {},
         R"({"message_id": "m", "emoji": null})", "0"},
        {"reaction updates", false, "GET", "messaging/messages/reactions.php", R"({"status": {"code": 200}, "data": {}})",
         [](auto& r) {
             // The since date is sent as whole seconds, "1700000000". The answer has no "now", so
             // the returned time comes from the since date and prints as the same whole number.
             const auto updates = runSync(r.reactionUpdates("t", Support::Date::fromUnixSeconds(1700000000.9)));
             return QString::number(qint64(updates.now.unixSeconds()));
         },
         {{"thread_id", "t"}, {"since", "1700000000"}}, nullptr, "1700000000"},
        {"mark read", true, "POST", "messaging/messages/mark_read.php", chatOK,
         [](auto& r) { runSync(r.markRead("t")); return done(); }, {}, R"({"thread_id": "t", "account_id": "42"})", "done"},
        {"pin message", true, "POST", "messaging/messages/pin.php", chatOK,
         [](auto& r) { runSync(r.pin(QString("m"), "t")); return done(); }, {},
         R"({"thread_id": "t", "account_id": "42", "message_id": "m"})", "done"},
        {"unpin message", true, "POST", "messaging/messages/pin.php", chatOK,
         [](auto& r) { runSync(r.pin(std::nullopt, "t")); return done(); }, {},
         R"({"thread_id": "t", "account_id": "42", "message_id": null})", "done"},
        {"delete message", true, "POST", "messaging/messages/delete.php", chatOK,
         [](auto& r) { runSync(r.deleteMessage("m")); return done(); }, {}, R"({"account_id": "42", "message_id": "m"})", "done"},
        {"link check", false, "GET", "messaging/verify_url.php", " Blocked site\n\r\n",
         [](auto& r) { return runSync(r.linkProblem(QUrl("https://x.example/a b&c=d"))).value_or("-"); },
         {{"u", "https://x.example/a%20b&c=d"}}, nullptr, "Blocked site"},
        {"members", false, "GET", "messaging/threads/get_participants.php",
         R"({"status": {"code": 200}, "data": [{"account": {"id": "5"}, "inviteAccepted": 0}, {"account": {"id": "5"}}, {}, 1]})",
         [](auto& r) { return QString::number(runSync(r.participants("t")).size()); }, {{"thread_id", "t"}}, nullptr, "2"},
        {"add members", false, "POST", "messaging/threads/add_participants.php", chatOK,
         [](auto& r) { runSync(r.addParticipants({"5"}, "t")); return done(); }, {}, R"({"thread_id": "t", "participants": ["5"]})",
         "done"},
        {"leave", true, "POST", "messaging/threads/leave.php", chatOK, [](auto& r) { runSync(r.leave("t")); return done(); }, {},
         R"({"thread_id": "t", "account_id": "42"})", "done"},
        {"remove a member", false, "POST", "messaging/threads/leave.php", chatOK,
         [](auto& r) { runSync(r.remove("5", "t")); return done(); }, {}, R"({"thread_id": "t", "account_id": "5"})", "done"},
        {"rename", true, "POST", "messaging/threads/change_name.php", chatOK,
         [](auto& r) { runSync(r.rename("t", QString("New"))); return done(); }, {},
         R"({"thread_id": "t", "account_id": "42", "group_name": "New"})", "done"},
        {"clear the name", true, "POST", "messaging/threads/change_name.php", chatOK,
         [](auto& r) { runSync(r.rename("t", std::nullopt)); return done(); }, {},
         R"({"thread_id": "t", "account_id": "42", "group_name": null})", "done"},
        {"remove the photo", true, "POST", "messaging/threads/change_chat_photo.php", chatOK,
         [](auto& r) { return runSync(r.setPhoto(std::nullopt, "t")) ? QString("link") : QString("none"); }, {},
         R"({"thread_id": "t", "account_id": "42", "image_url": null})", "none"},
        {"make owner", true, "POST", "messaging/threads/make_thread_owner.php", chatOK,
         [](auto& r) { runSync(r.makeOwner("5", "t")); return done(); }, {},
         R"({"thread_id": "t", "account_id": "42", "owner_account_id": "5"})", "done"},
        {"upload a picture", false, "POST", "upload/get_media_url.php",
         R"({"status": {"code": 200}, "data": {"media_url": "https://cdn.example/p.jpg"}})",
         [](auto& r) { return runSync(r.uploadPicture("hi")).toString(); }, {},
         R"({"media_data": "aGk=", "directory": "message-photos"})", "https://cdn.example/p.jpg"},
    };
    // Runs every case through the same loop and repository, in the order listed.
    TestKit::checkWireCases(loop, repository, cases);
}

TEST_F(ChatRepositoryTest, ActingAsNobodyIsRefusedBeforeAnythingIsSent)
{
    // Every call that needs the signed-in account, none of which may reach the network while
    // nobody is signed in.
    const std::function<void()> acts[] = {
        [&] { runSync(repository.threads(std::nullopt)); },     [&] { runSync(repository.thread("t")); },
        [&] { runSync(repository.publicThreads()); },           [&] { runSync(repository.invites()); },
        [&] { runSync(repository.startChat({"5"})); },          [&] { runSync(repository.archive("t")); },
        [&] { runSync(repository.setMuted(true, "t")); },       [&] { runSync(repository.setPinned(true, "t")); },
        [&] { runSync(repository.answerInvite("t", true)); },   [&] { runSync(repository.join("t", false)); },
        [&] { runSync(repository.messagingList("")); },         [&] { runSync(repository.messages("t", std::nullopt)); },
        [&] { runSync(repository.messagesNewerThan("t", "1")); },
        [&] { runSync(repository.send("x", {}, "t", std::nullopt)); },
        [&] { runSync(repository.markRead("t")); },             [&] { runSync(repository.pin(std::nullopt, "t")); },
        [&] { runSync(repository.deleteMessage("m")); },        [&] { runSync(repository.leave("t")); },
        [&] { runSync(repository.rename("t", std::nullopt)); }, [&] { runSync(repository.setPhoto(std::nullopt, "t")); },
        [&] { runSync(repository.makeOwner("5", "t")); },
    };
    // Each call is refused locally with the same 403 "No account" error.
    for (const auto& act : acts)
        EXPECT_EQ(apiErrorOf(act), APIError::server(403, QString("No account")));
    EXPECT_TRUE(loop.requests().isEmpty());

    // The device's reads answer empty, and a draft is not kept for nobody.
    EXPECT_TRUE(runSync(repository.cachedThreads()).isEmpty());
    EXPECT_TRUE(runSync(repository.cachedPublicThreads()).isEmpty());
    EXPECT_TRUE(runSync(repository.cachedMessages("t")).isEmpty());
    // Saving a draft with nobody signed in is dropped without an error, so the draft reads back
    // empty and the drafts key is never written.
    runSync(repository.saveDraft("lost", "t"));
    EXPECT_EQ(runSync(repository.draft("t")), "");
    EXPECT_FALSE(suites.standard()->contains(DataLayer::UserDefaultsChatDrafts::key));

    // A new photo is uploaded first; only then is the missing account found.
    loop.answer("POST", "upload/get_media_url.php", R"({"status": {"code": 200}, "data": {"media_url": "https://cdn.example/p.jpg"}})");
    // The upload itself needs no account, so it goes out and only the photo change that follows is
    // refused.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.setPhoto(QByteArray("jpeg"), "t")); }), APIError::server(403, QString("No account")));
    EXPECT_EQ(loop.onlyRequest().path, LoopbackAPI::path("upload/get_media_url.php"));
}

TEST_F(ChatRepositoryTest, CachedReadsGiveBackWhatTheLiveReadsGave)
{
    loop.signIn("42");
    loop.answer("GET", "messaging/threads/get.php", inbox);
    loop.answer("GET", "messaging/threads/get_public.php", publicRooms);
    loop.answer("GET", "messaging/messages/get.php", messagePage(3));
    // These live reads are what fill the cache, and the cached reads below must return equal
    // lists.
    const QList<ChatThread> live = runSync(repository.threads(std::nullopt)).threads;
    const QList<ChatThread> liveRooms = runSync(repository.publicThreads());
    const QList<ChatMessage> liveMessages = runSync(repository.messages("t", std::nullopt)).messages;
    EXPECT_EQ(runSync(repository.cachedThreads()), live);
    EXPECT_EQ(runSync(repository.cachedPublicThreads()), liveRooms);
    EXPECT_EQ(runSync(repository.cachedMessages("t")), liveMessages);
    // The stored bytes are the answer as the server sent it.
    EXPECT_EQ(Platform::Files::read(cacheFolder + "/42/threads.json"), inbox);
    // Message pages are stored per thread as "thread-<id>.json", inside the folder of the
    // signed-in account.
    EXPECT_EQ(Platform::Files::read(cacheFolder + "/42/thread-t.json"), messagePage(3));

    // Older pages leave the stored newest ones alone; a refused answer stores nothing.
    loop.answer("GET", "messaging/threads/get.php", publicRooms);
    // A page fetched with a cursor is an older page, so threads.json keeps the first page.
    runSync(repository.threads(QString("c1")));
    loop.answer("GET", "messaging/messages/get.php", messagePage(1));
    // Likewise, a message page fetched with a tail id leaves the stored newest page untouched.
    runSync(repository.messages("t", QString("1")));
    loop.answer("GET", "messaging/threads/get_public.php", R"({"status": {"code": 500, "result": "Down"}})");
    // The 500 answer fails the call and leaves the stored public rooms as they were.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.publicThreads()); }), APIError::server(500, QString("Down")));
    EXPECT_EQ(runSync(repository.cachedThreads()), live);
    EXPECT_EQ(runSync(repository.cachedMessages("t")), liveMessages);
    EXPECT_EQ(runSync(repository.cachedPublicThreads()), liveRooms);

    // Another account has its own folder and never reads this one's.
    loop.signIn("43");
    // Account 43 has no folder yet, so its cached reads are empty.
    EXPECT_TRUE(runSync(repository.cachedThreads()).isEmpty());
    EXPECT_TRUE(runSync(repository.cachedMessages("t")).isEmpty());
    loop.answer("GET", "messaging/threads/get.php", publicRooms);
    runSync(repository.threads(std::nullopt));
    EXPECT_EQ(threadIds(runSync(repository.cachedThreads())), "11");
    loop.signIn("42");
    EXPECT_EQ(runSync(repository.cachedThreads()), live);
    // One folder per account id, named after the id.
    EXPECT_EQ(QDir(cacheFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"42", "43"}));

    // A stored answer that no longer reads is nothing cached.
    Platform::Files::writeAtomically(cacheFolder + "/42/threads.json", "{");
    // A corrupt stored answer reads as an empty cache rather than an error.
    EXPECT_TRUE(runSync(repository.cachedThreads()).isEmpty());
}

TEST_F(ChatRepositoryTest, NamesTheCacheRefusesWriteNothing)
{
    // Account names that are empty, contain a slash or climb with ".." would escape the cache
    // folder; live reads still work, but nothing is stored for them.
    for (const QString& account : {QString("../x"), QString(".."), QString(""), QString("a/b")}) {
        // The credentials are set directly, since these account names may not go through signIn.
        loop.credentials->set(DataLayer::APICredentials{account, QString("token"), 1});
        loop.answer("GET", "messaging/threads/get.php", inbox);
        EXPECT_EQ(runSync(repository.threads(std::nullopt)).threads.size(), 2);
        EXPECT_TRUE(runSync(repository.cachedThreads()).isEmpty());
    }
    loop.signIn("42");
    loop.answer("GET", "messaging/messages/get.php", messagePage(1));
    // Thread ids with a forward or a backward slash, or a climb out of the folder, are refused the
    // same way.
    for (const QString& thread : {QString("../threads"), QString("a/b"), QString("x\\y")}) {
        EXPECT_EQ(runSync(repository.messages(thread, std::nullopt)).messages.size(), 1);
        EXPECT_TRUE(runSync(repository.cachedMessages(thread)).isEmpty());
    }
    // No refused name may have created any folder or file, not even the cache root.
    EXPECT_FALSE(QDir(folder.path()).exists("cache"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("cache/threads.json")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("cache/chat/threads.json")));

    DataLayer::ChatCache cache(cacheFolder);
    // Valid names give folder/account/key.json.
    EXPECT_EQ(cache.fileURL("thread-1", "42"), cacheFolder + "/42/thread-1.json");
    // Keys ".", ".." and "" are refused, as are the account "." and a key with a slash.
    for (const auto& [key, account] : QList<std::pair<QString, QString>>{{".", "42"}, {"..", "42"}, {"", "42"}, {"k", "."}, {"a/b", "42"}})
        EXPECT_EQ(cache.fileURL(key, account), std::nullopt) << key.toStdString() << " " << account.toStdString();
    // Without a cache folder there is no file for any key.
    EXPECT_EQ(DataLayer::ChatCache(std::nullopt).fileURL("threads", "42"), std::nullopt);
}

TEST_F(ChatRepositoryTest, WithoutACacheFolderNothingIsKept)
{
    // The repository is given no cache folder at all.
    ChatRepositoryImpl uncached(loop.api, loop.credentials, std::nullopt, suites);
    loop.signIn();
    loop.answer("GET", "messaging/threads/get.php", inbox);
    runSync(uncached.threads(std::nullopt));
    EXPECT_TRUE(runSync(uncached.cachedThreads()).isEmpty());
    loop.answer("POST", "messaging/threads/join.php", chatOK);
    runSync(uncached.join("t", false));
    runSync(uncached.join("t", false));
    // The inbox read plus two joins: without a cache folder the joined marker is not kept, so the
    // second join is sent again.
    EXPECT_EQ(loop.requests().size(), 3);
}

TEST_F(ChatRepositoryTest, JoiningOnceUnlessAskedAgain)
{
    loop.signIn();
    loop.answer("POST", "messaging/threads/join.php", R"({"status": {"code": 403, "result": "Score too low"}})");
    // A refused join leaves no marker, so the next join is still sent.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.join("t", false)); }), APIError::server(403, QString("Score too low")));
    loop.answer("POST", "messaging/threads/join.php", chatOK);
    runSync(repository.join("t", false));
    runSync(repository.join("t", false));
    // The successful join set the marker, so the repeat was skipped and only two requests went
    // out.
    EXPECT_EQ(loop.requests().size(), 2);
    // true forces a join even though the marker is set.
    runSync(repository.join("t", true));
    EXPECT_EQ(loop.requests().size(), 3);
    // The marker belongs to the account.
    loop.signIn("43");
    // Account 43 has no marker of its own, so its join is sent.
    runSync(repository.join("t", false));
    EXPECT_EQ(loop.requests().size(), 4);
}

TEST_F(ChatRepositoryTest, AnswersAndTheirFailures)
{
    loop.signIn();
    loop.answer("GET", "messaging/messages/get.php", messagePage(10));
    // A page of ten messages reports older ones and a page of nine does not, so ten is the size
    // that means the page was full.
    EXPECT_TRUE(runSync(repository.messages("t", std::nullopt)).hasOlder);
    loop.answer("GET", "messaging/messages/get.php", messagePage(9));
    EXPECT_FALSE(runSync(repository.messages("t", std::nullopt)).hasOlder);

    loop.answer("POST", "messaging/messages/add.php", R"({"status": {"code": 200}, "data": {"id": "0"}})");
    // A send whose answer has id "0" is a decoding error and is not taken as a message.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.send("x", {}, "t", std::nullopt)); }), APIError::decoding("A message without an id"));
    loop.answer("POST", "messaging/threads/add.php", R"({"status": {"code": 200}, "data": {"id": ""}})");
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.startChat({"5"})); }), APIError::decoding("A chat without an id"));
    loop.answer("POST", "messaging/threads/add.php", R"({"status": {"code": 409, "result": "Blocked"}})");
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.startChat({"5"})); }), APIError::server(409, QString("Blocked")));

    // A refused thread is no thread; an answer that is not JSON is a failure.
    loop.answer("GET", "messaging/threads/get_by_id.php", R"({"status": {"code": 404, "result": "Gone"}})");
    // A refused or id-"0" thread reads as no thread, while a non-JSON body or an HTTP failure is
    // an error.
    EXPECT_EQ(runSync(repository.thread("5")), std::nullopt);
    loop.answer("GET", "messaging/threads/get_by_id.php", R"({"status": {"code": 200}, "data": {"id": "0"}})");
    EXPECT_EQ(runSync(repository.thread("5")), std::nullopt);
    loop.answer("GET", "messaging/threads/get_by_id.php", "<html>");
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.thread("5")); }).kind(), APIError::Kind::decoding);
    loop.answer("GET", "messaging/threads/get_by_id.php", "", 503);
    // A 503 with an empty body is reported as an HTTP error, not as a decoding one.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.thread("5")); }), APIError::http(503));

    loop.answer("GET", "messaging/threads/invites.php", chatOK);
    // Invites with no data read as an empty list, whereas reaction updates without data fail.
    EXPECT_TRUE(runSync(repository.invites()).isEmpty());
    loop.answer("GET", "messaging/messages/reactions.php", chatOK);
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.reactionUpdates("t", Support::Date{})); }),
              APIError::decoding("No data in a successful envelope"));

    // The link check reads plain text: blank or not UTF-8 is no problem.
    for (const QByteArray& answer : {QByteArray(" \n\t "), QByteArray(""), QByteArray("bad \xff\xfe")}) {
        // Blank text, an empty body and bytes that are not valid UTF-8 all mean no problem was
        // found with the link.
        loop.answer("GET", "messaging/verify_url.php", answer);
        EXPECT_EQ(runSync(repository.linkProblem(QUrl("https://x.example"))), std::nullopt);
    }

    // An uploaded picture whose address does not read as a link.
    loop.answer("POST", "upload/get_media_url.php", R"({"status": {"code": 200}, "data": {"media_url": "not a link"}})");
    // uploadPicture rejects a media address that does not read as a link.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.uploadPicture("jpeg")); }), APIError::decoding("Not a link: not a link"));
    loop.answer("POST", "messaging/threads/change_chat_photo.php", chatOK);
    const qsizetype before = loop.requests().size();
    // setPhoto does not fail on the same answer: it posts the text unchanged as image_url and
    // returns no link.
    EXPECT_EQ(runSync(repository.setPhoto(QByteArray("jpeg"), "t")), std::nullopt);
    const QList<TestKit::ServedRequest> requests = loop.requests();
    ASSERT_EQ(requests.size(), before + 2);
    // The upload body holds the picture in base64 ("jpeg" gives "anBlZw==") and, unlike
    // uploadPicture, no directory field.
    EXPECT_EQ(LoopbackAPI::body(requests[before]), LoopbackAPI::json(R"({"media_data": "anBlZw=="})"));
    EXPECT_EQ(LoopbackAPI::body(requests[before + 1]),
              LoopbackAPI::json(R"({"thread_id": "t", "account_id": "42", "image_url": "not a link"})"));
    loop.answer("POST", "upload/get_media_url.php", R"({"status": {"code": 200}, "data": {"media_url": "https://cdn.example/c.jpg"}})");
    // A readable upload address is what setPhoto returns.
    EXPECT_EQ(runSync(repository.setPhoto(QByteArray("jpeg"), "t")), QUrl("https://cdn.example/c.jpg"));
    loop.answer("POST", "messaging/threads/change_chat_photo.php", R"({"status": {"code": 401, "result": "Not yours"}})");
    // A refused photo change fails the call even though the upload succeeded.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.setPhoto(QByteArray("jpeg"), "t")); }), APIError::server(401, QString("Not yours")));
}

TEST_F(ChatRepositoryTest, DraftsPerAccountAndUnreadMarksPerDevice)
{
    // A second repository built with an extra "group" argument; drafts and marks saved through it
    // are not seen by the fixture's repository.
    ChatRepositoryImpl shared(loop.api, loop.credentials, cacheFolder, suites, QString("group"));
    loop.signIn("42");
    runSync(shared.saveDraft("hello", "t"));
    EXPECT_EQ(runSync(shared.draft("t")), "hello");
    EXPECT_EQ(runSync(shared.draft("u")), "");
    EXPECT_EQ(runSync(repository.draft("t")), "");
    loop.signIn("43");
    // Drafts are kept per account, so 43 does not see 42's draft.
    EXPECT_EQ(runSync(shared.draft("t")), "");
    runSync(shared.setUnreadMark(true, "t"));
    loop.signIn("42");
    // The mark set while 43 was signed in is seen under 42, so unread marks belong to the device,
    // not to the account.
    EXPECT_EQ(runSync(shared.unreadMarks()), QSet<QString>{"t"});
    // Saving an empty draft clears it.
    runSync(shared.saveDraft("", "t"));
    EXPECT_EQ(runSync(shared.draft("t")), "");
    EXPECT_TRUE(runSync(repository.unreadMarks()).isEmpty());
    // Drafts and unread marks never touch the network.
    EXPECT_TRUE(loop.requests().isEmpty());
}

TEST(ChatRepositoryUnits, SinceIsWholeSecondsTowardZeroWithinRange)
{
    // Fractions are cut toward zero: 60.9 gives 60 and -1.5 gives -1.
    EXPECT_EQ(ChatRepositoryImpl::unixSeconds(Support::Date::fromUnixSeconds(60.9)), 60);
    EXPECT_EQ(ChatRepositoryImpl::unixSeconds(Support::Date::fromUnixSeconds(-1.5)), -1);
    // NaN gives 0, and values beyond qint64 clamp to its limits, infinities included.
    EXPECT_EQ(ChatRepositoryImpl::unixSeconds(Support::Date{std::numeric_limits<double>::quiet_NaN()}), 0);
    EXPECT_EQ(ChatRepositoryImpl::unixSeconds(Support::Date{1e300}), std::numeric_limits<qint64>::max());
    EXPECT_EQ(ChatRepositoryImpl::unixSeconds(Support::Date{-std::numeric_limits<double>::infinity()}),
              std::numeric_limits<qint64>::min());
}

TEST(ChatRepositoryUnits, OnlyTheInboxListsWaitLongerAndOnlyMutingIsNoRead)
{
    // The scripted API records each request object, so its flags can be read back after the calls.
    auto api = std::make_shared<TestKit::ScriptedMemeAPI>();
    auto credentials = std::make_shared<DataLayer::APICredentialsStore>(DataLayer::APICredentials{"42", QString("token"), 7});
    TestKit::TemporaryFolder folder;
    // No cache folder, so none of these calls stores anything.
    ChatRepositoryImpl repository(api, credentials, std::nullopt, Platform::SettingsSuites{Platform::Paths::inside(folder.path())});
    const QByteArray list = R"({"status": {"code": 200}, "data": []})";
    for (const char* path : {"messaging/threads/get.php", "messaging/threads/get_public.php", "messaging/threads/invites.php"})
        api->answer(path, list);
    api->answer("messaging/threads/mute.php", chatOK);
    api->answer("messaging/messages/get.php", R"({"status": {"code": 200}, "data": {}})");
    api->answer("messaging/threads/archive.php", chatOK);
    runSync(repository.threads(std::nullopt));
    runSync(repository.publicThreads());
    runSync(repository.invites());
    runSync(repository.setMuted(true, "t"));
    runSync(repository.messages("t", std::nullopt));
    runSync(repository.archive("t"));

    QStringList seen;
    for (const DataLayer::APIRequest& request : api->requests()) {
        // Every request is marked networkOnly.
        EXPECT_EQ(request.cachePolicy, DataLayer::APIRequest::CachePolicy::networkOnly) << request.path.toStdString();
        // Each path is tagged " read" when it is marked as a read and with its timeout in seconds
        // when one is set, e.g. "messaging/threads/get.php read 60s".
        seen.append(request.path + (request.isRead ? " read" : "") +
                    (request.timeout ? QStringLiteral(" %1s").arg(*request.timeout) : QString()));
    }
    // Only the inbox and public lists carry the 60-second timeout; invites and message pages are
    // reads without one, and mute is no read even though it goes out as a GET.
    EXPECT_EQ(seen, (QStringList{"messaging/threads/get.php read 60s", "messaging/threads/get_public.php read 60s",
                                 "messaging/threads/invites.php read", "messaging/threads/mute.php",
                                 "messaging/messages/get.php read", "messaging/threads/archive.php"}));
}
