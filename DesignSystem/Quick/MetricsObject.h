/*
 * Exposes the layout constants of DesignSystem::Metrics to QML as the singleton DSMetrics. Every
 * property is CONSTANT, and its getter returns the namespace value of the same name unchanged, so
 * QML reads each one once and no change signal exists. spacing and radius are the exception:
 * MetricsObject.cpp assembles them as maps. Adding a metric takes a Q_PROPERTY line and a matching
 * getter, and the getter's return type decides whether QML sees a real or an int.
 */
#pragma once

#include "DesignSystem/Style/Metrics.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// The shared layout constants for QML (the singleton DSMetrics); `spacing` and `radius` hold the named
// spacings and corner radii (DSMetrics.spacing.small, DSMetrics.radius.medium).
class MetricsObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSMetrics)
    QML_SINGLETON
    Q_PROPERTY(QVariantMap spacing READ spacing CONSTANT)
    Q_PROPERTY(QVariantMap radius READ radius CONSTANT)
    Q_PROPERTY(qreal minimumTapTarget READ minimumTapTarget CONSTANT)
    Q_PROPERTY(qreal funButtonHeight READ funButtonHeight CONSTANT)
    Q_PROPERTY(qreal placeholderIconSize READ placeholderIconSize CONSTANT)
    Q_PROPERTY(qreal barFadeHeight READ barFadeHeight CONSTANT)
    Q_PROPERTY(qreal readableWidth READ readableWidth CONSTANT)
    Q_PROPERTY(qreal feedColumnWidth READ feedColumnWidth CONSTANT)
    Q_PROPERTY(qreal launchMarkSize READ launchMarkSize CONSTANT)
    Q_PROPERTY(qreal onboardingArtHeight READ onboardingArtHeight CONSTANT)
    Q_PROPERTY(qreal heroTitleSize READ heroTitleSize CONSTANT)
    Q_PROPERTY(qreal onboardingButtonWidth READ onboardingButtonWidth CONSTANT)
    Q_PROPERTY(qreal overlayCardWidth READ overlayCardWidth CONSTANT)
    Q_PROPERTY(qreal newPillOffset READ newPillOffset CONSTANT)
    Q_PROPERTY(qreal avatarSize READ avatarSize CONSTANT)
    Q_PROPERTY(qreal feedTabHeight READ feedTabHeight CONSTANT)
    Q_PROPERTY(qreal faceSize READ faceSize CONSTANT)
    Q_PROPERTY(qreal faceOverlap READ faceOverlap CONSTANT)
    Q_PROPERTY(int faceCount READ faceCount CONSTANT)
    Q_PROPERTY(qreal emojiCommentSize READ emojiCommentSize CONSTANT)
    Q_PROPERTY(qreal cropHandleSize READ cropHandleSize CONSTANT)
    Q_PROPERTY(qreal cropHandleTarget READ cropHandleTarget CONSTANT)
    Q_PROPERTY(int feedMediaPixels READ feedMediaPixels CONSTANT)
    Q_PROPERTY(int thumbnailPixels READ thumbnailPixels CONSTANT)
    Q_PROPERTY(qreal replyAvatarSize READ replyAvatarSize CONSTANT)
    Q_PROPERTY(qreal replyIndent READ replyIndent CONSTANT)
    Q_PROPERTY(qreal commentVoteHeight READ commentVoteHeight CONSTANT)
    Q_PROPERTY(qreal commentAttachmentSize READ commentAttachmentSize CONSTANT)
    Q_PROPERTY(qreal replierFaceSize READ replierFaceSize CONSTANT)
    Q_PROPERTY(qreal profileCoverHeight READ profileCoverHeight CONSTANT)
    Q_PROPERTY(qreal profileAvatarSize READ profileAvatarSize CONSTANT)
    Q_PROPERTY(qreal followButtonCompactHeight READ followButtonCompactHeight CONSTANT)
    Q_PROPERTY(qreal profileGridMinimum READ profileGridMinimum CONSTANT)
    Q_PROPERTY(qreal threadAvatarSize READ threadAvatarSize CONSTANT)
    Q_PROPERTY(qreal bubbleMaxWidth READ bubbleMaxWidth CONSTANT)
    Q_PROPERTY(qreal bubbleMemeSize READ bubbleMemeSize CONSTANT)
    Q_PROPERTY(qreal bubbleLinkCardWidth READ bubbleLinkCardWidth CONSTANT)
    Q_PROPERTY(qreal chatStickerSize READ chatStickerSize CONSTANT)
    Q_PROPERTY(qreal notificationIconSize READ notificationIconSize CONSTANT)
    Q_PROPERTY(qreal achievementBadgeSize READ achievementBadgeSize CONSTANT)
    Q_PROPERTY(qreal rewardBadgeSize READ rewardBadgeSize CONSTANT)
    Q_PROPERTY(qreal templateCellMinimum READ templateCellMinimum CONSTANT)
    Q_PROPERTY(qreal templateCellMinimumWide READ templateCellMinimumWide CONSTANT)
    Q_PROPERTY(qreal templateGridSpacing READ templateGridSpacing CONSTANT)
    Q_PROPERTY(qreal favoriteThumbnail READ favoriteThumbnail CONSTANT)
    Q_PROPERTY(qreal favoriteThumbnailWide READ favoriteThumbnailWide CONSTANT)

