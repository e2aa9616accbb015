/*
 * Backs the Messages composer screen. QML sets kind and query and calls loadFirstPage,
 * templateAppearedAt and chooseAt, which spawn coroutines that fetch catalogue pages through the
 * template use cases and prepare a document through the editor. Once a document is set, captions,
 * styles and dragged positions are held as per-line lists in the same order as the document's text
 * layers. previewDocument folds them into a copy that is used both for display and by render. Each
 * coroutine copies the shared alive flag and its collaborators before awaiting, and afterwards
 * checks that flag and whether the kind, query or chosen template still match before touching
 * state.
 */
#include "Presentation/Creation/MessagesComposerViewModel.h"
#include "Presentation/Common/OptionalText.h"
#include "Presentation/Creation/TemplateForView.h"

#include <algorithm>
#include <cmath>

#include "Domain/Memes/CreationStart.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Ids.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/Trimming.h"

#include <QDir>
#include <QSet>
#include <QVariantMap>
#include <algorithm>

namespace Presentation {

using namespace Domain;
using Support::CancelSource;
using Support::CancelToken;
using Support::Observation::assign;
using Support::Observation::derive;
using Support::Observation::mutate;

namespace {

// Range that place keeps every dragged centre within, as a fraction of the picture height.
constexpr double lowestCenter = 0.04;
constexpr double highestCenter = 0.96;

// Used both when a load starts and when its answer arrives, so query comparisons ignore
// surrounding whitespace and newlines: typing "cat " after "cat" does not drop the answer for
// "cat".
QString trimmed(const QString& text)
{
    return Support::Text::trimmedWhitespaceAndNewlines(text);
}

// The first page: a search for a query; for memes without one the promoted templates when there are any,
// else the library's first page.
Support::Task<TemplatePage> firstPage(std::shared_ptr<TemplateUseCases> templates, TemplateKind kind,
                                      QString trimmedQuery, CancelToken cancel)
{
    if (!trimmedQuery.isEmpty())
        co_return co_await templates->search(kind, trimmedQuery, 0, cancel);
    if (kind == TemplateKind::memes) {
        QList<Template> promoted;
        try {
            promoted = co_await templates->promoted(cancel);
        } catch (...) {
            // Falls back to the library below.
        }
        // A failed promoted request is swallowed so the library is tried instead, but a
        // cancellation that arrived meanwhile still ends the job here.
        cancel.throwIfCancelled();
        // An empty promoted list also falls through to the library; a non-empty one is returned as
        // a page with more to come, so scrolling goes on into the library.
        if (!promoted.isEmpty())
            co_return TemplatePage{promoted, true};
    }
    co_return co_await templates->browse(kind, 0, cancel);
}

// loadedQuery is already trimmed; an empty one means the grid came from promoted templates or the
// library.
Support::Task<TemplatePage> nextPage(std::shared_ptr<TemplateUseCases> templates, TemplateKind kind,
                                     QString loadedQuery, int page, CancelToken cancel)
{
    // After promoted templates this is the library's next page.
    if (loadedQuery.isEmpty())
        co_return co_await templates->browse(kind, page, cancel);
    co_return co_await templates->search(kind, loadedQuery, page, cancel);
}

// Flattens a colour into a map so QML can read each channel by name; stylesForView uses it for
// both fill and outline.
QVariantMap colorForView(const RGBAColor& color)
{
    return {{"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}};
}

} // namespace

MessagesComposerViewModel::MessagesComposerViewModel(std::shared_ptr<TemplateUseCases> templates,
                                                     std::shared_ptr<EditorUseCases> editor,
                                                     std::shared_ptr<MemeRendering> renderer, QUrl outputDirectory,
                                                     QObject* parent)
    : QObject(parent), m_templates(std::move(templates)), m_editor(std::move(editor)), m_renderer(std::move(renderer)),
      m_outputDirectory(std::move(outputDirectory))
{
    using Self = MessagesComposerViewModel;
    // Each derive links a computed property's signal to the signals of the state it is computed
    // from, so bindings on placeholders, canSend, previewStyle and previewLayers refresh when an
    // input changes.
    derive(this, {&Self::captionsChanged, &Self::documentChanged}, &Self::placeholdersChanged);
    derive(this, {&Self::chosenChanged, &Self::isPreparingChanged, &Self::isRenderingChanged, &Self::captionsChanged},
           &Self::canSendChanged);
    derive(this, {&Self::documentChanged}, &Self::previewStyleChanged);
    derive(this, {&Self::documentChanged, &Self::captionsChanged, &Self::stylesChanged, &Self::positionsChanged},
           &Self::previewLayersChanged);
}

MessagesComposerViewModel::~MessagesComposerViewModel()
{
    *m_alive = false;
    // Cancelling all three sources ends any first-page load, next-page load or render still in
    // flight; the jobs they resume see the cleared flag and return.
    m_loadCancel.cancel();
    m_pageCancel.cancel();
    m_renderCancel.cancel();
}

// MARK: - Properties

void MessagesComposerViewModel::setKind(TemplateKind kind)
{
    assign(this, m_kind, kind, &MessagesComposerViewModel::kindChanged);
}

void MessagesComposerViewModel::setQuery(const QString& query)
{
    assign(this, m_query, query, &MessagesComposerViewModel::queryChanged);
}

void MessagesComposerViewModel::setCaptions(const QStringList& captions)
{
    assign(this, m_captions, captions, &MessagesComposerViewModel::captionsChanged);
}

void MessagesComposerViewModel::setStyles(const QList<TextStyle>& styles)
{
    assign(this, m_styles, styles, &MessagesComposerViewModel::stylesChanged);
}

void MessagesComposerViewModel::editStyle(int line, const std::function<void(TextStyle&)>& edit)
{
    // Guards styles[line] below; with no template chosen the style list is empty and every edit
    // does nothing.
    if (line < 0 || line >= m_styles.size())
        return;
    mutate(this, m_styles, [&](QList<TextStyle>& styles) { edit(styles[line]); },
           &MessagesComposerViewModel::stylesChanged);
}

void MessagesComposerViewModel::setSelectedLine(int line)
{
    assign(this, m_selectedLine, line, &MessagesComposerViewModel::selectedLineChanged);
}

void MessagesComposerViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &MessagesComposerViewModel::failureChanged);
}

void MessagesComposerViewModel::setState(LoadState<QList<Template>> state)
{
    assign(this, m_state, std::move(state), &MessagesComposerViewModel::stateChanged);
}

void MessagesComposerViewModel::setIsLoadingMore(bool value)
{
    assign(this, m_isLoadingMore, value, &MessagesComposerViewModel::isLoadingMoreChanged);
}

void MessagesComposerViewModel::setChosen(const std::optional<Template>& chosen)
{
    assign(this, m_chosen, chosen, &MessagesComposerViewModel::chosenChanged);
}

void MessagesComposerViewModel::setPositions(const QList<std::optional<double>>& positions)
{
    assign(this, m_positions, positions, &MessagesComposerViewModel::positionsChanged);
}

void MessagesComposerViewModel::setIsPreparing(bool value)
{
    assign(this, m_isPreparing, value, &MessagesComposerViewModel::isPreparingChanged);
}

void MessagesComposerViewModel::setIsRendering(bool value)
{
    assign(this, m_isRendering, value, &MessagesComposerViewModel::isRenderingChanged);
}

void MessagesComposerViewModel::setDocument(const std::optional<MemeDocument>& document)
{
    assign(this, m_document, document, &MessagesComposerViewModel::documentChanged);
}

// MARK: - Derived values

QList<const MemeLayer*> MessagesComposerViewModel::captionLines() const
{
    // Pointers into m_document's layers, in document order, valid only until the document is
    // replaced, so callers use them at once. Only text layers count, which is why index i here
    // matches m_captions[i], m_styles[i] and m_positions[i].
    QList<const MemeLayer*> lines;
    if (!m_document)
        return lines;
    for (const MemeLayer& layer : m_document->layers) {
        if (layer.content.asText())
            lines.append(&layer);
    }
    return lines;
}

QStringList MessagesComposerViewModel::placeholders() const
{
    const QList<const MemeLayer*> lines = captionLines();
    QStringList hints;
    // One hint per caption: the layer's own placeholder when it has one; otherwise, for exactly
    // two captions, top and bottom text; otherwise "Text N" counted from 1, so the third of three
    // reads "Text 3".
    for (qsizetype index = 0; index < m_captions.size(); ++index) {
        if (index < lines.size() && lines[index]->placeholder)
            hints.append(*lines[index]->placeholder);
        else if (m_captions.size() == 2)
            hints.append(index == 0 ? Support::Localization::text("TOP TEXT")
                                    : Support::Localization::text("BOTTOM TEXT"));
        else
            hints.append(Support::Localization::text("Text %1", QString::number(index + 1)));
    }
    return hints;
}

bool MessagesComposerViewModel::canSend() const
{
    // Needs a chosen template, no preparation or render in flight, and at least one caption that
    // is not blank; captions that are all empty or all spaces keep Send off.
    return m_chosen && !m_isPreparing && !m_isRendering
        && std::any_of(m_captions.cbegin(), m_captions.cend(),
                       [](const QString& caption) { return !Support::Text::isBlank(caption); });
}

MemeStyle MessagesComposerViewModel::previewStyle() const
{
    // Without a document the preview falls back to top-and-bottom.
    return m_document ? m_document->style : MemeStyle::topAndBottom;
}

QList<MemeLayer> MessagesComposerViewModel::previewLayers() const
{
    return m_document ? previewDocument().layers : QList<MemeLayer>{};
}

// The document with the captions as typed (trimmed), their styles and dragged positions. Never stored: the
// prepared document keeps its own texts.
MemeDocument MessagesComposerViewModel::previewDocument() const
{
    // m_document is dereferenced without a check; previewLayers and render check it before
    // calling.
    MemeDocument preview = *m_document;
    // Ids are collected from the stored document first, then each line is found by id in the copy
    // that is being edited.
    QList<QUuid> lineIds;
    for (const MemeLayer* line : captionLines())
        lineIds.append(line->id);
    for (qsizetype index = 0; index < lineIds.size() && index < m_captions.size(); ++index) {
        // A lambda rather than one saved iterator, so that the line is looked up anew after
        // setText has changed the copy.
        const auto findLine = [&] {
            return std::find_if(preview.layers.begin(), preview.layers.end(),
                                [&](const MemeLayer& candidate) { return candidate.id == lineIds[index]; });
        };
        // A line beyond the styles list keeps the style the document already gives it.
        const TextStyle style = index < m_styles.size() ? m_styles[index] : findLine()->content.asText()->style;
        // Only the preview is trimmed; m_captions keeps the text as typed, so " hi\n" shows and
        // renders as "hi".
        preview.setText(trimmed(m_captions[index]), style, lineIds[index]);
        // Lines never dragged keep the placement the template gives them.
        if (index < m_positions.size() && m_positions[index]) {
            const auto layer = findLine();
            // A line dragged off its top, bottom or band place becomes a free caption across the picture.
            LayerTransform transform{0.5, *m_positions[index], 0.94, 0};
            // A line that is already free keeps all its other transform values and only takes the
            // new centerY.
            if (const auto* free = layer->placement.asFree()) {
                transform = free->transform;
                transform.centerY = *m_positions[index];
            }
            layer->placement = MemeLayer::Placement::free(transform);
        }
    }
    return preview;
}

// MARK: - Browsing

Support::Task<void> MessagesComposerViewModel::load()
{
    // Kind and trimmed query are captured before awaiting, so the answer can be matched against
    // what the user has on screen when it arrives.
    const QString trimmedQuery = trimmed(m_query);
    const TemplateKind kind = m_kind;
    // A newer first page supersedes this one.
    m_loadCancel.cancel();
    m_loadCancel = CancelSource();
    const CancelToken cancel = m_loadCancel.token();
    // A copy that outlives the model; after the await only this copy tells whether the model still
    // exists.
    const auto alive = m_alive;

    std::optional<TemplatePage> page;
    try {
        page = co_await firstPage(m_templates, kind, trimmedQuery, cancel);
    } catch (...) {
        // Shown as the failed state below; the error itself is never shown.
    }
    // A cancelled load has been superseded by a newer one, which sets the state itself.
    if (!*alive || cancel.isCancelled())
        co_return;
    // An answer for a kind or query the user has left is dropped, a failure as much as a page: a late failure
    // must not blank the results of the newer query.
    if (m_kind != kind || trimmed(m_query) != trimmedQuery)
        co_return;
    // A failure blanks the grid only when no grid is ready: a failed refresh over results already
    // shown leaves them in place.
    if (page)
        applyFirstPage(trimmedQuery, *page);
    else if (!m_state.isReady())
        setState(LoadState<QList<Template>>::failed());
}

// Starts paging again after page 0 and records which query the grid belongs to; templateAppeared
// uses it both to fetch later pages and to drop answers once the query has changed. A page with no
// templates shows as empty rather than ready.
void MessagesComposerViewModel::applyFirstPage(const QString& trimmedQuery, const TemplatePage& page)
{
    m_loadedQuery = trimmedQuery;
    m_nextPage = 1;
    m_hasMore = page.hasMore;
    setState(page.templates.isEmpty() ? LoadState<QList<Template>>::empty()
                                      : LoadState<QList<Template>>::ready(page.templates));
}

Support::Task<void> MessagesComposerViewModel::templateAppeared(Template shown)
{
    // Only one next-page load runs at a time, and only on a ready grid whose last page reported
    // more.
    if (!m_hasMore || m_isLoadingMore || !m_state.isReady())
        co_return;
    const QList<Template>& grid = *m_state.value();
    const qsizetype index = grid.indexOf(shown);
    // Worked: with 40 templates and prefetchDistance 8, showing index 32 through 39 asks for the
    // next page, while index 31 or a template no longer in the grid does nothing.
    if (index < 0 || index < grid.size() - prefetchDistance)
        co_return;

    setIsLoadingMore(true);
    const TemplateKind kind = m_kind;
    // Pages continue the query the grid was loaded with, not the current text, which may have been
    // edited without being loaded yet.
    const QString loadedQuery = m_loadedQuery;
    m_pageCancel = CancelSource();
    const CancelToken cancel = m_pageCancel.token();
    const auto alive = m_alive;

    std::optional<TemplatePage> page;
    try {
        page = co_await nextPage(m_templates, kind, loadedQuery, m_nextPage, cancel);
    } catch (...) {
        // The same page is asked for again on the next qualifying appearance.
    }
    if (!*alive)
        co_return;
    // The page is appended only while kind and trimmed query still match the grid and the grid is
    // ready; otherwise it is dropped, but the loading flag is still cleared below so a later
    // appearance can try again.
    if (page && m_kind == kind && trimmed(m_query) == loadedQuery && m_state.isReady())
        appendPage(*page);
    setIsLoadingMore(false);
}

void MessagesComposerViewModel::appendPage(const TemplatePage& page)
{
    // Grows from the current count: a newer first page for the same grid may have reset it meanwhile.
    ++m_nextPage;
    m_hasMore = page.hasMore;
    QList<Template> grid = *m_state.value();
    // Templates already in the grid are skipped by id, so a page that overlaps the shown ones adds
    // only the new templates, in page order.
    QSet<Template::Source> shownIds;
    shownIds.reserve(grid.size());
    for (const Template& shown : grid)
        shownIds.insert(shown.id());
    for (const Template& arriving : page.templates) {
        if (!shownIds.contains(arriving.id()))
            grid.append(arriving);
    }
    setState(LoadState<QList<Template>>::ready(std::move(grid)));
}

// MARK: - Captioning

Support::Task<void> MessagesComposerViewModel::choose(Template chosen)
{
    // The choice is set before awaiting so the screen switches at once, and so that a later choice
    // or back() can be detected afterwards by comparing m_chosen.
    setChosen(chosen);
    setIsPreparing(true);
    const auto alive = m_alive;
    // Held by the job so the editor stays alive while it is suspended.
    const auto editor = m_editor;

    std::optional<MemeDocument> document;
    try {
        document = co_await editor->start(CreationStart::fromTemplate(chosen));
    } catch (...) {
        // Reported below as a message; the error itself is never shown.
    }
    if (!*alive)
        co_return;
    // The user went back or chose another template meanwhile: its own preparation decides.
    if (m_chosen != chosen)
        co_return;
    // A failed preparation returns to the grid with a message.
    if (!document) {
        setChosen(std::nullopt);
        setFailure(Support::Localization::text("Couldn't open that one. Try another."));
        setIsPreparing(false);
        co_return;
    }

    // Captions and styles are filled from the document's text layers in order, giving one entry
    // per line in every list.
    setDocument(document);
    QStringList captions;
    QList<TextStyle> styles;
    for (const MemeLayer* line : captionLines()) {
        captions.append(line->content.asText()->text);
        styles.append(line->content.asText()->style);
    }
    setCaptions(captions);
    setStyles(styles);
    // Positions start unset, so each line keeps the template's placement until it is dragged.
    setPositions(QList<std::optional<double>>(captions.size(), std::nullopt));
    setSelectedLine(0);
    setIsPreparing(false);
}

void MessagesComposerViewModel::back()
{
    // Kind, query and grid state are left untouched. A choose still preparing will find m_chosen
    // changed and discard its document.
    setChosen(std::nullopt);
    setDocument(std::nullopt);
    setCaptions({});
    setStyles({});
    setPositions({});
}

void MessagesComposerViewModel::place(int line, double centerY)
{
    // A centre that is not a finite number (a division by a zero-sized preview) says nothing: ignore it.
    if (line < 0 || line >= m_positions.size() || !std::isfinite(centerY))
        return;
    // Worked: a drop at 1.2 is stored as 0.96 and one at -0.3 as 0.04; the list is edited in place
    // and always notifies.
    const double clamped = std::clamp(centerY, lowestCenter, highestCenter);
    mutate(this, m_positions, [&](QList<std::optional<double>>& positions) { positions[line] = clamped; },
           &MessagesComposerViewModel::positionsChanged);
}

// MARK: - Rendering

Support::Task<std::optional<QUrl>> MessagesComposerViewModel::render()
{
    // With nothing to send this answers nothing; isRendering is part of canSend, so a second call
    // during a render also does nothing.
    if (!m_document || !canSend())
        co_return std::nullopt;
    setIsRendering(true);
    // Rendered from the preview copy, so the file carries the trimmed captions, styles and dragged
    // positions rather than the texts the document was prepared with.
    const MemeDocument document = previewDocument();
    const auto alive = m_alive;
    const auto editor = m_editor;
    const auto renderer = m_renderer;
    const QUrl outputDirectory = m_outputDirectory;
    m_renderCancel = CancelSource();
    const CancelToken cancel = m_renderCancel.token();

    std::optional<QUrl> file;
    try {
        const PreparedMedia media = co_await editor->prepareMedia(document, cancel);
        if (!*alive)
            co_return std::nullopt;
        // An output location that is not a local folder is reported like any other failure,
        // through the catch below.
        if (!outputDirectory.isLocalFile())
            throw Support::Error(QStringLiteral("The render output folder is not a local folder"));
        // Each render gets its own subfolder named by a fresh UUID, so files from earlier renders
        // are not written over.
        const QString folder = QDir(outputDirectory.toLocalFile()).filePath(Support::Ids::text(QUuid::createUuid()));
        if (!QDir().mkpath(folder))
            throw Support::Error(QStringLiteral("Couldn't create the render folder"));
        const QUrl assets = editor->assetsDirectory(document);
        const RenderedMeme rendered =
            co_await renderer->render(document, media, assets, false, QUrl::fromLocalFile(folder), cancel);
        // The GIF copy is preferred when the renderer made one.
        file = rendered.gifURL.value_or(rendered.fileURL);
    } catch (...) {
        // Reported below as a message; the error itself is never shown.
    }
    if (!*alive)
        co_return std::nullopt;
    // Any failure, cancellation included, shows the same message and answers nothing.
    if (!file)
        setFailure(Support::Localization::text("Couldn't make that meme. Try again."));
    setIsRendering(false);
    co_return file;
}

// MARK: - QML

void MessagesComposerViewModel::loadFirstPage()
{
    Support::spawn(load());
}

void MessagesComposerViewModel::templateAppearedAt(int index)
{
    // Checked against the current grid so that a stale index from QML does nothing; the job gets
    // its own copy of the template.
    if (m_state.isReady() && index >= 0 && index < m_state.value()->size())
        Support::spawn(templateAppeared(m_state.value()->at(index)));
}

void MessagesComposerViewModel::chooseAt(int index)
{
    if (m_state.isReady() && index >= 0 && index < m_state.value()->size())
        Support::spawn(choose(m_state.value()->at(index)));
}

void MessagesComposerViewModel::setCaption(int line, const QString& text)
{
    // Writes go to the as-typed list; an index beyond the lines is ignored.
    if (line < 0 || line >= m_captions.size())
        return;
    mutate(this, m_captions, [&](QStringList& captions) { captions[line] = text; },
           &MessagesComposerViewModel::captionsChanged);
}

void MessagesComposerViewModel::setStyleSize(int line, double size)
{
    editStyle(line, [size](TextStyle& style) { style.size = size; });
}

void MessagesComposerViewModel::setStyleFill(int line, double red, double green, double blue, double alpha)
{
    // Channel values are stored as given; nothing is clamped here.
    editStyle(line, [&](TextStyle& style) { style.fill = RGBAColor{red, green, blue, alpha}; });
}

QString MessagesComposerViewModel::kindName() const
{
    return rawValue(m_kind);
}

void MessagesComposerViewModel::setKindName(const QString& name)
{
    // An unknown name leaves the kind as it is.
    if (const auto kind = templateKindFromRawValue(name))
        setKind(*kind);
}

QVariantList MessagesComposerViewModel::templatesForView() const
{
    QVariantList result;
    // Loading, empty and failed states all give QML an empty list.
    if (m_state.isReady()) {
        for (const Template& shown : *m_state.value())
            result.append(templateForView(shown));
    }
    return result;
}

QVariant MessagesComposerViewModel::chosenForView() const
{
    return m_chosen ? QVariant(templateForView(*m_chosen)) : QVariant();
}

QVariantList MessagesComposerViewModel::stylesForView() const
{
    QVariantList result;
    for (const TextStyle& style : m_styles) {
        // A style without an outline gives QML null for it.
        result.append(QVariantMap{
            {"fontName", style.font.postScriptName},
            {"fontDisplayName", style.font.displayName},
            {"size", style.size},
            {"fill", colorForView(style.fill)},
            {"outline", style.outline ? QVariant(colorForView(*style.outline)) : QVariant()},
            {"alignment", rawValue(style.alignment)},
            {"allCaps", style.allCaps},
        });
    }
    return result;
}

QVariantList MessagesComposerViewModel::positionsForView() const
{
    QVariantList result;
    for (const auto& position : m_positions)
        result.append(position ? QVariant(*position) : QVariant());
    return result;
}

QVariant MessagesComposerViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void MessagesComposerViewModel::setFailureForView(const QVariant& failure)
{
    // QML clears the message by writing null (or undefined).
    if (failure.isNull() || !failure.isValid() || failure.metaType().id() == QMetaType::Nullptr)
        setFailure(std::nullopt);
    else
        setFailure(failure.toString());
}

QString MessagesComposerViewModel::previewStyleName() const
{
    // Goes through previewStyle, so without a document QML gets the top-and-bottom name.
    return rawValue(previewStyle());
}

} // namespace Presentation
