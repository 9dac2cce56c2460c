#pragma once

#include "features/logs/log_line.h"

#include <QColor>
#include <QQuickItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

// One line of the log viewer, drawn as plain text (nothing in it is read as markup). A keyed
// line shows its level in bold in the level's colour, "[service duration]" in the service's
// colour and the message; any other line shows unchanged. Wraps to the item's width; the
// implicit height follows. The text goes to the scene graph as glyphs, as a Text item's does:
// a row keeps no image of its own to paint and upload.
class LogLineItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString line READ line WRITE setLine NOTIFY contentChanged)
    Q_PROPERTY(bool parsed READ parsed WRITE setParsed NOTIFY contentChanged)
    Q_PROPERTY(QString level READ level WRITE setLevel NOTIFY contentChanged)
    Q_PROPERTY(QString service READ service WRITE setService NOTIFY contentChanged)
    Q_PROPERTY(QString duration READ duration WRITE setDuration NOTIFY contentChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY contentChanged)
    Q_PROPERTY(QColor levelColor READ levelColor WRITE setLevelColor NOTIFY contentChanged)
    Q_PROPERTY(QColor serviceColor READ serviceColor WRITE setServiceColor NOTIFY contentChanged)
    // The colour of raw lines and of the message (the theme's primary text colour).
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY contentChanged)
    // All of the line's parts at once (a LogLineEntry): one layout however many of them change.
    Q_PROPERTY(QVariant entry READ entry WRITE setEntry NOTIFY contentChanged)
    // The text as one string, for screen readers and tests.
    Q_PROPERTY(QString displayText READ displayText NOTIFY contentChanged)

public:
    explicit LogLineItem(QQuickItem* parent = nullptr);

    QString line() const { return m_entry.line; }
    bool parsed() const { return m_entry.parsed; }
    QString level() const { return m_entry.level; }
    QString service() const { return m_entry.service; }
    QString duration() const { return m_entry.duration; }
    QString message() const { return m_entry.message; }
    QColor levelColor() const { return m_entry.levelColor; }
    QColor serviceColor() const { return m_entry.serviceColor; }
    QColor textColor() const { return m_textColor; }
    QString displayText() const;
    QVariant entry() const { return QVariant::fromValue(m_entry); }

    void setLine(const QString& v) { set(m_entry.line, v); }
    void setParsed(bool v) { set(m_entry.parsed, v); }
    void setLevel(const QString& v) { set(m_entry.level, v); }
    void setService(const QString& v) { set(m_entry.service, v); }
    void setDuration(const QString& v) { set(m_entry.duration, v); }
    void setMessage(const QString& v) { set(m_entry.message, v); }
    void setLevelColor(const QColor& v) { set(m_entry.levelColor, v); }
    void setServiceColor(const QColor& v) { set(m_entry.serviceColor, v); }
    void setTextColor(const QColor& v) { set(m_textColor, v); }
    void setEntry(const QVariant& v);

    // The coloured runs of a keyed line: (start, length, colour, bold), in order.
    struct Run {
        int start;
        int length;
        QColor color;
        bool bold;
    };
    QList<Run> runs() const;

signals:
    void contentChanged();

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    template <class T>
    void set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        changed();
    }
    // Before the item is complete all its properties arrive at once: one layout then.
    void changed();
    void relayout();

    LogLineEntry m_entry;
    QColor m_textColor{Qt::white};
    QTextLayout m_layout;
};
