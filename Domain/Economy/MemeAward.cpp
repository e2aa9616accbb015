/*
 * Holds the built-in list of awards used when the server offers none.
 */
#include "Domain/Economy/MemeAward.h"

namespace Domain {

const QList<MemeAward>& MemeAward::defaults()
{
    // Built once on the first call and shared by reference. Through creatorShare, each 25-coin
    // award gives its creator 12.
    static const QList<MemeAward> awards{
        {QStringLiteral("award_haha"), QStringLiteral("Haha"), QStringLiteral("\U0001F602"), 10},
        {QStringLiteral("award_fire"), QStringLiteral("Fire"), QStringLiteral("\U0001F525"), 25},
        {QStringLiteral("award_dead"), QStringLiteral("I'm dead"), QStringLiteral("\U0001F480"), 25},
        {QStringLiteral("award_goat"), QStringLiteral("GOAT"), QStringLiteral("\U0001F410"), 50},
        {QStringLiteral("award_crown"), QStringLiteral("Legendary"), QStringLiteral("\U0001F451"), 100},
    };
    return awards;
}

} // namespace Domain
