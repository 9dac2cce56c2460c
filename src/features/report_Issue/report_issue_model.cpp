/*
 * Holds the issue report form, checks it and sends it. initialize() fills the fields from the
 * route and the account, the setters follow the user's edits, and submit() validates, sends and
 * handles the answer in the model's thread. Everything outside the form is reached through
 * Dependencies, which fromProgram() binds to the real services. m_validated decides whether the
 * issue field shows its message, and m_sending keeps a second report from starting while one is
 * under way.
 */
#include "features/report_Issue/report_issue_model.h"

#include "core/common/common_helpers.h"
#include "core/common/stack_trace.h"
#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/common/service_locator.h"
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"
#include "features/home/home_notifier.h"
#include "halvix/halvix_service.h"

#include <QRegularExpression>

const QStringList& ReportIssueModel::issueTypeKeys()
{
    // The index is the position a route names, so the order matters. The empty entry keeps the
    // later positions in place: "slow" is 4 and "other" is 7.
    static const QStringList keys{QStringLiteral("cannot_access_blocked_sites"), QString(),
                                  QStringLiteral("cannot_sign_in"),              QStringLiteral("spinner_loads_endlessly"),
                                  QStringLiteral("slow"),                        QStringLiteral("cannot_link_devices"),
                                  QStringLiteral("application_crashes"),         QStringLiteral("other")};
    return keys;
}

ReportIssueModel::Dependencies ReportIssueModel::Dependencies::fromProgram()
{
    Dependencies d;
    d.reportIssue = [](const QString& email, const QString& issueType, const QString& description,
                       const QString& device, const QString& model) {
        return halvixService().reportIssue(email, issueType, description, device, model);
    };
    d.deviceAndModel = [] { return DeviceUtils::getDeviceAndModel(); };
    d.ensureLogFile = [] { return AppStorageUtils::appLogFile(); };
    d.accountEmail = []() -> std::optional<QString> {
        HomeNotifier* home = StateContainer::instance().read<HomeNotifier>();
        // No user record gives nullopt, which initialize() turns into an empty address.
        if (!home->hasUser())
            return std::nullopt;
        return QString::fromStdString(home->value().value().legacyuserdata().email());
    };
    d.setBusy = [](bool on) { on ? DialogExtensions::showLoadingDialog() : DialogExtensions::hideLoadingDialog(); };
    d.showSnackBar = [](const QString& text) { SnackBarExtensions::showSnackBar(text); };
    d.showErrorDialog = [](const QString& title, const QString& message) {
        // Without a router there is nowhere to show the dialog, so the call does nothing.
        if (sl().isRegistered<AppRouter>())
            AppDialog::errorDialog(*sl().get<AppRouter>(), title, message);
    };
    return d;
}

ReportIssueModel::ReportIssueModel(QObject* parent) : ReportIssueModel(Dependencies::fromProgram(), parent) {}

ReportIssueModel::ReportIssueModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

QStringList ReportIssueModel::issueTypes() const
{
    QStringList texts;
    // Skipping the empty key makes this list shorter than issueTypeKeys(), so an index into it is
    // not a route position: "cannot_sign_in" is 1 here but 2 there.
    for (const QString& key : issueTypeKeys())
        if (!key.isEmpty())
            texts << i18n(key);
    return texts;
}

void ReportIssueModel::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit formChanged();
}

void ReportIssueModel::setDescription(const QString& description)
{
    if (description == m_description)
        return;
    m_description = description;
    emit formChanged();
}

void ReportIssueModel::chooseIssue(const QString& text)
{
    // Equal text returns early, so a field that writes back the value set by initialize() or the
    // reset does not trigger validation.
    if (text == m_issueType)
        return;
    m_issueType = text;
    emit formChanged();
    if (!text.isEmpty()) {
        // Set before the signal, since issueFieldError() depends on it when listeners ask for the
        // message.
        m_validated = true;
        emit validateRequested();
    }
}

