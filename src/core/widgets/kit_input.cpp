/*
 * Draws a PIN code out of free text by keeping its digits and insisting on the exact count.
 */
#include "core/widgets/kit_input.h"

#include <QClipboard>
#include <QGuiApplication>

std::optional<QString> KitInput::pinCodeFrom(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // An explicit range, since QChar::isDigit would also accept digits of other scripts.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // "12 34-56" gives 123456; seven digits give nothing, not a cut-off code.
    if (digits.size() != kPinLength)
        return std::nullopt;
    return digits;
}

QString KitInput::pinCodeFromClipboard() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    return pinCodeFrom(text).value_or(QString());
}
