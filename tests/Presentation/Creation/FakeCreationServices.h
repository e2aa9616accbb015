/*
 * Test doubles for the domain services behind meme creation. Each one implements a single use-case
 * interface, so a presenter under test can be driven one step at a time. Most asynchronous calls
 * add a text entry to a public `calls` list, push a fresh gate onto a deque, and return a task
 * that completes only when the test opens or fails that gate. A test therefore reads `calls` to
 * see what was asked, then answers the matching deque entry, oldest first or through `back()`.
 * Calls a fake refuses throw `Offline`, and the `Scripted...` fakes use boolean switches to
 * produce the same failure; cancel tokens are kept for inspection and only fail a gate on the
 * `honoursCancel` paths and `ScriptedEditor` media waits.
 */
#pragma once

#include "Domain/App/OnboardingUseCases.h"
#include "Domain/Feed/SearchUseCases.h"
#include "Domain/Memes/EditorUseCases.h"
#include "Domain/Memes/MemeDocumentFactory.h"
#include "Domain/Memes/MemeIdeaUseCases.h"
#include "Domain/Memes/MemeRendering.h"
#include "Domain/Memes/PublishUseCases.h"
#include "Domain/Memes/SoundUseCases.h"
#include "Domain/Memes/TemplateSubmissionUseCases.h"
#include "Domain/Memes/TemplateUseCases.h"
#include "Domain/Memes/UnpostedMemesUseCases.h"
#include "Support/Errors.h"
#include "Support/Ids.h"
#include "Presentation/Creation/FreshPosts.h"
#include "Presentation/Creation/Sounds/SoundPlaying.h"
#include "Support/Kit/Gate.h"

#include <QHash>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace CreationFakes {

// The single failure every fake here raises for a refused or switched-off call, with the message
// "offline"; tests can tell it apart from a `CancellationError`.
struct Offline : Support::Error {
    Offline() : Error(QStringLiteral("offline")) {}
};

// Builds a library template whose title and image URLs derive from `id`. For example,
// `libraryTemplate(3)` is titled "Template 3" with image ".../t/3.jpg" and thumbnail
// ".../t/3-small.jpg". A non-empty `title` replaces the generated one, and every template is a
// 400×300 still with no boxes, reviews or favourite mark.
inline Domain::Template libraryTemplate(qint64 id, QString title = {})
{
    return Domain::Template{
        .source = Domain::Template::Source::library(id),
        .title = title.isEmpty() ? QStringLiteral("Template %1").arg(id) : title,
        .imageURL = QUrl(QStringLiteral("https://example.com/t/%1.jpg").arg(id)),
        .thumbnailURL = QUrl(QStringLiteral("https://example.com/t/%1-small.jpg").arg(id)),
        .pixelSize = Domain::PixelSize{400, 300},
        .isAnimated = false,
        .useCount = 0,
        .submitter = std::nullopt,
        .textBoxes = {},
        .reviews = {},
        .isFavorite = false,
        .trendingTopic = std::nullopt,
        .isAwaitingReview = false,
    };
}

// A document over a photo, with one caption "caption" when given.
inline Domain::MemeDocument photoDocument(QString caption = {})
{
    // Starts from the factory's document over "background.jpg", so any layers and styles the
    // factory sets up come along; an empty `caption` adds no text layer at all.
    Domain::MemeDocument document = Domain::MemeDocumentFactory::make(Domain::MemeBackground::photo("background.jpg"));
    if (!caption.isEmpty())
        document.addText(caption);
    return document;
}

// Ids run from `first` up to but not including `first + count`. For example, `(5, 3)` gives
// templates 5, 6 and 7, and a `count` of zero or less gives an empty list.
inline QList<Domain::Template> libraryTemplates(qint64 first, qint64 count)
{
    QList<Domain::Template> result;
    for (qint64 id = first; id < first + count; ++id)
        result.append(libraryTemplate(id));
    return result;
}

// Every call is logged as text ("search memes cats 0", "promoted", "browse gifs 1") and waits for the test to
// answer it through its gate. Cancellation is only recorded, so a test decides what a late answer is, unless
// `honoursCancel` makes a cancelled page request fail at once as a real one would.
class FakeTemplates final : public Domain::TemplateUseCases {
public:
    // Read on every page request, so flipping it affects only requests made afterwards; it has no
    // effect on `promoted`.
    bool honoursCancel = false;
    // One entry per call in call order, including the refused calls logged by `unexpected`.
    QStringList calls;
    // A deque so that `emplace_back` leaves the gates already handed out where they are, keeping
    // references from `lastPage()` valid after later requests.
    std::deque<TestKit::Gate<Domain::TemplatePage>> pages;
    std::deque<TestKit::Gate<QList<Domain::Template>>> promotions;
    // One token per page or `promoted` request in call order; refused calls add none, so indices
    // match `calls` only while no refused call has been made.
    QList<Support::CancelToken> tokens;

    // Only valid after at least one page request, since it reads the back of `pages`.
    TestKit::Gate<Domain::TemplatePage>& lastPage() { return pages.back(); }

    Support::Task<Domain::TemplatePage> browse(Domain::TemplateKind kind, int page, Cancel cancel) override
    {
        // For example, browsing GIFs at page 1 logs "browse gifs 1" using the kind's raw text.
        return logPage(QStringLiteral("browse %1 %2").arg(rawValue(kind)).arg(page), cancel);
    }
    Support::Task<Domain::TemplatePage> search(Domain::TemplateKind kind, QString query, int page,
                                               Cancel cancel) override
    {
        // The two-argument `arg` fills %1 and %2 with the kind and query in one pass, then the
        // page fills %3; "memes", "cats" and 0 give "search memes cats 0".
        return logPage(QStringLiteral("search %1 %2 %3").arg(rawValue(kind), query).arg(page), cancel);
    }
    Support::Task<QList<Domain::Template>> promoted(Cancel cancel) override
    {
        // `promoted` always waits on its own gate in `promotions` and ignores `honoursCancel`.
        calls.append(QStringLiteral("promoted"));
        tokens.append(cancel);
        promotions.emplace_back();
        return promotions.back().wait();
    }

