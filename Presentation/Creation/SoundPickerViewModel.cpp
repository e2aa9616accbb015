/*
 * Lets a sheet give a meme a sound, either from the library read once at construction or from an
 * imported file. The resulting soundtrack goes to the `Picked` callback, and then `chosen` is
 * emitted. The coroutines copy `m_alive` and the use cases before awaiting, so if the sheet is
 * destroyed mid-await they return false without touching members. A failure on either path becomes
 * a localised `failure` message, and the `At` and `ForView` members adapt indexes and QVariants
 * for QML.
 */
#include "Presentation/Creation/SoundPickerViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QVariantMap>

namespace Presentation {

using Domain::MemeSound;
using Domain::MemeSoundtrack;
using Support::Observation::assign;

// Reads the library here; `m_sounds` is already set because it is declared before `m_library`.
SoundPickerViewModel::SoundPickerViewModel(std::shared_ptr<Domain::SoundUseCases> sounds,
                                           Domain::MemeDocument document, Picked picked, QObject* parent)
    : QObject(parent), m_sounds(std::move(sounds)), m_document(std::move(document)), m_picked(std::move(picked)),
      m_library(m_sounds->library())
{
}

// Running coroutines check their copy of this flag after each await.
SoundPickerViewModel::~SoundPickerViewModel()
{
    *m_alive = false;
}

void SoundPickerViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &SoundPickerViewModel::failureChanged);
}

void SoundPickerViewModel::setIsWorking(bool value)
{
    assign(this, m_isWorking, value, &SoundPickerViewModel::isWorkingChanged);
}

std::optional<QUrl> SoundPickerViewModel::previewURL(const MemeSound& sound) const
{
    // Built only to ask the use cases where the library sound's file lives for this document.
    const MemeSoundtrack preview(MemeSoundtrack::Source::library(sound.id), 0, 0, 1);
    return m_sounds->fileURL(preview, m_document);
}

Support::Task<bool> SoundPickerViewModel::pick(MemeSound sound)
{
    // These copies outlive `this` if the sheet closes during the await.
    const auto alive = m_alive;
    const auto sounds = m_sounds;
    std::optional<MemeSoundtrack> soundtrack;
    try {
        soundtrack = co_await sounds->soundtrack(sound);
    } catch (...) {
        // Worded below like a sound that did not load.
    }
    // A closed sheet hands nothing over.
    if (!*alive)
        co_return false;
    // An exception and an empty answer both arrive here as no soundtrack.
    if (!soundtrack) {
        setFailure(Support::Localization::text("That sound didn't load. Try another."));
        co_return false;
    }
    // The opener gets the soundtrack before `chosen` lets the sheet close.
    m_picked(*soundtrack);
    Q_EMIT chosen();
    co_return true;
}

Support::Task<bool> SoundPickerViewModel::importFile(QUrl file)
{
    // Every path that finds the sheet still alive resets this.
    setIsWorking(true);
    const auto alive = m_alive;
    const auto sounds = m_sounds;
    const Domain::MemeDocument document = m_document;
    std::optional<MemeSoundtrack> soundtrack;
    try {
        soundtrack = co_await sounds->importSound(file, document);
    } catch (...) {
        // Every failure gets the one message below.
    }
    if (!*alive)
        co_return false;
    if (soundtrack) {
        m_picked(*soundtrack);
        setIsWorking(false);
        Q_EMIT chosen();
        co_return true;
    }
    setFailure(Support::Localization::text("That file isn't a sound we can use. Try an MP3, M4A or WAV."));
    setIsWorking(false);
    co_return false;
}

QVariant SoundPickerViewModel::previewURLAt(int index) const
{
    // An index out of range gives null, as does a library file that is not there.
    if (index < 0 || index >= m_library.size())
        return {};
    const auto address = previewURL(m_library.at(index));
    return address ? QVariant(*address) : QVariant();
}

void SoundPickerViewModel::pickAt(int index)
{
    if (index >= 0 && index < m_library.size())
        Support::spawn(pick(m_library.at(index)));
}

void SoundPickerViewModel::importFrom(const QUrl& file)
{
    Support::spawn(importFile(file));
}

QVariantList SoundPickerViewModel::libraryForView() const
{
    QVariantList result;
    for (const MemeSound& sound : m_library)
        result.append(QVariantMap{{"id", sound.id}, {"emoji", sound.emoji}, {"title", sound.title}});
    return result;
}

QVariant SoundPickerViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void SoundPickerViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

} // namespace Presentation
