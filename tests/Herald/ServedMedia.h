#pragma once

#include "Support/Kit/LoopbackServer.h"

namespace HeraldTesting {

// A loopback answer carrying media; an empty type leaves the server's default.
inline TestKit::ServedAnswer servedMedia(int status, QByteArray contentType, QByteArray body,
                                         TestKit::HeaderList headers = {})
{
    TestKit::ServedAnswer answer;
    answer.status = status;
    answer.headers = std::move(headers);
    if (!contentType.isEmpty())
        answer.headers.append({"Content-Type", std::move(contentType)});
    answer.body = std::move(body);
    return answer;
}

} // namespace HeraldTesting
