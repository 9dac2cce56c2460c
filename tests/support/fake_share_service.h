#pragma once

#include "core/desktop/share_service.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Records what the program shares instead of showing it.
class FakeShareService : public ShareService {
public:
    void shareText(const QString& text) override { texts.append(text); }
    void shareFile(const QString& path, const QString& text) override { files.append({path, text}); }

    QStringList texts;
    QList<QPair<QString, QString>> files;
};

// Puts a FakeShareService in place for the life of the guard.
class ScopedFakeShareService {
public:
    ScopedFakeShareService();
    ~ScopedFakeShareService();
    FakeShareService& operator*() { return *m_fake; }
    FakeShareService* operator->() { return m_fake.get(); }

private:
    std::shared_ptr<FakeShareService> m_fake;
};
