#pragma once

#include "Domain/Memes/TemplateListing.h"
#include "Support/Async/Task.h"

namespace Domain {

// Tells the server that a meme made on a library template was saved or shared.
class TemplateUseReporting {
public:
    virtual ~TemplateUseReporting() = default;

    // Never fails: implementations swallow their own failures.
    virtual Support::Task<void> recordUse(qint64 templateId, TemplateUseKind kind) = 0;
};

// Reports nothing.
class NoTemplateUseReporting final : public TemplateUseReporting {
public:
    Support::Task<void> recordUse(qint64, TemplateUseKind) override { co_return; }
};

} // namespace Domain
