#pragma once

#include "Support/Async/Task.h"

#include <QUrl>

namespace Domain {

// Downloads a remote file and gives the local file holding it. Implemented by the data layer.
class MediaDownloading {
public:
    virtual ~MediaDownloading() = default;
    virtual Support::Task<QUrl> download(QUrl remote) = 0;
};

} // namespace Domain
