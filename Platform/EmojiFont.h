#pragma once

#include <QString>

namespace Platform::EmojiFont {

// The system's colour emoji font, bundled with the module. Both the renderer and the screens draw emoji with
// it, so it is registered once per process, whoever asks first. Needs the QGuiApplication.

// Registers the font with the font database (once; later calls return at once). False when it could not be.
bool install();

// Its family name, for font fallback lists.
QString family();

} // namespace Platform::EmojiFont
