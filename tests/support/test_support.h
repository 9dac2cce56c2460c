#pragma once

#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <QTemporaryDir>
#include <memory>

class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QUrl;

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

// Opens the store's lock file and takes the write lock another process holds while it has the
// store open; the descriptor to close to let go (-1 when it could not be taken).
int holdStoreLock(const QString& storeDirectory);

// The item of that name under `root` in the visual tree (delegates of repeaters are not
// object children, so findChild misses them); `root` itself when it has the name.
QQuickItem* findItem(QQuickItem* root, const QString& name);

// A page built from `url` with `properties`, sized like the window and given a few turns of
// the event loop to settle; nullptr (with the component's errors as a warning) when the page
// does not load.
std::unique_ptr<QObject> loadPage(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties = {},
                                  QSizeF size = QSizeF(390, 800));

// The object of the QML text `qml` (named `url` for its relative paths), or nullptr with the
// component's errors printed. With `window`, it is made and drawn as the program's root view
// is: asynchronous parts are built between the window's frames, and the item fills the window.
std::unique_ptr<QObject> createScene(QQmlEngine& engine, const QByteArray& qml, const QUrl& url,
                                     QQuickWindow* window = nullptr);
