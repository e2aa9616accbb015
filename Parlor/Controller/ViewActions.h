#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

namespace Parlor {

// The controller's two actions as methods that QML can hold and call like functions.
class ViewActions : public QObject {
    Q_OBJECT

public:
    ViewActions(std::function<void()> expand, std::function<void(QUrl)> send, QObject* parent = nullptr)
        : QObject(parent), m_expand(std::move(expand)), m_send(std::move(send))
    {
    }

    Q_INVOKABLE void expand() const
    {
        if (m_expand)
            m_expand();
    }
    Q_INVOKABLE void send(const QUrl& file) const
    {
        if (m_send)
            m_send(file);
    }

private:
    std::function<void()> m_expand;
    std::function<void(QUrl)> m_send;
};

} // namespace Parlor
