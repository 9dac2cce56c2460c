/*
 * Turns camera frames into a single delivered QR text. onFrame() throttles and shrinks frames and
 * has them decoded on a pool thread; the texts return to the model's thread, where detected()
 * picks one and handle() turns the camera off and passes the text to m_close. m_decoding,
 * m_codeInHand and m_delivered gate this path. Nothing here resets m_delivered, so one model hands
 * over at most one code.
 */
#include "qr_code_scanner_model.h"

#include <QGuiApplication>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {
// A camera gives 30 frames a second; a few scans a second find a code just as soon.
constexpr int kScanIntervalMs = 150;
// Frames are scaled down to this width before decoding.
constexpr int kScanWidth = 960;
} // namespace

// Neither lambda runs during construction, and m_shown is read anew at each call.
QrCodeScannerModel::QrCodeScannerModel(QObject* parent)
    : QrCodeScannerModel([this] { return m_shown; }, [this](const QString& text) { emit codeFound(text); }, parent)
{
}

QrCodeScannerModel::QrCodeScannerModel(std::function<bool()> isShown, std::function<void(const QString&)> close,
                                       QObject* parent)
    : QObject(parent), m_isShown(std::move(isShown)), m_close(std::move(close))
{
    // Without a QGuiApplication the cast gives null, and the camera then does not follow the
    // application state.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &QrCodeScannerModel::onApplicationStateChanged);
    // As a child it lives as long as the model and keeps reporting cameras that come and go.
    auto* devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::videoInputsChanged, this, &QrCodeScannerModel::updateHasCamera);
    updateHasCamera();
}

QrCodeScannerModel::~QrCodeScannerModel() = default;

void QrCodeScannerModel::updateHasCamera()
{
    const bool has = !QMediaDevices::videoInputs().isEmpty();
    if (has != m_hasCamera) {
        m_hasCamera = has;
        emit hasCameraChanged();
    }
}

void QrCodeScannerModel::setVideoSink(QVideoSink* sink)
{
    if (sink == m_sink)
        return;
    // The old sink must be disconnected first, or its frames would still be scanned beside the new
    // one's.
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_sink = sink;
    if (m_sink)
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &QrCodeScannerModel::onFrame);
    emit videoSinkChanged();
}

QStringList QrCodeScannerModel::decode(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    // The view only points into gray's pixels, so gray must outlive it. Rows can be padded: 958
    // pixels take 960 bytes, hence the explicit stride.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            texts << QString::fromStdString(result.text());
    return texts;
}

void QrCodeScannerModel::onFrame(const QVideoFrame& frame)
{
    // Frames that arrive during a decode are dropped, not queued, so no backlog builds up.
    if (m_decoding || m_codeInHand || m_delivered || !m_cameraActive || !frame.isValid())
        return;
    // The timer is invalid before the first scan, so the first frame is not held back. At 30
    // frames a second roughly every fifth one passes.
    if (m_sinceLastScan.isValid() && m_sinceLastScan.elapsed() < kScanIntervalMs)
        return;
    m_sinceLastScan.restart();
    QImage image = frame.toImage();
    if (image.isNull())
        return;
    if (image.width() > kScanWidth)
        image = image.scaledToWidth(kScanWidth, Qt::FastTransformation);
    // Set and cleared in the model's thread, because the continuation has this as its context; the
    // worker touches only its own image.
    m_decoding = true;
    QtConcurrent::run([image] { return decode(image); }).then(this, [this](const QStringList& codes) {
        m_decoding = false;
        if (!codes.isEmpty())
            detected(codes);
    });
}

void QrCodeScannerModel::scanImage(const QImage& image)
{
    const QStringList codes = decode(image);
    if (!codes.isEmpty())
        detected(codes);
}

void QrCodeScannerModel::detected(const QStringList& codes)
{
    // A decode started earlier can still finish after a code was taken; its texts end here.
    if (m_codeInHand || m_delivered)
        return;
    for (const QString& code : codes) {
        if (code.isEmpty())
            continue;
        m_codeInHand = true;
        handle(code);
        return;
    }
}

void QrCodeScannerModel::handle(const QString& text)
{
    try {
        emit logRequested(false, QStringLiteral("Barcode found"));
        setCameraActive(false);
        // The page was covered in the meantime: the code is dropped, and m_codeInHand is cleared
        // so that resume() can start the camera again.
        if (!m_isShown()) {
            m_codeInHand = false;
            return;
        }
        m_delivered = true;
        m_close(text);
        m_codeInHand = false;
    } catch (const std::exception& e) {
        m_codeInHand = false;
        emit logRequested(true, QStringLiteral("Error scanning QR code: ") + QString::fromUtf8(e.what()));
    }
}

void QrCodeScannerModel::cameraError(const QString& error)
{
    emit logRequested(true, QStringLiteral("Error scanning QR code: ") + error);
    if (error != m_error) {
        m_error = error;
        emit errorTextChanged();
    }
}

void QrCodeScannerModel::setCameraActive(bool active)
{
    if (active == m_cameraActive)
        return;
    m_cameraActive = active;
    emit cameraActiveChanged();
}

void QrCodeScannerModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (m_shown)
        resume();
}

void QrCodeScannerModel::resume()
{
    if (!m_codeInHand && !m_delivered && m_isShown())
        setCameraActive(true);
}

void QrCodeScannerModel::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        resume();
    else
        setCameraActive(false);
}
