#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Courier::UniformType {

// Type identifiers are MIME type names. Two abstract identifiers stand for a whole family: "image/*" (any
// picture) and "video/*" (any movie). A type conforms to another when it is the same type, one of its
// ancestors (as the MIME database knows them), or a member of the family the other names.
inline const QString gif = QStringLiteral("image/gif");
inline const QString movie = QStringLiteral("video/*");
inline const QString image = QStringLiteral("image/*");
inline const QString jpeg = QStringLiteral("image/jpeg");

// Whether the identifier names a type the MIME database knows, or a family.
bool isKnown(const QString& identifier);

bool conforms(const QString& identifier, const QString& to);

// The type's preferred file name extension, without a dot; none for a family or a type without one.
std::optional<QString> preferredExtension(const QString& identifier);

// The types of a file from its content alone (never its name): the detected type, then its ancestors.
QStringList identifiersOfFile(const QString& path);

} // namespace Courier::UniformType
