#pragma once

#include "Domain/Memes/EditorUseCases.h"
#include "Domain/Memes/MemeRendering.h"
#include "Domain/Memes/TemplateUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// Drives the Messages extension from template to sent file: browses the meme and GIF catalogues by search text
// and page, prepares a document for the chosen template, keeps one caption, style and vertical position per
// caption line, and renders the captioned meme into a fresh folder. Confined to the main thread.
//
// Screens bind to the properties; optional values reach QML as null. `render()` is for the controller, which
// awaits the file and inserts it into the conversation.
class MessagesComposerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kindName WRITE setKindName NOTIFY kindChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList templates READ templatesForView NOTIFY stateChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(QVariant chosen READ chosenForView NOTIFY chosenChanged)
    Q_PROPERTY(QStringList captions READ captions WRITE setCaptions NOTIFY captionsChanged)
    Q_PROPERTY(QStringList placeholders READ placeholders NOTIFY placeholdersChanged)
    Q_PROPERTY(QVariantList styles READ stylesForView NOTIFY stylesChanged)
    Q_PROPERTY(QVariantList positions READ positionsForView NOTIFY positionsChanged)
    Q_PROPERTY(int selectedLine READ selectedLine WRITE setSelectedLine NOTIFY selectedLineChanged)
    Q_PROPERTY(bool isPreparing READ isPreparing NOTIFY isPreparingChanged)
    Q_PROPERTY(bool isRendering READ isRendering NOTIFY isRenderingChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(QString previewStyle READ previewStyleName NOTIFY previewStyleChanged)
    Q_PROPERTY(QVariant previewLayers READ previewLayersForView NOTIFY previewLayersChanged)
    Q_PROPERTY(double smallestCaptionSize READ smallestCaptionSize CONSTANT)
    Q_PROPERTY(double largestCaptionSize READ largestCaptionSize CONSTANT)

public:
    // Showing one of the grid's last this many templates asks for the next page.
    static constexpr qsizetype prefetchDistance = 8;

    MessagesComposerViewModel(std::shared_ptr<Domain::TemplateUseCases> templates,
                              std::shared_ptr<Domain::EditorUseCases> editor,
                              std::shared_ptr<Domain::MemeRendering> renderer, QUrl outputDirectory,
                              QObject* parent = nullptr);
    ~MessagesComposerViewModel() override;

    Domain::TemplateKind kind() const { return m_kind; }
    void setKind(Domain::TemplateKind kind);
    // The search text exactly as typed.
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    const LoadState<QList<Domain::Template>>& state() const { return m_state; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    // The template being captioned; absent while the grid shows.
    const std::optional<Domain::Template>& chosen() const { return m_chosen; }
    // One per caption line, as typed.
    QStringList captions() const { return m_captions; }
    void setCaptions(const QStringList& captions);
    const QList<Domain::TextStyle>& styles() const { return m_styles; }
    void setStyles(const QList<Domain::TextStyle>& styles);
    // Changes one line's style in place; always notifies. An index outside the lines changes nothing.
    void editStyle(int line, const std::function<void(Domain::TextStyle&)>& edit);
    // Per line, the vertical centre chosen by dragging, as a fraction of the picture's height.
    const QList<std::optional<double>>& positions() const { return m_positions; }
    int selectedLine() const { return m_selectedLine; }
    void setSelectedLine(int line);
    bool isPreparing() const { return m_isPreparing; }
    bool isRendering() const { return m_isRendering; }
    // A message for the user; the screen clears it when dismissed.
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    // One hint per caption line.
    QStringList placeholders() const;
    bool canSend() const;
    Domain::MemeStyle previewStyle() const;
    // The document's layers with the captions, styles and positions applied; empty without a document.
    QList<Domain::MemeLayer> previewLayers() const;

    // Loads the first page for the current kind and trimmed query; the shown grid stays while it loads.
    Support::Task<void> load();
    // Loads the next page when `shown` is among the last templates of the grid.
    Support::Task<void> templateAppeared(Domain::Template shown);
    // Prepares a document for the template and fills the caption lines.
    Support::Task<void> choose(Domain::Template chosen);
    // Renders the captioned meme into a new folder and answers the file to send: the GIF copy when there is
    // one, else the main file. Nothing when there is nothing to send or rendering failed (then `failure` says so).
    Support::Task<std::optional<QUrl>> render();

    // What QML calls; each starts the matching job above.
    Q_INVOKABLE void loadFirstPage();
    Q_INVOKABLE void templateAppearedAt(int index);
    Q_INVOKABLE void chooseAt(int index);
    // Back to the grid, which is kept as the user left it.
    Q_INVOKABLE void back();
    // Sets one line's vertical centre, kept within 0.04...0.96. An index outside the lines does nothing.
    Q_INVOKABLE void place(int line, double centerY);
    Q_INVOKABLE void setCaption(int line, const QString& text);
    Q_INVOKABLE void setStyleSize(int line, double size);
    Q_INVOKABLE void setStyleFill(int line, double red, double green, double blue, double alpha);
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QString kindName() const;
    void setKindName(const QString& name);
    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariantList templatesForView() const;
    QVariant chosenForView() const;
    QVariantList stylesForView() const;
    QVariantList positionsForView() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);
    QString previewStyleName() const;
    QVariant previewLayersForView() const { return QVariant::fromValue(previewLayers()); }
    double smallestCaptionSize() const { return Domain::TextStyle::smallestSize; }
    double largestCaptionSize() const { return Domain::TextStyle::largestSize; }

Q_SIGNALS:
    void kindChanged();
    void queryChanged();
    void stateChanged();
    void isLoadingMoreChanged();
    void chosenChanged();
    void captionsChanged();
    void stylesChanged();
    void positionsChanged();
    void selectedLineChanged();
    void isPreparingChanged();
    void isRenderingChanged();
    void failureChanged();
    // The prepared document was replaced or dropped (it is not itself a property).
    void documentChanged();
    void placeholdersChanged();
    void canSendChanged();
    void previewStyleChanged();
    void previewLayersChanged();

private:
    void setState(LoadState<QList<Domain::Template>> state);
    void setIsLoadingMore(bool value);
    void setChosen(const std::optional<Domain::Template>& chosen);
    void setPositions(const QList<std::optional<double>>& positions);
    void setIsPreparing(bool value);
    void setIsRendering(bool value);
    void setDocument(const std::optional<Domain::MemeDocument>& document);
    void applyFirstPage(const QString& trimmedQuery, const Domain::TemplatePage& page);
    void appendPage(const Domain::TemplatePage& page);
    QList<const Domain::MemeLayer*> captionLines() const;
    Domain::MemeDocument previewDocument() const;

    std::shared_ptr<Domain::TemplateUseCases> m_templates;
    std::shared_ptr<Domain::EditorUseCases> m_editor;
    std::shared_ptr<Domain::MemeRendering> m_renderer;
    QUrl m_outputDirectory;

    Domain::TemplateKind m_kind = Domain::TemplateKind::memes;
    QString m_query;
    LoadState<QList<Domain::Template>> m_state = LoadState<QList<Domain::Template>>::loading();
    bool m_isLoadingMore = false;
    std::optional<Domain::Template> m_chosen;
    QStringList m_captions;
    QList<Domain::TextStyle> m_styles;
    QList<std::optional<double>> m_positions;
    int m_selectedLine = 0;
    bool m_isPreparing = false;
    bool m_isRendering = false;
    std::optional<QString> m_failure;

    std::optional<Domain::MemeDocument> m_document;
    // The next catalogue page to fetch; the first page is 0.
    int m_nextPage = 1;
    bool m_hasMore = false;
    // The trimmed query the shown grid was loaded with.
    QString m_loadedQuery;

    // One per job; a first-page load cancels the one before it. Cancelled all together when the model goes.
    Support::CancelSource m_loadCancel;
    Support::CancelSource m_pageCancel;
    Support::CancelSource m_renderCancel;
    // Cleared first thing in the destructor, so that jobs resumed by its cancellations touch nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
