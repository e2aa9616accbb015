#pragma once

#include "Domain/Memes/EditorUseCases.h"
#include "Domain/Memes/PublishUseCases.h"
#include "Domain/Memes/TemplateUseCases.h"

#include <memory>

namespace Domain {

// Today's topic packs, and a ready meme of one of them rendered as a picture for a chat. Keeps nothing.
// Its operations are virtual so that screens can be tried with a stand-in.
class TodayMemes {
public:
    TodayMemes(std::shared_ptr<TemplateUseCases> templates, std::shared_ptr<EditorUseCases> editor,
               std::shared_ptr<PublishUseCases> publish);
    virtual ~TodayMemes() = default;

    virtual Support::Task<QList<TopicPack>> topics();
    // The document made for the picture lives only for this call.
    virtual Support::Task<QByteArray> picture(TopicPack::ReadyMeme meme);

private:
    std::shared_ptr<TemplateUseCases> m_templates;
    std::shared_ptr<EditorUseCases> m_editor;
    std::shared_ptr<PublishUseCases> m_publish;
};

} // namespace Domain
