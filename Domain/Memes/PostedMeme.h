#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// The post the server made of an upload: its id and web page, when known.
struct PostedMeme {
    std::optional<QString> id;
    std::optional<QUrl> webURL;

    bool operator==(const PostedMeme&) const = default;
};

} // namespace Domain
