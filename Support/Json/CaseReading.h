#pragma once

#include "Support/Json/JsonReading.h"

#include <QStringList>

namespace Support::Json {

// An enumeration case stored as {"name": {...}}, where only the keys that name one of `caseNames` count and
// any other key is ignored. Not exactly one such key fails as a type mismatch described as
// "Invalid number of keys found, expected one.". The value under the case key must be an object.
EnumCase caseAmong(const QJsonValue& value, const QStringList& caseNames, const QString& key = {});

// An enumeration without payload stored as its case name: the text must be one of `names`.
// Returns its index in `names`.
qsizetype caseNamed(const QJsonValue& value, const QStringList& names, const QString& key);

} // namespace Support::Json
