/*
 * Checks two small wire records. MediaURLDTO is read from an upload answer's envelope and insists
 * on a text media_url. AwardSummaryDTO accepts an object, or text holding an object, and otherwise
 * gives an empty summary.
 */
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Wire/AwardSummaryDTO.h"
#include "DataLayer/Wire/MediaURLDTO.h"

#include <gtest/gtest.h>

using namespace DataLayer;

TEST(MediaURLDTO, ReadFromAnUploadAnswer)
{
    // decodeEnvelope unwraps "data" from a status-200 answer.
    EXPECT_EQ(decodeEnvelope<MediaURLDTO>(R"({"status":{"code":200},"data":{"media_url":"https://m.example/a.jpg"}})").mediaURL,
              "https://m.example/a.jpg");
    // A camel-case key, a null and a number each fail as a decoding error.
    for (const char* bad : {R"({"status":{"code":200},"data":{"mediaURL":"x"}})",
                            R"({"status":{"code":200},"data":{"media_url":null}})",
                            R"({"status":{"code":200},"data":{"media_url":5}})"}) {
        try {
            decodeEnvelope<MediaURLDTO>(bad);
            // Reached only when decoding did not throw.
            ADD_FAILURE() << bad;
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Kind::decoding) << bad;
        }
    }
}

TEST(AwardSummaryDTO, ObjectOrTextHoldingOneOtherwiseEmpty)
{
    using Counts = QMap<QString, qint64>;
    // Values inside are coerced: "4" becomes 4, 2.9 becomes 2 and null becomes 0. Text that parses
    // to anything but an object, or any other kind, gives an empty map.
    const std::pair<const char*, Counts> cases[] = {
        {R"({"awards": "{\"a1\": 3}"})", {{"a1", 3}}},
        {R"({"awards": {"a1": 3}})", {{"a1", 3}}},
        {R"({"awards": {"a1": "4", "a2": 2.9, "a3": null}})", {{"a1", 4}, {"a2", 2}, {"a3", 0}}},
        {R"({"awards": "{\"a1\": \"5\"}"})", {{"a1", 5}}},
        {R"({"awards": 12})", {}},
        {R"({"awards": "not json"})", {}},
        {R"({"awards": "[1, 2]"})", {}},
        {R"({"awards": [1]})", {}},
        {R"({"awards": null})", {}},
        {R"({"awards": ""})", {}},
    };
    for (const auto& [text, counts] : cases) {
        // parseAnswer turns each case's text into JSON so that fromJson sees the raw "awards"
        // value.
        const QJsonValue value = Wire::parseAnswer(text).toObject().value("awards");
        EXPECT_EQ(AwardSummaryDTO::fromJson(value).counts, counts) << text;
    }
    // Inside a record, a missing key simply has no summary.
    EXPECT_EQ(Wire::optional<AwardSummaryDTO>(QJsonObject(), "awards"), std::nullopt);
}