    Support::Task<std::optional<Domain::TemplatePage>> savedFirstPage(Domain::TemplateKind) override
    {
        // The remaining members are outside what this fake supports; each logs its name and then
        // fails its task with `Offline`.
        return unexpected<std::optional<Domain::TemplatePage>>("savedFirstPage");
    }
    Support::Task<Domain::TemplatePage> browse(Domain::TemplateKind, Domain::TemplateSort, int, Cancel) override
    {
        return unexpected<Domain::TemplatePage>("browse sorted");
    }
    Support::Task<std::optional<Domain::TemplatePage>> savedFirstPage(Domain::TemplateKind, Domain::TemplateSort) override
    {
        return unexpected<std::optional<Domain::TemplatePage>>("savedFirstPage sorted");
    }
    Support::Task<QList<Domain::Template>> favorites(Cancel) override
    {
        return unexpected<QList<Domain::Template>>("favorites");
    }
    Support::Task<QList<Domain::TopicPack>> topics(Cancel) override
    {
        return unexpected<QList<Domain::TopicPack>>("topics");
    }
    Support::Task<void> setFavorite(bool, Domain::Template, Cancel) override { return unexpected<void>("setFavorite"); }

private:
    // Shared by `browse` and `search`: the log entry, the token and the new gate are all recorded
    // before the task is handed back, so a test sees the request at once.
    Support::Task<Domain::TemplatePage> logPage(QString call, Cancel cancel)
    {
        calls.append(call);
        tokens.append(cancel);
        pages.emplace_back();
        // With `honoursCancel`, the gate is wrapped so that cancelling the token fails it;
        // otherwise the token is only stored.
        if (honoursCancel)
            return failingOnCancel(pages.back(), cancel);
        return pages.back().wait();
    }

    // Takes the gate by value, so the coroutine and the cancel callback hold their own copies
    // instead of references into the deque.
    static Support::Task<Domain::TemplatePage> failingOnCancel(TestKit::Gate<Domain::TemplatePage> gate, Cancel cancel)
    {
        // The registration lives until the awaited page arrives or fails. A cancel before then
        // fails the gate with `CancellationError`, which the `co_await` rethrows into the returned
        // task.
        const auto registration = cancel.onCancel([gate]() mutable { gate.fail(Support::CancellationError()); });
        co_return co_await gate.wait();
    }

    // The unreachable `co_return` makes this a coroutine, so the thrown `Offline` ends the
    // returned task instead of leaving the call; the call's name is logged first either way.
    template<typename T>
    Support::Task<T> unexpected(const char* name)
    {
        calls.append(QString::fromLatin1(name));
        throw Offline();
        co_return T();
    }
};

// `start` waits for the test; media, assets and the renderer answer at once as configured.
class FakeEditor final : public Domain::EditorUseCases {
public:
    // Each requested start in call order, paired one to one with `documents`.
    QList<Domain::CreationStart> starts;
    std::deque<TestKit::Gate<Domain::MemeDocument>> documents;
    // Every document passed to `prepareMedia`, recorded even when the preparation then fails.
    QList<Domain::MemeDocument> prepared;
    // The media every successful `prepareMedia` answers: an animated 480×360 GIF at
    // "/media/background.gif".
    Domain::PreparedMedia media{Domain::PreparedMedia::Kind::animated, QUrl::fromLocalFile("/media/background.gif"),
                                Domain::PixelSize{480, 360}};
    // Checked only after `mediaGate` opens, so a failure the test switches on while the gate is
    // shut still applies.
    bool mediaFails = false;
    // When set, media waits for the test to open it.
    std::optional<TestKit::Gate<void>> mediaGate;
    // Resetting this to `std::nullopt` makes `assetsDirectory` throw.
    std::optional<QUrl> assets = QUrl::fromLocalFile("/documents/assets");

    // Every start waits on its own gate, and the test answers with the document it wants.
    Support::Task<Domain::MemeDocument> start(Domain::CreationStart start) override
    {
        starts.append(start);
        documents.emplace_back();
        return documents.back().wait();
    }
    Support::Task<Domain::PreparedMedia> prepareMedia(Domain::MemeDocument document, Support::CancelToken) override
    {
        prepared.append(document);
        // Waits before checking `mediaFails`, so a failing preparation still stays pending until
        // the test opens the gate.
        if (mediaGate)
            co_await mediaGate->wait();
        if (mediaFails)
            throw Offline();
        // QCoro moves from a non-const lvalue given to co_return; a const copy keeps the member intact.
        const Domain::PreparedMedia answer = media;
        co_return answer;
    }
    QUrl assetsDirectory(const Domain::MemeDocument&) override
    {
        // Not a coroutine, so the `Offline` leaves the call itself.
        if (!assets)
            throw Offline();
        return *assets;
    }

    // These bodies contain no `co_` keyword, so `throw` leaves the call directly rather than
    // failing a returned task; `stickers` and `saveDraft` instead complete at once with an empty
    // result.
    Support::Task<QString> importImage(QByteArray, Domain::MemeDocument) override { throw Offline(); }
    Support::Task<QList<Domain::StickerSource>> stickers() override { co_return {}; }
    std::optional<QUrl> stickerLink(const Domain::StickerSource&) override { return std::nullopt; }
    Support::Task<Domain::GiphyStickerPage> giphyStickers(QString, int, Support::CancelToken) override
    {
        throw Offline();
    }
    Support::Task<void> saveDraft(Domain::MemeDocument) override { co_return; }
    std::optional<Domain::TextStyle> lastTextStyle() override { return std::nullopt; }
    void rememberTextStyle(const Domain::TextStyle&) override {}
};

