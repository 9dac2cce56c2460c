#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>

// Input rules of the kit's entry controls, kept out of QML so they can be tested.
class KitInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr int kPinLength = 6;

    // The digits 0-9 of `text` when there are exactly six of them; none otherwise.
    static std::optional<QString> pinCodeFrom(const QString& text);
    // The same applied to the clipboard's plain text ("" when it holds none); "" when the
    // clipboard does not hold exactly six digits.
    Q_INVOKABLE QString pinCodeFromClipboard() const;
};
