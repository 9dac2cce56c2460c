#pragma once

#include <QFuture>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

// Raised when a type is looked up that was never registered under exactly that type.
class ServiceNotRegistered : public std::runtime_error {
public:
    explicit ServiceNotRegistered(const std::string& typeName)
        : std::runtime_error("No service is registered for type " + typeName) {}
};

// Raised when an asynchronous singleton is looked up before its factory has completed.
class ServiceNotReady : public std::runtime_error {
public:
    explicit ServiceNotReady(const std::string& typeName)
        : std::runtime_error("The service " + typeName + " is not ready yet") {}
};

// A map from type to shared instance (`sl`), so services are made once and tests can swap in
// fakes. Lookup is by exact type (no base-class matching) and unsynchronised, so only the UI
// thread may use it.
class ServiceLocator {
public:
    static ServiceLocator& instance();

    // An instance made by the caller, stored unchanged.
    template <class T>
    void registerSingleton(std::shared_ptr<T> instance)
    {
        Entry e;
        e.instance = std::move(instance);
        m_entries[typeid(T)] = std::move(e);
    }

    // A factory that runs at the first lookup; its result serves every later lookup.
    template <class T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> factory)
    {
        Entry e;
        e.factory = [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); };
        m_entries[typeid(T)] = std::move(e);
    }

    // The factory starts at once; the instance is what its future completes with.
    template <class T>
    void registerSingletonAsync(const std::function<QFuture<std::shared_ptr<T>>()>& factory)
    {
        Entry e;
        auto future = factory();
        e.async = true;
        e.pending = future.then([](std::shared_ptr<T> value) -> std::shared_ptr<void> { return value; });
        m_entries[typeid(T)] = std::move(e);
    }

    template <class T>
    bool isRegistered() const { return m_entries.contains(typeid(T)); }

    // The instance registered under T. Throws ServiceNotRegistered, or ServiceNotReady for
    // an asynchronous singleton whose factory has not completed (or failed).
    template <class T>
    std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(resolve(typeid(T)));
    }

    // The instance of an asynchronous singleton once its factory completes; for the other
    // kinds a future that is already finished.
    template <class T>
    QFuture<std::shared_ptr<T>> getAsync()
    {
        auto it = m_entries.find(typeid(T));
        if (it == m_entries.end())
            throw ServiceNotRegistered(typeid(T).name());
        if (it->second.async && !it->second.instance)
            return it->second.pending.then([](std::shared_ptr<void> v) { return std::static_pointer_cast<T>(v); });
        return QtFuture::makeReadyFuture(get<T>());
    }

    // Drops every registration; for tests only.
    void reset() { m_entries.clear(); }

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
        QFuture<std::shared_ptr<void>> pending;
        bool async = false;
    };

    std::shared_ptr<void> resolve(std::type_index type);

    std::unordered_map<std::type_index, Entry> m_entries;
};

// The registry under its short name.
inline ServiceLocator& sl() { return ServiceLocator::instance(); }