// Stands in for the renderer: it records every request and answers with file URLs inside the
// requested output folder, unless `fails` is set.
class FakeRenderer final : public Domain::MemeRendering {
public:
    // One recorded `render` request, with every argument except the cancel token.
    struct Call {
        Domain::MemeDocument document;
        Domain::PreparedMedia media;
        QUrl assets;
        bool watermark;
        QUrl output;
    };
    QList<Call> calls;
    // When set, `render` still records the request before its task fails with `Offline`.
    bool fails = false;
    // When false, the result's `gifURL` is left at its default and only the MP4 and preview URLs
    // are set.
    bool writesGIF = true;

    Support::Task<Domain::RenderedMeme> render(Domain::MemeDocument document, Domain::PreparedMedia media, QUrl assets,
                                               bool watermark, QUrl output, Support::CancelToken) override
    {
        // Recorded before the failure check, so `calls` also counts renders that fail.
        calls.append(Call{document, media, assets, watermark, output});
        if (fails)
            throw Offline();
        // The output URL is read as a local folder. For example, "/out" gives "/out/meme.mp4",
        // "/out/preview.jpg" and, with `writesGIF`, "/out/meme.gif".
        const QString folder = output.toLocalFile();
        Domain::RenderedMeme rendered;
        rendered.fileURL = QUrl::fromLocalFile(folder + "/meme.mp4");
        rendered.format = Domain::RenderedMeme::Format::mp4;
        rendered.previewURL = QUrl::fromLocalFile(folder + "/preview.jpg");
        if (writesGIF)
            rendered.gifURL = QUrl::fromLocalFile(folder + "/meme.gif");
        co_return rendered;
    }
};

// The create tab's catalogue. Every call is logged as text ("browse memes 0", "browse memes trending 1",
// "search gifs cats 0", "saved memes", "saved memes trending", "favorites", "topics", "setFavorite true 3").
// Page requests wait on a gate each; cancellation is only recorded, so a test can answer a replaced request late.
// Stored first pages answer at once from `stored` (by the text after "saved "); favourites, topics and favourite
// marks wait on gates.
class FakeCatalogue final : public Domain::TemplateUseCases {
public:
    QStringList calls;
    std::deque<TestKit::Gate<Domain::TemplatePage>> pages;
    // Tokens for page requests only; stored pages, favourites, topics and marks record none.
    QList<Support::CancelToken> tokens;
    // Keyed by the kind's raw text, or kind and sort joined by a space, such as "memes" or "memes
    // trending".
    QHash<QString, Domain::TemplatePage> stored;
    std::deque<TestKit::Gate<QList<Domain::Template>>> favoriteLists;
    std::deque<TestKit::Gate<QList<Domain::TopicPack>>> topicLists;
    // Gates answering `setFavorite`, one per call in call order.
    std::deque<TestKit::Gate<void>> marks;

    TestKit::Gate<Domain::TemplatePage>& lastPage() { return pages.back(); }

    Support::Task<Domain::TemplatePage> browse(Domain::TemplateKind kind, int page, Cancel cancel) override
    {
        return logPage(QStringLiteral("browse %1 %2").arg(rawValue(kind)).arg(page), cancel);
    }
    Support::Task<Domain::TemplatePage> browse(Domain::TemplateKind kind, Domain::TemplateSort sort, int page,
                                               Cancel cancel) override
    {
        // Both raw values fill %1 and %2, then the page fills %3, giving for example "browse memes
        // trending 1".
        return logPage(QStringLiteral("browse %1 %2 %3").arg(rawValue(kind), rawValue(sort)).arg(page), cancel);
    }
    Support::Task<Domain::TemplatePage> search(Domain::TemplateKind kind, QString query, int page,
                                               Cancel cancel) override
    {
        return logPage(QStringLiteral("search %1 %2 %3").arg(rawValue(kind), query).arg(page), cancel);
    }
    Support::Task<std::optional<Domain::TemplatePage>> savedFirstPage(Domain::TemplateKind kind) override
    {
        return storedPage(rawValue(kind));
    }
    Support::Task<std::optional<Domain::TemplatePage>> savedFirstPage(Domain::TemplateKind kind,
                                                                      Domain::TemplateSort sort) override
    {
        // The key is the kind and sort separated by one space, matching the keys a test puts into
        // `stored`.
        return storedPage(rawValue(kind) + QLatin1Char(' ') + rawValue(sort));
    }
    Support::Task<QList<Domain::Template>> promoted(Cancel) override
    {
        // `promoted` is logged but answers an empty list at once, with no gate and no token.
        calls.append(QStringLiteral("promoted"));
        co_return QList<Domain::Template>{};
    }
    Support::Task<QList<Domain::Template>> favorites(Cancel) override
    {
        calls.append(QStringLiteral("favorites"));
        favoriteLists.emplace_back();
        return favoriteLists.back().wait();
    }
    Support::Task<QList<Domain::TopicPack>> topics(Cancel) override
    {
        calls.append(QStringLiteral("topics"));
        topicLists.emplace_back();
        return topicLists.back().wait();
    }
    Support::Task<void> setFavorite(bool favorite, Domain::Template meme, Cancel) override
    {
        // The id is the library id, or -1 for any template that is not from the library. For
        // example, favouriting library template 3 logs "setFavorite true 3".
        calls.append(QStringLiteral("setFavorite %1 %2")
                         .arg(favorite ? "true" : "false")
                         .arg(meme.source.asLibrary() ? meme.source.asLibrary()->id : -1));
        marks.emplace_back();
        return marks.back().wait();
    }

private:
    Support::Task<Domain::TemplatePage> logPage(QString call, Cancel cancel)
    {
        calls.append(call);
        tokens.append(cancel);
        pages.emplace_back();
        return pages.back().wait();
    }
    // Logs "saved <key>" even when nothing is stored, and a missing key answers `std::nullopt`
    // rather than failing.
    Support::Task<std::optional<Domain::TemplatePage>> storedPage(QString key)
    {
        calls.append(QStringLiteral("saved ") + key);
        const auto found = stored.constFind(key);
        if (found == stored.constEnd())
            co_return std::nullopt;
        // A const copy, so the value in `stored` stays in the hash after being returned and can
        // answer the next lookup too.
        const Domain::TemplatePage page = *found;
        co_return page;
    }
};

