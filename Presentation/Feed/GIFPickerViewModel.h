#pragma once

#include "Domain/Memes/TemplateUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Presentation/Creation/TemplateListModel.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <memory>

namespace Presentation {

// A GIF picker: the trending GIFs while the search text is empty, else the search's results, page by page as
// the user scrolls. Answers for a query that is no longer the shown one are dropped. Confined to the main
// thread.
class GIFPickerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(QAbstractItemModel* gifs READ gifsModel CONSTANT)

public:
    // Showing one of the last this many GIFs asks for the next page.
    static constexpr qsizetype lookAhead = 6;

    explicit GIFPickerViewModel(std::shared_ptr<Domain::TemplateUseCases> templates, QObject* parent = nullptr);
    ~GIFPickerViewModel() override;

    // As typed; loading is `load()`'s.
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const LoadState<QList<Domain::Template>>& state() const { return m_state; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    qint64 page() const { return m_page; }
    const QString& shownQuery() const { return m_shownQuery; }

    // The first page for the trimmed query; the shown GIFs stay while it loads.
    Support::Task<void> load();
    // The next page when `gif` is one of the last six shown.
    Support::Task<void> reached(Domain::Template gif);

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void reachedAt(int index);
    QString stateKindName() const { return loadKindName(m_state.kind()); }
    TemplateListModel* gifsModel() { return &m_rows; }

Q_SIGNALS:
    void queryChanged();
    void stateChanged();
    void hasMoreChanged();

private:
    Support::Task<Domain::TemplatePage> fetch(QString query, qint64 page);
    void setState(LoadState<QList<Domain::Template>> state);
    void setHasMore(bool value);

    std::shared_ptr<Domain::TemplateUseCases> m_templates;
    QString m_query;
    LoadState<QList<Domain::Template>> m_state = LoadState<QList<Domain::Template>>::loading();
    bool m_hasMore = false;
    qint64 m_page = 0;
    QString m_shownQuery;
    bool m_isLoadingMore = false;
    TemplateListModel m_rows;
    // Raised by every `load()`; a next page asked for under an older one is dropped.
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
