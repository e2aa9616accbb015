#pragma once

#include <QMutex>
#include <memory>

namespace DaroduvKitCore {

// A value readable and replaceable from any thread. The lock is held only for the copy or the swap.
template<typename T>
class Locked {
public:
    explicit Locked(T value) : m_stored(std::move(value)) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    T value() const
    {
        QMutexLocker locker(&m_lock);
        return m_stored;
    }

    void set(T value)
    {
        QMutexLocker locker(&m_lock);
        std::swap(m_stored, value);
        // The old value is released after the lock, outside the critical section.
        locker.unlock();
    }

private:
    mutable QMutex m_lock;
    T m_stored;
};

} // namespace DaroduvKitCore