std::optional<int> ReportIssueModel::issuePosition(const QVariant& type)
{
    // A route without a type is normal and is not logged.
    if (!type.isValid() || type.isNull())
        return std::nullopt;
    bool ok = false;
    const QString text = type.toString().trimmed();
    const int position = text.toInt(&ok);
    QString error;
    // With eight keys, " 4 " is trimmed and gives 4, "abc" is logged as not a whole number, and 9
    // is logged as "9 is not a position from 0 to 7".
    if (!ok)
        error = QStringLiteral("not a whole number: ") + text;
    else if (position < 0 || position >= int(issueTypeKeys().size()))
        error = QStringLiteral("%1 is not a position from 0 to %2").arg(position).arg(issueTypeKeys().size() - 1);
    if (!error.isEmpty()) {
        appLogger().error(QStringLiteral("Error parsing issue type: ") + error);
        return std::nullopt;
    }
    // Position 1 is in range but not offered, so it gives none without a log line.
    if (issueTypeKeys().at(position).isEmpty())
        return std::nullopt;
    return position;
}

void ReportIssueModel::initialize(const QVariant& description, const QVariant& type)
{
    // The members are set directly and announced once at the end, so listeners see the whole form
    // filled. m_validated is untouched, so opening the page shows no issue message.
    m_description = description.isValid() && !description.isNull() ? description.toString() : QString();
    const std::optional<int> position = issuePosition(type);
    m_issueType = position ? i18n(issueTypeKeys().at(*position)) : QString();
    if (m_deps.accountEmail)
        m_email = m_deps.accountEmail().value_or(QString());
    emit formChanged();
}

bool ReportIssueModel::isValidEmail(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$)"));
    if (text.size() > 254 || text.startsWith(QLatin1Char('.')) || text.contains(QStringLiteral("..")))
        return false;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at > 64 || (at > 0 && text.at(at - 1) == QLatin1Char('.')))
        return false;
    return pattern.match(text).hasMatch();
}

QString ReportIssueModel::emailError(const QString& text) const
{
    // An empty address is allowed because the field is optional. Spaces alone are not: they are
    // not empty, and trimmed they are no address.
    if (text.isEmpty() || isValidEmail(text.trimmed()))
        return {};
    return i18n(QStringLiteral("please_enter_valid_email"));
}

QString ReportIssueModel::issueError(const QString& text) const
{
    return text.isEmpty() ? i18n(QStringLiteral("please_select_an_issue")) : QString();
}

bool ReportIssueModel::submit()
{
    m_validated = true;
    emit validateRequested();
    // Both messages are checked on the stored fields, the same way the page asks for them.
    if (!emailError(m_email).isEmpty() || !issueError(m_issueType).isEmpty())
        return false;
    // A second press while the first report is on its way sends nothing more.
    if (m_sending)
        return true;
    m_sending = true;

    CommonHelpers::hideKeyboard();
    m_deps.setBusy(true);
    appLogger().debug(QStringLiteral("Submitting issue report: ") + m_issueType + QStringLiteral(", ") + m_description);
    const DeviceUtils::DeviceAndModel device = m_deps.deviceAndModel();
    // A missing log file is only logged; the report is still sent.
    try {
        m_deps.ensureLogFile();
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Unable to resolve log file: ") + QString::fromUtf8(e.what()), std::nullopt,
                          currentStackTrace());
    }
    m_deps.reportIssue(m_email.trimmed(), m_issueType, m_description.trimmed(), device.device, device.model)
        .then(this, [this](const Result<void>& result) {
            // Cleared on success and failure alike, so that the user can submit again.
            m_sending = false;
            m_deps.setBusy(false);
            if (result) {
                m_deps.showSnackBar(i18n(QStringLiteral("thanks_for_feedback")));
                appLogger().debug(QStringLiteral("Resetting form"));
                m_email.clear();
                m_issueType.clear();
                m_description.clear();
                // Cleared before the signals, so that the emptied issue field does not at once ask
                // for a choice.
                m_validated = false;
                emit formChanged();
                emit formReset();
                emit submitted(true);
                return;
            }
            // On failure the fields keep their text for another try.
            const QString message = result.error().localizedErrorMessage;
            m_deps.showErrorDialog(i18n(QStringLiteral("error")), message);
            m_deps.showSnackBar(message);
            emit submitted(false);
        });
    return true;
}
