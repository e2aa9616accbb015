#pragma once

#include "Support/Errors.h"

namespace Domain {

// A meme that cannot be posted; `reason` is a sentence for the user.
class PostingRefusal : public Support::Error {
public:
    explicit PostingRefusal(QString reason) : Support::Error(reason), m_reason(std::move(reason)) {}

    QString reason() const { return m_reason; }
    bool operator==(const PostingRefusal& other) const { return m_reason == other.m_reason; }

private:
    QString m_reason;
};

} // namespace Domain
