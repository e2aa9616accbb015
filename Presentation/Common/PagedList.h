#pragma once

#include "Presentation/Common/ItemIdentity.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"
#include "Support/Observation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <functional>

namespace Presentation {

// The observable part of a paged list, shared by every item type so that it can carry signals and the
// properties screens bind to.
class PagedListBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList items READ itemsForView NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)

public:
    using QObject::QObject;

    // The last page that arrived was full, so another page may exist.
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    // A first-page load has ended at least once, with or without success.
    bool isLoaded() const { return m_isLoaded; }

    virtual QString stateKindName() const = 0;
    virtual QVariantList itemsForView() const = 0;

Q_SIGNALS:
    // Emitted on every assignment of the state, equal or not (items need not be comparable).
    void stateChanged();
    void hasMoreChanged();
    void isLoadingMoreChanged();
    void isLoadedChanged();

protected:
    void setHasMore(bool value) { Support::Observation::assign(this, m_hasMore, value, &PagedListBase::hasMoreChanged); }
    void setIsLoadingMore(bool value)
    {
        Support::Observation::assign(this, m_isLoadingMore, value, &PagedListBase::isLoadingMoreChanged);
    }
    void setIsLoaded(bool value) { Support::Observation::assign(this, m_isLoaded, value, &PagedListBase::isLoadedChanged); }

private:
    bool m_hasMore = false;
    bool m_isLoadingMore = false;
    bool m_isLoaded = false;
};

// A list that arrives in numbered pages (from 0): the first page on `refresh()`, the next one when the last
// shown item comes on screen, pages merged without repeating shown items. Confined to the main thread.
template<typename Item>
class PagedList final : public PagedListBase {
public:
    using Page = QList<Item>;
    using Loader = std::function<Support::Task<Page>(int page)>;

    PagedList(int pageSize, Loader load, QObject* parent = nullptr)
        : PagedListBase(parent), m_pageSize(pageSize), m_load(std::move(load))
    {
    }

    const LoadState<Page>& state() const { return m_state; }
    // The shown list when `state` is ready, else an empty list.
    Page items() const { return m_state.isReady() ? *m_state.value() : Page{}; }

    QString stateKindName() const override { return loadKindName(m_state.kind()); }
    QVariantList itemsForView() const override
    {
        QVariantList result;
        for (const Item& item : items())
            result.append(QVariant::fromValue(item));
        return result;
    }

    // Loads page 0 and replaces the list. The shown state stays while it loads, and a failure keeps a shown list.
    Support::Task<void> refresh()
    {
        QPointer<PagedListBase> alive(this);
        std::optional<Page> page;
        try {
            page = co_await m_load(0);
        } catch (...) {
            // Not kept or reported: the state tells the screen.
        }
        if (!alive)
            co_return;
        if (page) {
            const bool full = page->size() >= m_pageSize;
            setState(page->isEmpty() ? LoadState<Page>::empty() : LoadState<Page>::ready(*page));
            setHasMore(full);
            m_nextPage = 1;
        } else if (!m_state.isReady()) {
            setState(LoadState<Page>::failed());
        }
        setIsLoaded(true);
    }

    // Loads and appends the next page when `item` is the last shown item and another page may exist.
    Support::Task<void> reached(Item item)
    {
        if (!hasMore() || isLoadingMore())
            co_return;
        const Page shown = items();
        if (shown.isEmpty() || identityOf(shown.last()) != identityOf(item))
            co_return;
        setIsLoadingMore(true);
        QPointer<PagedListBase> alive(this);
        std::optional<Page> page;
        try {
            page = co_await m_load(m_nextPage);
        } catch (...) {
            // The same page is asked for again when the last item next comes on screen.
        }
        if (!alive)
            co_return;
        if (page)
            append(*page);
        setIsLoadingMore(false);
    }

    // Drops every shown item for which `predicate` is true; does nothing unless a list is shown.
    void remove(const std::function<bool(const Item&)>& predicate)
    {
        if (!m_state.isReady())
            return;
        Page rest;
        for (const Item& item : *m_state.value()) {
            if (!predicate(item))
                rest.append(item);
        }
        setState(rest.isEmpty() ? LoadState<Page>::empty() : LoadState<Page>::ready(std::move(rest)));
    }

private:
    void append(const Page& page)
    {
        // Merged against what is shown now: a refresh may have replaced the list while the page loaded.
        Page merged = items();
        QSet<decltype(identityOf(std::declval<const Item&>()))> shownIds;
        shownIds.reserve(merged.size());
        for (const Item& item : merged)
            shownIds.insert(identityOf(item));
        for (const Item& item : page) {
            if (!shownIds.contains(identityOf(item)))
                merged.append(item);
        }
        // A list that holds nothing (only after a racing empty refresh) reads as empty, never as a blank "ready".
        setState(merged.isEmpty() ? LoadState<Page>::empty() : LoadState<Page>::ready(std::move(merged)));
        // Repeated items still count: a full page means more may follow.
        setHasMore(page.size() >= m_pageSize);
        ++m_nextPage;
    }

    void setState(LoadState<Page> state)
    {
        Support::Observation::mutate(static_cast<PagedListBase*>(this), m_state,
                                     [&](auto& field) { field = std::move(state); }, &PagedListBase::stateChanged);
    }

    int m_pageSize;
    Loader m_load;
    LoadState<Page> m_state = LoadState<Page>::loading();
    int m_nextPage = 0;
};

} // namespace Presentation
