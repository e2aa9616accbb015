#pragma once

#include "Domain/Memes/EditorUseCases.h"
#include "Domain/Memes/PublishUseCases.h"
#include "Domain/Memes/SoundUseCases.h"
#include "Domain/Memes/TemplateSubmissionUseCases.h"
#include "Presentation/Creation/Editing/EditHistory.h"
#include "Presentation/Creation/Editing/TextEditing.h"
#include "Presentation/Creation/SoundPickerViewModel.h"
#include "Presentation/Creation/StickerPickerViewModel.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

namespace Presentation {

// The meme editor: one instance edits one meme, from the start the user chose through any number of exports.
// It prepares the document and its background, exports through the publish use cases, keeps the draft, and
// turns every change of the document into an undo step (adjustments of one control into one). Confined to the
// main thread; the screen runs its jobs and words its outcomes.
class EditorScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(QVariant document READ documentForView NOTIFY documentChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    Q_PROPERTY(QVariant media READ mediaForView NOTIFY mediaChanged)
    Q_PROPERTY(QVariant assetsDirectory READ assetsDirectoryForView NOTIFY assetsDirectoryChanged)
    Q_PROPERTY(QVariant selectedLayerId READ selectedLayerIdForView WRITE setSelectedLayerIdForView NOTIFY
                   selectedLayerIdChanged)
    Q_PROPERTY(bool isEditingText READ isEditingText NOTIFY textEditingChanged)
    Q_PROPERTY(QString editedText READ editedText WRITE setEditedText NOTIFY textEditingChanged)
    Q_PROPERTY(QVariant published READ publishedForView NOTIFY publishedChanged)
    Q_PROPERTY(bool exportFailed READ exportFailed NOTIFY exportFailedChanged)
    Q_PROPERTY(bool refusedBlank READ refusedBlank WRITE setRefusedBlank NOTIFY refusedBlankChanged)
    Q_PROPERTY(bool canSaveTemplateBoxes READ canSaveTemplateBoxes NOTIFY canSaveTemplateBoxesChanged)
    Q_PROPERTY(bool savedTemplateBoxes READ savedTemplateBoxes NOTIFY savedTemplateBoxesChanged)
    Q_PROPERTY(bool offersSound READ offersSound CONSTANT)
    Q_PROPERTY(QVariant soundURL READ soundURLForView NOTIFY soundURLChanged)
    Q_PROPERTY(bool canDeleteSelected READ canDeleteSelected NOTIFY canDeleteSelectedChanged)
    Q_PROPERTY(QObject* stickerPicker READ stickerPickerObject CONSTANT)

public:
    enum class Phase { preparing, ready, failed, exporting };

    EditorScreenViewModel(Domain::CreationStart start, std::shared_ptr<Domain::EditorUseCases> editor,
                          std::shared_ptr<Domain::PublishUseCases> publish,
                          std::shared_ptr<Domain::TemplateSubmissionUseCases> templates,
                          std::shared_ptr<Domain::SoundUseCases> sounds, std::shared_ptr<Support::Sleeper> sleeper,
                          QObject* parent = nullptr);
    ~EditorScreenViewModel() override;

    Phase phase() const { return m_phase; }
    const std::optional<Domain::MemeDocument>& document() const { return m_document; }
    const EditHistory& history() const { return m_history; }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    const std::optional<Domain::PreparedMedia>& media() const { return m_media; }
    // The draft's folder holding the document's own files.
    const std::optional<QUrl>& assetsDirectory() const { return m_assetsDirectory; }
    const std::optional<QUuid>& selectedLayerId() const { return m_selectedLayerId; }
    void setSelectedLayerId(const std::optional<QUuid>& id);
    // The caption being typed; the screen writes its text and style.
    const std::optional<TextEditing>& textEditing() const { return m_textEditing; }
    void setTextEditing(const std::optional<TextEditing>& editing);
    // The last successful export; the screen may clear it.
    const std::optional<Domain::RenderedMeme>& published() const { return m_published; }
    void setPublished(const std::optional<Domain::RenderedMeme>& published);
    bool exportFailed() const { return m_exportFailed; }
    // The last finish was refused because the template meme was still blank; the screen resets it.
    bool refusedBlank() const { return m_refusedBlank; }
    void setRefusedBlank(bool refused);
    bool canSaveTemplateBoxes() const { return m_canSaveTemplateBoxes; }
    bool savedTemplateBoxes() const { return m_savedTemplateBoxes; }
    StickerPickerViewModel& stickerPicker() { return *m_stickerPicker; }

    bool offersSound() const { return m_sounds != nullptr; }
    std::optional<QUrl> soundURL() const;
    std::optional<Domain::MemeLayer> selectedLayer() const;
    bool canDeleteSelected() const;

    // Builds the document and readies its background; does nothing once there is a document.
    Support::Task<void> prepare();
    // Drops the document and prepares again.
    Support::Task<void> retry();
    // Exports the meme through the publish use cases, which keep its draft.
    Support::Task<void> finish();
    // Keeps the document as a draft (the screen calls it when the user leaves).
    Support::Task<void> saveDraft();
    // The screen's measured heights of caption layers, as fractions of the picture's height.
    Support::Task<void> saveTemplateBoxes(QHash<QUuid, double> heightFractions);
    // A new picker for the document on every call; none without sounds or a document.
    std::unique_ptr<SoundPickerViewModel> makeSoundPicker();
    // Applies a change of the document for which there is no operation of its own (its effect, for one).
    void edit(const std::function<void(Domain::MemeDocument&)>& change);

    // Layer editing.
    void addText();
    void editText(const Domain::MemeLayer& layer);
    void chooseFont(const Domain::MemeFont& font);
    void commitText();
    void cancelText();
    void changeStyle(Domain::MemeStyle style);
    void addSticker(const Domain::StickerSource& sticker);
    // `width` is a fraction of the picture's width.
    Support::Task<void> addImage(QByteArray picture, double width);
    void move(const QUuid& layerId, const Domain::LayerTransform& transform);
    // A fraction of the picture's width; a slider drag over one caption is one undo step.
    Q_INVOKABLE void sizeSelectedText(double size);
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void bringSelectedForward();
    Q_INVOKABLE void sendSelectedBackward();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // Seconds into the sound, and 0...1; a drag of one control is one undo step.
    Q_INVOKABLE void setSoundStart(double start);
    Q_INVOKABLE void setSoundVolume(double volume);

    // What QML calls; each starts the matching job above or looks up the layer by its id.
    Q_INVOKABLE void startPreparing();
    Q_INVOKABLE void startRetry();
    Q_INVOKABLE void startFinish();
    Q_INVOKABLE void startSavingDraft();
    Q_INVOKABLE void addCaption() { addText(); }
    Q_INVOKABLE void editCaption(const QString& layerId);
    Q_INVOKABLE void chooseFontNamed(const QString& postScriptName);
    Q_INVOKABLE void commitCaption() { commitText(); }
    Q_INVOKABLE void cancelCaption() { cancelText(); }
    Q_INVOKABLE void changeStyleNamed(const QString& style);
    Q_INVOKABLE void moveLayer(const QString& layerId, double centerX, double centerY, double width, double rotation);
    Q_INVOKABLE QObject* soundPicker() { return makeSoundPicker().release(); }
    // The screen has handed the exported meme on, or told the user about the refusal.
    Q_INVOKABLE void dismissPublished() { setPublished(std::nullopt); }

    QString phaseName() const;
    QVariant documentForView() const;
    QVariant mediaForView() const;
    QVariant assetsDirectoryForView() const;
    QVariant selectedLayerIdForView() const;
    void setSelectedLayerIdForView(const QVariant& id);
    bool isEditingText() const { return m_textEditing.has_value(); }
    QString editedText() const { return m_textEditing ? m_textEditing->text : QString(); }
    void setEditedText(const QString& text);
    QVariant publishedForView() const;
    QVariant soundURLForView() const;
    QObject* stickerPickerObject() const { return m_stickerPicker.get(); }

Q_SIGNALS:
    void phaseChanged();
    void documentChanged();
    void historyChanged();
    void mediaChanged();
    void assetsDirectoryChanged();
    void selectedLayerIdChanged();
    void textEditingChanged();
    void publishedChanged();
    void exportFailedChanged();
    void refusedBlankChanged();
    void canSaveTemplateBoxesChanged();
    void savedTemplateBoxesChanged();
    void soundURLChanged();
    void canDeleteSelectedChanged();

private:
    // Every write of the document passes here. An assignment of an equal value changes and announces nothing;
    // an in-place change always announces. While history is recorded, a change within one document (same id)
    // records the value before it as one undo step.
    void writeDocument(std::optional<Domain::MemeDocument> value, bool inPlace);
    // An in-place change of the document; nothing without one.
    void mutateDocument(const std::function<void(Domain::MemeDocument&)>& change);
    // A write that the history must not see.
    void writeUnrecorded(std::optional<Domain::MemeDocument> value, bool inPlace);
    void recordStep(const Domain::MemeDocument& before, const std::optional<QString>& adjusting = std::nullopt);
    // A change of a continuous control: only the first change of a run under one key becomes an undo step.
    void adjust(const QString& key, const std::function<void(Domain::MemeDocument&)>& change);
    void applySnapshot(Domain::MemeDocument snapshot);
    std::optional<QUuid> layerIdFromView(const QString& text) const;

    void setPhase(Phase phase);
    void setMedia(const std::optional<Domain::PreparedMedia>& media);
    void setAssetsDirectory(const std::optional<QUrl>& folder);
    void setExportFailed(bool failed);
    void setCanSaveTemplateBoxes(bool can);
    void setSavedTemplateBoxes(bool saved);

    const Domain::CreationStart m_start;
    std::shared_ptr<Domain::EditorUseCases> m_editor;
    std::shared_ptr<Domain::PublishUseCases> m_publish;
    std::shared_ptr<Domain::TemplateSubmissionUseCases> m_templates;
    std::shared_ptr<Domain::SoundUseCases> m_sounds;
    std::unique_ptr<StickerPickerViewModel> m_stickerPicker;

    Phase m_phase = Phase::preparing;
    std::optional<Domain::MemeDocument> m_document;
    EditHistory m_history;
    std::optional<Domain::PreparedMedia> m_media;
    std::optional<QUrl> m_assetsDirectory;
    std::optional<QUuid> m_selectedLayerId;
    std::optional<TextEditing> m_textEditing;
    std::optional<Domain::RenderedMeme> m_published;
    bool m_exportFailed = false;
    bool m_refusedBlank = false;
    bool m_canSaveTemplateBoxes = false;
    bool m_savedTemplateBoxes = false;

    bool m_recordsHistory = true;
    // The document as it was before the uncommitted new caption was added.
    std::optional<Domain::MemeDocument> m_beforeNewText;
    // Counts preparations: answers for one that a newer one replaced are dropped, as is an export that ends after
    // the document it exported was dropped.
    quint64 m_preparation = 0;
    Support::CancelSource m_prepareCancel;
    Support::CancelSource m_exportCancel;
    // Cleared first thing in the destructor, so that jobs resumed by its cancellations touch nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

QString rawValue(EditorScreenViewModel::Phase phase);

} // namespace Presentation
