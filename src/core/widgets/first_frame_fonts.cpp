#include "core/widgets/first_frame_fonts.h"

#include "core/widgets/kept_records.h"

#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>

namespace FirstFrameFonts {

namespace {
// What picks a face for a text: its family, pixel size, weight and slant. Kit styles set no
// more; a text that sets more still finds its face loaded by name, size and weight only when
// its font asks for nothing else, and otherwise loads it as usual.
struct Face {
    QString family;
    int pixelSize = 0;
    int weight = 0;
    bool italic = false;
    bool operator==(const Face&) const = default;

    QFont font() const
    {
        QFont f(family);
        f.setPixelSize(pixelSize);
        f.setWeight(QFont::Weight(weight));
        if (italic)
            f.setItalic(true);
        return f;
    }
};

constexpr qsizetype kMaxFamily = 128;
constexpr int kMaxPixelSize = 512;

bool sensible(const Face& face)
{
    return !face.family.isEmpty() && face.family.size() <= kMaxFamily && face.pixelSize > 0 &&
           face.pixelSize <= kMaxPixelSize && face.weight >= QFont::Thin && face.weight <= QFont::Black;
}

const QString kArray = QStringLiteral("fonts");
const QStringList kKeys{QStringLiteral("family"), QStringLiteral("pixelSize"), QStringLiteral("weight"),
                        QStringLiteral("italic")};

QList<Face> readList(const QString& file)
{
    QList<Face> list;
    for (const QVariantList& record : KeptRecords::read(file, kArray, kKeys, kMaxFonts)) {
        const Face face{record[0].toString(), record[1].toInt(), record[2].toInt(), record[3].toBool()};
        if (sensible(face) && !list.contains(face))
            list.append(face);
    }
    return list;
}

bool drawsText(const QQuickItem* item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

void collect(const QQuickItem* item, QList<Face>& faces)
{
    if (!item->isVisible() || faces.size() >= kMaxFonts)
        return;
    if (drawsText(item)) {
        const QFont font = item->property("font").value<QFont>();
        const Face face{font.family(), font.pixelSize(), font.weight(), font.italic()};
        if (sensible(face) && !faces.contains(face))
            faces.append(face);
    }
    for (const QQuickItem* child : item->childItems())
        collect(child, faces);
}
} // namespace

void warm(const QString& listFile)
{
    // Measuring loads the face for the common and Latin scripts, as a text's layout would.
    for (const Face& face : readList(listFile))
        (void)QFontMetricsF(face.font()).height();
}

void record(QQuickItem* root, const QString& listFile)
{
    if (!root || listFile.isEmpty())
        return;
    QList<Face> faces;
    collect(root, faces);
    if (faces.isEmpty() || faces == readList(listFile))
        return;
    QList<QVariantList> records;
    for (const Face& face : faces)
        records.append({face.family, face.pixelSize, face.weight, face.italic});
    KeptRecords::write(listFile, kArray, kKeys, records);
}

} // namespace FirstFrameFonts
