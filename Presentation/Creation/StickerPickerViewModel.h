#pragma once

#include "Domain/Memes/EditorUseCases.h"
#include "Presentation/Creation/GiphyStickerSearchViewModel.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <chrono>
#include <memory>

namespace Presentation {

// The editor's sticker chooser: the ready stickers (built in or offered by the server), the GIF-sticker search,
// and where a sticker's picture loads from. Confined to the main thread.
class StickerPickerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList stickers READ stickersForView NOTIFY stickersChanged)

public:
    // How long the GIF-sticker search waits after an edit of its query.
    static constexpr std::chrono::milliseconds giphySearchDelay{350};

    StickerPickerViewModel(std::shared_ptr<Domain::EditorUseCases> editor, std::shared_ptr<Support::Sleeper> sleeper,
                           QObject* parent = nullptr);
    ~StickerPickerViewModel() override;

    // In the order the use case gives them.
    const QList<Domain::StickerSource>& stickers() const { return m_stickers; }

    // Fills the list once; an empty answer leaves it empty, so a later call asks again.
    Support::Task<void> load();
    // A new search on every call; this view model keeps none.
    std::unique_ptr<GiphyStickerSearchViewModel> makeGiphySearch() const;
    std::optional<QUrl> link(const Domain::StickerSource& sticker) const;

    Q_INVOKABLE void loadStickers();
    // For QML, which takes ownership of the new search.
    Q_INVOKABLE QObject* giphySearch() const { return makeGiphySearch().release(); }

    QVariantList stickersForView() const;

Q_SIGNALS:
    void stickersChanged();

private:
    void setStickers(const QList<Domain::StickerSource>& stickers);

    std::shared_ptr<Domain::EditorUseCases> m_editor;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    QList<Domain::StickerSource> m_stickers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
