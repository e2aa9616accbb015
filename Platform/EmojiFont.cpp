#include "Platform/EmojiFont.h"
#include "Platform/ResourceBytes.h"

#include <QFontDatabase>
#include <mutex>

static void initEmojiFontResource()
{
    // The resource lives in a static library: referencing its initialiser keeps it linked in.
    Q_INIT_RESOURCE(EmojiFont);
}

namespace Platform::EmojiFont {

bool install()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        initEmojiFontResource();
        // Stored uncompressed: the database reads the font where the program maps it, without a copy.
        const QByteArray data = resourceBytes(QStringLiteral(":/Platform/Fonts/NotoColorEmoji.ttf"));
        installed = !data.isEmpty() && QFontDatabase::addApplicationFontFromData(data) >= 0;
    });
    return installed;
}

QString family()
{
    return QStringLiteral("Noto Color Emoji");
}

} // namespace Platform::EmojiFont
