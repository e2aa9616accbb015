#pragma once

#include "Domain/Memes/SoundUseCases.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

namespace Presentation {

// The sheet that gives a meme a sound: a sound of the app's library or an audio file of the user's own. It
// hands the chosen sound track to whoever opened it. Confined to the main thread; each instance is its own
// identity, so a screen can present it as an item.
class SoundPickerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList library READ libraryForView CONSTANT)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)

public:
    using Picked = std::function<void(const Domain::MemeSoundtrack&)>;

    // Reads the library once, now: sounds whose files appear later show only in a new sheet.
    SoundPickerViewModel(std::shared_ptr<Domain::SoundUseCases> sounds, Domain::MemeDocument document, Picked picked,
                         QObject* parent = nullptr);
    ~SoundPickerViewModel() override;

    const QList<Domain::MemeSound>& library() const { return m_library; }
    // An import is being copied and measured.
    bool isWorking() const { return m_isWorking; }
    // The message to show; the screen clears it. A later success leaves it.
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    // The file to play as a preview; none when the library file is not there.
    std::optional<QUrl> previewURL(const Domain::MemeSound& sound) const;
    // True when the sound was handed over.
    Support::Task<bool> pick(Domain::MemeSound sound);
    // Copies the file next to the meme's other files and hands it over; true when that worked.
    Support::Task<bool> importFile(QUrl file);

    Q_INVOKABLE QVariant previewURLAt(int index) const;
    Q_INVOKABLE void pickAt(int index);
    Q_INVOKABLE void importFrom(const QUrl& file);
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QVariantList libraryForView() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void isWorkingChanged();
    void failureChanged();
    // A sound track was handed over; the sheet may close.
    void chosen();

private:
    void setIsWorking(bool value);

    std::shared_ptr<Domain::SoundUseCases> m_sounds;
    Domain::MemeDocument m_document;
    Picked m_picked;
    QList<Domain::MemeSound> m_library;
    bool m_isWorking = false;
    std::optional<QString> m_failure;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
