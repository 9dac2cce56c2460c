/*
 * Puts together small pieces of rich text for QML, escaping the caller's text before adding its
 * own tags.
 */
#include "core/widgets/kit_text.h"

QString KitText::paragraphWithLink(const QString& text, const QString& linkText, bool underline, bool bold,
                                   const QColor& linkColor)
{
    QString style;
    style += underline ? QStringLiteral("text-decoration: underline;") : QStringLiteral("text-decoration: none;");
    if (linkColor.isValid())
        style += QStringLiteral(" color: %1;").arg(linkColor.name(QColor::HexRgb));
    // Escaped before the bold tags go on; the other way round the tags would show as text.
    QString link = linkText.toHtmlEscaped();
    if (bold)
        link = QStringLiteral("<b>") + link + QStringLiteral("</b>");
    // The three-argument arg() replaces in one pass, so a "%1" within the link text stays as it
    // is.
    return text.toHtmlEscaped() + QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>").arg(kLinkTarget, style, link);
}

QString KitText::capitalized(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}
