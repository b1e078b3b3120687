// Icon generator: writes the hicolor theme icons (PNGs and one SVG) from the program's XPM picture.
//
// Usage: corvil_icon_generator <picture.xpm> <output directory> <icon name> <size>...
// Writes <output>/<size>x<size>/apps/<icon name>.png for every size, scaled with nearest
// neighbours so that the pixels stay sharp, and <output>/scalable/apps/<icon name>.svg with one
// rectangle per run of equal pixels in a row.
#include <cstdio>
#include <cstdlib>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTextStream>

namespace {

// Prints the message and hands back the failure status without ending the program, so main reports
// and leaves with one `return Fail(...)`.
int Fail(const QString& message) {
    std::fprintf(stderr, "corvil_icon_generator: %s\n", qPrintable(message));
    return EXIT_FAILURE;
}

// mkpath creates every missing level and also succeeds when the directory is already there, so a
// second run into the same tree passes.
bool MakeParent(const QString& file) {
    return QDir().mkpath(QFileInfo(file).absolutePath());
}

// The picture is stretched to a square whatever its own proportions, while WriteSvg keeps its
// width and height.
bool WritePng(const QImage& picture, int size, const QString& file) {
    const QImage scaled = picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return MakeParent(file) && scaled.save(file, "PNG");
}

// Gives "#RRGGBB" without the alpha, which WriteSvg writes apart as fill-opacity.
QString SvgColour(QRgb pixel) {
    return QColor(pixel).name(QColor::HexRgb).toUpper();
}

bool WriteSvg(const QImage& picture, const QString& file) {
    if (!MakeParent(file)) {
        return false;
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return false;
    }
    QTextStream svg(&out);
    const int width = picture.width();
    const int height = picture.height();
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width
        << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            const QRgb pixel = picture.pixel(x, y);
            int run = 1;
            // The bound is tested first, so pixel() is never asked for a column past the row's
            // end. Equality includes alpha. A row A A B gives a run of 2 at x = 0, then a run of 1
            // at x = 2.
            while (x + run < width && picture.pixel(x + run, y) == pixel) {
                ++run;
            }
            const int alpha = qAlpha(pixel);
            // Fully transparent runs get no rectangle, but x still moves past them below.
            if (alpha != 0) {
                svg << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run
                    << "\" height=\"1\" fill=\"" << SvgColour(pixel) << '"';
                // An opaque run needs no attribute, as SVG fills are opaque by default; alpha 128
                // is written as 0.502.
                if (alpha != 255) {
                    svg << " fill-opacity=\"" << QString::number(alpha / 255.0, 'g', 4) << '"';
                }
                svg << "/>\n";
            }
            x += run;
        }
    }
    svg << "</svg>\n";
    // The stream buffers its text, so it must be flushed before the check, or a failed write could
    // go unnoticed.
    svg.flush();
    return svg.status() == QTextStream::Ok && out.error() == QFileDevice::NoError;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) {
        return Fail(
            QStringLiteral("usage: corvil_icon_generator <picture.xpm> <output directory> "
                           "<icon name> <size>..."));
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString outputDir = QString::fromLocal8Bit(argv[2]);
    const QString iconName = QString::fromLocal8Bit(argv[3]);

    QImage picture(source, "XPM");
    if (picture.isNull()) {
        return Fail(QStringLiteral("cannot read the picture %1").arg(source));
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32);

    // Sizes are checked as they are reached: with "16 x", the 16-pixel PNG is already written when
    // "x" ends the run, and no SVG follows.
    for (int i = 4; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0) {
            return Fail(
                QStringLiteral("not a size in pixels: %1").arg(QString::fromLocal8Bit(argv[i])));
        }
        // One arg(size) fills both places of %2, so 48 gives "48x48".
        const QString file =
            QStringLiteral("%1/%2x%2/apps/%3.png").arg(outputDir).arg(size).arg(iconName);
        if (!WritePng(picture, size, file)) {
            return Fail(QStringLiteral("cannot write %1").arg(file));
        }
    }
    const QString svgFile = QStringLiteral("%1/scalable/apps/%2.svg").arg(outputDir, iconName);
    if (!WriteSvg(picture, svgFile)) {
        return Fail(QStringLiteral("cannot write %1").arg(svgFile));
    }
    return EXIT_SUCCESS;
}
