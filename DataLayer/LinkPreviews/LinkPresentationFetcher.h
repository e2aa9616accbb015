#pragma once

#include "DataLayer/LinkPreviews/LinkMetadataFetching.h"
#include "Platform/Http.h"

#include <chrono>
#include <memory>

namespace DataLayer {

// A page's title, preview picture and video mark, read from the page itself. Pages are named by people in chat
// messages, so the fetch is held tight: http and https only, at most 5 redirects and never from https down to
// http, only public addresses (each host is resolved and checked, and the checked address is the one
// connected to), no cookies and no credentials, at most 1 MiB of the page and reading stops after its head,
// and the whole fetch, picture included, within `timeout`. Nothing on the page is run.
class LinkPresentationFetcher final : public LinkMetadataFetching {
public:
    static constexpr qint64 maximumPageBytes = 1 << 20;
    static constexpr qint64 maximumPictureBytes = 5 << 20;
    static constexpr int maximumRedirects = 5;

    // `allowsLoopback` lets tests reach their loopback server; the app never sets it.
    LinkPresentationFetcher(std::shared_ptr<Platform::Http> http, std::shared_ptr<Support::Clock> clock,
                            Support::Duration timeout, bool allowsLoopback = false);

    // None for a link that is not http(s), a failed or refused exchange, a status outside 200 to 299, or an
    // answer that is not HTML. A picture that cannot be fetched leaves `imageData` empty.
    Support::Task<std::optional<FetchedLinkMetadata>> fetch(QUrl url, Support::CancelToken token = {}) override;

private:
    std::shared_ptr<Platform::Http> m_http;
    std::shared_ptr<Support::Clock> m_clock;
    Support::Duration m_timeout;
    bool m_allowsLoopback;
};

} // namespace DataLayer
