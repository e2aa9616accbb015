// The stored JSON documents read back strictly: drafts (meme documents), templates, the session and its account,
// the push registration, review tallies and the records they hold.
#include "FuzzTarget.h"

#include "Domain/Accounts/Account.h"
#include "Domain/Accounts/Session.h"
#include "Domain/App/PushRegistration.h"
#include "Domain/App/ReviewPrompts.h"
#include "Domain/Economy/Cosmetics.h"
#include "Domain/Economy/Prank.h"
#include "Domain/Memes/MemeDocument.h"
#include "Domain/Memes/MemeSoundtrack.h"
#include "Domain/Memes/StickerSource.h"
#include "Domain/Memes/Template.h"
#include "Domain/Memes/TextStyle.h"
#include "Support/Json/JsonError.h"
#include "Support/Json/JsonReading.h"

namespace {

template<typename T>
void readStored(const QJsonValue& value)
{
    try {
        (void)T::fromJson(value);
    } catch (const Support::Json::JsonError&) {
    }
}

} // namespace

DADUZED_FUZZ_TARGET(stored_json)
{
    QJsonObject object;
    try {
        object = Support::Json::parseObject(Fuzz::bytes(data, size));
    } catch (const Support::Json::JsonError&) {
        return 0;
    }
    // Every reader sees the whole document, so one input can reach any of them.
    const QJsonValue value(object);
    readStored<Domain::MemeDocument>(value);
    readStored<Domain::Template>(value);
    readStored<Domain::Session>(value);
    readStored<Domain::Account>(value);
    readStored<Domain::PushRegistration>(value);
    readStored<Domain::ReviewMomentTally>(value);
    readStored<Domain::StickerSource>(value);
    readStored<Domain::MemeSoundtrack>(value);
    readStored<Domain::TextStyle>(value);
    readStored<Domain::Prank>(value);
    readStored<Domain::Cosmetics>(value);
    return 0;
}