// Role answers are fixed by the test and answer at once; every other call is logged as text and waits on a gate
// of its own ("submit <title>", "mine", "queue <page>", "approve <id> <searchText or -> <demote>",
// "reject <id>", "removeDeclined <ids>").
class FakeSubmissions final : public Domain::TemplateSubmissionUseCases {
public:
    // The four role switches start false; `setsTemplateBoxes` always answers false.
    bool reviews = false;
    bool decides = false;
    bool rejects = false;
    bool sweeps = false;
    QStringList calls;
    // The image bytes of each `submit`, in the same order as the "submit" entries and the
    // `submissions` gates.
    QList<QByteArray> submittedImages;
    std::deque<TestKit::Gate<bool>> submissions;
    // One deque serves `mySubmissions`, `reviewQueue` and `removeDeclined`, so gates line up with
    // those calls in the order they were made, whatever the kind.
    std::deque<TestKit::Gate<QList<Domain::Template>>> lists;
    std::deque<TestKit::Gate<Domain::ReviewOutcome>> outcomes;

    // Role questions are logged but never suspend; the answer is the switch's value when the
    // question is asked.
    Support::Task<bool> canReview() override { return answer(QStringLiteral("canReview"), reviews); }
    Support::Task<bool> decidesDirectly() override { return answer(QStringLiteral("decidesDirectly"), decides); }
    Support::Task<bool> rejectsOutright() override { return answer(QStringLiteral("rejectsOutright"), rejects); }
    Support::Task<bool> canRemoveDeclined() override { return answer(QStringLiteral("canRemoveDeclined"), sweeps); }
    Support::Task<bool> setsTemplateBoxes() override { return answer(QStringLiteral("setsTemplateBoxes"), false); }

    Support::Task<bool> submit(QByteArray imageData, QString title) override
    {
        calls.append(QStringLiteral("submit ") + title);
        submittedImages.append(imageData);
        submissions.emplace_back();
        return submissions.back().wait();
    }
    Support::Task<QList<Domain::Template>> mySubmissions() override { return list(QStringLiteral("mine")); }
    Support::Task<QList<Domain::Template>> reviewQueue(int page) override
    {
        return list(QStringLiteral("queue %1").arg(page));
    }
    Support::Task<Domain::ReviewOutcome> approve(Domain::Template meme, std::optional<QString> searchText,
                                                 bool demote) override
    {
        // Without search text the middle field is "-". For example, approving template 3 without
        // demoting logs "approve 3 - false".
        return outcome(QStringLiteral("approve %1 %2 %3")
                           .arg(idText(meme), searchText.value_or(QStringLiteral("-")), demote ? "true" : "false"));
    }
    Support::Task<Domain::ReviewOutcome> reject(Domain::Template meme) override
    {
        return outcome(QStringLiteral("reject ") + idText(meme));
    }
    Support::Task<QList<Domain::Template>> removeDeclined(QList<Domain::Template> templates) override
    {
        QStringList ids;
        for (const Domain::Template& meme : templates)
            ids.append(idText(meme));
        // Ids are joined with commas, such as "removeDeclined 3,4"; an empty list logs
        // "removeDeclined " with a trailing space.
        return list(QStringLiteral("removeDeclined ") + ids.join(','));
    }
    // Completes at once and leaves no entry in `calls`.
    Support::Task<void> saveTextBoxes(QList<Domain::TemplateTextBox>, qint64) override { co_return; }

    // Library templates give their numeric id as text, and any other source is read as a GIPHY
    // template and gives that id.
    static QString idText(const Domain::Template& meme)
    {
        if (const auto* library = meme.source.asLibrary())
            return QString::number(library->id);
        return meme.source.asGiphy()->id;
    }

private:
    Support::Task<bool> answer(QString call, bool value)
    {
        calls.append(call);
        co_return value;
    }
    Support::Task<QList<Domain::Template>> list(QString call)
    {
        calls.append(call);
        lists.emplace_back();
        return lists.back().wait();
    }
    Support::Task<Domain::ReviewOutcome> outcome(QString call)
    {
        calls.append(call);
        outcomes.emplace_back();
        return outcomes.back().wait();
    }
};

// Posting, saving and popular tags wait on gates; every call is logged as text ("post <caption> <tag ids>
// <private>", "save <gif or main>", "recordUse save", "popularTags").
class FakePublish final : public Domain::PublishUseCases {
public:
    QStringList calls;
    std::deque<TestKit::Gate<Domain::PostOutcome>> posts;
    // Gates for `saveToPhotos`, one per save in call order.
    std::deque<TestKit::Gate<void>> saves;
    std::deque<TestKit::Gate<QList<Domain::MemeTag>>> tagLists;

    Support::Task<Domain::PostOutcome> post(Domain::RenderedMeme, Domain::MemeDocument, QString caption,
                                            QList<Domain::MemeTag> tags, bool isPrivate, Cancel) override
    {
        QStringList ids;
        for (const Domain::MemeTag& tag : tags)
            ids.append(QString::number(tag.id));
        // Tag ids sit in brackets, so a caption "hi" with tags 1 and 2 on a public post logs "post
        // hi [1,2] public"; with no tags the brackets are empty.
        calls.append(QStringLiteral("post %1 [%2] %3").arg(caption, ids.join(','), isPrivate ? "private" : "public"));
        posts.emplace_back();
        return posts.back().wait();
    }
    Support::Task<void> saveToPhotos(Domain::RenderedMeme, bool asGIF) override
    {
        // "save gif" when saving the GIF, else "save main".
        calls.append(QStringLiteral("save ") + (asGIF ? "gif" : "main"));
        saves.emplace_back();
        return saves.back().wait();
    }
    Support::Task<void> recordUse(Domain::TemplateUseKind kind, Domain::MemeDocument) override
    {
        // Logged with the kind's raw text and completes at once, with no gate.
        calls.append(QStringLiteral("recordUse ") + rawValue(kind));
        co_return;
    }
    Support::Task<QList<Domain::MemeTag>> popularTags() override
    {
        calls.append(QStringLiteral("popularTags"));
        tagLists.emplace_back();
        return tagLists.back().wait();
    }

