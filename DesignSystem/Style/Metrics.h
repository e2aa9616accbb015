/*
 * Holds compile-time layout sizes shared by the screens. Every value is a constexpr double except
 * faceCount and the two pixel budgets, which are int.
 */
#pragma once

// Shared layout constants, in points unless marked as pixels.
namespace DesignSystem::Metrics {

namespace Spacing {
// Ascending scale: each step is larger than the one before, from 2 up to 40.
inline constexpr double xxSmall = 2;
inline constexpr double xSmall = 4;
inline constexpr double small = 8;
inline constexpr double medium = 12;
inline constexpr double large = 16;
inline constexpr double xLarge = 24;
inline constexpr double xxLarge = 40;
} // namespace Spacing

namespace Radius {
// Corner radii rise 8, 14, 22.
inline constexpr double small = 8;
inline constexpr double medium = 14;
inline constexpr double large = 22;
} // namespace Radius

// The value 44 also recurs as cropHandleTarget, replyIndent and notificationIconSize. Each is its
// own constant, so changing this one leaves them at 44.
inline constexpr double minimumTapTarget = 44;
inline constexpr double funButtonHeight = 58;
inline constexpr double placeholderIconSize = 56;
inline constexpr double barFadeHeight = 32;
inline constexpr double readableWidth = 640;
inline constexpr double feedColumnWidth = 600;
inline constexpr double launchMarkSize = 96;
inline constexpr double onboardingArtHeight = 280;
inline constexpr double heroTitleSize = 52;
inline constexpr double onboardingButtonWidth = 420;
inline constexpr double overlayCardWidth = 440;
inline constexpr double newPillOffset = 56;
inline constexpr double avatarSize = 36;
inline constexpr double feedTabHeight = 38;
inline constexpr double faceSize = 30;
// The only negative size here.
inline constexpr double faceOverlap = -10;
inline constexpr int faceCount = 8;
inline constexpr double emojiCommentSize = 40;
// The handle is drawn at 22, but its touch area, cropHandleTarget, is twice that.
inline constexpr double cropHandleSize = 22;
inline constexpr double cropHandleTarget = 44;
// Whole pixels rather than points, as the int type and name mark: 1200 for feed media against 420
// for thumbnails.
inline constexpr int feedMediaPixels = 1200;
inline constexpr int thumbnailPixels = 420;
inline constexpr double replyAvatarSize = 28;
inline constexpr double replyIndent = 44;
inline constexpr double commentVoteHeight = 28;
inline constexpr double commentAttachmentSize = 200;
inline constexpr double replierFaceSize = 18;
inline constexpr double profileCoverHeight = 150;
inline constexpr double profileAvatarSize = 92;
inline constexpr double followButtonCompactHeight = 34;
inline constexpr double profileGridMinimum = 110;
inline constexpr double threadAvatarSize = 52;
inline constexpr double bubbleMaxWidth = 300;
inline constexpr double bubbleMemeSize = 220;
inline constexpr double bubbleLinkCardWidth = 260;
inline constexpr double chatStickerSize = 120;
inline constexpr double notificationIconSize = 44;
inline constexpr double achievementBadgeSize = 72;
inline constexpr double rewardBadgeSize = 160;
inline constexpr double templateCellMinimum = 108;
// The wide variants are larger: 168 against 108 here, and 120 against 72 for favourite thumbnails.
inline constexpr double templateCellMinimumWide = 168;
inline constexpr double templateGridSpacing = 6;
inline constexpr double favoriteThumbnail = 72;
inline constexpr double favoriteThumbnailWide = 120;

} // namespace DesignSystem::Metrics
