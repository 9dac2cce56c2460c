#pragma once

#include "core/localization/catalogue_translator.h"

#include <QObject>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// Holds the program's state holders. Each is made on first use and lives until the
// container is reset (the end of the process, or a test). Tests may put their own
// instance in place before first use.
class StateContainer {
public:
    static StateContainer& instance();

    // The holder of type T, made with `new T()` on first use.
    template <class T>
    T* read()
    {
        auto it = m_holders.find(typeid(T));
        if (it != m_holders.end())
            return static_cast<T*>(it->second.get());
        T* made = new T();
        m_holders.emplace(typeid(T), std::unique_ptr<QObject>(made));
        return made;
    }

    template <class T>
    bool exists() const { return m_holders.contains(typeid(T)); }

    // Puts a given holder in place of the one that would be made; the container owns it.
    template <class T>
    void overrideWith(T* holder)
    {
        m_holders[typeid(T)] = std::unique_ptr<QObject>(holder);
    }

    // Destroys every holder; for tests and shut-down.
    void reset() { m_holders.clear(); }

private:
    std::unordered_map<std::type_index, std::unique_ptr<QObject>> m_holders;
};

// Most holders are QML singletons; their create() hands QML the container's instance.
// Qt 6.4 builds a default-constructible singleton itself and never calls create(), so a
// holder using this macro declares its default constructor private; the container, a
// friend, still makes it.
#define HALVIX_STATE_SINGLETON(Type)                                           \
    friend class StateContainer;                                               \
                                                                               \
public:                                                                        \
    static Type* create(QQmlEngine* engine, QJSEngine*)                        \
    {                                                                          \
        /* An engine that shows the program's state follows its language. */   \
        Localization::retranslateOnLocaleChange(engine);                       \
        Type* t = StateContainer::instance().read<Type>();                     \
        QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);             \
        return t;                                                              \
    }