    // These are not coroutines, so each `Offline` leaves the call itself.
    Support::Task<Domain::ExportOutcome> export_(Domain::MemeDocument, Domain::PreparedMedia, Cancel) override
    {
        throw Offline();
    }
    Support::Task<Domain::RenderedMeme> renderedAgain(Domain::MemeDocument, Domain::PreparedMedia, Cancel) override
    {
        throw Offline();
    }
    Support::Task<QByteArray> chatPicture(Domain::MemeDocument, Domain::PreparedMedia, Cancel) override
    {
        throw Offline();
    }
    // The watermark members answer at once and are not logged: no watermark is added or kept, and
    // removal reports success.
    Support::Task<bool> addsWatermark() override { co_return false; }
    bool keepsWatermark() override { return false; }
    void setKeepsWatermark(bool) override {}
    Support::Task<bool> removeWatermark() override { co_return true; }
};

// Stands in for the onboarding use cases around the notification prompt only; onboarding itself is
// never shown.
class FakeNotificationPrimer final : public Domain::OnboardingUseCases {
public:
    // The prompt is due at first and stops being due once it has been marked as asked.
    bool due = true;
    // Counts every `markAskedForNotifications` call, including repeats after `due` is already
    // false.
    int marks = 0;

    bool shouldShowOnboarding(const Domain::AppConfig&, bool) const override { return false; }
    void finishOnboarding() override {}
    bool shouldAskForNotifications() const override { return due; }
    void markAskedForNotifications() override
    {
        ++marks;
        due = false;
    }
};

// Tag searches wait on a gate each and are logged as "tags <text>".
class FakeTagSearch final : public Domain::SearchUseCases {
public:
    QStringList calls;
    std::deque<TestKit::Gate<QList<Domain::MemeTag>>> answers;

    Support::Task<QList<Domain::MemeTag>> tagsMatching(QString typed) override
    {
        // The typed text is logged as given, so an empty query logs "tags " with a trailing space.
        calls.append(QStringLiteral("tags ") + typed);
        answers.emplace_back();
        return answers.back().wait();
    }
    // These are not coroutines, so each `Offline` leaves the call itself.
    Support::Task<QList<Domain::MemeTag>> popularTags() override { throw Offline(); }
    Support::Task<Domain::FeedPage> memesMatching(QString, qint64) override { throw Offline(); }
    Support::Task<Domain::FeedPage> memesTaggedWith(Domain::MemeTag, qint64) override { throw Offline(); }
};

// Keeps every cue played, in order, without sounding anything.
class RecordingSounds final : public Presentation::SoundPlaying {
public:
    QList<Presentation::SoundCue> played;
    void play(Presentation::SoundCue cue) override { played.append(cue); }
};

class RecordingFreshPosts final : public Presentation::FreshPosts {
public:
    // One entry per `posted` call in order, including calls without an id.
    QList<std::optional<QString>> ids;
    Support::Task<void> posted(std::optional<QString> id) override
    {
        ids.append(id);
        co_return;
    }
};


// For example, `legacyDraft("a")` has media "/legacy/a.jpg" and caption "caption a".
inline Domain::LegacyDraft legacyDraft(QString id)
{
    Domain::LegacyDraft draft;
    draft.id = id;
    draft.mediaURL = QUrl::fromLocalFile(QStringLiteral("/legacy/%1.jpg").arg(id));
    draft.caption = QStringLiteral("caption ") + id;
    return draft;
}

// Stored drafts the test fills; deleting removes them, a legacy post waits on a gate and removes its draft when
// it succeeds. Calls are logged ("drafts", "legacy", "delete <id>", "post <id>"). With `gatesLoads`, each
// listing of the drafts waits on a gate of `loads` and answers the drafts stored when the gate opens.
class FakeUnposted final : public Domain::UnpostedMemesUseCases {
public:
    QStringList calls;
    QList<Domain::MemeDocument> stored;
    QList<Domain::LegacyDraft> storedLegacy;
    // Off by default, so listings answer at once with what is stored.
    bool gatesLoads = false;
    // One gate per `drafts` call while `gatesLoads` is on; a failed gate fails that listing.
    std::deque<TestKit::Gate<void>> loads;
    std::deque<TestKit::Gate<Domain::PostedMeme>> posts;

    Support::Task<QList<Domain::MemeDocument>> drafts() override
    {
        calls.append(QStringLiteral("drafts"));
        if (gatesLoads) {
            loads.emplace_back();
            // Waits on its own copy of the gate, taken before suspending, rather than on a
            // reference into `loads`.
            const TestKit::Gate<void> gate = loads.back();
            co_await gate.wait();
        }
        // Copied after the wait, so deletions or additions made while the gate was shut show up in
        // the answer.
        const QList<Domain::MemeDocument> answer = stored;
        co_return answer;
    }
    Support::Task<QList<Domain::LegacyDraft>> legacyDrafts() override
    {
        calls.append(QStringLiteral("legacy"));
        const QList<Domain::LegacyDraft> answer = storedLegacy;
        co_return answer;
    }
    // Derived from the document id alone and never refuses; not logged.
    std::optional<QUrl> assetsDirectory(const Domain::MemeDocument& document) override
    {
        return QUrl::fromLocalFile(QStringLiteral("/drafts/") + Support::Ids::text(document.id));
    }
    // Every document answers the same 10×10 still at "/drafts/background.jpg".
    Support::Task<std::optional<Domain::PreparedMedia>> media(Domain::MemeDocument) override
    {
        co_return Domain::PreparedMedia{Domain::PreparedMedia::Kind::still,
                                        QUrl::fromLocalFile("/drafts/background.jpg"), Domain::PixelSize{10, 10}};
    }
    Support::Task<void> delete_(Domain::MemeDocument document) override
    {
        // Both overloads of `delete_` log the same "delete <id>" text, so the log does not show
        // whether a draft or a legacy draft was deleted.
        calls.append(QStringLiteral("delete ") + Support::Ids::text(document.id));
        // Removes every stored document with this id; an unknown id changes nothing but is still
        // logged.
        stored.removeIf([&](const Domain::MemeDocument& kept) { return kept.id == document.id; });
        co_return;
    }
    Support::Task<void> delete_(Domain::LegacyDraft draft) override
    {
        calls.append(QStringLiteral("delete ") + draft.id);
        storedLegacy.removeIf([&](const Domain::LegacyDraft& kept) { return kept.id == draft.id; });
        co_return;
    }
    Support::Task<Domain::PostedMeme> post(Domain::LegacyDraft draft) override
    {
        calls.append(QStringLiteral("post ") + draft.id);
        posts.emplace_back();
        const TestKit::Gate<Domain::PostedMeme> gate = posts.back();
        // If the test fails the gate, the `co_await` rethrows and the draft stays in
        // `storedLegacy`; it is removed only after a successful post.
        const Domain::PostedMeme posted = co_await gate.wait();
        storedLegacy.removeIf([&](const Domain::LegacyDraft& kept) { return kept.id == draft.id; });
        co_return posted;
    }
};


