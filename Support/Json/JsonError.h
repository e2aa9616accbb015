#pragma once

#include "Support/Errors.h"

namespace Support::Json {

// A stored JSON document that does not have the expected shape. The message names the key.
class JsonError : public Error {
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted, invalidValue };

    JsonError(Kind kind, QString key, QString detail);

    Kind kind() const { return m_kind; }
    QString key() const { return m_key; }
    QString detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_key;
    QString m_detail;
};

} // namespace Support::Json
