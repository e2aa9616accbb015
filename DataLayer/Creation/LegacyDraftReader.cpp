/*
 * Reads the old app's draft archive from a documents folder and turns its upload-context records
 * into Domain::LegacyDraft values. drafts reads the archive file, registers the decoders for the
 * two archived classes, and decodes the root. It then passes every element that decodes as an
 * upload-context record to draft, which checks the file names against the documents folder. Any
 * read or decode failure ends in an empty list, never an error.
 */
#include "DataLayer/Creation/LegacyDraftReader.h"

#include "DataLayer/Archive/LegacyAccountArchive.h"
#include "Platform/Files.h"

#include <QDir>
#include <QFileInfo>

namespace DataLayer {

std::shared_ptr<const ArchivedRecord> LegacyUploadContextArchive::decode(const KeyedDecoder& decoder)
{
    auto record = std::make_shared<LegacyUploadContextArchive>();
    record->identifier = decodeText(decoder, QStringLiteral("_identifier"));
    if (const auto tags = decoder.decodeObject(QStringLiteral("_tagIds"))) {
        // Only a list made wholly of numbers counts; anything else gives no tags.
        if (const auto elements = tags->toElements(); elements && tags->kind() == ArchivedValue::Kind::array) {
            QList<qint64> ids;
            for (const ArchivedValue& element : *elements) {
                const auto id = element.isNumber() ? element.toInteger() : std::nullopt;
                if (!id) {
                    // A single non-number discards the whole list: [3, "x", 5] gives no tags, not
                    // [3].
                    ids.clear();
                    break;
                }
                ids.append(*id);
            }
            // When "_tagIds" is absent or not an array, tagIds stays empty.
            record->tagIds = ids;
        }
    }
    record->isPrivate = decoder.decodeBool(QStringLiteral("_isPrivate"));
    record->creatableMemeId = decoder.decodeInteger(QStringLiteral("_creatableMemeId"));
    record->mediaType = decodeText(decoder, QStringLiteral("_mediaType"));
    record->caption = decodeText(decoder, QStringLiteral("_caption"));
    record->memeText = decodeText(decoder, QStringLiteral("_memeText"));
    record->mediaFileName = decodeText(decoder, QStringLiteral("_mediaFileName"));
    record->previewImageFileName = decodeText(decoder, QStringLiteral("_previewImageFileName"));
    return record;
}

std::optional<Domain::LegacyDraft> LegacyDraftReader::draft(const LegacyUploadContextArchive& record) const
{
    // The identifier and media name are required. The preview is optional.
    if (!record.identifier || !record.mediaFileName)
        return std::nullopt;
    // The names come from a file on disk: one plain name inside the documents folder, nothing else.
    if (!Platform::Files::isPlainFileName(*record.mediaFileName))
        return std::nullopt;
    const QString media = QDir(m_documents).filePath(*record.mediaFileName);
    if (!QFileInfo::exists(media))
        return std::nullopt;

    Domain::LegacyDraft draft;
    draft.id = *record.identifier;
    draft.mediaURL = QUrl::fromLocalFile(media);
    if (record.previewImageFileName && Platform::Files::isPlainFileName(*record.previewImageFileName))
        draft.previewURL = QUrl::fromLocalFile(QDir(m_documents).filePath(*record.previewImageFileName));
    // A missing media type, or any value other than "video", counts as not a video.
    draft.isVideo = record.mediaType == QStringLiteral("video");
    draft.caption = record.caption;
    draft.memeText = record.memeText;
    // The default 0 and any negative value both mean no template.
    if (record.creatableMemeId >= 1)
        draft.templateId = record.creatableMemeId;
    draft.isPrivate = record.isPrivate;
    return draft;
}

QList<Domain::LegacyDraft> LegacyDraftReader::drafts() const
{
    const auto bytes = Platform::Files::read(QDir(m_documents).filePath(archiveName));
    if (!bytes)
        return {};
    std::optional<ArchivedValue> root;
    try {
        KeyedArchive archive = KeyedArchive::open(*bytes);
        // Both decoders must be registered before decodeRoot, since the records are decoded there.
        archive.setClass(LegacyUploadContextArchive::archivedClassName, LegacyUploadContextArchive::decode);
        archive.setClass(LegacyAccountArchive::archivedClassName, LegacyAccountArchive::decode);
        root = archive.decodeRoot();
    } catch (const KeyedArchiveError&) {
        return {};
    }
    // An archive whose root is absent or not an array gives no drafts.
    if (!root || root->kind() != ArchivedValue::Kind::array)
        return {};

    const QList<ArchivedValue> elements = root->toElements().value_or(QList<ArchivedValue>{});
    QList<Domain::LegacyDraft> drafts;
    for (const ArchivedValue& element : elements) {
        // Elements that are not upload-context records, account records included, are skipped.
        if (const auto record = element.record<LegacyUploadContextArchive>()) {
            if (auto each = draft(*record))
                drafts.append(std::move(*each));
        }
    }
    return drafts;
}

} // namespace DataLayer
