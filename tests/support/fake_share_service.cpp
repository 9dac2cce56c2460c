/*
 * Installs a recording share service for a scope, then resets it to null.
 */
#include "support/fake_share_service.h"

ScopedFakeShareService::ScopedFakeShareService()
    : m_fake(std::make_shared<FakeShareService>())
{
    setShareService(m_fake);
}

ScopedFakeShareService::~ScopedFakeShareService() { setShareService(nullptr); }
