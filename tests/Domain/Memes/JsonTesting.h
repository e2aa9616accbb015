#pragma once

#include "Support/Json/JsonError.h"
#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

#include <QString>
#include <gtest/gtest.h>

namespace DomainTesting {

// Writes a value as compact JSON text and reads it back.
template<typename T>
T roundTrip(const T& value)
{
    return T::fromJson(Support::Json::parseObject(Support::Json::encode(value.toJson())));
}

inline QJsonObject json(const char* text)
{
    return Support::Json::parseObject(QByteArray(text));
}

// The message of the JSON error that reading `text` as a T throws; empty when it reads fine.
template<typename T>
QString readFailure(const char* text)
{
    try {
        T::fromJson(json(text));
    } catch (const Support::Json::JsonError& error) {
        return error.message().isEmpty() ? QStringLiteral("(failed)") : error.message();
    }
    return {};
}

inline const char* invalidKeyCount = "Invalid number of keys found, expected one.";

} // namespace DomainTesting
