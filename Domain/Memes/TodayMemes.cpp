/*
 * Fetches today's topic packs through the template use cases. It renders a ready meme for a chat
 * in three awaited steps: start an editor document from the meme's template and captions, prepare
 * its media, then ask publishing for the chat picture.
 */
#include "Domain/Memes/TodayMemes.h"

namespace Domain {

TodayMemes::TodayMemes(std::shared_ptr<TemplateUseCases> templates, std::shared_ptr<EditorUseCases> editor,
                       std::shared_ptr<PublishUseCases> publish)
    : m_templates(std::move(templates)), m_editor(std::move(editor)), m_publish(std::move(publish))
{
}

Support::Task<QList<TopicPack>> TodayMemes::topics()
{
    // The local copy keeps the use cases alive across the suspension, even if this object goes
    // away meanwhile.
    const auto templates = m_templates;
    co_return co_await templates->topics();
}

Support::Task<QByteArray> TodayMemes::picture(TopicPack::ReadyMeme meme)
{
    const auto editor = m_editor;
    const auto publish = m_publish;
    const MemeDocument document = co_await editor->start(CreationStart::readyMeme(meme.template_, meme.captions));
    const PreparedMedia media = co_await editor->prepareMedia(document);
    co_return co_await publish->chatPicture(document, media);
}

} // namespace Domain
