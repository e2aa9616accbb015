/*
 * Wraps ICU collation for locale-aware comparison and substring search. The comparer falls back
 * from the requested locale to the root collator, and to Qt's case-insensitive comparison when ICU
 * gives nothing. The containment test builds one primary-strength StringSearch per query. It
 * reuses that search for each text, and falls back to a case-insensitive contains when ICU fails.
 */
#include "Support/Text/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>

namespace Support::Text {

CaseInsensitiveCollator::CaseInsensitiveCollator(const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    // ICU calls do nothing when handed a failing status, so the status is cleared before
    // createInstance, whatever forLanguageTag reported.
    status = U_ZERO_ERROR;
    m_collator.reset(icu::Collator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !m_collator) {
        // If the locale's collator cannot be made, the root collator is tried with a fresh status.
        status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // SECONDARY strength tells base letters and accents apart but not case, so "a" equals "A" but
    // not "á".
    if (m_collator)
        m_collator->setStrength(icu::Collator::SECONDARY);
}

CaseInsensitiveCollator::~CaseInsensitiveCollator() = default;

int CaseInsensitiveCollator::compare(QStringView a, QStringView b) const
{
    // With no collator at all, Qt's comparison stands in. It ignores case but does not follow the
    // locale's rules.
    if (!m_collator)
        return a.compare(b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    // QStringView holds UTF-16, so its data passes straight to ICU as UChar with an explicit
    // length, and no terminator is needed.
    const UCollationResult result =
        m_collator->compare(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                            reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()), status);
    // UCOL_LESS, UCOL_EQUAL and UCOL_GREATER are -1, 0 and 1, which matches the sign convention of
    // compare.
    return U_FAILURE(status) ? a.compare(b, Qt::CaseInsensitive) : int(result);
}

namespace {
icu::Locale icuLocaleOf(const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale icuLocale = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    // A bad tag falls straight back to the root locale.
    return U_FAILURE(status) ? icu::Locale::getRoot() : icuLocale;
}

icu::UnicodeString unicodeOf(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}
} // namespace

LocalizedContainment::LocalizedContainment(QStringView query, const QLocale& locale) : m_query(query.toString())
{
    // An empty query needs no ICU, because isFoundIn answers true before touching the search.
    if (m_query.isEmpty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icuLocaleOf(locale), status));
    if (U_FAILURE(status) || !collator)
        return;
    // Collators of every locale are rule based; the search needs one.
    m_collator.reset(dynamic_cast<icu::RuleBasedCollator*>(collator.get()));
    if (!m_collator)
        return;
    // Ownership has moved to m_collator only if the cast succeeded. Releasing here stops the local
    // owner from deleting the collator a second time. On a failed cast, the early return leaves
    // the local owner to delete it.
    collator.release();
    // PRIMARY compares base letters only.
    m_collator->setStrength(icu::Collator::PRIMARY);
    // The search needs some text to start with; the query itself will do.
    status = U_ZERO_ERROR;
    // The search keeps a pointer to m_collator. m_collator is declared before m_search, so it is
    // destroyed after the search.
    m_search = std::make_unique<icu::StringSearch>(unicodeOf(m_query), unicodeOf(m_query), m_collator.get(),
                                                   nullptr, status);
    // A failed search leaves m_search null, so isFoundIn uses the Qt fallback.
    if (U_FAILURE(status))
        m_search.reset();
}

LocalizedContainment::~LocalizedContainment() = default;

bool LocalizedContainment::isFoundIn(QStringView text)
{
    if (m_query.isEmpty())
        return true;
    if (text.isEmpty())
        return false;
    if (m_search) {
        UErrorCode status = U_ZERO_ERROR;
        // setText changes the search's state, which is why isFoundIn is non-const and an instance
        // must stay on one thread.
        m_search->setText(unicodeOf(text), status);
        if (U_SUCCESS(status)) {
            // first gives the index of the earliest match, or USEARCH_DONE when there is none.
            // Only whether a match exists matters here.
            const int32_t found = m_search->first(status);
            // A failure in setText or first falls through to the plain contains below, rather than
            // reporting no match.
            if (U_SUCCESS(status))
                return found != USEARCH_DONE;
        }
    }
    // Without ICU's search, at least letter case is ignored.
    return text.contains(m_query, Qt::CaseInsensitive);
}

} // namespace Support::Text
