/*
 * Connects the pages of a private server's setup (provider choice, billing, details and progress)
 * to one shared notifier and router. A page's action calls the notifier, and the direct result
 * mostly serves to report a refusal; the next step arrives later as a signal. The first three
 * models read the notifier's status in react, where the event name picks the reaction and data or
 * error carries its content, while the progress page listens to signals about jobs and stored
 * servers. Navigation and dialogs that follow from a signal are often put off with afterFrame.
 */
#include "features/private_server/deploy_models.h"

#include "core/common/app_secrets.h"
#include "core/common/service_locator.h"
#include "core/extensions/snack_bar_service.h"
#include "core/extensions/string_extensions.h"
#include "core/localization/i18n.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"
#include "core/utils/location_parsing.h"
#include "core/utils/url_utils.h"
#include "core/utils/web_view_window_service.h"
#include "halvix/failures.h"

#include <QTimer>

namespace {

PrivateServerNotifier* sharedNotifier() { return StateContainer::instance().read<PrivateServerNotifier>(); }
AppRouter* sharedRouter() { return sl().get<AppRouter>().get(); }

const QString kAccounts = QStringLiteral("EventTypeAccounts");
const QString kOnlyCompartment = QStringLiteral("EventTypeOnlyCompartment");
const QString kValidationError = QStringLiteral("EventTypeValidationError");
const QString kDeploymentFailed = QStringLiteral("Private server deployment failed.");

// Runs `fn` after the current frame, unless `context` is gone by then.
template <class F>
void afterFrame(QObject* context, F fn)
{
    // A zero timer fires once control is back in the event loop, so the signal handler that asked
    // for `fn` has finished before pages or dialogs change.
    QTimer::singleShot(0, context, std::move(fn));
}

void push(AppRouter* router, const PageRoute& route)
{
    // A null router is accepted and an exception from the push is logged, so callers check for
    // neither.
    if (!router)
        return;
    try {
        router->push(route);
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Navigation error"), QString::fromUtf8(e.what()));
    }
}

void popToRoot(AppRouter* router)
{
    // The entry at depth 1 is the root and stays. A pop that returns false also ends the loop,
    // which would otherwise spin with the depth unchanged.
    while (router && router->depth() > 1 && router->pop()) {}
}

// The reactions the provider choice and the billing page share.
bool openDetailsFor(const PrivateServerStatus& s, AppRouter* router)
{
    // A single compartment leaves no account to choose, so the details page opens pre-filled with
    // an empty list. With accounts it gets the list and is not pre-filled: "a, b" opens it with
    // two. True tells the caller that the status has been dealt with.
    if (s.status == kOnlyCompartment) {
        DialogExtensions::hideLoadingDialog();
        push(router, routes::PrivateServerDetails({}, true));
        return true;
    }
    if (s.status == kAccounts) {
        DialogExtensions::hideLoadingDialog();
        push(router, routes::PrivateServerDetails(DeployText::splitAccounts(s.data.value_or(QString())), false));
        return true;
    }
    return false;
}

void showFailureOf(AppRouter* router, const QString& reason)
{
    // The overlay is hidden and the failure logged in every case; only the dialog depends on
    // having a reason and a router.
    DialogExtensions::hideLoadingDialog();
    appLogger().error(kDeploymentFailed, reason);
    // Without a reason there is nothing to tell the user.
    if (!reason.isEmpty() && router)
        AppDialog::errorDialog(*router, i18n(QStringLiteral("error")), localizedCoreError(reason));
}

} // namespace

// ---- texts ----

