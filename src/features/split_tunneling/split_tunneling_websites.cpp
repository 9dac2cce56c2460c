/*
 * Keeps the set of excluded websites in memory, asking the core before each change and storing the
 * set afterwards. Additions form a chain: addFrom handles one domain, and its continuation calls
 * addFrom with the rest, so a request goes out after the previous one has been answered and saved.
 * A refused domain is logged and a std::exception goes to saveFailed; in both cases the chain goes
 * on.
 */
#include "features/split_tunneling/split_tunneling_websites.h"

#include "core/common/stack_trace.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"

SplitTunnelingWebsites::SplitTunnelingWebsites() : SplitTunnelingWebsites(SplitTunnelingServices::fromProgram()) {}

SplitTunnelingWebsites::SplitTunnelingWebsites(SplitTunnelingServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    // A failed read is logged and leaves the set empty, so that construction still completes.
    try {
        m_state = m_services.enabledWebsites();
    } catch (...) {
        appLogger().error(QStringLiteral("Could not read the excluded websites"),
                          describeException(std::current_exception()));
    }
}

bool SplitTunnelingWebsites::contains(const QString& domain) const
{
    for (const Website& w : m_state)
        if (w.domain == domain)
            return true;
    return false;
}

void SplitTunnelingWebsites::setState(QList<Website> websites)
{
    m_state = std::move(websites);
    emit changed();
}

// The returned future finishes when the whole chain has ended. It finishes normally even if the
// core refused some of the websites.
QFuture<void> SplitTunnelingWebsites::addWebsites(const QList<Website>& websites) { return addFrom(websites); }

// Takes the first pending website, then goes on with the rest once its change is done.
QFuture<void> SplitTunnelingWebsites::addFrom(QList<Website> pending)
{
    // Checked again at each step, which also handles repeats: with {a} in the set and {a, b, b}
    // pending, a is skipped, b is added, and the second b is skipped on the next step.
    while (!pending.isEmpty() && contains(pending.first().domain))
        pending.removeFirst();
    if (pending.isEmpty())
        return QtFuture::makeReadyFuture();
    // Taking the website out shortens pending, and the last continuation captures that shorter
    // list. This is what makes the recursion end.
    const Website site = pending.takeFirst();
    return m_services.changeItem(SplitTunnelAction::add, SplitTunnelFilter::domain, site.domain)
        .then(this, [this, site](const Result<void>& result) {
            if (!result) {
                appLogger().error(QStringLiteral("Failed to add domain: ") + result.error().error);
                return QtFuture::makeReadyFuture();
            }
            // Another call may have added the same domain while the core was working. The set is
            // then unchanged, so there is nothing to publish or save.
            if (contains(site.domain))
                return QtFuture::makeReadyFuture();
            QList<Website> next = m_state;
            next.append(site);
            setState(next);
            return m_services.saveWebsites(m_state);
        })
        .unwrap()
        // The next website still goes to the core.
        .onFailed(this, [this](const std::exception& e) { saveFailed(e); })
        .then(this, [this, pending] { return addFrom(pending); })
        .unwrap();
}

QFuture<void> SplitTunnelingWebsites::removeWebsite(const Website& website)
{
    if (!contains(website.domain))
        return QtFuture::makeReadyFuture();
    // The continuation needs its own copy, because the website may be a temporary, as it is when
    // removeDomain calls.
    const QString domain = website.domain;
    return m_services.changeItem(SplitTunnelAction::remove, SplitTunnelFilter::domain, domain)
        .then(this, [this, domain](const Result<void>& result) {
            if (!result) {
                appLogger().error(QStringLiteral("Failed to remove domain: ") + result.error().error);
                return QtFuture::makeReadyFuture();
            }
            // Filters the set as it is now, by exact domain; a website's other fields play no
            // part, which lets removeDomain pass a placeholder for them.
            QList<Website> next;
            for (const Website& w : m_state)
                if (w.domain != domain)
                    next.append(w);
            setState(next);
            return m_services.saveWebsites(m_state);
        })
        .unwrap()
        .onFailed(this, [this](const std::exception& e) { saveFailed(e); });
}

void SplitTunnelingWebsites::saveFailed(const std::exception& error)
{
    // The list shown must be the one that is stored: the user is told, and it goes back.
    appLogger().error(QStringLiteral("Could not store the excluded websites"), QString::fromUtf8(error.what()));
    SnackBarExtensions::showSnackBarError(i18n(QStringLiteral("storage_save_failed")));
    // Reloading also emits changed, so the page drops the entry that was not stored. If the read
    // fails too, the list in memory stays.
    try {
        setState(m_services.enabledWebsites());
    } catch (...) {
        appLogger().error(QStringLiteral("Could not read the excluded websites"),
                          describeException(std::current_exception()));
    }
}
