#include "Support/Text/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace Support::Text {

CaseInsensitiveCollator::CaseInsensitiveCollator(const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    status = U_ZERO_ERROR;
    m_collator.reset(icu::Collator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !m_collator) {
        status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (m_collator)
        m_collator->setStrength(icu::Collator::SECONDARY);
}

CaseInsensitiveCollator::~CaseInsensitiveCollator() = default;

int CaseInsensitiveCollator::compare(QStringView a, QStringView b) const
{
    if (!m_collator)
        return a.compare(b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        m_collator->compare(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                            reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()), status);
    return U_FAILURE(status) ? a.compare(b, Qt::CaseInsensitive) : int(result);
}

} // namespace Support::Text
