/*
 * Builds a JsonError's message from its detail, adding the kind and the key in parentheses only
 * when a key is given.
 */
#include "Support/Json/JsonError.h"

namespace Support::Json {

namespace {
QString kindText(JsonError::Kind kind)
{
    switch (kind) {
    case JsonError::Kind::keyNotFound: return QStringLiteral("key not found");
    case JsonError::Kind::valueNotFound: return QStringLiteral("value not found");
    case JsonError::Kind::typeMismatch: return QStringLiteral("type mismatch");
    case JsonError::Kind::dataCorrupted: return QStringLiteral("data corrupted");
    case JsonError::Kind::invalidValue: return QStringLiteral("invalid value");
    }
    // Reached only for a value outside the enumerators, and gives an empty kind text.
    return {};
}
} // namespace

JsonError::JsonError(Kind kind, QString key, QString detail)
    : m_kind(kind), m_key(std::move(key)), m_detail(std::move(detail))
{
    // With key "id" and kind typeMismatch, the message reads: expected a string (type mismatch for
    // key "id"). An empty key leaves the detail as it is.
    setMessage(m_key.isEmpty() ? m_detail : QStringLiteral("%1 (%2 for key \"%3\")").arg(m_detail, kindText(kind), m_key));
}

} // namespace Support::Json
