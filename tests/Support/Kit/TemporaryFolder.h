#pragma once

#include <QDir>
#include <QTemporaryDir>

namespace TestKit {

// A folder that lives for one test.
class TemporaryFolder {
public:
    TemporaryFolder() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QDir dir() const { return QDir(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

} // namespace TestKit
