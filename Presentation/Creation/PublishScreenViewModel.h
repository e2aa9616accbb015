#pragma once

#include "Domain/Accounts/PeopleUseCases.h"
#include "Domain/App/OnboardingUseCases.h"
#include "Domain/Feed/Comments/CommentLink.h"
#include "Domain/Feed/SearchUseCases.h"
#include "Domain/Memes/PublishUseCases.h"
#include "Presentation/Creation/FreshPosts.h"
#include "Presentation/Creation/Sounds/SoundPlaying.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The publish screen, after the editor: the rendered meme gets a caption (with completions for the @mention or
// #tag being typed), tags and a private switch, and is then posted, saved to the pictures or shared. After a
// post or save it raises the flags that make the screen ask for a store review or show the notifications primer.
// Confined to the main thread.
class PublishScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap meme READ memeForView CONSTANT)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(bool isPrivate READ isPrivate WRITE setIsPrivate NOTIFY isPrivateChanged)
    Q_PROPERTY(QVariantList mentionSuggestions READ mentionSuggestionsForView NOTIFY mentionSuggestionsChanged)
    Q_PROPERTY(QVariantList tagSuggestions READ tagSuggestionsForView NOTIFY tagSuggestionsChanged)
    Q_PROPERTY(QVariantList popularTags READ popularTagsForView NOTIFY popularTagsChanged)
    Q_PROPERTY(QVariantList selectedTags READ selectedTagsForView NOTIFY selectedTagsChanged)
    Q_PROPERTY(QString posting READ postingName NOTIFY postingChanged)
    // The server's refusal of the last post; null when it failed for another reason or did not fail.
    Q_PROPERTY(QVariant postingRefusal READ postingRefusalForView NOTIFY postingChanged)
    Q_PROPERTY(QString saving READ savingName NOTIFY savingChanged)
    Q_PROPERTY(bool asksForReview READ asksForReview WRITE setAsksForReview NOTIFY asksForReviewChanged)
    Q_PROPERTY(bool asksForNotifications READ asksForNotifications WRITE setAsksForNotifications NOTIFY
                   asksForNotificationsChanged)
    Q_PROPERTY(QVariant charactersLeft READ charactersLeftForView NOTIFY charactersLeftChanged)
    Q_PROPERTY(bool canPost READ canPost NOTIFY canPostChanged)
    Q_PROPERTY(QVariant postedMemeLink READ postedMemeLinkForView NOTIFY postedMemeLinkChanged)

