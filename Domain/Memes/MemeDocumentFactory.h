#pragma once

#include "Domain/Memes/MemeDocument.h"

namespace Domain {

// Makes new documents with the caption layers that suit their background.
struct MemeDocumentFactory {
    // A template's boxes become free captions with hint texts in the template's font and colour; any other
    // background gets empty classic top and bottom captions.
    static MemeDocument make(const MemeBackground& background);
    static MemeDocument make(const MemeBackground& background, Support::Date createdAt);
    // The same, with ready-made captions written into the caption layers in order and, on a template whose
    // picture size is known, shrunk to fit their boxes.
    static MemeDocument make(const MemeBackground& background, const QList<QString>& captions);
    static MemeDocument make(const MemeBackground& background, const QList<QString>& captions,
                             Support::Date createdAt);

    // An estimate of the caption size (fraction of the picture width) at which the text fits the box; `aspect`
    // is the picture's height / width. Never below a quarter of the style's size, nor below the smallest
    // caption size; a style size that is not finite gives the smallest caption size.
    static double fittedSize(const QString& text, const TextStyle& style, const TemplateTextBox& box, double aspect);

    // The free caption made from one template box.
    static MemeLayer boxLayer(const TemplateTextBox& box);
};

} // namespace Domain
