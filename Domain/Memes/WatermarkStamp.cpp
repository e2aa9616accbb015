/*
 * Builds the stamp's upper-cased words once, on the first call, and hands out that same string
 * afterwards.
 */
#include "Domain/Memes/WatermarkStamp.h"

#include "Support/Text/Trimming.h"

namespace Domain {

const QString& WatermarkStamp::text()
{
    static const QString words = Support::Text::uppercased(u"Daduzed & Zizid");
    return words;
}

} // namespace Domain
