#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>

namespace PresentationKit {

// One row of a view model's expected values as QML reads them: a null QVariant stands for an absent value.
struct PropertyRow {
    const char* name;
    QVariant value;
};

// Compares each named property with its row; a name the object does not have fails the row.
inline void expectProperties(const QObject& object, std::initializer_list<PropertyRow> rows)
{
    const char* type = object.metaObject()->className();
    for (const PropertyRow& row : rows) {
        SCOPED_TRACE(testing::Message() << type << "." << row.name);
        ASSERT_GE(object.metaObject()->indexOfProperty(row.name), 0) << "no such property";
        const QVariant actual = object.property(row.name);
        if (row.value.isNull())
            EXPECT_TRUE(actual.isNull()) << actual.toString().toStdString();
        else
            EXPECT_EQ(actual, row.value) << actual.toString().toStdString();
    }
}

} // namespace PresentationKit
