#pragma once

#include "Domain/Accounts/AuthUseCases.h"
#include "Domain/Accounts/ProfileUseCases.h"
#include "Presentation/Accounts/AccountEvents.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The form where the signed-in user edits their own profile: bio, website, emoji, cover, picture, username and
// e-mail. Uploads a cover or picture at once; `save` sends only what changed. Confined to the main thread.
// The account it holds is kept without its access token.
class EditProfileViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant avatarURL READ avatarURLForView NOTIFY accountChanged)
    Q_PROPERTY(QString bio READ bio WRITE setBio NOTIFY bioChanged)
    Q_PROPERTY(QString website READ website WRITE setWebsite NOTIFY websiteChanged)
    Q_PROPERTY(QString emoji READ emoji NOTIFY emojiChanged)
    Q_PROPERTY(QVariant coverPath READ coverPathForView NOTIFY coverPathChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QVariantList covers READ coversForView NOTIFY coversChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(bool isUploadingCover READ isUploadingCover NOTIFY isUploadingCoverChanged)
    Q_PROPERTY(QVariant error READ errorForView WRITE setErrorForView NOTIFY errorChanged)
    Q_PROPERTY(bool isDone READ isDone NOTIFY isDoneChanged)
    Q_PROPERTY(int bioRemaining READ bioRemaining NOTIFY bioChanged)
    Q_PROPERTY(bool emailIsPrivate READ emailIsPrivate NOTIFY accountChanged)
    Q_PROPERTY(bool canChooseEmoji READ canChooseEmoji NOTIFY accountChanged)
    Q_PROPERTY(bool canChangePicture READ canChangePicture NOTIFY accountChanged)
    Q_PROPERTY(QString shownEmoji READ shownEmoji NOTIFY shownEmojiChanged)
    Q_PROPERTY(QVariant coverURL READ coverURLForView NOTIFY coverURLChanged)

public:
    EditProfileViewModel(Domain::Account account, std::shared_ptr<Domain::ProfileUseCases> profiles,
                         std::shared_ptr<Domain::AuthUseCases> auth, AccountEvents* events,
                         QObject* parent = nullptr);
    ~EditProfileViewModel() override;

    // As last returned by the server, without its access token.
    const Domain::Account& account() const { return m_account; }
    QString bio() const { return m_bio; }
    void setBio(const QString& bio);
    QString website() const { return m_website; }
    void setWebsite(const QString& website);
    // The chosen emoji; empty for none.
    QString emoji() const { return m_emoji; }
    const std::optional<QString>& coverPath() const { return m_coverPath; }
    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    const QList<Domain::CoverPhoto>& covers() const { return m_covers; }
    bool isWorking() const { return m_isWorking; }
    bool isUploadingCover() const { return m_isUploadingCover; }
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    bool isDone() const { return m_isDone; }

    // 200 less the bio's characters; negative when too long.
    int bioRemaining() const;
    bool emailIsPrivate() const;
    bool canChooseEmoji() const;
    bool canChangePicture() const;
    // The emoji the profile would show with the chosen one (the account's own default when cleared).
    QString shownEmoji() const;
    std::optional<QUrl> coverURL() const;

    // Whether the picker may open; when not, `error` says which level is needed.
    Q_INVOKABLE bool canOpenPicturePicker();
    Q_INVOKABLE bool canOpenEmojiPicker();
    Support::Task<void> loadCovers();
    void select(const Domain::CoverPhoto& cover);
    Support::Task<void> setCover(QByteArray jpeg);
    Q_INVOKABLE void choose(const QString& emoji);
    Q_INVOKABLE void clearEmoji();
    Support::Task<void> setAvatar(QByteArray jpeg);
    Support::Task<void> removeAvatar();
    Support::Task<void> save();

    // What QML calls; each starts the matching job above.
    Q_INVOKABLE void startLoadingCovers();
    Q_INVOKABLE void selectAt(int index);
    Q_INVOKABLE void startSettingCover(const QByteArray& jpeg);
    Q_INVOKABLE void startSettingAvatar(const QByteArray& jpeg);
    Q_INVOKABLE void startRemovingAvatar();
    Q_INVOKABLE void startSave();
    Q_INVOKABLE void dismissError() { setError(std::nullopt); }

    QVariant avatarURLForView() const;
    QVariant coverPathForView() const;
    QVariantList coversForView() const;
    QVariant errorForView() const;
    void setErrorForView(const QVariant& error);
    QVariant coverURLForView() const;

Q_SIGNALS:
    void accountChanged();
    void bioChanged();
    void websiteChanged();
    void emojiChanged();
    void coverPathChanged();
    void usernameChanged();
    void emailChanged();
    void coversChanged();
    void isWorkingChanged();
    void isUploadingCoverChanged();
    void errorChanged();
    void isDoneChanged();
    void shownEmojiChanged();
    void coverURLChanged();

private:
    enum class Work { cover, avatar, removeAvatar, save };
    // The shared working step: busy while it runs; a failure becomes the one text. True on success.
    Support::Task<bool> work(Work kind, QByteArray jpeg);
    Support::Task<void> perform(Work kind, QByteArray jpeg);
    Support::Task<void> saveChanges(Domain::Account start, Domain::ProfileEdit edit, QString newName);
    Domain::ProfileEdit changes(const Domain::Account& start) const;
    void setAccount(const Domain::Account& account);
    void setCoverPath(const std::optional<QString>& path);
    void setEmoji(const QString& emoji);
    void setIsWorking(bool working);
    void setIsUploadingCover(bool uploading);
    void announce();

    std::shared_ptr<Domain::ProfileUseCases> m_profiles;
    std::shared_ptr<Domain::AuthUseCases> m_auth;
    AccountEvents* m_events;

    Domain::Account m_account;
    QString m_bio;
    QString m_website;
    QString m_emoji;
    std::optional<QString> m_coverPath;
    QString m_username;
    QString m_email;
    QList<Domain::CoverPhoto> m_covers;
    bool m_isWorking = false;
    bool m_isUploadingCover = false;
    std::optional<QString> m_error;
    bool m_isDone = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
