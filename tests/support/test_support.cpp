/*
 * Shared helpers for tests: a throwaway home directory, a file reader, a store lock holder, and
 * functions that build QML and search it. TestEnvironment points the home and XDG variables into
 * its temporary directory, so it must exist before the program works out its paths; its destructor
 * clears the global log printer, state and services so nothing leaks into the next test.
 */
#include "support/test_support.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/services/logging/logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// A statically linked QML plugin has to be imported by name, or the engine cannot find its types.
Q_IMPORT_QML_PLUGIN(HalvixPlugin)

TestEnvironment::TestEnvironment()
{
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (m_dir.path() + QStringLiteral("/cache")).toUtf8());
}

TestEnvironment::~TestEnvironment()
{
    setRootLogPrinter(nullptr);
    StateContainer::instance().reset();
    ServiceLocator::instance().reset();
}

QString TestEnvironment::appDirectory() const { return dataHome() + QStringLiteral("/org.vintorra.halvix"); }

QString readTextFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Takes a write lock on the first byte of an existing lock file and returns the descriptor, or -1
// at once if the file is missing or another process holds the lock. The caller keeps the
// descriptor open to hold it. Such locks belong to the process: closing any descriptor of this
// file here releases it.
int holdStoreLock(const QString& storeDirectory)
{
    const int fd = ::open(QFile::encodeName(storeDirectory + "/lock.mdb").constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Searches depth first, the root included, so the first match in child order wins; a null root
// gives null.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

std::unique_ptr<QObject> loadPage(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties, QSizeF size)
{
    QQmlComponent component(&engine, url);
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    std::unique_ptr<QObject> page(component.createWithInitialProperties(properties));
    if (auto* item = qobject_cast<QQuickItem*>(page.get()))
        item->setSize(size);
    // Lets queued events and deferred deliveries run before the test looks at the page.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return page;
}

std::unique_ptr<QObject> createScene(QQmlEngine& engine, const QByteArray& qml, const QUrl& url, QQuickWindow* window)
{
    // Lets the window drive asynchronous object creation, so it is set before anything is created.
    if (window)
        engine.setIncubationController(window->incubationController());
    QQmlComponent component(&engine);
    // The url is the base for relative paths in the inline text.
    component.setData(qml, url);
    std::unique_ptr<QObject> scene(component.create());
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    if (auto* item = qobject_cast<QQuickItem*>(scene.get()); item && window) {
        item->setParentItem(window->contentItem());
        item->setSize(window->size());
    }
    return scene;
}