// Each idea asked is logged and waits on a gate of its own.
class FakeIdeas final : public Domain::MemeIdeaUseCases {
public:
    QStringList calls;
    std::deque<TestKit::Gate<QList<Domain::TopicPack::ReadyMeme>>> answers;

    Support::Task<QList<Domain::TopicPack::ReadyMeme>> memes(QString idea) override
    {
        // The idea text is logged as given, with no prefix.
        calls.append(idea);
        answers.emplace_back();
        return answers.back().wait();
    }
};


// A document as the editor use cases would start it: a template's background, a photo or a video in the assets
// folder, or the draft itself; no layers.
inline Domain::MemeDocument documentFor(const Domain::CreationStart& start)
{
    // Every document gets a fresh random id, the "background.jpg" photo background, the freeform
    // style and no layers. The branches below change only the background, except for a draft.
    Domain::MemeDocument document{QUuid::createUuid(), Domain::MemeBackground::photo(QStringLiteral("background.jpg")),
                                  Domain::MemeStyle::freeform, {}, Support::Date{700000000}, std::nullopt,
                                  std::nullopt};
    if (const auto* fromTemplate = std::get_if<Domain::CreationStart::FromTemplate>(&start.value))
        document.background = Domain::MemeBackground::fromTemplate(fromTemplate->template_);
    else if (const auto* ready = std::get_if<Domain::CreationStart::ReadyMeme>(&start.value))
        document.background = Domain::MemeBackground::fromTemplate(ready->template_);
    else if (std::holds_alternative<Domain::CreationStart::Video>(start.value))
        document.background = Domain::MemeBackground::video(QStringLiteral("background.mov"));
    else if (const auto* draft = std::get_if<Domain::CreationStart::Draft>(&start.value))
        document = draft->document;
    return document;
}

// The editor use cases with every answer set by the test. Calls are logged as text ("start", "media",
// "import", "stickers", "giphy cats 0", "draft", "remember"); the calls that suspend wait for the test through
// a gate when their `...Waits` switch is on, else answer at once.
class ScriptedEditor final : public Domain::EditorUseCases {
public:
    QStringList calls;

    // Builds the started document; `documentFor` unless the test says otherwise.
    std::function<Domain::MemeDocument(const Domain::CreationStart&)> makeDocument = documentFor;
    // Ignored while `startWaits` is on, because the gate answers instead.
    bool startFails = false;
    bool startWaits = false;
    std::deque<TestKit::Gate<Domain::MemeDocument>> startGates;

    bool assetsFail = false;
    // Returned by `assetsDirectory` unless `assetsFail` is set.
    QUrl assets = QUrl::fromLocalFile(QStringLiteral("/drafts/assets"));

    Domain::PreparedMedia media{Domain::PreparedMedia::Kind::still, QUrl::fromLocalFile(QStringLiteral("/media.jpg")),
                                Domain::PixelSize{400, 300}};
    // Ignored while `mediaWaits` is on, because the gate answers instead.
    bool mediaFails = false;
    bool mediaWaits = false;
    std::deque<TestKit::Gate<Domain::PreparedMedia>> mediaGates;
    // One token per `prepareMedia` call, recorded whether or not the call waits.
    QList<Support::CancelToken> mediaTokens;

    // The file name every successful import answers, unless it waits on a gate.
    QString importedName = QStringLiteral("image-1.jpg");
    bool importFails = false;
    bool importWaits = false;
    std::deque<TestKit::Gate<QString>> importGates;
    // The document each import targeted, recorded even when the import fails.
    QList<Domain::MemeDocument> importedInto;

    QList<Domain::StickerSource> stickerList;
    // Maps a bundled sticker's name to its link; bundled names missing here have no link.
    QHash<QString, QUrl> bundledLinks;

    // Sticker pages always wait for the test; a cancelled request fails at once when `honoursCancel` is on.
    bool honoursCancel = false;
    std::deque<TestKit::Gate<Domain::GiphyStickerPage>> giphyPages;
    QList<Support::CancelToken> giphyTokens;

    // Every document passed to `saveDraft`, in call order.
    QList<Domain::MemeDocument> drafts;
    // What `lastTextStyle` answers: the style most recently remembered, or none before any.
    std::optional<Domain::TextStyle> remembered;
    // Every style remembered, in call order, so repeated saves can be counted.
    QList<Domain::TextStyle> rememberedStyles;

