#pragma once

#include "Domain/Memes/Template.h"

#include <array>

namespace Domain {

// The two template catalogues.
enum class TemplateKind { memes, gifs };
inline constexpr std::array<TemplateKind, 2> allTemplateKinds{TemplateKind::memes, TemplateKind::gifs};
QString rawValue(TemplateKind kind);
std::optional<TemplateKind> templateKindFromRawValue(QStringView text);

// The orders library templates can be listed in.
enum class TemplateSort { trending, popular, new_ };
inline constexpr std::array<TemplateSort, 3> allTemplateSorts{TemplateSort::trending, TemplateSort::popular,
                                                               TemplateSort::new_};
QString rawValue(TemplateSort sort);
std::optional<TemplateSort> templateSortFromRawValue(QStringView text);

// How a meme made on a library template was used, as reported to the server.
enum class TemplateUseKind { save, share };
QString rawValue(TemplateUseKind kind);
std::optional<TemplateUseKind> templateUseKindFromRawValue(QStringView text);

// One page of a template listing.
struct TemplatePage {
    QList<Template> templates;
    bool hasMore = false;

    static TemplatePage empty() { return {}; }

    bool operator==(const TemplatePage&) const = default;
};

// A topic of the day with its ready-made memes.
struct TopicPack {
    struct ReadyMeme {
        QString id;
        Template template_;
        // In the order they fill the document's caption layers.
        QList<QString> captions;

        bool operator==(const ReadyMeme&) const = default;
    };

    QString id;
    QString label;
    QString emoji;
    QList<ReadyMeme> memes;

    bool operator==(const TopicPack&) const = default;
};

} // namespace Domain
