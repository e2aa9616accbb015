#include "Domain/Feed/Moderation/ModerationUseCasesImpl.h"

#include "Support/Text/TextMeasures.h"

namespace Domain {

QString ModerationUseCasesImpl::clipped(QStringView text)
{
    return Support::Text::clippedToUtf8Bytes(text, 500);
}

} // namespace Domain
