#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVideoSink>
#include <functional>

class QVideoFrame;

// The camera scanner behind the QR page: frames from the camera's video sink are decoded
// (zxing-cpp, off the UI thread, one frame at a time) and the first code with text closes the
// page with that text as its result. Lives as long as its page.
//
// It is part of a module the program loads only when the page opens, and knows nothing of the
// program: the page tells it whether it is the top page (`shown`), takes the code from
// `codeFound` and passes `logRequested` on to the program's log.
class QrCodeScannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The sink of the page's video output; frames arriving there are scanned.
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // Whether the camera should run: off while a code is handled, after a code was taken and
    // while the program is not the active application.
    Q_PROPERTY(bool cameraActive READ cameraActive NOTIFY cameraActiveChanged)
    // Whether the machine has a camera at all.
    Q_PROPERTY(bool hasCamera READ hasCamera NOTIFY hasCameraChanged)
    // The camera's last error, "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The scan window's outline and the dimming around it, the same in both brightnesses.
    Q_PROPERTY(QColor outlineColor READ outlineColor CONSTANT)
    Q_PROPERTY(QColor dimColor READ dimColor CONSTANT)
    // Whether the page is the top page; set by the page. Turning true resumes the camera.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    // For the page: a code found while `shown` is reported by `codeFound`.
    explicit QrCodeScannerModel(QObject* parent = nullptr);
    // For tests: whether the page is still shown, and how it is closed with a result.
    QrCodeScannerModel(std::function<bool()> isShown, std::function<void(const QString&)> close,
                       QObject* parent = nullptr);
    ~QrCodeScannerModel() override;

    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);
    bool cameraActive() const { return m_cameraActive; }
    bool hasCamera() const { return m_hasCamera; }
    QString errorText() const { return m_error; }
    static QColor outlineColor() { return QColor(Qt::white); }
    static QColor dimColor() { return QColor(0, 0, 0, 128); }
    bool codeInHand() const { return m_codeInHand; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // The texts of every QR code found in the image, in the decoder's order (empty texts
    // included).
    static QStringList decode(const QImage& image);

    // One detection: the codes of one frame. The first with text is handled unless a code is
    // already in hand or one was delivered.
    void detected(const QStringList& codes);
    // Scans one image now (on the UI thread); for tests and still images.
    Q_INVOKABLE void scanImage(const QImage& image);
    // The camera reported an error.
    Q_INVOKABLE void cameraError(const QString& error);
    // The page became the top page again, or is shown for the first time.
    Q_INVOKABLE void resume();

signals:
    void videoSinkChanged();
    void cameraActiveChanged();
    void hasCameraChanged();
    void errorTextChanged();
    void shownChanged();
    // The page is to close with `text` as its result (only with the page's constructor).
    void codeFound(const QString& text);
    // A line for the program's log, an error or else an information.
    void logRequested(bool isError, const QString& text);

private:
    void onFrame(const QVideoFrame& frame);
    void handle(const QString& text);
    void setCameraActive(bool active);
    void onApplicationStateChanged(Qt::ApplicationState state);
    void updateHasCamera();

    std::function<bool()> m_isShown;
    std::function<void(const QString&)> m_close;
    QPointer<QVideoSink> m_sink;
    bool m_cameraActive = true;
    bool m_hasCamera = false;
    bool m_codeInHand = false;
    bool m_delivered = false;
    bool m_decoding = false;
    bool m_shown = false;
    QElapsedTimer m_sinceLastScan;
    QString m_error;
};
