#pragma once

#include "Domain/Economy/AwardUseCases.h"
#include "Domain/Economy/MemeAward.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// Who gave which award to one meme, with the catalogue that names each award. Confined to the main thread.
class AwardGiversViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList givers READ giversForView NOTIFY giversChanged)
    Q_PROPERTY(QVariantList awards READ awardsForView NOTIFY awardsChanged)

public:
    using Givers = QList<Domain::MemeAward::Given>;

    AwardGiversViewModel(Domain::FeedMeme meme, std::shared_ptr<Domain::AwardUseCases> awards,
                         QObject* parent = nullptr);
    ~AwardGiversViewModel() override;

    const Domain::FeedMeme& meme() const { return m_meme; }
    const LoadState<Givers>& state() const { return m_state; }
    const QList<Domain::MemeAward>& awards() const { return m_awards; }
    // The award with that id from the catalogue, else from the built-in awards.
    std::optional<Domain::MemeAward> award(const QString& id) const;

    // A failure replaces the givers shown.
    Support::Task<void> load();
    Q_INVOKABLE void startLoad();

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariantList giversForView() const;
    QVariantList awardsForView() const;

Q_SIGNALS:
    void stateChanged();
    // Derived: the rows name their awards through the catalogue.
    void giversChanged();
    void awardsChanged();

private:
    Domain::FeedMeme m_meme;
    std::shared_ptr<Domain::AwardUseCases> m_useCases;
    LoadState<Givers> m_state = LoadState<Givers>::loading();
    QList<Domain::MemeAward> m_awards = Domain::MemeAward::defaults();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
