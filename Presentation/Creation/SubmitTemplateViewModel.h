#pragma once

#include "Domain/Memes/TemplateSubmissionUseCases.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// Offering one of the user's own pictures, with a title, as a template for the library: it is published at once
// or waits for review. Also lists the user's earlier submissions. Confined to the main thread.
class SubmitTemplateViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant imageData READ imageDataForView WRITE setImageDataForView NOTIFY imageDataChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    // For a sent submission: whether it went live at once; null before.
    Q_PROPERTY(QVariant published READ publishedForView NOTIFY phaseChanged)
    Q_PROPERTY(QVariantList mine READ mineForView NOTIFY mineChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)

public:
    struct Phase {
        enum class Kind { sent, editing, sending, failed };
        Kind kind = Kind::editing;
        // Only for `sent`: live at once, or waiting for review.
        bool published = false;

        static Phase editing() { return {}; }
        static Phase sending() { return {Kind::sending, false}; }
        static Phase sent(bool published) { return {Kind::sent, published}; }
        static Phase failed() { return {Kind::failed, false}; }

        bool operator==(const Phase& other) const
        {
            return kind == other.kind && (kind != Kind::sent || published == other.published);
        }
    };

    // `title` is kept without white space at its ends.
    SubmitTemplateViewModel(std::shared_ptr<Domain::TemplateSubmissionUseCases> submissions, const QString& title,
                            QObject* parent = nullptr);
    ~SubmitTemplateViewModel() override;

    // The picture as the screen encoded it.
    const std::optional<QByteArray>& imageData() const { return m_imageData; }
    void setImageData(const std::optional<QByteArray>& imageData);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    const Phase& phase() const { return m_phase; }
    const QList<Domain::Template>& mine() const { return m_mine; }

    // A picture, a title that is not blank, and no submission running.
    bool canSubmit() const;
    // Sends the picture and title; a success refreshes the list of the user's submissions.
    Support::Task<void> submit();
    // A failure keeps the list shown.
    Support::Task<void> loadMine();

    Q_INVOKABLE void startSubmit();
    Q_INVOKABLE void startLoadMine();

    QVariant imageDataForView() const;
    void setImageDataForView(const QVariant& imageData);
    QString phaseName() const;
    QVariant publishedForView() const;
    QVariantList mineForView() const;

Q_SIGNALS:
    void imageDataChanged();
    void titleChanged();
    void phaseChanged();
    void mineChanged();
    void canSubmitChanged();

private:
    void setPhase(Phase phase);
    Support::Task<void> refreshMine();

    std::shared_ptr<Domain::TemplateSubmissionUseCases> m_submissions;
    std::optional<QByteArray> m_imageData;
    QString m_title;
    Phase m_phase;
    QList<Domain::Template> m_mine;
    // The newest listing of the user's submissions; an older one that ends later is dropped.
    quint64 m_mineGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
