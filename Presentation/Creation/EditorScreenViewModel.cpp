/*
 * Drives the editing of one meme, from preparing the document to exporting it. prepare() asks the
 * editor use cases for the document, then its assets folder and media and, for library templates,
 * whether text boxes may be saved, moving the phase to ready or failed. Every write of the
 * document goes through writeDocument, which turns a change within one document into an undo step.
 * finish() exports a copy of the document through the publish use cases. The m_preparation counter
 * and the shared m_alive flag let suspended jobs drop their results once the view model is gone or
 * the document has been prepared again.
 */
#include "Presentation/Creation/EditorScreenViewModel.h"

#include "Domain/Memes/TemplateBoxConversion.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Ids.h"
#include "Support/Observation.h"

#include <QPointer>
#include <cmath>

namespace Presentation {

using namespace Domain;
using Support::Observation::assign;
using Support::Observation::derive;

// Gives the lowercase name that phaseName hands to QML; the empty string after the switch is
// reached only for a value outside the four enumerators.
QString rawValue(EditorScreenViewModel::Phase phase)
{
    switch (phase) {
    case EditorScreenViewModel::Phase::preparing:
        return QStringLiteral("preparing");
    case EditorScreenViewModel::Phase::ready:
        return QStringLiteral("ready");
    case EditorScreenViewModel::Phase::failed:
        return QStringLiteral("failed");
    case EditorScreenViewModel::Phase::exporting:
        return QStringLiteral("exporting");
    }
    return {};
}

EditorScreenViewModel::EditorScreenViewModel(CreationStart start, std::shared_ptr<EditorUseCases> editor,
                                             std::shared_ptr<PublishUseCases> publish,
                                             std::shared_ptr<TemplateSubmissionUseCases> templates,
                                             std::shared_ptr<SoundUseCases> sounds,
                                             std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_start(std::move(start)), m_editor(std::move(editor)), m_publish(std::move(publish)),
      m_templates(std::move(templates)), m_sounds(std::move(sounds)),
      m_stickerPicker(std::make_unique<StickerPickerViewModel>(m_editor, std::move(sleeper)))
{
    using Self = EditorScreenViewModel;
    // soundURL() reads only the document and the sound use cases, so it follows documentChanged
    // alone; canDeleteSelected also depends on the selection.
    derive(this, {&Self::documentChanged}, &Self::soundURLChanged);
    derive(this, {&Self::documentChanged, &Self::selectedLayerIdChanged}, &Self::canDeleteSelectedChanged);
}

EditorScreenViewModel::~EditorScreenViewModel()
{
    *m_alive = false;
    // Cancelling wakes the preparation's media work and any export; both then return at their
    // alive checks, because m_alive is already false.
    m_prepareCancel.cancel();
    m_exportCancel.cancel();
}

// MARK: - Properties

void EditorScreenViewModel::setPhase(Phase phase)
{
    assign(this, m_phase, phase, &EditorScreenViewModel::phaseChanged);
}

void EditorScreenViewModel::setMedia(const std::optional<PreparedMedia>& media)
{
    assign(this, m_media, media, &EditorScreenViewModel::mediaChanged);
}

void EditorScreenViewModel::setAssetsDirectory(const std::optional<QUrl>& folder)
{
    assign(this, m_assetsDirectory, folder, &EditorScreenViewModel::assetsDirectoryChanged);
}

void EditorScreenViewModel::setSelectedLayerId(const std::optional<QUuid>& id)
{
    assign(this, m_selectedLayerId, id, &EditorScreenViewModel::selectedLayerIdChanged);
}

void EditorScreenViewModel::setTextEditing(const std::optional<TextEditing>& editing)
{
    assign(this, m_textEditing, editing, &EditorScreenViewModel::textEditingChanged);
}

void EditorScreenViewModel::setPublished(const std::optional<RenderedMeme>& published)
{
    assign(this, m_published, published, &EditorScreenViewModel::publishedChanged);
}

void EditorScreenViewModel::setExportFailed(bool failed)
{
    assign(this, m_exportFailed, failed, &EditorScreenViewModel::exportFailedChanged);
}

void EditorScreenViewModel::setRefusedBlank(bool refused)
{
    assign(this, m_refusedBlank, refused, &EditorScreenViewModel::refusedBlankChanged);
}

void EditorScreenViewModel::setCanSaveTemplateBoxes(bool can)
{
    assign(this, m_canSaveTemplateBoxes, can, &EditorScreenViewModel::canSaveTemplateBoxesChanged);
}

void EditorScreenViewModel::setSavedTemplateBoxes(bool saved)
{
    assign(this, m_savedTemplateBoxes, saved, &EditorScreenViewModel::savedTemplateBoxesChanged);
}

// MARK: - The document and its history

void EditorScreenViewModel::writeDocument(std::optional<MemeDocument> value, bool inPlace)
{
    // With inPlace false, an equal value is dropped silently; for example, retry writing nullopt
    // over an already empty document emits nothing.
    if (!inPlace && m_document == value)
        return;
    std::optional<MemeDocument> before = std::exchange(m_document, std::move(value));
    // A change of id records no step, so undo never crosses from one document into another. This
    // covers a freshly prepared document and the nullopt written by retry. An in-place change that
    // left the document equal also adds no step, though it still announces.
    if (m_recordsHistory && before && m_document && before->id == m_document->id && *before != *m_document)
        recordStep(*before);
    Q_EMIT documentChanged();
}

void EditorScreenViewModel::mutateDocument(const std::function<void(MemeDocument&)>& change)
{
    if (!m_document)
        return;
    // The change works on a copy, so writeDocument still holds the value before it to record.
    MemeDocument after = *m_document;
    change(after);
    writeDocument(std::move(after), true);
}

void EditorScreenViewModel::writeUnrecorded(std::optional<MemeDocument> value, bool inPlace)
{
    // Recording is switched back on afterwards whatever it was before.
    m_recordsHistory = false;
    if (inPlace) {
        // In place, an empty value is ignored instead of clearing the document.
        if (value)
            writeDocument(std::move(value), true);
    } else {
        writeDocument(std::move(value), false);
    }
    m_recordsHistory = true;
}

void EditorScreenViewModel::recordStep(const MemeDocument& before, const std::optional<QString>& adjusting)
{
    m_history.record(before, adjusting);
    // canUndo and canRedo are both announced through historyChanged.
    Q_EMIT historyChanged();
}

void EditorScreenViewModel::edit(const std::function<void(MemeDocument&)>& change)
{
    if (!m_document)
        return;
    MemeDocument after = *m_document;
    change(after);
    // Unlike mutateDocument, a change that leaves the document equal emits nothing.
    writeDocument(std::move(after), false);
}

// MARK: - Derived values

std::optional<QUrl> EditorScreenViewModel::soundURL() const
{
    if (!m_document || !m_document->soundtrack || !m_sounds)
        return std::nullopt;
    return m_sounds->fileURL(*m_document->soundtrack, *m_document);
}

// MARK: - Preparing

Support::Task<void> EditorScreenViewModel::prepare()
{
    // Once a document exists this returns at once; retry clears it first so that preparation can
    // run again.
    if (m_document)
        co_return;
    // A newer preparation replaces one still running: its answers are dropped and its media work cancelled.
    const quint64 preparation = ++m_preparation;
    // The old source is cancelled before being replaced, so an earlier preparation's media work
    // ends with a cancellation.
    m_prepareCancel.cancel();
    m_prepareCancel = Support::CancelSource();
    const Support::CancelToken cancel = m_prepareCancel.token();
    setPhase(Phase::preparing);

    // The frame keeps its own copies of the flag, the use cases and the start. These stay valid
    // across the suspensions even if this object is destroyed meanwhile.
    const auto alive = m_alive;
    const auto editor = m_editor;
    const auto templates = m_templates;
    const CreationStart start = m_start;

    std::optional<MemeDocument> document;
    try {
        document = co_await editor->start(start);
    } catch (...) {
        // The failed phase says it; the error itself is never shown.
    }
    // For example, preparation 1 is waiting on start() when retry begins preparation 2.
    // Preparation 1 then sees 1 != 2 and returns, leaving the phase to preparation 2.
    if (!*alive || preparation != m_preparation)
        co_return;
    if (!document) {
        setPhase(Phase::failed);
        co_return;
    }
    // The new document has a new id, so this records no undo step.
    writeDocument(document, false);

    std::optional<QUrl> assets;
    try {
        // Both a throw and an empty answer end in the failed phase.
        assets = editor->assetsDirectory(*document);
    } catch (...) {
    }
    if (!assets) {
        setPhase(Phase::failed);
        co_return;
    }
    setAssetsDirectory(assets);

    std::optional<PreparedMedia> media;
    bool cancelled = false;
    try {
        media = co_await editor->prepareMedia(*document, cancel);
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
    }
    // A cancelled media step leaves the phase alone: whatever cancelled it, a newer preparation or
    // the destructor, owns what follows.
    if (!*alive || preparation != m_preparation || cancelled)
        co_return;
    if (!media) {
        setPhase(Phase::failed);
        co_return;
    }
    setMedia(media);

    // Only a background taken from the template library asks whether its boxes may be saved.
    if (document->background.libraryTemplateId() && templates) {
        std::optional<bool> setsBoxes;
        try {
            setsBoxes = co_await templates->setsTemplateBoxes();
        } catch (...) {
            // Left as it was: the boxes are an extra, not a reason to fail the editor.
        }
        if (!*alive || preparation != m_preparation)
            co_return;
        if (setsBoxes)
            setCanSaveTemplateBoxes(*setsBoxes);
    }
    // The editor becomes ready even when the box question failed; canSaveTemplateBoxes then keeps
    // its earlier value.
    setPhase(Phase::ready);
}

Support::Task<void> EditorScreenViewModel::retry()
{
    // Clearing the document lets prepare past its guard. The id changes to none, so no undo step
    // is recorded.
    writeDocument(std::nullopt, false);
    co_await prepare();
}

// MARK: - Exporting and drafts

Support::Task<void> EditorScreenViewModel::finish()
{
    // Outside the ready phase nothing happens, so a second finish during an export is ignored.
    if (!m_document || !m_media || m_phase != Phase::ready)
        co_return;
    // A template meme without content is refused; nothing is exported and the phase stays ready.
    if (m_document->background.asTemplate() && !m_document->hasContent()) {
        setRefusedBlank(true);
        co_return;
    }
    // The export works on copies taken now, before the first suspension.
    const MemeDocument document = *m_document;
    const PreparedMedia media = *m_media;
    // Compared after the export: a retry meanwhile raises m_preparation and this export's outcome
    // is dropped.
    const quint64 preparation = m_preparation;
    setSelectedLayerId(std::nullopt);
    setPhase(Phase::exporting);
    setExportFailed(false);

    const auto alive = m_alive;
    const auto publish = m_publish;
    // A fresh source for each export; only the destructor cancels it.
    m_exportCancel = Support::CancelSource();
    const Support::CancelToken cancel = m_exportCancel.token();
    std::optional<RenderedMeme> rendered;
    bool cancelled = false;
    try {
        const ExportOutcome outcome = co_await publish->export_(document, media, cancel);
        rendered = outcome.rendered;
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
        // Shown through `exportFailed`; the error itself is never shown.
    }
    // The document was dropped and is being prepared again: that preparation owns the phase now.
    if (!*alive || preparation != m_preparation)
        co_return;
    // A cancelled export sets neither published nor exportFailed but still returns the phase to
    // ready. A thrown error without a rendering sets exportFailed.
    if (rendered)
        setPublished(rendered);
    else if (!cancelled)
        setExportFailed(true);
    setPhase(Phase::ready);
}

Support::Task<void> EditorScreenViewModel::saveDraft()
{
    if (!m_document)
        co_return;
    // Runs to its end even when the editor goes meanwhile: leaving the screen is when it is called.
    const MemeDocument document = *m_document;
    // The copied pointer keeps the use cases alive for the call, and no alive check follows, so
    // nothing of this object is touched afterwards.
    const auto editor = m_editor;
    co_await editor->saveDraft(document);
}

Support::Task<void> EditorScreenViewModel::saveTemplateBoxes(QHash<QUuid, double> heightFractions)
{
    // The permission comes from prepare; without it, or without a library template, nothing is
    // saved.
    if (!m_canSaveTemplateBoxes || !m_templates || !m_document)
        co_return;
    const std::optional<qint64> templateId = m_document->background.libraryTemplateId();
    if (!templateId)
        co_return;
    // A height that is not a finite positive fraction was not measured: that layer gets no box.
    for (auto it = heightFractions.begin(); it != heightFractions.end();) {
        // For example, {a: 0.2, b: NaN, c: 0} keeps only a.
        if (std::isfinite(it.value()) && it.value() > 0)
            ++it;
        else
            it = heightFractions.erase(it);
    }
    const QList<TemplateTextBox> boxes = TemplateBoxConversion::boxes(*m_document, heightFractions);
    // With no boxes to save, savedTemplateBoxes keeps its earlier value.
    if (boxes.isEmpty())
        co_return;

    const auto alive = m_alive;
    const auto templates = m_templates;
    const qint64 id = *templateId;
    bool saved = false;
    try {
        co_await templates->saveTextBoxes(boxes, id);
        saved = true;
    } catch (...) {
    }
    // A failed save sets savedTemplateBoxes to false.
    if (*alive)
        setSavedTemplateBoxes(saved);
}

// MARK: - Sound

std::unique_ptr<SoundPickerViewModel> EditorScreenViewModel::makeSoundPicker()
{
    if (!m_sounds || !m_document)
        return nullptr;
    // The QPointer becomes null when the editor is destroyed, so a pick arriving later does
    // nothing.
    const QPointer<EditorScreenViewModel> editor(this);
    const QUuid pickedFor = m_document->id;
    auto picked = [editor, pickedFor](const MemeSoundtrack& soundtrack) {
        if (!editor || !editor->m_document)
            return;
        // An imported file lies in the folder of the document the picker was opened for; another document
        // (the editor prepared a new one meanwhile) would name a file it does not have.
        if (soundtrack.source.asFile() && editor->m_document->id != pickedFor)
            return;
        // The write goes through writeDocument in place, so a different soundtrack becomes one
        // undo step.
        editor->mutateDocument([&](MemeDocument& document) { document.soundtrack = soundtrack; });
    };
    return std::make_unique<SoundPickerViewModel>(m_sounds, *m_document, std::move(picked));
}

// MARK: - QML

void EditorScreenViewModel::startPreparing()
{
    // spawn starts the coroutine without anyone awaiting it; each start* method below works the
    // same way.
    Support::spawn(prepare());
}

void EditorScreenViewModel::startRetry()
{
    Support::spawn(retry());
}

void EditorScreenViewModel::startFinish()
{
    Support::spawn(finish());
}

void EditorScreenViewModel::startSavingDraft()
{
    Support::spawn(saveDraft());
}

QString EditorScreenViewModel::phaseName() const
{
    return rawValue(m_phase);
}

QVariant EditorScreenViewModel::documentForView() const
{
    // An empty QVariant stands for "no document"; the other ForView getters follow the same
    // pattern.
    return m_document ? QVariant::fromValue(*m_document) : QVariant();
}

QVariant EditorScreenViewModel::mediaForView() const
{
    return m_media ? QVariant::fromValue(*m_media) : QVariant();
}

QVariant EditorScreenViewModel::assetsDirectoryForView() const
{
    return m_assetsDirectory ? QVariant(*m_assetsDirectory) : QVariant();
}

QVariant EditorScreenViewModel::selectedLayerIdForView() const
{
    return m_selectedLayerId ? QVariant(Support::Ids::text(*m_selectedLayerId)) : QVariant();
}

void EditorScreenViewModel::setSelectedLayerIdForView(const QVariant& id)
{
    // A null value clears the selection. So does text that is not a valid id, because
    // layerIdFromView returns nothing for it.
    setSelectedLayerId(id.isNull() ? std::nullopt : layerIdFromView(id.toString()));
}

std::optional<QUuid> EditorScreenViewModel::layerIdFromView(const QString& text) const
{
    const QUuid id(text);
    // QUuid built from unparsable text is the null id, which is turned into no id.
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

void EditorScreenViewModel::setEditedText(const QString& text)
{
    // Writing back the text already held emits nothing.
    if (!m_textEditing || m_textEditing->text == text)
        return;
    TextEditing editing = *m_textEditing;
    editing.text = text;
    setTextEditing(editing);
}

QVariant EditorScreenViewModel::publishedForView() const
{
    return m_published ? QVariant::fromValue(*m_published) : QVariant();
}

QVariant EditorScreenViewModel::soundURLForView() const
{
    // Worked out again on every read from the current document.
    const auto address = soundURL();
    return address ? QVariant(*address) : QVariant();
}

} // namespace Presentation
