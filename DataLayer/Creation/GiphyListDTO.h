#pragma once

#include "DataLayer/Api/Flexible.h"

#include <QList>
#include <QString>
#include <optional>

namespace DataLayer {

// One GIF of the GIF service's answer. Renditions other than these two are ignored.
struct GiphyGIFDTO {
    struct Rendition {
        QString url;
        std::optional<FlexibleInt> width;
        std::optional<FlexibleInt> height;

        static Rendition fromJson(const QJsonValue& json);
        bool operator==(const Rendition&) const = default;
    };
    struct Images {
        std::optional<Rendition> fixedWidth;
        Rendition original;

        static Images fromJson(const QJsonValue& json);
        bool operator==(const Images&) const = default;
    };

    QString id;
    std::optional<QString> title;
    std::optional<QString> slug;
    Images images;

    static GiphyGIFDTO fromJson(const QJsonValue& json);
    bool operator==(const GiphyGIFDTO&) const = default;
};

// The GIF service's whole answer: a page of GIFs (unreadable rows dropped) and its pagination.
struct GiphyListDTO {
    struct Pagination {
        std::optional<FlexibleInt> totalCount;
        std::optional<FlexibleInt> count;
        std::optional<FlexibleInt> offset;

        static Pagination fromJson(const QJsonValue& json);
        bool operator==(const Pagination&) const = default;
    };

    QList<Lossy<GiphyGIFDTO>> data;
    std::optional<Pagination> pagination;

    static GiphyListDTO fromJson(const QJsonValue& json);
    bool operator==(const GiphyListDTO&) const = default;
};

} // namespace DataLayer