namespace DeployText {

// Pieces are kept as they are, unlike in splitTrimmed: empty text gives a list with one empty
// entry, as QString::split does by default.
QStringList splitAccounts(const QString& data) { return data.split(QStringLiteral(", ")); }

QStringList splitTrimmed(const QString& data)
{
    QStringList out;
    for (const QString& piece : data.split(QStringLiteral(", "))) {
        // Trimming comes before the emptiness test, so a piece of blanks is dropped too: "a, , b"
        // gives "a" and "b". The separator includes the space, so "a,b" stays one piece.
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// This is a case-sensitive search, so the reason has to be tested as the notifier gave it, before
// its case or language is changed.
bool needsBilling(const QString& reason) { return reason.contains(QLatin1String("account is not active")); }

} // namespace DeployText

QString RegionLabelQml::countryCode(const QString& label) { return LocationParsing::countryCode(label); }
QString RegionLabelQml::locationName(const QString& label) { return LocationParsing::locationName(label); }

// ---- provider choice ----

PrivateServerSetupModel::PrivateServerSetupModel(QObject* parent)
    : PrivateServerSetupModel(sharedNotifier(), sharedRouter(), parent)
{
}

PrivateServerSetupModel::PrivateServerSetupModel(PrivateServerNotifier* notifier, AppRouter* router, QObject* parent)
    : QObject(parent), m_notifier(notifier), m_router(router)
{
    // The signal tells only of changes. A status already set when the page is built has to be read
    // once by hand, which the deferred call below does.
    connect(notifier, &PrivateServerNotifier::stateChanged, this, &PrivateServerSetupModel::react);
    // First reaction once built, unless a change came in meanwhile and was reacted to.
    afterFrame(this, [this] {
        if (!m_reacted)
            react();
    });
}

PrivateServerSetupModel::~PrivateServerSetupModel() { closeSignInWindow(); }

void PrivateServerSetupModel::closeSignInWindow()
{
    if (WebViewWindow* window = m_signInWindow.data()) {
        // Cleared before close(), so the handler of the window's closed signal finds nothing left
        // to clear and continueWith no longer takes the closing window for an open one.
        m_signInWindow.clear();
        window->close();
    }
}

void PrivateServerSetupModel::react()
{
    m_reacted = true;
    if (!m_notifier)
        return;
    const PrivateServerStatus s = m_notifier->state();
    // The sign-in is done once the provider lists what the account may use (or refuses the
    // sign-in): the window has done its part. An account that cannot create servers yet
    // keeps it, for the provider's billing page it leads to.
    if (s.status == kAccounts || s.status == kOnlyCompartment || s.status == QLatin1String("EventTypeOAuthError"))
        closeSignInWindow();
    // The notifier is shared, and this page can stay on the stack under later ones (retry returns
    // to it). Without this check it would react to statuses meant for them and push pages over
    // theirs. The window is closed before the check, so that happens even while the page is
    // covered.
    if (!m_router || m_router->topRouteName() != kRouteName)
        return;
    if (s.status == QLatin1String("openBrowser")) {
        // An address from the core opens only when it is a web address.
        const QString address = s.data.value_or(QString());
        const auto url = UrlUtils::webLink(address);
        if (!url) {
            appLogger().error(QStringLiteral("Failed to open webview"), QStringLiteral("not a web address"));
            return;
        }
        // A new address replaces the window of an earlier sign-in, so at most one is tracked.
        closeSignInWindow();
        // The service tells the user when it cannot open the window.
        if (WebViewWindow* window = webViewWindows().open(*url)) {
            m_signInWindow = window;
            connect(window, &WebViewWindow::closed, this, [this, window] {
                // The windows are compared because a replaced window may report its closing after
                // its successor has been stored.
                if (m_signInWindow == window)
                    m_signInWindow.clear();
            });
        }
        return;
    }
    if (s.status == QLatin1String("EventTypeOAuthError")) {
        SnackBarExtensions::showSnackBar(i18n(QStringLiteral("private_server_setup_error")));
        return;
    }
    if (openDetailsFor(s, m_router))
        return;
    if (s.status == kValidationError) {
        const QString reason = s.error.value_or(QString());
        // The route is checked again inside, since the page may have been covered or left by the
        // time the call runs. The reason is copied now because the notifier's state may move on
        // meanwhile.
        afterFrame(this, [this, reason] {
            if (!m_router || m_router->topRouteName() != kRouteName)
                return;
            // Billing is tested before the general failure: an inactive account is something the
            // user can put right on the billing page, so it gets no error dialog.
            if (DeployText::needsBilling(reason)) {
                DialogExtensions::hideLoadingDialog();
                push(m_router, routes::PrivateServerAddBilling());
                return;
            }
            showFailureOf(m_router, reason);
        });
    }
}

void PrivateServerSetupModel::continueWith(const QString& provider)
{
    if (!m_notifier)
        return;
    // While a sign-in window is open, either provider button only brings it to the front; no
    // second sign-in starts.
    if (m_signInWindow) {
        m_signInWindow->raise();
        return;
    }
    // Any name other than Google Cloud's selects DigitalOcean. Success needs no handling here, as
    // the next step comes through react, for instance as an address to open.
    auto call = provider == enumName(CloudProvider::googleCloud) ? m_notifier->googleCloud() : m_notifier->digitalOcean();
    call.then(this, [](const Result<void>& result) {
        if (!result)
            SnackBarExtensions::showSnackBar(result.error().localizedErrorMessage);
    });
}

void PrivateServerSetupModel::openManualSetup() { push(m_router, routes::ManuallyServerSetup()); }

// ---- billing ----

PrivateServerAddBillingModel::PrivateServerAddBillingModel(QObject* parent)
    : PrivateServerAddBillingModel(sharedNotifier(), sharedRouter(), parent)
{
}

PrivateServerAddBillingModel::PrivateServerAddBillingModel(PrivateServerNotifier* notifier, AppRouter* router,
                                                           QObject* parent)
    : QObject(parent), m_notifier(notifier), m_router(router)
{
    connect(notifier, &PrivateServerNotifier::stateChanged, this, &PrivateServerAddBillingModel::react);
    // First reaction once built, unless a change came in meanwhile and was reacted to.
    afterFrame(this, [this] {
        if (!m_reacted)
            react();
    });
}

QString PrivateServerAddBillingModel::billingUrl()
{
    const QString configured = AppSecrets::value(QStringLiteral("DIGITALOCEAN_BILLING_URL"));
    // An empty configured value falls back to the provider's public billing page.
    return configured.isEmpty() ? QStringLiteral("https://cloud.digitalocean.com/account/billing") : configured;
}

void PrivateServerAddBillingModel::openBillingPage()
{
    try {
        UrlUtils::openUrl(billingUrl());
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Could not launch ") + billingUrl(), QString::fromUtf8(e.what()));
    }
}

void PrivateServerAddBillingModel::react()
{
    m_reacted = true;
    if (!m_notifier)
        return;
    const PrivateServerStatus s = m_notifier->state();
    if (openDetailsFor(s, m_router))
        return;
    // The validation error that led to this page can still be the current status when the first
    // reaction runs. Until the button has been pressed it is therefore ignored, or the old refusal
    // would appear as a new failure.
    if (s.status == kValidationError && m_continuePressed) {
        const QString reason = s.error.value_or(QString());
        appLogger().error(QStringLiteral("Error validating session for private server."), reason);
        afterFrame(this, [this, reason] { showFailureOf(m_router, StringCasingExtension::toTitleCase(reason)); });
    }
}

void PrivateServerAddBillingModel::continueClicked()
{
    if (m_notifier) {
        DialogExtensions::showLoadingDialog();
        m_notifier->validateSession().then(this, [](const Result<void>& result) {
            // On success the overlay stays up until the core's answer arrives as progress.
            if (!result) {
                DialogExtensions::hideLoadingDialog();
                SnackBarExtensions::showSnackBar(result.error().localizedErrorMessage);
            }
        });
    }
    // Set even when the validation call is refused. From here on react takes a validation error as
    // an answer to this page.
    if (!m_continuePressed) {
        m_continuePressed = true;
        emit continuePressedChanged();
    }
}

// ---- details ----

PrivateServerDetailsModel::PrivateServerDetailsModel(QObject* parent)
    : PrivateServerDetailsModel(sharedNotifier(), sharedRouter(), parent)
{
}

PrivateServerDetailsModel::PrivateServerDetailsModel(PrivateServerNotifier* notifier, AppRouter* router, QObject* parent)
    : QObject(parent), m_notifier(notifier), m_router(router)
{
    connect(notifier, &PrivateServerNotifier::stateChanged, this, &PrivateServerDetailsModel::react);
    // The progress page opens on this signal and not on the result of startDeployment, which only
    // says whether the request was accepted.
    connect(notifier, &PrivateServerNotifier::provisioningStarted, this, &PrivateServerDetailsModel::openProgress);
    // A deployment that ends before it was seen to start leaves Start usable again.
    connect(notifier, &PrivateServerNotifier::deploymentFailed, this, [this] {
        // The flag is read and cleared in one step, so a failure is passed on only when this page
        // was waiting for a start.
        if (std::exchange(m_awaitingStart, false))
            emit changed();
    });
    // A deployment under way (the core runs one at a time) or a name taken meanwhile
    // changes whether Start may be pressed.
    connect(notifier, &PrivateServerNotifier::jobsChanged, this, &PrivateServerDetailsModel::changed);
    // First reaction once built, unless a change came in meanwhile and was reacted to.
    afterFrame(this, [this] {
        if (!m_reacted)
            react();
    });
}

void PrivateServerDetailsModel::setAccounts(const QStringList& accounts)
{
    if (accounts != m_accounts) {
        m_accounts = accounts;
        emit changed();
    }
}

void PrivateServerDetailsModel::setPreFilled(bool preFilled)
{
    if (preFilled != m_preFilled) {
        m_preFilled = preFilled;
        emit changed();
    }
}

void PrivateServerDetailsModel::setServerName(const QString& name)
{
    if (name != m_serverName) {
        m_serverName = name;
        emit changed();
    }
}

bool PrivateServerDetailsModel::startEnabled() const
{
    // A name made only of spaces trims to nothing and does not count.
    const bool named = !m_serverName.trimmed().isEmpty() && nameProblem(m_serverName).isEmpty();
    // The flag covers the time between the press and the start being seen; the notifier's answer
    // covers a deployment already running, whoever started it.
    if (m_awaitingStart || (m_notifier && m_notifier->deploymentRunning()))
        return false;
    // A pre-filled form asks for no project: a chosen location and a valid name are enough. The
    // other path also needs a project and a location that is not empty.
    if (m_preFilled)
        return m_location.has_value() && named;
    return m_project.has_value() && m_location && !m_location->isEmpty() && named;
}

void PrivateServerDetailsModel::chooseAccount(const QString& account)
{
    m_account = account;
    // Projects and locations belong to the account they were listed for.
    m_project.reset();
    m_projects.clear();
    m_location.reset();
    m_locations.clear();
    emit changed();
    // An empty choice only clears the page. A real one goes to the notifier, and the project list
    // comes back later through react.
    if (!account.isEmpty())
        sendInput(PrivateServerInput::selectAccount, account);
}

void PrivateServerDetailsModel::chooseProject(const QString& project)
{
    m_project = project;
    // Locations hang on the project, so even choosing the same project again empties them until a
    // new list arrives. The account and the project list stay.
    m_location.reset();
    m_locations.clear();
    emit changed();
    if (!project.isEmpty())
        sendInput(PrivateServerInput::selectProject, project);
}

void PrivateServerDetailsModel::chooseLocation(const QString& label)
{
    // Nothing is sent here; the location waits on the page until startDeployment passes it on.
    m_location = label;
    emit changed();
}

void PrivateServerDetailsModel::sendInput(PrivateServerInput input, const QString& value)
{
    if (!m_notifier)
        return;
    DialogExtensions::showLoadingDialog();
    appLogger().info(QStringLiteral("Setting user input: ") + enumText(input) + QStringLiteral(" with value: ") + value);
    // The input and value are captured by copy, because the result can come after the caller's
    // string is gone. The overlay covers this call only, not the wait for the list that follows.
    m_notifier->setUserInput(input, value).then(this, [input, value](const Result<void>& result) {
        DialogExtensions::hideLoadingDialog();
        if (!result) {
            SnackBarExtensions::showSnackBar(result.error().localizedErrorMessage);
            return;
        }
        appLogger().info(enumName(input) + QStringLiteral(" set successfully: ") + value);
    });
}

void PrivateServerDetailsModel::openLocationPicker()
{
    // The picker keeps this callback and could call it after the model is gone. The QPointer is
    // null by then, where a bare `this` would dangle.
    QPointer<PrivateServerDetailsModel> self(this);
    push(m_router, routes::PrivateServerLocation(m_locations, selectedLocation(), [self](const QString& label) {
             if (self)
                 self->chooseLocation(label);
         }));
}

void PrivateServerDetailsModel::startDeployment()
{
    // Checking again at the press also turns away a second one, since m_awaitingStart, set below,
    // makes startEnabled false.
    if (!m_notifier || !startEnabled())
        return;
    const QString location = selectedLocation();
    const QString name = m_serverName.trimmed();
    appLogger().info(QStringLiteral("Starting deployment for location: ") + location + QStringLiteral(" with name: ") + name);
    // Set before the request goes out: the start signal may come before the result does, and
    // openProgress ignores it while the flag is down.
    m_awaitingStart = true;
    emit changed();
    DialogExtensions::showLoadingDialog();
    m_notifier->startDeployment(location, name).then(this, [this, location](const Result<void>& result) {
        DialogExtensions::hideLoadingDialog();
        if (!result) {
            // A refusal frees Start at once. After an accepted request the flag stays up until
            // provisioningStarted or deploymentFailed clears it.
            m_awaitingStart = false;
            emit changed();
            SnackBarExtensions::showSnackBar(result.error().localizedErrorMessage);
            return;
        }
        appLogger().info(QStringLiteral("Private server deployment started for location: ") + location);
    });
}

QString PrivateServerDetailsModel::nameProblem(const QString& name) const
{
    return m_notifier ? m_notifier->nameProblem(name) : QString();
}

void PrivateServerDetailsModel::openProgress()
{
    // The notifier is shared, so the signal may concern a deployment this page did not ask for.
    if (!m_awaitingStart)
        return;
    // Cleared right away and not in the deferred part, so a second signal within the same frame
    // cannot push the progress page twice.
    m_awaitingStart = false;
    const QString name = m_serverName;
    afterFrame(this, [this, name] {
        appLogger().info(QStringLiteral("Private server deployment started successfully."));
        // The name as typed: the dialog at the end shows it so.
        push(m_router, routes::PrivateServerDeploy(name));
        emit changed();
    });
}

void PrivateServerDetailsModel::react()
{
    m_reacted = true;
    if (!m_notifier)
        return;
    const PrivateServerStatus s = m_notifier->state();
    const QString data = s.data.value_or(QString());
    if (s.status == QLatin1String("EventTypeProjects")) {
        // Empty data leaves the current list alone; chooseAccount has already cleared it when the
        // account changed.
        if (!data.isEmpty()) {
            m_projects = DeployText::splitTrimmed(data);
            emit changed();
        }
    } else if (s.status == QLatin1String("EventTypeLocations")) {
        if (!data.isEmpty()) {
            m_locations = DeployText::splitTrimmed(data);
            emit changed();
        }
    } else if (s.status == QLatin1String("EventTypeNoProjects")) {
        // The notifier's own explanation comes first; the translated text stands in when it is
        // absent or empty.
        const QString message = s.error && !s.error->isEmpty() ? *s.error : i18n(QStringLiteral("no_projects_found_desc"));
        afterFrame(this, [this, message] {
            appLogger().info(QStringLiteral("No projects found for the selected account."));
            if (m_router)
                AppDialog::errorDialog(*m_router, i18n(QStringLiteral("no_projects_found")), message);
        });
    }
}

// ---- progress ----

PrivateServerDeployModel::PrivateServerDeployModel(QObject* parent)
    : PrivateServerDeployModel(sharedNotifier(), sharedRouter(), parent)
{
}

PrivateServerDeployModel::PrivateServerDeployModel(PrivateServerNotifier* notifier, AppRouter* router, QObject* parent)
    : QObject(parent), m_notifier(notifier), m_router(router)
{
    // The signal concerns any job, and running() then looks up this page's server by name.
    connect(notifier, &PrivateServerNotifier::jobsChanged, this, &PrivateServerDeployModel::runningChanged);
    // The holder stores the finished server whether or not this page is open; the page only
    // tells the user, and only about its own server.
    connect(notifier, &PrivateServerNotifier::serverStored, this, [this](const QString& name, bool joined) {
        if (joined || !isMine(name))
            return;
        // The claim is made while the notifier is still emitting, so it stands when the emit
        // returns; the page's own signal waits a frame.
        m_notifier->claimAnnouncement();
        afterFrame(this, [this] { emit deploymentSucceeded(); });
    });
    connect(notifier, &PrivateServerNotifier::serverStoreFailed, this,
            [this](const QString& name, const QString& message, bool joined) {
                if (joined || !isMine(name))
                    return;
                m_notifier->claimAnnouncement();
                emit saveFailed(message);
            });
    connect(notifier, &PrivateServerNotifier::deploymentFailed, this, [this](const QString& reason) {
        // An empty reason means a cancellation: nothing is claimed or shown, because
        // cancelDeployment gives the user its own message.
        if (reason.isEmpty()) {
            appLogger().info(QStringLiteral("Private server deployment was cancelled."));
            return;
        }
        m_notifier->claimAnnouncement();
        afterFrame(this, [this, reason] {
            appLogger().error(kDeploymentFailed, reason);
            emit deploymentFailed();
        });
    });
}

bool PrivateServerDeployModel::running() const { return m_notifier && m_notifier->isJobRunning(m_serverName); }

void PrivateServerDeployModel::cancelDeployment()
{
    if (!m_notifier)
        return;
    DialogExtensions::showLoadingDialog();
    m_notifier->cancelDeployment().then(this, [this](const Result<void>& result) {
        DialogExtensions::hideLoadingDialog();
        // A refused cancellation leaves the page open, as the deployment may still be running.
        if (!result) {
            const QString message = result.error().localizedErrorMessage;
            appLogger().error(QStringLiteral("Failed to cancel deployment: ") + message);
            SnackBarExtensions::showSnackBar(message);
            return;
        }
        appLogger().info(QStringLiteral("Deployment cancelled successfully."));
        SnackBarExtensions::showSnackBar(i18n(QStringLiteral("deployment_cancelled")));
        popToRoot(m_router);
    });
}

void PrivateServerDeployModel::closeToRoot() { popToRoot(m_router); }

void PrivateServerDeployModel::goToServerLocations()
{
    // Copied to a local because popping to the root can destroy this model, after which its
    // members must not be read. retry does the same.
    AppRouter* router = m_router;
    popToRoot(router);
    push(router, routes::ServerSelection());
}

void PrivateServerDeployModel::retry()
{
    AppRouter* router = m_router;
    if (!router)
        return;
    // Dialogs count as entries: they close on the way down.
    while (router->depth() > 1) {
        // The reference points into the router's own list, so it is taken anew each round and not
        // used after the pop.
        const StackEntry& top = router->entries().back();
        // Stops with the provider page on top. With root, provider choice, details, progress and a
        // dialog, three pops take the depth from 5 to 2. If the provider page is not on the stack,
        // the loop runs down to the root.
        if (top.kind == StackEntryKind::page && top.route
            && top.route->name() == PrivateServerSetupModel::kRouteName)
            break;
        if (!router->pop())
            break;
    }
}
