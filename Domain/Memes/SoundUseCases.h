#pragma once

#include "Domain/Memes/DraftRepository.h"
#include "Domain/Memes/MemeSound.h"
#include "Domain/Memes/SoundInspecting.h"
#include "Support/Errors.h"

#include <memory>

namespace Domain {

// A picked file that is no usable sound. The screens word it.
class SoundImportError : public Support::Error {
public:
    enum class Kind { notASound };

    explicit SoundImportError(Kind kind);

    Kind kind() const { return m_kind; }
    bool operator==(const SoundImportError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

// A meme's sound track: the library sounds at hand, a library sound measured, a sound file imported from
// outside, and the file a sound track plays.
class SoundUseCases {
public:
    virtual ~SoundUseCases() = default;

    // The library sounds whose files are present, in library order.
    virtual QList<MemeSound> library() = 0;
    // None when the sound cannot be measured.
    virtual Support::Task<std::optional<MemeSoundtrack>> soundtrack(MemeSound sound) = 0;
    // Copies the file into the document's assets folder under a new name; the document is not changed.
    virtual Support::Task<MemeSoundtrack> importSound(QUrl source, MemeDocument document) = 0;
    // Whether the file exists is not tested.
    virtual std::optional<QUrl> fileURL(const MemeSoundtrack& soundtrack, const MemeDocument& document) = 0;
};

// Without a library folder no library sound is available.
class SoundUseCasesImpl final : public SoundUseCases {
public:
    // A sound must last longer than this, in seconds, to be imported.
    static constexpr double shortestImport = 0.2;

    SoundUseCasesImpl(std::shared_ptr<DraftRepository> drafts, std::shared_ptr<SoundInspecting> inspector,
                      std::optional<QUrl> libraryDirectory);

    // "sound-" + a new upper-case UUID + "." + the source's extension in lower case; "m4a" when the source has
    // none or one that is not 1 to 10 of [a-z0-9], so the name is always one plain component.
    static QString importedFileName(const QUrl& source);

    QList<MemeSound> library() override;
    Support::Task<std::optional<MemeSoundtrack>> soundtrack(MemeSound sound) override;
    Support::Task<MemeSoundtrack> importSound(QUrl source, MemeDocument document) override;
    std::optional<QUrl> fileURL(const MemeSoundtrack& soundtrack, const MemeDocument& document) override;

private:
    std::shared_ptr<DraftRepository> m_drafts;
    std::shared_ptr<SoundInspecting> m_inspector;
    std::optional<QUrl> m_libraryDirectory;
};

} // namespace Domain
