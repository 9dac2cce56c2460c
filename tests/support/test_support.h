#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QQuickItem;

// Gives a test its own HOME and XDG directories so it never touches the developer's data,
// and clears the process-wide registry and state between tests.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    QString home() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    // The application directory the program will use under this environment.
    QString appDirectory() const;

private:
    QTemporaryDir m_dir;
};

// Reads a whole text file ("" when missing).
QString readTextFile(const QString& path);

// The item of that name under `root` in the visual tree (delegates of repeaters are not
// object children, so findChild misses them); `root` itself when it has the name.
QQuickItem* findItem(QQuickItem* root, const QString& name);
