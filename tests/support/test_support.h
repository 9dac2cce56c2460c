#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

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