public:
    using QObject::QObject;

    // Built in MetricsObject.cpp as name-to-value maps, so QML reaches an entry by key; a key that
    // is not in the map reads as undefined in QML, not as zero.
    QVariantMap spacing() const;
    QVariantMap radius() const;
    // Each getter from here down returns the Metrics constant of the same name, converted to its
    // return type; the Q_PROPERTY's READ name must match the getter exactly, or moc output fails
    // to compile.
    qreal minimumTapTarget() const { return Metrics::minimumTapTarget; }
    qreal funButtonHeight() const { return Metrics::funButtonHeight; }
    qreal placeholderIconSize() const { return Metrics::placeholderIconSize; }
    qreal barFadeHeight() const { return Metrics::barFadeHeight; }
    qreal readableWidth() const { return Metrics::readableWidth; }
    qreal feedColumnWidth() const { return Metrics::feedColumnWidth; }
    qreal launchMarkSize() const { return Metrics::launchMarkSize; }
    qreal onboardingArtHeight() const { return Metrics::onboardingArtHeight; }
    qreal heroTitleSize() const { return Metrics::heroTitleSize; }
    qreal onboardingButtonWidth() const { return Metrics::onboardingButtonWidth; }
    qreal overlayCardWidth() const { return Metrics::overlayCardWidth; }
    qreal newPillOffset() const { return Metrics::newPillOffset; }
    qreal avatarSize() const { return Metrics::avatarSize; }
    qreal feedTabHeight() const { return Metrics::feedTabHeight; }
    // faceSize, faceOverlap and faceCount are three independent constants; nothing here ties one
    // to another, so a layout that combines them does the arithmetic in QML.
    qreal faceSize() const { return Metrics::faceSize; }
    qreal faceOverlap() const { return Metrics::faceOverlap; }
    // faceCount is returned as an int, so QML sees a whole number that can drive a Repeater model
    // without rounding.
    int faceCount() const { return Metrics::faceCount; }
    qreal emojiCommentSize() const { return Metrics::emojiCommentSize; }
    // cropHandleSize and cropHandleTarget come from separate constants, and this object enforces
    // no relation between them.
    qreal cropHandleSize() const { return Metrics::cropHandleSize; }
    qreal cropHandleTarget() const { return Metrics::cropHandleTarget; }
    // feedMediaPixels and thumbnailPixels are ints, so they can be assigned to an int property
    // such as an image loader's maxPixelSize without conversion.
    int feedMediaPixels() const { return Metrics::feedMediaPixels; }
    int thumbnailPixels() const { return Metrics::thumbnailPixels; }
    qreal replyAvatarSize() const { return Metrics::replyAvatarSize; }
    qreal replyIndent() const { return Metrics::replyIndent; }
    qreal commentVoteHeight() const { return Metrics::commentVoteHeight; }
    qreal commentAttachmentSize() const { return Metrics::commentAttachmentSize; }
    qreal replierFaceSize() const { return Metrics::replierFaceSize; }
    qreal profileCoverHeight() const { return Metrics::profileCoverHeight; }
    qreal profileAvatarSize() const { return Metrics::profileAvatarSize; }
    qreal followButtonCompactHeight() const { return Metrics::followButtonCompactHeight; }
    qreal profileGridMinimum() const { return Metrics::profileGridMinimum; }
    qreal threadAvatarSize() const { return Metrics::threadAvatarSize; }
    qreal bubbleMaxWidth() const { return Metrics::bubbleMaxWidth; }
    qreal bubbleMemeSize() const { return Metrics::bubbleMemeSize; }
    qreal bubbleLinkCardWidth() const { return Metrics::bubbleLinkCardWidth; }
    qreal chatStickerSize() const { return Metrics::chatStickerSize; }
    qreal notificationIconSize() const { return Metrics::notificationIconSize; }
    qreal achievementBadgeSize() const { return Metrics::achievementBadgeSize; }
    qreal rewardBadgeSize() const { return Metrics::rewardBadgeSize; }
    // The plain and Wide template-cell minimums are both exposed as they are; this object does not
    // choose between them, so the QML caller picks one by its own width rule.
    qreal templateCellMinimum() const { return Metrics::templateCellMinimum; }
    qreal templateCellMinimumWide() const { return Metrics::templateCellMinimumWide; }
    // templateGridSpacing is a separate constant from the Metrics::Spacing entries, so it is not
    // reachable through the spacing map.
    qreal templateGridSpacing() const { return Metrics::templateGridSpacing; }
    // As with the template cells, both thumbnail sizes are offered and the caller chooses which
    // applies.
    qreal favoriteThumbnail() const { return Metrics::favoriteThumbnail; }
    qreal favoriteThumbnailWide() const { return Metrics::favoriteThumbnailWide; }
};

} // namespace DesignSystem
