/*
 * Loads the editor's ready stickers and exposes them to QML as maps of whether each is animated
 * and where its picture loads from. It also makes a fresh GIF-sticker search on request, using the
 * shared sleeper and the fixed delay. `load` copies `m_alive` and the use cases before awaiting,
 * so a picker destroyed meanwhile drops the answer.
 */
#include "Presentation/Creation/StickerPickerViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Observation.h"

#include <QVariantMap>

namespace Presentation {

using Domain::StickerSource;

StickerPickerViewModel::StickerPickerViewModel(std::shared_ptr<Domain::EditorUseCases> editor,
                                               std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_editor(std::move(editor)), m_sleeper(std::move(sleeper))
{
}

StickerPickerViewModel::~StickerPickerViewModel()
{
    *m_alive = false;
}

void StickerPickerViewModel::setStickers(const QList<StickerSource>& stickers)
{
    Support::Observation::assign(this, m_stickers, stickers, &StickerPickerViewModel::stickersChanged);
}

Support::Task<void> StickerPickerViewModel::load()
{
    if (!m_stickers.isEmpty())
        co_return;
    const auto alive = m_alive;
    const auto editor = m_editor;
    // Two loads started before either answers both await, and each one that finds the picker alive
    // assigns its answer.
    const QList<StickerSource> stickers = co_await editor->stickers();
    if (*alive)
        setStickers(stickers);
}

std::unique_ptr<GiphyStickerSearchViewModel> StickerPickerViewModel::makeGiphySearch() const
{
    return std::make_unique<GiphyStickerSearchViewModel>(m_editor, giphySearchDelay, m_sleeper);
}

std::optional<QUrl> StickerPickerViewModel::link(const StickerSource& sticker) const
{
    return m_editor->stickerLink(sticker);
}

void StickerPickerViewModel::loadStickers()
{
    Support::spawn(load());
}

QVariantList StickerPickerViewModel::stickersForView() const
{
    QVariantList result;
    for (const StickerSource& sticker : m_stickers) {
        const auto address = link(sticker);
        // Each link is looked up again on every read of the property; a missing link becomes null.
        result.append(QVariantMap{{"animated", sticker.isAnimated()},
                                  {"link", address ? QVariant(*address) : QVariant()}});
    }
    return result;
}

} // namespace Presentation
