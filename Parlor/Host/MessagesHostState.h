#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace Parlor {

// What parlor-host's window shows of the Messages app: the presentation style, whether a conversation is
// open, and the attachments inserted into it. The window's toolbar writes through the invokables.
class MessagesHostState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(bool hasConversation READ hasConversation WRITE setHasConversation NOTIFY hasConversationChanged)
    Q_PROPERTY(QString conversationFolder READ conversationFolder CONSTANT)
    // File URLs of the inserted attachments, oldest first.
    Q_PROPERTY(QList<QUrl> attachments READ attachments NOTIFY attachmentsChanged)
    // A line about the last insertion that did not happen; empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    explicit MessagesHostState(QString conversationFolder, QObject* parent = nullptr);

    bool expanded() const { return m_expanded; }
    bool hasConversation() const { return m_hasConversation; }
    void setHasConversation(bool value);
    QString conversationFolder() const { return m_folder; }
    QList<QUrl> attachments() const { return m_attachments; }

    void addAttachment(const QString& path);
    QString notice() const { return m_notice; }
    // An attachment could not go in because no conversation is open.
    void refuseInsertion();
    void applyStyle(bool expanded);

    // The user's own change of style from the toolbar.
    Q_INVOKABLE void userSetsExpanded(bool expanded);

Q_SIGNALS:
    void expandedChanged();
    void hasConversationChanged();
    void attachmentsChanged();
    void noticeChanged();
    // The style changed, by request or by the user: the controller hears it.
    void transitioned(bool expanded);

private:
    QString m_folder;
    bool m_expanded = false;
    bool m_hasConversation = true;
    QList<QUrl> m_attachments;
    QString m_notice;

    void setNotice(const QString& notice);
};

} // namespace Parlor