public:
    // The state of the post.
    struct Posting {
        enum class Kind { idle, posting, posted, failed };
        Kind kind = Kind::idle;
        // Only for `posted`: the server's answer.
        std::optional<Domain::PostedMeme> posted;
        // Only for `failed`: the refusal to show; absent for any other failure.
        std::optional<QString> refusal;

        static Posting idle() { return {}; }
        static Posting running() { return {Kind::posting, std::nullopt, std::nullopt}; }
        static Posting done(Domain::PostedMeme meme) { return {Kind::posted, std::move(meme), std::nullopt}; }
        static Posting failed(std::optional<QString> refusal) { return {Kind::failed, std::nullopt, std::move(refusal)}; }

        bool operator==(const Posting&) const = default;
    };

    enum class Saving { idle, saving, saved, failed };

    // The most suggestions offered at once.
    static constexpr qsizetype suggestionLimit = 8;
    // The counter shows from this many characters left.
    static constexpr qsizetype counterFrom = 30;

    // `onboarding`, `people`, `search` and `posts` may be null: the feature they serve then does nothing.
    PublishScreenViewModel(Domain::RenderedMeme meme, Domain::MemeDocument document,
                           std::shared_ptr<Domain::PublishUseCases> publish,
                           std::shared_ptr<Domain::OnboardingUseCases> onboarding,
                           std::shared_ptr<Domain::PeopleUseCases> people,
                           std::shared_ptr<Domain::SearchUseCases> search, std::shared_ptr<SoundPlaying> sounds,
                           std::shared_ptr<FreshPosts> posts, QObject* parent = nullptr);
    ~PublishScreenViewModel() override;

    const Domain::RenderedMeme& meme() const { return m_meme; }
    const Domain::MemeDocument& document() const { return m_document; }
    QString caption() const { return m_caption; }
    // Keeps at most the caption's first 199 characters.
    void setCaption(const QString& caption);
    bool isPrivate() const { return m_isPrivate; }
    void setIsPrivate(bool isPrivate);
    // Accounts without their access token.
    const QList<Domain::Account>& mentionSuggestions() const { return m_mentionSuggestions; }
    const QList<Domain::MemeTag>& tagSuggestions() const { return m_tagSuggestions; }
    const QList<Domain::MemeTag>& popularTags() const { return m_popularTags; }
    const QList<Domain::MemeTag>& selectedTags() const { return m_selectedTags; }
    const Posting& posting() const { return m_posting; }
    Saving saving() const { return m_saving; }
    bool asksForReview() const { return m_asksForReview; }
    void setAsksForReview(bool asks);
    bool asksForNotifications() const { return m_asksForNotifications; }
    void setAsksForNotifications(bool asks);

    // Shown from 30 characters left on; absent before.
    std::optional<qsizetype> charactersLeft() const;
    bool canPost() const;
    // The public link of the fresh post: only for a public post whose id the server gave.
    std::optional<Domain::CommentLink> postedMemeLink() const;

    // Suggestions for the @mention or #tag being typed at the end of the caption. An answer for text the user
    // has typed on from is dropped.
    Support::Task<void> refreshSuggestions();
    void complete(const Domain::Account& account);
    void complete(const Domain::MemeTag& tag);
    // Loads the popular tags once; a failure leaves them empty, to be tried again.
    Support::Task<void> loadTags();
    void toggle(const Domain::MemeTag& tag);
    Support::Task<void> post();
    // `asGIF` asks for the GIF copy where there is one; otherwise the main file is saved.
    Support::Task<void> saveToPhotos(bool asGIF);
    // The user shared the meme elsewhere.
    Support::Task<void> shared();
    void notificationsPrimerAnswered();

    // What QML calls.
    Q_INVOKABLE void startRefreshSuggestions();
    Q_INVOKABLE void completeMentionAt(int index);
    Q_INVOKABLE void completeTagAt(int index);
    Q_INVOKABLE void startLoadTags();
    Q_INVOKABLE void toggleTag(qint64 id, const QString& text) { toggle(Domain::MemeTag{id, text}); }
    Q_INVOKABLE void startPost();
    Q_INVOKABLE void startSaveToPhotos(bool asGIF);
    Q_INVOKABLE void startShared();
    Q_INVOKABLE void answerNotificationsPrimer() { notificationsPrimerAnswered(); }

    QVariantMap memeForView() const;
    QVariantList mentionSuggestionsForView() const;
    QVariantList tagSuggestionsForView() const { return tagsForView(m_tagSuggestions); }
    QVariantList popularTagsForView() const { return tagsForView(m_popularTags); }
    QVariantList selectedTagsForView() const { return tagsForView(m_selectedTags); }
    QString postingName() const;
    QVariant postingRefusalForView() const;
    QString savingName() const;
    QVariant charactersLeftForView() const;
    QVariant postedMemeLinkForView() const;

Q_SIGNALS:
    void captionChanged();
    void isPrivateChanged();
    void mentionSuggestionsChanged();
    void tagSuggestionsChanged();
    void popularTagsChanged();
    void selectedTagsChanged();
    void postingChanged();
    void savingChanged();
    void asksForReviewChanged();
    void asksForNotificationsChanged();
    void charactersLeftChanged();
    void canPostChanged();
    void postedMemeLinkChanged();

private:
    static QVariantList tagsForView(const QList<Domain::MemeTag>& tags);
    void setMentionSuggestions(const QList<Domain::Account>& accounts);
    void setTagSuggestions(const QList<Domain::MemeTag>& tags);
    void setPosting(Posting posting);
    void setSaving(Saving saving);
    // After a post or a save: the notifications primer, unless the review prompt goes first.
    void checkNotifications();

    const Domain::RenderedMeme m_meme;
    const Domain::MemeDocument m_document;
    std::shared_ptr<Domain::PublishUseCases> m_publish;
    std::shared_ptr<Domain::OnboardingUseCases> m_onboarding;
    std::shared_ptr<Domain::PeopleUseCases> m_people;
    std::shared_ptr<Domain::SearchUseCases> m_search;
    std::shared_ptr<SoundPlaying> m_sounds;
    std::shared_ptr<FreshPosts> m_posts;

    QString m_caption;
    bool m_isPrivate = false;
    QList<Domain::Account> m_mentionSuggestions;
    QList<Domain::MemeTag> m_tagSuggestions;
    QList<Domain::MemeTag> m_popularTags;
    QList<Domain::MemeTag> m_selectedTags;
    Posting m_posting;
    Saving m_saving = Saving::idle;
    bool m_asksForReview = false;
    bool m_asksForNotifications = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
