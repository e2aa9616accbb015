/*
 * Keeps chat drafts and unread marks in a settings suite that each call opens afresh through
 * suiteOrStandard. The drafts are one dictionary keyed by account and thread. readDrafts filters
 * it down to text values, and saveDraft writes back the whole filtered dictionary, so entries that
 * are not text disappear on the next save. The unread marks are an array of texts read as a set.
 * They are written back sorted by code point, so duplicates collapse and the stored order does not
 * depend on the set's order.
 */
#include "DataLayer/Chat/ChatSettingsStores.h"

#include "DataLayer/Api/APIRequest.h"

#include <algorithm>

namespace DataLayer {

namespace {

QString draftKey(const QString& accountId, const QString& threadId)
{
    // For example, account "a1" and thread "t9" give the key "a1/t9".
    return accountId + u'/' + threadId;
}

QMap<QString, QString> readDrafts(const Platform::Settings& settings)
{
    QMap<QString, QString> drafts;
    // A missing value, or one that is not a dictionary, reads as no drafts.
    const QVariantMap stored = settings.dictionary(UserDefaultsChatDrafts::key).value_or(QVariantMap{});
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            drafts.insert(it.key(), it.value().toString());
    }
    return drafts;
}

} // namespace

UserDefaultsChatDrafts::UserDefaultsChatDrafts(Platform::SettingsSuites suites, std::optional<QString> suiteName)
    : m_suites(std::move(suites)), m_suiteName(std::move(suiteName))
{
}

QMap<QString, QString> UserDefaultsChatDrafts::drafts() const
{
    return readDrafts(*m_suites.suiteOrStandard(m_suiteName));
}

QString UserDefaultsChatDrafts::draft(const QString& accountId, const QString& threadId) const
{
    return drafts().value(draftKey(accountId, threadId));
}

void UserDefaultsChatDrafts::saveDraft(const QString& text, const QString& accountId, const QString& threadId) const
{
    const std::shared_ptr<Platform::Settings> settings = m_suites.suiteOrStandard(m_suiteName);
    // Read-modify-write of the whole dictionary. Any entry that is not text is already filtered
    // out here and so is not written back.
    QMap<QString, QString> drafts = readDrafts(*settings);
    if (text.isEmpty())
        drafts.remove(draftKey(accountId, threadId));
    else
        drafts.insert(draftKey(accountId, threadId), text);
    QVariantMap stored;
    for (auto it = drafts.cbegin(); it != drafts.cend(); ++it)
        stored.insert(it.key(), it.value());
    // The entire dictionary is replaced, so every other account's drafts are rewritten too.
    settings->setDictionary(key, stored);
}

UserDefaultsUnreadMarks::UserDefaultsUnreadMarks(Platform::SettingsSuites suites, std::optional<QString> suiteName)
    : m_suites(std::move(suites)), m_suiteName(std::move(suiteName))
{
}

QSet<QString> UserDefaultsUnreadMarks::marks() const
{
    // A missing value, or one that is not an array of texts, reads as an empty set. Repeated ids
    // collapse into one.
    const QStringList stored = m_suites.suiteOrStandard(m_suiteName)->textArray(key).value_or(QStringList{});
    return QSet<QString>(stored.cbegin(), stored.cend());
}

void UserDefaultsUnreadMarks::setMarked(bool marked, const QString& threadId) const
{
    QSet<QString> marks = this->marks();
    if (marked)
        marks.insert(threadId);
    else
        marks.remove(threadId);
    QStringList sorted(marks.cbegin(), marks.cend());
    // Sorting gives the stored array a fixed order, independent of how the set hashes its entries.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return codePointLess(a, b); });
    m_suites.suiteOrStandard(m_suiteName)->setArray(key, QVariantList(sorted.cbegin(), sorted.cend()));
}

} // namespace DataLayer
