#pragma once

#include "Domain/Feed/Moderation/ModerationUseCases.h"
#include "Presentation/Moderation/ModerationRequest.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The sheet in which a moderator confirms removing a meme or banning an account (or a meme's poster): a
// reason, an optional note and, for a poster's ban, whether the meme comes down too. Confined to the main thread.
class ModerationActionViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString reason READ reasonName WRITE setReasonName NOTIFY reasonChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool removesMeme READ removesMeme WRITE setRemovesMeme NOTIFY removesMemeChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(QStringList reasons READ reasonNames CONSTANT)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY canConfirmChanged)
    Q_PROPERTY(bool offersRemovingMeme READ offersRemovingMeme CONSTANT)
    Q_PROPERTY(bool takesMemeDown READ takesMemeDown NOTIFY removesMemeChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)

public:
    ModerationActionViewModel(ModerationRequest request, std::shared_ptr<Domain::ModerationUseCases> moderation,
                              std::shared_ptr<const Support::Clock> clock, QObject* parent = nullptr);
    ~ModerationActionViewModel() override;

    const ModerationRequest& request() const { return m_request; }
    const std::optional<Domain::ReportReason>& reason() const { return m_reason; }
    void setReason(std::optional<Domain::ReportReason> reason);
    const QString& note() const { return m_note; }
    void setNote(const QString& note);
    bool removesMeme() const { return m_removesMeme; }
    void setRemovesMeme(bool removesMeme);
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    const QList<Domain::ReportReason>& reasons() const { return m_request.target.reasons(); }
    bool canConfirm() const { return m_reason.has_value() && !m_isWorking; }
    bool offersRemovingMeme() const;
    bool takesMemeDown() const;
    QString title() const;
    QString confirmTitle() const;
    // Read at the time of asking: whether a ban is still running depends on the hour.
    QString footer() const;

    // Sends the decision; the outcome, or none when nothing was sent or the sending failed.
    Support::Task<std::optional<Domain::ModerationOutcome>> confirm();
    // The toast for the opening screen after a confirmed decision.
    QString doneMessage(const Domain::ModerationOutcome& outcome) const;

    QString reasonName() const;
    void setReasonName(const QString& name);
    QStringList reasonNames() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void reasonChanged();
    void noteChanged();
    void removesMemeChanged();
    void isWorkingChanged();
    void failureChanged();
    void canConfirmChanged();

private:
    void setWorking(bool working);

    const ModerationRequest m_request;
    std::shared_ptr<Domain::ModerationUseCases> m_moderation;
    std::shared_ptr<const Support::Clock> m_clock;
    std::optional<Domain::ReportReason> m_reason;
    QString m_note;
    bool m_removesMeme = true;
    bool m_isWorking = false;
    std::optional<QString> m_failure;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
