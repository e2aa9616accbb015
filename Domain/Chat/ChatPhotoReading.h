#pragma once

#include "Support/Async/Task.h"

#include <QByteArray>
#include <QUrl>

namespace Domain {

// Turns a picture the user picked on the device into the JPEG data a chat photo is sent as. The file is read
// and decoded away from the main thread, within bounded sizes; a file that cannot be read or holds no picture
// fails.
class ChatPhotoReading {
public:
    virtual ~ChatPhotoReading() = default;
    virtual Support::Task<QByteArray> jpeg(QUrl file) = 0;
};

} // namespace Domain