    Support::Task<Domain::MemeDocument> start(Domain::CreationStart start) override
    {
        calls.append(QStringLiteral("start"));
        if (startWaits) {
            startGates.emplace_back();
            return startGates.back().wait();
        }
        // `answer` turns an empty optional into a failed task, so `startFails` gives `Offline`
        // without calling `makeDocument`.
        return answer(startFails ? std::nullopt : std::optional(makeDocument(start)));
    }
    Support::Task<Domain::PreparedMedia> prepareMedia(Domain::MemeDocument, Support::CancelToken cancel) override
    {
        calls.append(QStringLiteral("media"));
        mediaTokens.append(cancel);
        if (mediaWaits) {
            mediaGates.emplace_back();
            // A waiting preparation always goes through `failingOnCancel`, whatever
            // `honoursCancel` says, so cancelling its token fails the gate.
            return failingOnCancel(mediaGates.back(), cancel);
        }
        return answer(mediaFails ? std::nullopt : std::optional(media));
    }
    QUrl assetsDirectory(const Domain::MemeDocument&) override
    {
        // Not a coroutine, so the `Offline` leaves the call itself; not logged.
        if (assetsFail)
            throw Offline();
        return assets;
    }
    Support::Task<QString> importImage(QByteArray, Domain::MemeDocument document) override
    {
        calls.append(QStringLiteral("import"));
        importedInto.append(document);
        if (importWaits) {
            importGates.emplace_back();
            return importGates.back().wait();
        }
        return answer(importFails ? std::nullopt : std::optional(importedName));
    }
    Support::Task<QList<Domain::StickerSource>> stickers() override
    {
        calls.append(QStringLiteral("stickers"));
        return answer(std::optional(stickerList));
    }
    std::optional<QUrl> stickerLink(const Domain::StickerSource& sticker) override
    {
        // Bundled stickers look up `bundledLinks` by name and remote ones give their URL. Any
        // other source is read as a GIPHY sticker and gives its image URL.
        if (const auto* bundled = sticker.asBundled())
            return bundledLinks.contains(bundled->name) ? std::optional(bundledLinks.value(bundled->name))
                                                        : std::nullopt;
        if (const auto* remote = sticker.asRemote())
            return remote->url;
        return sticker.asGiphy()->imageURL;
    }
    Support::Task<Domain::GiphyStickerPage> giphyStickers(QString query, int page, Support::CancelToken cancel) override
    {
        // `simplified` collapses the gap an empty query leaves, so ("", 0) logs "giphy 0" and
        // ("cats", 0) logs "giphy cats 0".
        calls.append(QStringLiteral("giphy %1 %2").arg(query).arg(page).simplified());
        giphyTokens.append(cancel);
        giphyPages.emplace_back();
        if (honoursCancel)
            return failingOnCancel(giphyPages.back(), cancel);
        return giphyPages.back().wait();
    }
    Support::Task<void> saveDraft(Domain::MemeDocument document) override
    {
        calls.append(QStringLiteral("draft"));
        drafts.append(document);
        co_return;
    }
    // Not logged, unlike `rememberTextStyle`.
    std::optional<Domain::TextStyle> lastTextStyle() override { return remembered; }
    void rememberTextStyle(const Domain::TextStyle& style) override
    {
        calls.append(QStringLiteral("remember"));
        rememberedStyles.append(style);
        remembered = style;
    }

private:
    // Shared by every immediate answer: a present value completes the task, and an absent one
    // fails the task with `Offline`, because the throw happens inside the coroutine.
    template<typename T>
    static Support::Task<T> answer(std::optional<T> value)
    {
        if (!value)
            throw Offline();
        co_return *value;
    }

    // Same cancellation wiring as in `FakeTemplates`, made generic for media and sticker pages:
    // the gate is taken by value, and a cancel before the answer fails it with
    // `CancellationError`.
    template<typename T>
    static Support::Task<T> failingOnCancel(TestKit::Gate<T> gate, Support::CancelToken cancel)
    {
        const auto registration = cancel.onCancel([gate]() mutable { gate.fail(Support::CancellationError()); });
        co_return co_await gate.wait();
    }
};

// The publish use cases as far as the editor uses them: exports are logged and answer at once with a meme in
// `folder`, or wait for the test when `exportWaits` is on. Everything else fails.
class ScriptedPublish final : public Domain::PublishUseCases {
public:
    // One recorded export: the document, the media and the token it was asked with.
    struct Export {
        Domain::MemeDocument document;
        Domain::PreparedMedia media;
        Support::CancelToken cancel;
    };
    QList<Export> exports;
    // Ignored while `exportWaits` is on, because the gate answers instead.
    bool exportFails = false;
    bool exportWaits = false;
    std::deque<TestKit::Gate<Domain::ExportOutcome>> exportGates;
    // The root under which `renderedFor` places each document's output.
    QUrl folder = QUrl::fromLocalFile(QStringLiteral("/output"));

    // Places each document's meme in a folder named by its id without braces. With the default
    // folder that is "/output/<uuid>/meme.jpg", used for both the file and its preview: a 400×300
    // JPEG with no GIF.
    Domain::RenderedMeme renderedFor(const Domain::MemeDocument& document) const
    {
        const QString path = folder.toLocalFile() + u'/' + document.id.toString(QUuid::WithoutBraces) + u'/';
        return Domain::RenderedMeme{QUrl::fromLocalFile(path + "meme.jpg"), Domain::RenderedMeme::Format::jpeg,
                                    QUrl::fromLocalFile(path + "meme.jpg"), std::nullopt, Domain::PixelSize{400, 300}};
    }

