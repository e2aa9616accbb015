#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace DaroduvKitCore {

// Ordered by raw value: debug < info < warn < error < off.
enum class DaroduvLogLevel : int { debug = 0, info = 1, warn = 2, error = 3, off = 4 };

std::optional<DaroduvLogLevel> logLevelFromRaw(int raw);
inline int rawValue(DaroduvLogLevel level) { return static_cast<int>(level); }

using DaroduvLogHandler = std::function<void(DaroduvLogLevel, const QString&)>;

// The kit's one logging entry. Messages below the minimum level are dropped; a handler, when set, receives the
// rest on the calling thread instead of the default output (the "com.daroduv.sdk.Daroduv" logging category).
// Log lines never carry the API key, a URL or a user attribute.
void daroduvLog(DaroduvLogLevel level, const QString& message);

// Both may be changed from any thread while others log.
DaroduvLogLevel minimumLogLevel();
void setMinimumLogLevel(DaroduvLogLevel level);
// None restores the default output.
void setDaroduvLogHandler(DaroduvLogHandler handler);

} // namespace DaroduvKitCore
