/*
 * Keeps an editable copy of the signed-in account's profile and turns QML actions into server
 * calls. The setters store values through assign with their own change signal, and derive links
 * shownEmoji and coverURL to the signals of the fields they read. Each server job (cover upload,
 * picture set or removal, save) goes through work, which raises isWorking, clears the error,
 * awaits perform and turns any exception into the error text. Save compares the form with the
 * account as it stood at the start, checks the e-mail, renames, then sends one edit. Coroutines
 * keep their own copy of m_alive and stop touching the object once the destructor clears it.
 */
#include "Presentation/Accounts/EditProfileViewModel.h"

#include "Domain/Accounts/AccountEmoji.h"
#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/AccountRules.h"
#include "Presentation/Accounts/AccountErrorText.h"
#include "Presentation/Common/OptionalText.h"
#include "Presentation/Common/ViewModelGone.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

#include <QVariantMap>

namespace Presentation {

using Domain::Account;
using Domain::AccountEmoji;
using Domain::AccountError;
using Domain::AccountRules;
using Support::Localization::text;
using Support::Observation::assign;
using Support::Observation::derive;

namespace {

// The e-mail the form starts with: empty when the account has none or when
// AccountRules::isApplePlaceholderEmail flags it, so the field never shows that address.
QString editableEmail(const std::optional<QString>& email)
{
    if (!email || AccountRules::isApplePlaceholderEmail(email))
        return {};
    return *email;
}

} // namespace

// Missing optional texts start as empty strings, and changes() compares against
// value_or(QString()) the same way; for example, a nullopt bio gives m_bio "", and "" equals "",
// so no bio edit is sent.
EditProfileViewModel::EditProfileViewModel(Account account, std::shared_ptr<Domain::ProfileUseCases> profiles,
                                           std::shared_ptr<Domain::AuthUseCases> auth, AccountEvents* events,
                                           QObject* parent)
    : QObject(parent), m_profiles(std::move(profiles)), m_auth(std::move(auth)), m_events(events),
      m_account(account.withoutAccessToken()), m_bio(account.bio.value_or(QString())),
      m_website(account.website.value_or(QString())), m_emoji(account.preferredEmoji.value_or(QString())),
      m_coverPath(account.coverPhotoPath), m_username(account.username.value_or(QString())),
      m_email(editableEmail(account.email))
{
    using Self = EditProfileViewModel;
    // shownEmoji depends on both the account and the chosen emoji, and coverURL depends on both
    // the account and the cover path, so each is tied to both sources.
    derive(this, {&Self::accountChanged, &Self::emojiChanged}, &Self::shownEmojiChanged);
    derive(this, {&Self::accountChanged, &Self::coverPathChanged}, &Self::coverURLChanged);
}

// Running coroutines hold their own copy of this flag; after resuming, they see false and return
// before touching members.
EditProfileViewModel::~EditProfileViewModel()
{
    *m_alive = false;
}

// MARK: - Fields

void EditProfileViewModel::setBio(const QString& bio)
{
    assign(this, m_bio, bio, &EditProfileViewModel::bioChanged);
}

void EditProfileViewModel::setWebsite(const QString& website)
{
    assign(this, m_website, website, &EditProfileViewModel::websiteChanged);
}

void EditProfileViewModel::setUsername(const QString& username)
{
    assign(this, m_username, username, &EditProfileViewModel::usernameChanged);
}

void EditProfileViewModel::setEmail(const QString& email)
{
    assign(this, m_email, email, &EditProfileViewModel::emailChanged);
}

void EditProfileViewModel::setError(const std::optional<QString>& error)
{
    assign(this, m_error, error, &EditProfileViewModel::errorChanged);
}

void EditProfileViewModel::setAccount(const Account& account)
{
    assign(this, m_account, account.withoutAccessToken(), &EditProfileViewModel::accountChanged);
}

void EditProfileViewModel::setCoverPath(const std::optional<QString>& path)
{
    assign(this, m_coverPath, path, &EditProfileViewModel::coverPathChanged);
}

void EditProfileViewModel::setEmoji(const QString& emoji)
{
    assign(this, m_emoji, emoji, &EditProfileViewModel::emojiChanged);
}

void EditProfileViewModel::setIsWorking(bool working)
{
    assign(this, m_isWorking, working, &EditProfileViewModel::isWorkingChanged);
}

void EditProfileViewModel::setIsUploadingCover(bool uploading)
{
    assign(this, m_isUploadingCover, uploading, &EditProfileViewModel::isUploadingCoverChanged);
}

int EditProfileViewModel::bioRemaining() const
{
    // Counts graphemes, so an emoji made of several code points uses one; with a maximum of 200, a
    // 205-grapheme bio gives -5.
    return AccountRules::maximumBioLength - static_cast<int>(Support::Text::graphemeCount(m_bio));
}

bool EditProfileViewModel::emailIsPrivate() const
{
    // Reads the server's account, not the typed e-mail field.
    return AccountRules::isApplePlaceholderEmail(m_account.email);
}

bool EditProfileViewModel::canChooseEmoji() const
{
    return AccountEmoji::canChoose(m_account);
}

bool EditProfileViewModel::canChangePicture() const
{
    return AccountRules::canChangePicture(m_account);
}

QString EditProfileViewModel::shownEmoji() const
{
    // The form's emoji replaces the account's, even when empty, so AccountEmoji::emoji decides
    // what an empty choice shows, as it would after saving.
    Account shown = m_account;
    shown.preferredEmoji = m_emoji;
    return AccountEmoji::emoji(shown);
}

std::optional<QUrl> EditProfileViewModel::coverURL() const
{
    Account shown = m_account;
    // Same approach as shownEmoji: the URL is built for the pending cover path, which may not be
    // saved yet.
    shown.coverPhotoPath = m_coverPath;
    return m_profiles->coverURL(shown);
}

// MARK: - Gates and choices

bool EditProfileViewModel::canOpenPicturePicker()
{
    const bool allowed = canChangePicture();
    // A refusal sets the error, but an allowed check leaves any earlier error in place.
    if (!allowed)
        setError(accountErrorMessage(AccountError::Kind::needsLevelForPicture));
    return allowed;
}

bool EditProfileViewModel::canOpenEmojiPicker()
{
    const bool allowed = canChooseEmoji();
    if (!allowed)
        setError(accountErrorMessage(AccountError::Kind::needsLevelForEmoji));
    return allowed;
}

void EditProfileViewModel::choose(const QString& emoji)
{
    // The level check comes first, so a user without the level sees that message even for a
    // reserved emoji.
    if (!AccountEmoji::canChoose(m_account)) {
        setError(accountErrorMessage(AccountError::Kind::needsLevelForEmoji));
        return;
    }
    if (!AccountEmoji::isAllowed(emoji, m_account)) {
        setError(accountErrorMessage(AccountError::Kind::reservedEmoji));
        return;
    }
    // A valid choice clears any earlier refusal before storing the emoji.
    setError(std::nullopt);
    setEmoji(emoji);
}

void EditProfileViewModel::clearEmoji()
{
    // Skips the checks in choose; the empty emoji is later sent as an edit when the account had
    // one.
    setEmoji(QString());
}

void EditProfileViewModel::select(const Domain::CoverPhoto& cover)
{
    // Nothing is uploaded here; the path is only sent when save finds it differs from the
    // account's.
    setCoverPath(cover.path);
}

Support::Task<void> EditProfileViewModel::loadCovers()
{
    const auto alive = m_alive;
    QList<Domain::CoverPhoto> covers;
    try {
        // On failure, covers stays empty, so the assignment below also replaces any earlier list
        // with an empty one.
        covers = co_await m_profiles->coverPhotos();
    } catch (...) {
        // No covers to offer; the form goes on without them.
    }
    if (!*alive)
        co_return;
    assign(this, m_covers, covers, &EditProfileViewModel::coversChanged);
}

// MARK: - Server work

Support::Task<bool> EditProfileViewModel::work(Work kind, QByteArray jpeg)
{
    const auto alive = m_alive;
    // The busy flag and the cleared error are visible before the first await.
    setIsWorking(true);
    setError(std::nullopt);
    // outcomeOf captures the exception instead of rethrowing it, so the flag below is always
    // lowered on a live object.
    const Support::Outcome outcome = co_await Support::outcomeOf(perform(kind, jpeg));
    const std::exception_ptr failure = outcome.failure;
    // Once the object is gone, nothing is written and the result counts as not done.
    if (!*alive)
        co_return false;
    if (failure)
        setError(accountFailureText(failure, text("Couldn't save that. Try again.")));
    setIsWorking(false);
    co_return !failure;
}

Support::Task<void> EditProfileViewModel::perform(Work kind, QByteArray jpeg)
{
    const auto alive = m_alive;
    switch (kind) {
    case Work::cover: {
        const QString path = co_await m_profiles->uploadCover(jpeg);
        // Throws instead of writing into a destroyed object; work then sees the flag and returns
        // false.
        throwIfViewModelGone(alive);
        // Only the pending cover path changes; the account's own cover path stays as it was until
        // save sends it.
        setCoverPath(path);
        co_return;
    }
    case Work::avatar: {
        const Account account = co_await m_profiles->setAvatar(jpeg);
        throwIfViewModelGone(alive);
        setAccount(account);
        co_return;
    }
    case Work::removeAvatar: {
        const Account account = co_await m_profiles->removeAvatar();
        throwIfViewModelGone(alive);
        setAccount(account);
        co_return;
    }
    case Work::save: {
        // A copy taken before any await, because saveChanges may call setAccount during the
        // rename; the edit stays measured against this copy.
        const Account start = m_account;
        const Domain::ProfileEdit edit = changes(start);
        const QString newName = Support::Text::trimmedWhitespace(m_username);
        co_await saveChanges(start, edit, newName);
        co_return;
    }
    }
}

Support::Task<void> EditProfileViewModel::saveChanges(Account start, Domain::ProfileEdit edit, QString newName)
{
    const auto alive = m_alive;
    // The e-mail is checked before any change is made, so an invalid or taken address leaves the
    // server untouched.
    if (edit.email) {
        if (!AccountRules::isValidEmail(*edit.email))
            throw AccountError(AccountError::Kind::invalidEmail);
        const bool free = co_await m_auth->isEmailAvailable(*edit.email);
        throwIfViewModelGone(alive);
        if (!free)
            throw AccountError(AccountError::Kind::emailTaken);
    }
    // A blank name skips the rename; the comparison uses the trimmed text, so " ann " on account
    // "ann" sends nothing.
    if (!newName.isEmpty() && start.username != std::optional<QString>(newName)) {
        const Account renamed = co_await m_auth->changeUsername(newName);
        throwIfViewModelGone(alive);
        setAccount(renamed);
    }
    // The rename runs first; if the edit then fails, m_account already holds the renamed account.
    if (!edit.isEmpty()) {
        const Account edited = co_await m_profiles->edit(edit);
        throwIfViewModelGone(alive);
        setAccount(edited);
    }
}

Domain::ProfileEdit EditProfileViewModel::changes(const Account& start) const
{
    Domain::ProfileEdit edit;
    const QString email = Support::Text::lowercased(Support::Text::trimmedWhitespaceAndNewlines(m_email));
    if (!email.isEmpty() && email != Support::Text::lowercased(start.email.value_or(QString())))
        edit.email = email;
    // Bio, website and emoji are compared as typed, untrimmed; clearing one sends an empty string.
    if (m_bio != start.bio.value_or(QString()))
        edit.bio = m_bio;
    if (m_website != start.website.value_or(QString()))
        edit.website = m_website;
    if (m_emoji != start.preferredEmoji.value_or(QString()))
        edit.emoji = m_emoji;
    // The form never removes a cover.
    if (m_coverPath && m_coverPath != start.coverPhotoPath)
        edit.coverPhotoPath = m_coverPath;
    return edit;
}

void EditProfileViewModel::announce()
{
    // m_events may be null; listeners get the token-less account held here.
    if (m_events)
        m_events->changed(m_account);
}

Support::Task<void> EditProfileViewModel::setCover(QByteArray jpeg)
{
    const auto alive = m_alive;
    // Cleared only when the object survives; failure text comes from work.
    setIsUploadingCover(true);
    co_await work(Work::cover, jpeg);
    if (*alive)
        setIsUploadingCover(false);
}

Support::Task<void> EditProfileViewModel::setAvatar(QByteArray jpeg)
{
    const auto alive = m_alive;
    const bool done = co_await work(Work::avatar, jpeg);
    // The server already changed the account, so listeners hear of it at once rather than at save.
    if (*alive && done)
        announce();
}

Support::Task<void> EditProfileViewModel::removeAvatar()
{
    const auto alive = m_alive;
    const bool done = co_await work(Work::removeAvatar, {});
    if (*alive && done)
        announce();
}

Support::Task<void> EditProfileViewModel::save()
{
    const auto alive = m_alive;
    const bool done = co_await work(Work::save, {});
    // isDone is set only after a successful save, and after listeners are told.
    if (!*alive || !done)
        co_return;
    announce();
    assign(this, m_isDone, true, &EditProfileViewModel::isDoneChanged);
}

// MARK: - QML

void EditProfileViewModel::startLoadingCovers()
{
    // The spawned task's result is dropped; state reaches QML through the properties.
    Support::spawn(loadCovers());
}

void EditProfileViewModel::selectAt(int index)
{
    // Out-of-range indexes from QML are ignored.
    if (index >= 0 && index < m_covers.size())
        select(m_covers.at(index));
}

void EditProfileViewModel::startSettingCover(const QByteArray& jpeg)
{
    Support::spawn(setCover(jpeg));
}

void EditProfileViewModel::startSettingAvatar(const QByteArray& jpeg)
{
    Support::spawn(setAvatar(jpeg));
}

void EditProfileViewModel::startRemovingAvatar()
{
    Support::spawn(removeAvatar());
}

void EditProfileViewModel::startSave()
{
    Support::spawn(save());
}

QVariant EditProfileViewModel::avatarURLForView() const
{
    // An empty QVariant stands for no picture, so QML can test it directly.
    return m_account.avatarURL ? QVariant(*m_account.avatarURL) : QVariant();
}

QVariant EditProfileViewModel::coverPathForView() const
{
    return optionalTextForView(m_coverPath);
}

QVariantList EditProfileViewModel::coversForView() const
{
    QVariantList result;
    result.reserve(m_covers.size());
    for (const Domain::CoverPhoto& cover : m_covers)
        result.append(QVariantMap{{"path", cover.path}, {"url", cover.url}});
    return result;
}

QVariant EditProfileViewModel::errorForView() const
{
    return optionalTextForView(m_error);
}

void EditProfileViewModel::setErrorForView(const QVariant& error)
{
    // Converts the QML value back to an optional text, so QML can clear the error.
    setError(optionalTextFromView(error));
}

QVariant EditProfileViewModel::coverURLForView() const
{
    const auto url = coverURL();
    return url ? QVariant(*url) : QVariant();
}

} // namespace Presentation