    Support::Task<Domain::ExportOutcome> export_(Domain::MemeDocument document, Domain::PreparedMedia media,
                                                 Cancel cancel) override
    {
        // Recorded before the switches are read, so failed and waiting exports appear in `exports`
        // too.
        exports.append(Export{document, media, cancel});
        if (exportWaits) {
            exportGates.emplace_back();
            return exportGates.back().wait();
        }
        // The rendered meme is built even when the export is about to fail; `exported` then
        // discards it.
        return exported(exportFails, renderedFor(document));
    }
    Support::Task<Domain::PostOutcome> post(Domain::RenderedMeme, Domain::MemeDocument, QString, QList<Domain::MemeTag>,
                                            bool, Cancel) override
    {
        // The remaining publish calls are outside what the editor needs; the ones throwing here
        // are not coroutines, so the `Offline` leaves the call itself.
        throw Offline();
    }
    Support::Task<void> saveToPhotos(Domain::RenderedMeme, bool) override { throw Offline(); }
    Support::Task<Domain::RenderedMeme> renderedAgain(Domain::MemeDocument, Domain::PreparedMedia, Cancel) override
    {
        throw Offline();
    }
    Support::Task<QByteArray> chatPicture(Domain::MemeDocument, Domain::PreparedMedia, Cancel) override
    {
        throw Offline();
    }
    // These complete at once without being recorded; this fake adds and keeps the watermark,
    // unlike `FakePublish`.
    Support::Task<void> recordUse(Domain::TemplateUseKind, Domain::MemeDocument) override { co_return; }
    Support::Task<QList<Domain::MemeTag>> popularTags() override { co_return {}; }
    Support::Task<bool> addsWatermark() override { co_return true; }
    bool keepsWatermark() override { return true; }
    void setKeepsWatermark(bool) override {}
    Support::Task<bool> removeWatermark() override { co_return true; }

private:
    // A coroutine, so `fails` ends the returned task with `Offline` instead of throwing from
    // `export_`.
    static Support::Task<Domain::ExportOutcome> exported(bool fails, Domain::RenderedMeme rendered)
    {
        if (fails)
            throw Offline();
        co_return Domain::ExportOutcome{rendered};
    }
};

// Template boxes as far as the editor uses them; every other operation fails.
class ScriptedTemplateBoxes final : public Domain::TemplateSubmissionUseCases {
public:
    bool allowsBoxes = true;
    // Counts every `setsTemplateBoxes` question, so a test can tell whether the editor asked
    // before offering box editing.
    int boxQuestions = 0;
    // When set, nothing is added to `saved` and the task fails with `Offline`.
    bool saveFails = false;
    // Each successful save as the boxes paired with the template id, in call order.
    QList<std::pair<QList<Domain::TemplateTextBox>, qint64>> saved;

    Support::Task<bool> setsTemplateBoxes() override
    {
        ++boxQuestions;
        co_return allowsBoxes;
    }
    Support::Task<void> saveTextBoxes(QList<Domain::TemplateTextBox> boxes, qint64 templateId) override
    {
        if (saveFails)
            throw Offline();
        saved.append({boxes, templateId});
        co_return;
    }
    // These are not coroutines, so each `Offline` leaves the call itself.
    Support::Task<bool> canReview() override { throw Offline(); }
    Support::Task<bool> decidesDirectly() override { throw Offline(); }
    Support::Task<bool> submit(QByteArray, QString) override { throw Offline(); }
    Support::Task<QList<Domain::Template>> mySubmissions() override { throw Offline(); }
    Support::Task<QList<Domain::Template>> reviewQueue(int) override { throw Offline(); }
    Support::Task<Domain::ReviewOutcome> approve(Domain::Template, std::optional<QString>, bool) override
    {
        throw Offline();
    }
    Support::Task<Domain::ReviewOutcome> reject(Domain::Template) override { throw Offline(); }
    Support::Task<bool> rejectsOutright() override { throw Offline(); }
    Support::Task<bool> canRemoveDeclined() override { throw Offline(); }
    Support::Task<QList<Domain::Template>> removeDeclined(QList<Domain::Template>) override { throw Offline(); }
};

// Sound use cases with a set library; library sounds measure as `measured` says (none: cannot be measured),
// imports answer `imported` (none: not a sound) at once or wait for the test when `importWaits` is on.
class ScriptedSounds final : public Domain::SoundUseCases {
public:
    QList<Domain::MemeSound> sounds;
    // Keyed by sound id; an id missing from the hash answers the same as an explicit
    // `std::nullopt`, meaning it cannot be measured.
    QHash<QString, std::optional<Domain::MemeSoundtrack>> measured;
    // Left unset, each immediate import fails as "not a sound".
    std::optional<Domain::MemeSoundtrack> imported;
    bool importWaits = false;
    std::deque<TestKit::Gate<Domain::MemeSoundtrack>> importGates;
    // Each import's source URL and target document id, recorded before the call waits or fails.
    QList<std::pair<QUrl, QUuid>> imports;
    // Counts every `library` read, so a test can check how often the sounds were listed.
    int libraryReads = 0;

    QList<Domain::MemeSound> library() override
    {
        ++libraryReads;
        return sounds;
    }
    Support::Task<std::optional<Domain::MemeSoundtrack>> soundtrack(Domain::MemeSound sound) override
    {
        // `value` falls back to an empty optional for unknown ids, so the lookup never fails.
        const std::optional<Domain::MemeSoundtrack> answer = measured.value(sound.id);
        co_return answer;
    }
    Support::Task<Domain::MemeSoundtrack> importSound(QUrl source, Domain::MemeDocument document) override
    {
        imports.append({source, document.id});
        if (importWaits) {
            importGates.emplace_back();
            return importGates.back().wait();
        }
        // `importAnswer` is a coroutine, so a missing answer fails the returned task with
        // `SoundImportError` rather than throwing from `importSound`.
        return importAnswer(imported);
    }
    std::optional<QUrl> fileURL(const Domain::MemeSoundtrack& soundtrack, const Domain::MemeDocument& document) override
    {
        // A file soundtrack lives in its document's draft folder, such as
        // "/drafts/<uuid>/clip.m4a". Any other source is read as a library sound, such as
        // "/sounds/meme-sound-7.m4a" for id 7.
        if (const auto* file = soundtrack.source.asFile())
            return QUrl::fromLocalFile(QStringLiteral("/drafts/%1/%2")
                                           .arg(document.id.toString(QUuid::WithoutBraces), file->fileName));
        return QUrl::fromLocalFile(QStringLiteral("/sounds/meme-sound-%1.m4a").arg(soundtrack.source.asLibrary()->id));
    }

private:
    static Support::Task<Domain::MemeSoundtrack> importAnswer(std::optional<Domain::MemeSoundtrack> answer)
    {
        if (!answer)
            throw Domain::SoundImportError(Domain::SoundImportError::Kind::notASound);
        co_return *answer;
    }
};

} // namespace CreationFakes
