// The layer-editing operations of the editor: what becomes an undo step and what becomes of the selection.
#include "Presentation/Creation/EditorScreenViewModel.h"

#include "Support/Ids.h"
#include "Support/Text/Trimming.h"

#include <cmath>

namespace Presentation {

using namespace Domain;

namespace {

const MemeLayer* editorLayerWithId(const MemeDocument& document, const QUuid& id)
{
    for (const MemeLayer& layer : document.layers) {
        if (layer.id == id)
            return &layer;
    }
    return nullptr;
}

} // namespace

std::optional<MemeLayer> EditorScreenViewModel::selectedLayer() const
{
    if (!m_document || !m_selectedLayerId)
        return std::nullopt;
    const MemeLayer* layer = editorLayerWithId(*m_document, *m_selectedLayerId);
    return layer ? std::optional<MemeLayer>(*layer) : std::nullopt;
}

bool EditorScreenViewModel::canDeleteSelected() const
{
    const auto layer = selectedLayer();
    return layer && !layer->isUntypedPlaceholder();
}

// MARK: - Undo mechanics

void EditorScreenViewModel::adjust(const QString& key, const std::function<void(MemeDocument&)>& change)
{
    if (!m_document)
        return;
    const MemeDocument before = *m_document;
    MemeDocument after = before;
    change(after);
    const bool changed = after != before;
    writeUnrecorded(std::move(after), true);
    // A step that changes nothing neither records nor ends the run.
    if (changed)
        recordStep(before, key);
}

void EditorScreenViewModel::applySnapshot(MemeDocument snapshot)
{
    const bool keepsSelection = m_selectedLayerId && editorLayerWithId(snapshot, *m_selectedLayerId);
    writeUnrecorded(std::move(snapshot), false);
    if (!keepsSelection)
        setSelectedLayerId(std::nullopt);
}

void EditorScreenViewModel::undo()
{
    if (!m_document)
        return;
    auto snapshot = m_history.undo(*m_document);
    if (!snapshot)
        return;
    Q_EMIT historyChanged();
    applySnapshot(std::move(*snapshot));
}

void EditorScreenViewModel::redo()
{
    if (!m_document)
        return;
    auto snapshot = m_history.redo(*m_document);
    if (!snapshot)
        return;
    Q_EMIT historyChanged();
    applySnapshot(std::move(*snapshot));
}

// MARK: - Captions

void EditorScreenViewModel::addText()
{
    if (!m_document)
        return;
    const std::optional<TextStyle> remembered = m_editor->lastTextStyle();
    MemeDocument withCaption = *m_document;
    const QUuid id = withCaption.addText(QString(), remembered);
    const auto* added = withCaption.layers.last().content.asText();
    const TextStyle editingStyle = added ? added->style : TextStyle::classic();
    // The empty caption is no undo step of its own: committing it records one, cancelling it leaves no trace.
    m_beforeNewText = *m_document;
    writeUnrecorded(std::move(withCaption), false);
    setSelectedLayerId(id);
    setTextEditing(TextEditing(id, QString(), editingStyle, true, std::nullopt));
}

void EditorScreenViewModel::editText(const MemeLayer& layer)
{
    const auto* caption = layer.content.asText();
    if (!caption)
        return;
    setSelectedLayerId(layer.id);
    setTextEditing(TextEditing(layer.id, caption->text, caption->style, false, layer.placeholder));
}

void EditorScreenViewModel::chooseFont(const MemeFont& font)
{
    if (!m_textEditing)
        return;
    TextEditing editing = *m_textEditing;
    editing.style.font = font;
    // Impact is written in capitals; leaving it keeps whatever the user had.
    if (font == MemeFont::impact())
        editing.style.allCaps = true;
    setTextEditing(editing);
}

void EditorScreenViewModel::commitText()
{
    if (!m_textEditing || !m_document)
        return;
    const TextEditing editing = *m_textEditing;
    MemeDocument committed = *m_document;
    const bool blank = Support::Text::isBlank(editing.text);
    const MemeLayer* layer = editorLayerWithId(committed, editing.layerId());

    if (blank && layer && layer->placement.isFree() && !layer->placeholder) {
        // A blank free caption is dropped; captions with a fixed place or a hint stay, empty.
        committed.remove(editing.layerId());
        setSelectedLayerId(std::nullopt);
    } else {
        committed.setText(blank ? QString() : editing.text, editing.style, editing.layerId());
        if (!blank)
            m_editor->rememberTextStyle(editing.style);
    }

    if (!m_beforeNewText) {
        writeDocument(std::move(committed), false);
    } else {
        // Adding the caption and typing it are one step, which restores the document without it.
        const MemeDocument beforeNewText = *std::exchange(m_beforeNewText, std::nullopt);
        const bool changed = committed != beforeNewText;
        writeUnrecorded(std::move(committed), false);
        if (changed)
            recordStep(beforeNewText);
    }
    setTextEditing(std::nullopt);
}

void EditorScreenViewModel::cancelText()
{
    if (m_textEditing && m_textEditing->isNew() && m_document) {
        MemeDocument without = *m_document;
        without.remove(m_textEditing->layerId());
        writeUnrecorded(std::move(without), true);
    }
    m_beforeNewText.reset();
    setTextEditing(std::nullopt);
}

void EditorScreenViewModel::sizeSelectedText(double size)
{
    const auto layer = selectedLayer();
    // A size that is not a number came from a broken measure, not from the user.
    if (!layer || !layer->content.asText() || std::isnan(size))
        return;
    const double clamped = TextStyle::clampedSize(size);
    const QUuid id = layer->id;
    adjust(QStringLiteral("caption-size-") + Support::Ids::text(id), [&](MemeDocument& document) {
        const MemeLayer* current = editorLayerWithId(document, id);
        if (!current || !current->content.asText())
            return;
        TextStyle style = current->content.asText()->style;
        style.size = clamped;
        document.setText(current->content.asText()->text, style, id);
    });
}

// MARK: - Layers

void EditorScreenViewModel::changeStyle(MemeStyle style)
{
    mutateDocument([&](MemeDocument& document) { document.changeStyle(style); });
    setSelectedLayerId(std::nullopt);
}

void EditorScreenViewModel::addSticker(const StickerSource& sticker)
{
    if (!m_document) {
        setSelectedLayerId(std::nullopt);
        return;
    }
    QUuid added;
    mutateDocument([&](MemeDocument& document) { added = document.addSticker(sticker); });
    setSelectedLayerId(added);
}

Support::Task<void> EditorScreenViewModel::addImage(QByteArray picture, double width)
{
    // A width that is not a finite number would make the layer unstorable.
    if (!m_document || !std::isfinite(width))
        co_return;
    const MemeDocument importedInto = *m_document;
    const auto alive = m_alive;
    const auto editor = m_editor;
    std::optional<QString> fileName;
    try {
        fileName = co_await editor->importImage(picture, importedInto);
    } catch (...) {
        // A failed import is dropped without a word.
    }
    if (!*alive || !fileName)
        co_return;
    // The picture lies in the folder of the document it was imported into: another document (the editor
    // prepared a new one meanwhile) does not have it.
    if (!m_document || m_document->id != importedInto.id) {
        setSelectedLayerId(std::nullopt);
        co_return;
    }
    QUuid added;
    mutateDocument([&](MemeDocument& document) { added = document.addImage(*fileName, width); });
    setSelectedLayerId(added);
}

void EditorScreenViewModel::move(const QUuid& layerId, const LayerTransform& transform)
{
    mutateDocument([&](MemeDocument& document) { document.setTransform(transform, layerId); });
}

void EditorScreenViewModel::deleteSelected()
{
    const auto layer = selectedLayer();
    if (!layer || layer->isUntypedPlaceholder())
        return;
    const QUuid id = layer->id;
    mutateDocument([&](MemeDocument& document) { document.remove(id); });
    setSelectedLayerId(std::nullopt);
}

void EditorScreenViewModel::bringSelectedForward()
{
    if (const auto id = m_selectedLayerId)
        mutateDocument([&](MemeDocument& document) { document.bringForward(*id); });
}

void EditorScreenViewModel::sendSelectedBackward()
{
    if (const auto id = m_selectedLayerId)
        mutateDocument([&](MemeDocument& document) { document.sendBackward(*id); });
}

// MARK: - Sound

void EditorScreenViewModel::setSoundStart(double start)
{
    // Numbers that are not finite would make the draft unwritable.
    if (!std::isfinite(start))
        return;
    adjust(QStringLiteral("sound-start"), [&](MemeDocument& document) {
        if (document.soundtrack)
            document.soundtrack->start = start;
    });
}

void EditorScreenViewModel::setSoundVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    adjust(QStringLiteral("sound-volume"), [&](MemeDocument& document) {
        if (document.soundtrack)
            document.soundtrack->volume = volume;
    });
}

// MARK: - QML

void EditorScreenViewModel::editCaption(const QString& layerId)
{
    const auto id = layerIdFromView(layerId);
    if (!m_document || !id)
        return;
    if (const MemeLayer* layer = editorLayerWithId(*m_document, *id))
        editText(*layer);
}

void EditorScreenViewModel::chooseFontNamed(const QString& postScriptName)
{
    for (const MemeFont& font : MemeFont::catalog()) {
        if (font.postScriptName == postScriptName) {
            chooseFont(font);
            return;
        }
    }
}

void EditorScreenViewModel::changeStyleNamed(const QString& style)
{
    if (const auto parsed = memeStyleFromRawValue(style))
        changeStyle(*parsed);
}

void EditorScreenViewModel::moveLayer(const QString& layerId, double centerX, double centerY, double width,
                                      double rotation)
{
    if (const auto id = layerIdFromView(layerId))
        move(*id, LayerTransform{centerX, centerY, width, rotation});
}

} // namespace Presentation
